// The console's rules for every host: where output goes, how an answers
// file gives keys and lines, the PC characters on a UTF-8 terminal, and the
// 255-character cut of a typed line. The terminal itself is the host's.
#include "platform/console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/console_redirect.h"
#include "platform/cp437.h"
#include "platform/host.h"

namespace {

bool g_out_tty = false;
bool g_in_tty = false;
bool g_utf8 = false;

std::string* g_redirect_out = nullptr;
std::string* g_redirect_in = nullptr;

const std::size_t kLineLimit = 255;
// What is kept of a line: the limit and one more byte, so that a CR just
// after 255 characters is still seen as the line end's.
const std::size_t kLineKept = kLineLimit + 1;

// Bytes read from a standard input that is not a terminal and not yet used:
// [g_in_at, g_in_end) of g_inbuf.
char g_inbuf[1 << 16];
std::size_t g_in_at = 0, g_in_end = 0;
bool g_in_eof = false;

// Text for standard output not yet written. It is gathered, and written
// before a key or a line is read, the cursor is used, a command starts or
// the program ends, and whenever much has come together.
std::string g_pending;
const std::size_t kGatherLimit = 1 << 16;

// Next line of a non-terminal input (or of the test input), without its line
// end and a CR before it. False when the input has ended. Each byte is
// looked at once; what lies beyond the kept part of a line is dropped as it
// is read, so a line of any length costs its reading and no more memory.
bool NextInputLine(std::string& line) {
  line.clear();
  if (g_redirect_in) {
    std::string& in = *g_redirect_in;
    if (in.empty()) return false;
    std::size_t nl = in.find('\n');
    line = in.substr(0, nl == std::string::npos ? kLineKept : std::min(nl, kLineKept));
    in.erase(0, nl == std::string::npos ? std::string::npos : nl + 1);
  } else {
    bool any = false;
    for (;;) {
      if (g_in_at == g_in_end) {
        if (g_in_eof) break;
        long n = HostReadIn(g_inbuf, sizeof g_inbuf);
        if (n <= 0) {
          g_in_eof = true;
          continue;
        }
        g_in_at = 0;
        g_in_end = static_cast<std::size_t>(n);
      }
      any = true;
      const char* begin = g_inbuf + g_in_at;
      std::size_t avail = g_in_end - g_in_at;
      const char* nl = static_cast<const char*>(std::memchr(begin, '\n', avail));
      std::size_t len = nl ? static_cast<std::size_t>(nl - begin) : avail;
      if (line.size() < kLineKept) line.append(begin, std::min(len, kLineKept - line.size()));
      g_in_at += nl ? len + 1 : len;
      if (nl) break;
    }
    if (!any) return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

void FlushConsole() {
  if (g_pending.empty()) return;
  HostWriteOut(g_pending.data(), g_pending.size());
  g_pending.clear();
}

void StartConsole() {
  HostConsoleStart(g_in_tty, g_out_tty, g_utf8);
  g_in_at = g_in_end = 0;
  g_in_eof = false;
  static bool flush_at_exit = false;
  if (!flush_at_exit) std::atexit(FlushConsole);
  flush_at_exit = true;
}

void StopConsole() {
  FlushConsole();
  HostConsoleStop();
}

void ConsoleRedirect(std::string* output, std::string* input) {
  FlushConsole();
  g_redirect_out = output;
  g_redirect_in = input;
}

void ClearScreen() {
  if (g_redirect_out) {
    *g_redirect_out += '\f';
  } else if (g_out_tty) {
    FlushConsole();
    HostTerminalClear();
  } else {
    g_pending += '\f';
  }
}

void PutText(const std::string& text) {
  if (g_redirect_out) {
    *g_redirect_out += text;
    return;
  }
  if (g_out_tty && g_utf8) {
    AppendCp437AsUtf8(text, g_pending);
  } else {
    g_pending += text;
  }
  if (g_pending.size() >= kGatherLimit) FlushConsole();
}

void PutText(const char* text, std::size_t size) {
  FlushConsole();  // keeps the order; allocates nothing
  if (g_redirect_out) {
    g_redirect_out->append(text, size);
  } else if (g_out_tty && g_utf8) {
    char out[1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (used + 3 > sizeof out) {
        HostWriteOut(out, used);
        used = 0;
      }
      used += Cp437CharAsUtf8(static_cast<unsigned char>(text[i]), out + used);
    }
    HostWriteOut(out, used);
  } else {
    HostWriteOut(text, size);
  }
}

int ReadKey() {
  FlushConsole();
  if (g_redirect_in || !g_in_tty) {
    std::string line;
    if (!NextInputLine(line)) return -1;
    return line.empty() ? 13 : static_cast<unsigned char>(line[0]);
  }
  return HostTerminalKey();
}

bool ReadLine(std::string& line) {
  FlushConsole();
  line.clear();
  if (g_redirect_in || !g_in_tty) {
    if (!NextInputLine(line)) return false;
  } else if (!HostTerminalLine(line)) {
    return false;
  } else if (g_utf8) {
    // A UTF-8 terminal types what it shows: code page 437 comes back as
    // its own bytes, so names typed are the names shown.
    std::string pc;
    if (Utf8ToCp437(line, pc)) line.swap(pc);
  }
  if (line.size() > kLineLimit) line.resize(kLineLimit);
  return true;
}

void GetCursor(int& row, int& column) {
  row = column = 0;
  if (g_redirect_out || !g_out_tty) return;
  FlushConsole();
  HostTerminalGetCursor(row, column);
}

void SetCursor(int row, int column) {
  if (g_redirect_out || !g_out_tty) return;
  FlushConsole();
  HostTerminalSetCursor(row, column);
}
