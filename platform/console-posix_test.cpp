// The console on a real pseudo-terminal: raw keys, escape sequences, the
// cursor, the terminal's mode restored, and the box characters.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/console.h"
#include "platform/platform.h"

namespace {

struct Pty {
  int master = -1;
  pid_t pid = -1;
  std::string seen;
};

// Runs `body` in a child whose console is a new pseudo-terminal.
Pty Start(const char* lang, const std::function<void()>& body) {
  Pty p;
  struct winsize ws = {25, 80, 0, 0};
  p.pid = forkpty(&p.master, nullptr, nullptr, &ws);
  if (p.pid == 0) {
    if (chdir("/") != 0) _exit(4);
    setenv("LANG", lang, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("DOS_DRIVES");
    std::string error;
    if (!PlatformInit(error)) _exit(3);
    body();
    PlatformShutdown();
    _exit(0);
  }
  return p;
}

long long Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

bool WaitFor(Pty& p, const std::string& text, int ms = 5000) {
  long long end = Now() + ms;
  while (p.seen.find(text) == std::string::npos) {
    long long left = end - Now();
    if (left <= 0) return false;
    struct pollfd fd = {p.master, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char buf[1024];
    ssize_t n = read(p.master, buf, sizeof buf);
    if (n <= 0) return p.seen.find(text) != std::string::npos;
    p.seen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

void Send(Pty& p, const std::string& s) {
  ASSERT_EQ(write(p.master, s.data(), s.size()), (ssize_t)s.size());
}

int Finish(Pty& p) {
  WaitFor(p, "\x01never", 300);  // drain what is left
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (waitpid(p.pid, &status, WNOHANG) == p.pid) {
      close(p.master);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(10000);
  }
  kill(p.pid, SIGKILL);
  waitpid(p.pid, &status, 0);
  close(p.master);
  return -1;
}

void Say(const std::string& s) { PutText(s); }

bool Cooked() {
  struct termios t;
  return tcgetattr(0, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

}  // namespace

TEST(Terminal, KeysAreRawUnechoedAndEscapeSequencesGiveZero) {
  Pty p = Start("C.UTF-8", [] {
    Say("ready\n");
    for (int i = 0; i < 4; ++i) Say("[" + std::to_string(ReadKey()) + "]");
    Say(Cooked() ? " cooked\n" : " raw\n");
  });
  ASSERT_TRUE(WaitFor(p, "ready"));
  Send(p, "y");
  ASSERT_TRUE(WaitFor(p, "[121]"));
  Send(p, "\x1b[A");  // an arrow key
  ASSERT_TRUE(WaitFor(p, "[0]"));
  Send(p, "\x1b[15~");  // a function key
  ASSERT_TRUE(WaitFor(p, "[0]", 2000));
  Send(p, "\r");
  ASSERT_TRUE(WaitFor(p, " cooked"));
  EXPECT_EQ(Finish(p), 0);
  std::size_t ready = p.seen.find("ready");
  EXPECT_EQ(p.seen.substr(ready), "ready\r\n[121][0][0][13] cooked\r\n");  // nothing echoed
}

TEST(Terminal, LinesAreCookedAndEchoed) {
  Pty p = Start("C.UTF-8", [] {
    Say("name? ");
    std::string line;
    bool ok = ReadLine(line);
    Say(std::string("<") + (ok ? line : "END") + ">");
    ok = ReadLine(line);
    Say(std::string("<") + (ok ? line : "END") + ">\n");
  });
  ASSERT_TRUE(WaitFor(p, "name? "));
  Send(p, "c:\\apx\x7fps\r");  // edited with a backspace
  ASSERT_TRUE(WaitFor(p, "<c:\\apps>"));
  Send(p, "\x04");  // end of input at the start of a line
  ASSERT_TRUE(WaitFor(p, "<END>"));
  EXPECT_EQ(Finish(p), 0);
  EXPECT_NE(p.seen.find("c:\\apx"), std::string::npos);  // the terminal echoed the typing
}

TEST(Terminal, CursorIsReadAndSet) {
  Pty p = Start("C.UTF-8", [] {
    Say("x");
    int row = -1, col = -1;
    GetCursor(row, col);
    SetCursor(row, col + 1);
    Say("<" + std::to_string(row) + "," + std::to_string(col) + ">");
  });
  ASSERT_TRUE(WaitFor(p, "\x1b[6n"));
  Send(p, "\x1b[7;12R");  // what a terminal answers: row 7, column 12
  ASSERT_TRUE(WaitFor(p, ">"));
  EXPECT_EQ(Finish(p), 0);
  EXPECT_NE(p.seen.find("\x1b[7;13H<6,11>"), std::string::npos) << p.seen;
}

TEST(Terminal, ClearScreenAndBoxCharacters) {
  Pty utf8 = Start("C.UTF-8", [] {
    ClearScreen();
    Say("\xDA\xC4\xBF|\xB3|\xC0\xD9|\x82\n");
  });
  ASSERT_TRUE(WaitFor(utf8, "\n"));
  EXPECT_EQ(Finish(utf8), 0);
  EXPECT_EQ(utf8.seen, "\x1b[2J\x1b[H\u250C\u2500\u2510|\u2502|\u2514\u2518|\u00E9\r\n");

  Pty plain = Start("C", [] { Say("\xDA\xC4\n"); });
  ASSERT_TRUE(WaitFor(plain, "\n"));
  EXPECT_EQ(Finish(plain), 0);
  EXPECT_EQ(plain.seen, "\xDA\xC4\r\n");  // bytes unchanged outside UTF-8
}

TEST(Terminal, ModeIsRestoredWhenASignalEndsTheProgram) {
  Pty p = Start("C.UTF-8", [] {
    Say("waiting\n");
    ReadKey();
  });
  ASSERT_TRUE(WaitFor(p, "waiting"));
  usleep(100000);  // the child is now in its raw read
  struct termios during;
  ASSERT_EQ(tcgetattr(p.master, &during), 0);
  EXPECT_FALSE(during.c_lflag & ICANON);
  kill(p.pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(p.pid, &status, 0), p.pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  struct termios after;
  ASSERT_EQ(tcgetattr(p.master, &after), 0);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  close(p.master);
}

TEST(Terminal, KeysTypedWhileTheCursorIsReadAreKept) {
  Pty p = Start("C.UTF-8", [] {
    Say("dir? ");
    int row = -1, col = -1;
    GetCursor(row, col);
    std::string line;
    bool ok = ReadLine(line);
    Say("<" + std::to_string(row) + "," + std::to_string(col) + ":" + (ok ? line : "END") + ">");
    Say("[" + std::to_string(ReadKey()) + "]");
  });
  ASSERT_TRUE(WaitFor(p, "\x1b[6n"));
  Send(p, "c:\\ap\x1b[3;6R");  // typed before the terminal's answer came
  usleep(100000);
  Send(p, "ps\ry");
  ASSERT_TRUE(WaitFor(p, "]"));
  EXPECT_EQ(Finish(p), 0);
  EXPECT_NE(p.seen.find("<2,5:c:\\apps>[121]"), std::string::npos) << p.seen;
  EXPECT_NE(p.seen.find("c:\\ap"), std::string::npos);  // shown although typed unechoed
}
