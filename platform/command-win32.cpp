// Command processors on Windows: CreateProcessW with one command line, built
// so that the processor sees "/c" and the line exactly as written.
#include <windows.h>

#include "platform/host.h"
#include "platform/wide-win32.h"

namespace {

bool HasSeparator(const std::string& s) { return s.find_first_of("\\/:") != std::string::npos; }

// The program file: a path as it is, else a name found through PATH (with
// ".exe" when it has no extension of its own).
bool FindProgram(const std::string& program, std::wstring& file) {
  std::wstring name = Wide(program);
  if (HasSeparator(program)) {
    DWORD attr = GetFileAttributesW(name.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
    file = name;
    return true;
  }
  DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (n == 0) return false;
  std::wstring path(n, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", &path[0], n));
  std::wstring found(MAX_PATH, L'\0');
  for (;;) {
    DWORD len = SearchPathW(path.c_str(), name.c_str(), L".exe", static_cast<DWORD>(found.size()),
                            &found[0], nullptr);
    if (len == 0) return false;
    if (len < found.size()) {
      found.resize(len);
      break;
    }
    found.resize(len);
  }
  file = found;
  return true;
}

// cmd.exe takes everything after "/c" as the command, except that it drops
// a first and a last double quote when the command starts with one; a pair
// around the whole line is what it drops then.
bool IsCmd(const std::wstring& file) {
  std::size_t cut = file.find_last_of(L"\\/:");
  std::wstring base = file.substr(cut == std::wstring::npos ? 0 : cut + 1);
  for (wchar_t& c : base) c = static_cast<wchar_t>(towlower(c));
  return base == L"cmd.exe" || base == L"cmd";
}

std::wstring CommandLine(const std::wstring& file, const std::string& line) {
  std::wstring text = Wide(line);
  std::size_t first = text.find_first_not_of(L" \t");
  if (IsCmd(file) && first != std::wstring::npos && text[first] == L'"') {
    text = L"\"" + text + L"\"";
  }
  // The program's name is quoted as a whole: no name holds a double quote.
  return L"\"" + file + L"\" /c " + text;
}

void Inheritable(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h && h != INVALID_HANDLE_VALUE)
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

}  // namespace

int HostRunCommand(const std::vector<std::string>& programs, const std::string& line) {
  for (const std::string& program : programs) {
    std::wstring file;
    if (!FindProgram(program, file)) continue;
    std::wstring command = CommandLine(file, line);
    STARTUPINFOW si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    // The command shares the installer's console, or its pipes.
    Inheritable(STD_INPUT_HANDLE);
    Inheritable(STD_OUTPUT_HANDLE);
    Inheritable(STD_ERROR_HANDLE);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(file.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi)) {
      continue;
    }
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    BOOL ok = GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    if (!ok) return -1;
    // An exit status that reads as a negative number (a crash, Ctrl-C) is
    // still a command that ran: it must not look like one that did not start.
    return code > 0x7FFFFFFF ? 255 : static_cast<int>(code);
  }
  return -1;
}

// A console's Ctrl-C reaches every program of the console; the system ends
// nothing else for the installer.
void HostEndCommand(int) {}
