// Document associations on Windows. The [Extensions] entry goes through the
// profile function, which writes the section wherever the system maps it
// (the registry, since Windows NT); the file class goes to the user's own
// classes, then through HKEY_CLASSES_ROOT. Windows stores a write there in
// the user's classes once those hold the key, so no administrator rights
// are needed; Wine does not merge the user's classes into
// HKEY_CLASSES_ROOT and opens documents only through what is written there.
#include <windows.h>

#include <shlobj.h>

#include "platform/association-host.h"
#include "platform/wide-win32.h"

namespace {

// Full, with every short name made long; as given when the system cannot.
std::wstring Resolved(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  DWORD m = GetLongPathNameW(full.c_str(), nullptr, 0);
  if (m == 0) return full;
  std::wstring long_path(m, L'\0');
  m = GetLongPathNameW(full.c_str(), &long_path[0], m);
  if (m == 0 || m >= long_path.size()) return full;
  long_path.resize(m);
  return long_path;
}

std::string SystemError(DWORD code) {
  std::string text = "system error " + std::to_string(code);
  wchar_t* message = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (n > 0 && message) {
    std::wstring wide(message, n);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
      wide.pop_back();
    }
    std::string narrow;
    if (!wide.empty() && Narrow(wide, narrow)) text += ": " + narrow;
  }
  if (message) LocalFree(message);
  return text;
}

void Note(std::vector<AssociationWrite>& writes, const std::string& where, const std::string& value,
          bool removal, bool needed, DWORD error) {
  AssociationWrite w;
  w.where = where;
  w.value = value;
  w.removal = removal;
  w.needed = needed;
  w.done = error == ERROR_SUCCESS;
  if (!w.done) w.error = SystemError(error);
  writes.push_back(w);
}

DWORD ProfileWrite(const std::string& key, const std::string* value) {
  std::wstring wide_value = value ? Wide(*value) : std::wstring();
  if (WriteProfileStringW(L"Extensions", Wide(key).c_str(), value ? wide_value.c_str() : nullptr)) {
    return ERROR_SUCCESS;
  }
  DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
}

bool ProfileHas(const std::string& key) {
  // A default no value has tells a missing key from an empty one.
  wchar_t found[2] = L"";
  GetProfileStringW(L"Extensions", Wide(key).c_str(), L"\x01", found, 2);
  return found[0] != L'\x01';
}

// The default value of `subkey` below `root`, the key made when missing.
DWORD SetDefault(HKEY root, const std::string& subkey, const std::string& value) {
  HKEY key = nullptr;
  LONG made = RegCreateKeyExW(root, Wide(subkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE, nullptr, &key, nullptr);
  if (made != ERROR_SUCCESS) return static_cast<DWORD>(made);
  std::wstring data = Wide(value);
  LONG set = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return static_cast<DWORD>(set);
}

// Explorer and the open dialogs read the classes again.
void TellTheShell() {
  HMODULE shell = LoadLibraryW(L"shell32.dll");
  if (!shell) return;
  using Notify = void(WINAPI*)(LONG, UINT, LPCVOID, LPCVOID);
  FARPROC proc = GetProcAddress(shell, "SHChangeNotify");
  if (proc) {
    reinterpret_cast<Notify>(reinterpret_cast<void (*)()>(proc))(SHCNE_ASSOCCHANGED, SHCNF_IDLIST,
                                                                 nullptr, nullptr);
  }
  FreeLibrary(shell);
}

}  // namespace

std::string HostSystemIni() {
  std::wstring folder(MAX_PATH, L'\0');
  UINT n = GetWindowsDirectoryW(&folder[0], static_cast<UINT>(folder.size()));
  if (n >= folder.size()) {
    folder.resize(n);
    n = GetWindowsDirectoryW(&folder[0], static_cast<UINT>(folder.size()));
  }
  if (n == 0 || n >= folder.size()) return std::string();
  folder.resize(n);
  if (folder.back() != L'\\') folder += L'\\';
  std::string out;
  if (!Narrow(Resolved(folder + L"win.ini"), out)) return std::string();
  return out;
}

bool HostSameIni(const std::string& path, const std::string& system_ini) {
  std::wstring a = Resolved(Wide(path)), b = Wide(system_ini);
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

void HostRegisterAssociation(const Association& association, const std::string& old,
                             std::vector<AssociationWrite>& writes) {
  if (!old.empty() && ProfileHas(old)) {
    Note(writes, "[Extensions] " + old, std::string(), true, true, ProfileWrite(old, nullptr));
  }
  Note(writes, "[Extensions] " + association.extension, association.value, false, true,
       ProfileWrite(association.extension, &association.value));

  const std::string extension_key = "." + association.extension;
  const std::string command_key = association.file_class + "\\shell\\open\\command";
  const std::string command = "\"" + association.program + "\" \"%1\"";
  const struct {
    std::string key, value;
  } entries[] = {{extension_key, association.file_class}, {command_key, command}};
  for (const auto& e : entries) {
    DWORD user = SetDefault(HKEY_CURRENT_USER, "Software\\Classes\\" + e.key, e.value);
    Note(writes, "HKEY_CURRENT_USER\\Software\\Classes\\" + e.key, e.value, false, true, user);
    // Without rights for the machine's classes, the user's own serve.
    DWORD root = SetDefault(HKEY_CLASSES_ROOT, e.key, e.value);
    Note(writes, "HKEY_CLASSES_ROOT\\" + e.key, e.value, false, user != ERROR_SUCCESS, root);
    if (root == ERROR_SUCCESS && user != ERROR_SUCCESS) writes[writes.size() - 2].needed = false;
  }
  TellTheShell();
}
