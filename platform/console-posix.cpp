// The terminal on POSIX hosts: raw keys through termios, escape sequences for
// the screen and the cursor, and the terminal's own mode back after every
// read and on every way out, signals included.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/host.h"
#include "platform/sanitized.h"

namespace {

struct termios g_saved_termios;
bool g_termios_saved = false;

// The terminal while a key or the cursor is read raw: which descriptor, its
// own mode to give back and the raw mode to take again. Signal handlers read
// these, so they are set before `g_raw` says they hold.
int g_raw_fd = -1;
struct termios g_raw_own, g_raw_mode;
volatile sig_atomic_t g_raw = 0;

// Keys that arrived while the cursor position was being read.
std::string g_typed_ahead;

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void EnterRaw(int fd, const struct termios& own, const struct termios& raw) {
  g_raw_fd = fd;
  g_raw_own = own;
  g_raw_mode = raw;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_raw = 1;
  tcsetattr(fd, TCSANOW, &raw);
}

// The terminal's own mode back; keys typed ahead are kept.
void LeaveRaw() {
  if (!g_raw) return;
  tcsetattr(g_raw_fd, TCSANOW, &g_raw_own);
  g_raw = 0;
}

void RestoreTerminal() { LeaveRaw(); }

void OnSignal(int sig) {
  // Ending: the terminal is left as it was found, the running command ends
  // too, and no work file stays behind.
  if (g_raw) tcsetattr(g_raw_fd, TCSANOW, &g_raw_own);
  HostEndCommand(sig);
  HostRemoveWorkFile();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStop(int sig) {
  // Stopped (Ctrl-Z): the shell gets the terminal in its own mode; the raw
  // mode is taken again when the program goes on.
  int saved_errno = errno;
  if (g_raw) tcsetattr(g_raw_fd, TCSANOW, &g_raw_own);
  signal(sig, SIG_DFL);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, sig);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(sig);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnStop;
  sa.sa_flags = SA_RESTART;
  sigfillset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  if (g_raw) tcsetattr(g_raw_fd, TCSANOW, &g_raw_mode);
  errno = saved_errno;
}

void OnContinue(int) {
  // Also after a stop that no handler saw (SIGSTOP).
  int saved_errno = errno;
  if (g_raw) tcsetattr(g_raw_fd, TCSANOW, &g_raw_mode);
  errno = saved_errno;
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sa.sa_flags = SA_RESTART;
  // One handler at a time: none runs while another changes the mode.
  sigfillset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Every signal whose default action ends the program.
  const int ending[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2,
                        SIGALRM, SIGPIPE,   SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
                        SIGPWR,
#endif
#ifdef SIGSTKFLT
                        SIGSTKFLT,
#endif
#ifndef KIT_SANITIZED
                        // A sanitizer reports these itself.
                        SIGSEGV, SIGBUS,    SIGILL,  SIGFPE,  SIGTRAP, SIGSYS,
#endif
  };
  for (int sig : ending) Install(sig, OnSignal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, OnSignal);
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  // A write past the file-size limit then fails as on a full disk, and the
  // merge says so.
  signal(SIGXFSZ, SIG_IGN);
  atexit(RestoreTerminal);
}

bool LocaleIsUtf8() {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* v = getenv(name);
    if (v && *v) {
      return strcasestr(v, "UTF-8") != nullptr || strcasestr(v, "UTF8") != nullptr;
    }
  }
  return false;
}

