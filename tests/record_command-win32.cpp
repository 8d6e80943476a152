// A recording command processor for the end-to-end cases on the Windows
// build, standing for the shell scripts the native cases write. Windows hands
// a program one command line; this one takes "/c" and the rest of it as the
// two arguments, exactly as the installer wrote them, and records them in a
// file beside itself. Named rec.exe it appends each argument ended by a zero
// byte and each call ended by byte 1 to calls.log and prints "[ran LINE]";
// named record-command.exe it appends the line and a line feed to
// commands.log and prints nothing.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

std::string Narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t ch : w) {
    unsigned char c;
    out += UnicodeToCp437(ch, c) ? static_cast<char>(c) : '?';
  }
  return out;
}

void Append(const std::wstring& file, const std::string& bytes) {
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD n;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
}

}  // namespace

int main() {
  std::wstring line = GetCommandLineW();
  // The program's own name, quoted or not.
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring::npos ? line.size() : at + 1;
  } else {
    at = line.find_first_of(L" \t");
    if (at == std::wstring::npos) at = line.size();
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  std::vector<std::string> args;
  if (line.compare(at, 3, L"/c ") == 0) {
    args.push_back("/c");
    args.push_back(Narrow(line.substr(at + 3)));
  } else if (at < line.size()) {
    args.push_back(Narrow(line.substr(at)));
  }

  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  std::size_t slash = path.find_last_of(L"\\/");
  std::wstring dir = path.substr(0, slash + 1);
  std::wstring name = path.substr(slash + 1);
  for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));

  std::string second = args.size() > 1 ? args[1] : "";
  if (name == L"record-command.exe") {
    Append(dir + L"commands.log", second + "\n");
    return 0;
  }
  std::string record;
  for (const std::string& a : args) record += a + '\0';
  record += '\1';
  Append(dir + L"calls.log", record);
  std::string shown = "[ran " + second + "]\n";
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), shown.data(), static_cast<DWORD>(shown.size()),
            &written, nullptr);
  return 0;
}
