// The console on a real pseudo-terminal: raw keys, escape sequences, the
// cursor, the terminal's mode restored, and the box characters.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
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

// Until the child's terminal is raw: a key sent before that would be echoed
// by the terminal itself (on Linux the master side reads the slave's mode).
bool WaitRaw(Pty& p, int ms = 5000) {
  long long end = Now() + ms;
  for (;;) {
    struct termios t;
    if (tcgetattr(p.master, &t) == 0 && !(t.c_lflag & (ICANON | ECHO))) return true;
    if (Now() >= end) return false;
    usleep(1000);
  }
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
  ASSERT_TRUE(WaitRaw(p));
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

namespace {

// A pristine terminal's mode, to compare with what a program leaves.
struct termios PristineMode() {
  int m = -1, s = -1;
  struct termios t;
  memset(&t, 0, sizeof t);
  if (openpty(&m, &s, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(s, &t);
    close(m);
    close(s);
  }
  return t;
}

// The flags a raw read changes, as the terminal has them now.
tcflag_t ModeFlags(const struct termios& t) {
  return (t.c_lflag & (ICANON | ECHO | IEXTEN)) | ((t.c_iflag & (ICRNL | IXON)) << 16);
}

bool ModeIsOwn(int master) {
  struct termios now;
  return tcgetattr(master, &now) == 0 && ModeFlags(now) == ModeFlags(PristineMode());
}

bool ModeIsRaw(int master) {
  struct termios now;
  return tcgetattr(master, &now) == 0 && !(now.c_lflag & ICANON) && !(now.c_lflag & ECHO);
}

// Where a signal can find the console: in a raw key read, in the raw
// cursor read (a terminal that does not answer), in a cooked line read.
struct Moment {
  const char* name;
  void (*read)();
  const char* reached;  // what the program has written once it is there
  bool raw;
};

const Moment kMoments[] = {
    {"key", [] { ReadKey(); }, "waiting\r\n", true},
    {"cursor",
     [] {
       int r, c;
       GetCursor(r, c);
     },
     "\x1b[6n", true},
    {"line",
     [] {
       std::string line;
       ReadLine(line);
     },
     "waiting\r\n", false},
};

}  // namespace

// Mended: the cursor read took the terminal raw without telling the signal
// handlers; then USR1, USR2, ALRM, PIPE, XCPU, VTALRM and PROF, which no
// handler took, left it raw. Every signal that ends the program, at every
// moment of a read, now leaves the terminal in its own mode.
TEST(TerminalSignals, EveryEndingSignalAtEveryMomentGivesTheModeBack) {
  const int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1,  SIGUSR2,
                          SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGRTMIN + 1};
  for (const Moment& m : kMoments) {
    for (int sig : kSignals) {
      SCOPED_TRACE(std::string(m.name) + " read, signal " + std::to_string(sig));
      static void (*read)() = nullptr;
      read = m.read;
      Pty p = Start("C.UTF-8", [] {
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);  // SIGQUIT leaves no core file
        Say("waiting\n");
        read();
        Say("read\n");
      });
      ASSERT_TRUE(WaitFor(p, m.reached));
      usleep(50000);  // the child is in its read now
      EXPECT_EQ(ModeIsRaw(p.master), m.raw);
      kill(p.pid, sig);
      int status = 0;
      ASSERT_EQ(waitpid(p.pid, &status, 0), p.pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      EXPECT_TRUE(ModeIsOwn(p.master));
      close(p.master);
    }
  }
}

// Mended: Ctrl-Z during a raw read left the shell a raw terminal. The
// program runs here as a shell runs a job: in its own process group, in the
// foreground of the terminal, with a parent that sees it stop and lets it
// go on.
TEST(TerminalSignals, StopGivesTheModeBackAndContinueTakesRawAgain) {
  for (const Moment& m : kMoments) {
    if (!m.raw) continue;
    SCOPED_TRACE(std::string(m.name) + " read");
    int report[2], control[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(control), 0);
    Pty p;
    struct winsize ws = {25, 80, 0, 0};
    p.pid = forkpty(&p.master, nullptr, nullptr, &ws);
    if (p.pid == 0) {
      // The shell: starts the job, reports each stop, continues it when told.
      signal(SIGTTOU, SIG_IGN);
      pid_t job = fork();
      if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(0, getpid());
        signal(SIGTTOU, SIG_DFL);
        if (chdir("/") != 0) _exit(4);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("DOS_DRIVES");
        std::string error;
        if (!PlatformInit(error)) _exit(3);
        Say("waiting\n");
        m.read();
        Say("read\n");
        PlatformShutdown();
        _exit(0);
      }
      setpgid(job, job);
      int status = 0;
      while (waitpid(job, &status, WUNTRACED) == job) {
        if (WIFSTOPPED(status)) {
          if (write(report[1], "S", 1) != 1) _exit(5);
          char go;
          if (read(control[0], &go, 1) != 1) _exit(6);
          tcsetpgrp(0, job);
          kill(job, SIGCONT);
          continue;
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
      }
      _exit(7);
    }
    close(report[1]);
    close(control[0]);
    ASSERT_TRUE(WaitFor(p, m.reached));
    usleep(50000);
    EXPECT_TRUE(ModeIsRaw(p.master));
    Send(p, "\x1a");  // Ctrl-Z: the terminal stops the foreground job
    char stopped = 0;
    ASSERT_EQ(read(report[0], &stopped, 1), 1);
    EXPECT_TRUE(ModeIsOwn(p.master));
    ASSERT_EQ(write(control[1], "c", 1), 1);
    bool raw_again = false;
    for (int i = 0; i < 200 && !raw_again; ++i) {
      usleep(5000);
      raw_again = ModeIsRaw(p.master);
    }
    EXPECT_TRUE(raw_again);
    Send(p, std::string(m.name) == "cursor" ? "\x1b[3;4R" : "y");
    ASSERT_TRUE(WaitFor(p, "read\r\n"));
    EXPECT_EQ(Finish(p), 0);
    close(report[0]);
    close(control[1]);
  }
}

// A UTF-8 terminal types what it shows: a line typed there comes back as
// code page 437, so a name typed is the name shown and made.
TEST(Terminal, LinesTypedOnAUtf8TerminalComeBackAsCodePage437) {
  Pty p = Start("C.UTF-8", [] {
    Say("dir? ");
    std::string line;
    bool ok = ReadLine(line);
    std::string hex;
    for (unsigned char c : line) hex += std::to_string(c) + ",";
    Say("<" + std::string(ok ? hex : "END") + ">\n");
  });
  ASSERT_TRUE(WaitFor(p, "dir? "));
  Send(p, "caf\xC3\xA9\r");  // "café"
  ASSERT_TRUE(WaitFor(p, ">"));
  EXPECT_EQ(Finish(p), 0);
  EXPECT_NE(p.seen.find("<99,97,102,130,>"), std::string::npos) << p.seen;
}