// Reads one byte from the terminal; -1 at end, -2 when `timeout_ms` passed.
int ReadTerminalByte(int fd, int timeout_ms) {
  if (timeout_ms >= 0) {
    struct pollfd p = {fd, POLLIN, 0};
    int r;
    do {
      r = poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return -2;
  }
  unsigned char c;
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

struct termios RawOf(const struct termios& own) {
  struct termios raw = own;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

void HostConsoleStart(bool& in_terminal, bool& out_terminal, bool& utf8) {
  out_terminal = isatty(1);
  utf8 = LocaleIsUtf8();
  if (isatty(0) && tcgetattr(0, &g_saved_termios) == 0) g_termios_saved = true;
  // Keys are read raw only from a terminal whose mode can be put back.
  in_terminal = isatty(0) && g_termios_saved;
  InstallSignalHandlers();
}

void HostConsoleStop() { RestoreTerminal(); }

void HostWriteOut(const char* data, std::size_t size) { WriteAll(1, data, size); }

long HostReadIn(char* data, std::size_t size) {
  for (;;) {
    ssize_t n = read(0, data, size);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? 0 : static_cast<long>(n);
  }
}

void HostTerminalClear() { WriteAll(1, "\x1b[2J\x1b[H", 7); }

int HostTerminalKey() {
  if (!g_typed_ahead.empty()) {
    int c = static_cast<unsigned char>(g_typed_ahead[0]);
    g_typed_ahead.erase(0, 1);
    return c == '\n' ? 13 : c;
  }
  EnterRaw(0, g_saved_termios, RawOf(g_saved_termios));
  int c = ReadTerminalByte(0, -1);
  if (c == 27) {
    // An escape sequence (arrows, function keys) is one key without a
    // character; a lone Escape stays 27.
    int next = ReadTerminalByte(0, 50);
    if (next >= 0) {
      c = 0;
      if (next == '[' || next == 'O') {
        for (;;) {
          int b = ReadTerminalByte(0, 50);
          if (b < 0 || (b >= 0x40 && b <= 0x7E)) break;
        }
      }
    }
  }
  LeaveRaw();
  // Enter typed ahead while the terminal was cooked arrives as a line feed.
  if (c == '\n') c = 13;
  return c < 0 ? -1 : c;
}

bool HostTerminalLine(std::string& line) {
  // Keys typed while the cursor was read start the line; the terminal did
  // not echo them, so they are shown here.
  std::size_t end = g_typed_ahead.find_first_of("\r\n");
  line = g_typed_ahead.substr(0, end);
  WriteAll(1, line.data(), line.size());
  g_typed_ahead.erase(0, end == std::string::npos ? std::string::npos : end + 1);
  for (;;) {
    if (end != std::string::npos) {
      WriteAll(1, "\n", 1);
      break;
    }
    int c = ReadTerminalByte(0, -1);
    if (c < 0) {
      if (line.empty()) return false;
      break;
    }
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void HostTerminalGetCursor(int& row, int& column) {
  // Standard input when it is the terminal, else the terminal itself.
  int fd = g_termios_saved ? 0 : open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct termios own;
  if (tcgetattr(fd, &own) != 0) {
    if (fd != 0) close(fd);
    return;
  }
  struct termios raw = own;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The signal handlers know what to give back from here on; nothing in
  // the raw window allocates, so nothing in it can fail half way.
  EnterRaw(fd, own, raw);
  WriteAll(fd == 0 ? 1 : fd, "\x1b[6n", 4);
  // The answer is ESC [ row ; column R. Keys typed meanwhile are kept for
  // the next read.
  char got[260];
  std::size_t size = 0;
  const char* esc = nullptr;
  while (size < sizeof got - 1) {
    int c = ReadTerminalByte(fd, 500);
    if (c < 0) break;
    got[size++] = static_cast<char>(c);
    got[size] = '\0';
    if (!esc && size >= 2 && got[size - 2] == '\x1b' && got[size - 1] == '[') esc = got + size - 2;
    if (esc && c == 'R') break;
  }
  got[size] = '\0';
  LeaveRaw();
  if (fd != 0) close(fd);
  int r = 0, col = 0;
  if (esc && sscanf(esc, "\x1b[%d;%dR", &r, &col) == 2) {
    row = r - 1;
    column = col - 1;
    g_typed_ahead.append(got, static_cast<std::size_t>(esc - got));
  } else {
    g_typed_ahead.append(got, size);
  }
}

void HostTerminalSetCursor(int row, int column) {
  char buf[32];
  int n = snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, column + 1);
  WriteAll(1, buf, static_cast<std::size_t>(n));
}
