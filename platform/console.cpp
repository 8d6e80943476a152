// The console's rules for every host: where output goes, how an answers
// file gives keys and lines, the PC characters on a UTF-8 terminal, and the
// 255-character cut of a typed line. The terminal itself is the host's.
#include "platform/console.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/host.h"

namespace {

bool g_out_tty = false;
bool g_in_tty = false;
bool g_utf8 = false;

std::string* g_redirect_out = nullptr;
std::string* g_redirect_in = nullptr;

// Bytes read from a standard input that is not a terminal and not yet used.
std::string g_inbuf;
bool g_in_eof = false;

const std::size_t kLineLimit = 255;

// Text for standard output not yet written. It is gathered, and written
// before a key or a line is read, the cursor is used, a command starts or
// the program ends, and whenever much has come together.
std::string g_pending;
const std::size_t kGatherLimit = 1 << 16;

// Next line of a non-terminal input (or of the test input), without its line
// end and a CR before it. False when the input has ended.
bool NextInputLine(std::string& line) {
  if (g_redirect_in) {
    std::string& in = *g_redirect_in;
    if (in.empty()) return false;
    std::size_t nl = in.find('\n');
    if (nl == std::string::npos) {
      line = in;
      in.clear();
    } else {
      line = in.substr(0, nl);
      in.erase(0, nl + 1);
    }
  } else {
    for (;;) {
      std::size_t nl = g_inbuf.find('\n');
      if (nl != std::string::npos) {
        line = g_inbuf.substr(0, nl);
        g_inbuf.erase(0, nl + 1);
        break;
      }
      if (g_in_eof) {
        if (g_inbuf.empty()) return false;
        line = g_inbuf;
        g_inbuf.clear();
        break;
      }
      char buf[4096];
      long n = HostReadIn(buf, sizeof buf);
      if (n <= 0) {
        g_in_eof = true;
      } else {
        g_inbuf.append(buf, static_cast<std::size_t>(n));
      }
    }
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
  g_inbuf.clear();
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
