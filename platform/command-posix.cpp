// Command processors on POSIX hosts: fork, then exec of each program in turn;
// a pipe tells the parent when none could be started. The command runs in a
// process group of its own, which has the terminal while it runs (as a
// shell gives a job its terminal), so that whatever ends the installer ends
// the command and all it started too.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/host.h"

namespace {

// The running command's process group (0: none) and the terminal handed to
// it (-1: none); signal handlers read them.
volatile sig_atomic_t g_group = 0;
volatile sig_atomic_t g_tty = -1;

// The terminal whose foreground this process is, -1 for none.
int ForegroundTerminal() {
  for (int fd = 0; fd < 3; ++fd) {
    if (isatty(fd) && tcgetpgrp(fd) == getpgrp()) return fd;
  }
  return -1;
}

// Gives the terminal's foreground to `group`; with SIGTTOU held, a group in
// the background may do so.
void HandTerminal(int fd, pid_t group) {
  if (fd < 0) return;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(fd, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

int HostRunCommand(const std::vector<std::string>& programs, const std::string& line) {
  int report[2];
  if (pipe(report) != 0) return -1;
  fcntl(report[1], F_SETFD, FD_CLOEXEC);
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  const int tty = ForegroundTerminal();
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    setpgid(0, 0);
    HandTerminal(tty, getpid());
    // The command starts with the signals as the installer found them.
    signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const std::string& prog : programs) {
      const char* argv[] = {prog.c_str(), "/c", line.c_str(), nullptr};
      execvp(prog.c_str(), const_cast<char* const*>(argv));
    }
    int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  setpgid(pid, pid);  // also here: neither may run ahead of the other
  g_tty = tty;
  g_group = pid;
  HandTerminal(tty, pid);
  close(report[1]);
  int err = 0;
  ssize_t n;
  do {
    n = read(report[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      status = -1;
      break;
    }
    if (!WIFSTOPPED(status)) break;
    // Ctrl-Z reached the command: the installer stops with it, and both go
    // on together.
    HandTerminal(tty, getpgrp());
    raise(SIGTSTP);
    HandTerminal(tty, pid);
    kill(-pid, SIGCONT);
  }
  g_group = 0;
  g_tty = -1;
  HandTerminal(tty, getpgrp());
  if (status == -1) return -1;
  if (n > 0) return -1;  // no command processor could be started
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    // Ctrl-C or Ctrl-\ at the terminal reached the command alone; they end
    // the installation, as they always have.
    int sig = WTERMSIG(status);
    if (tty >= 0 && (sig == SIGINT || sig == SIGQUIT)) raise(sig);
    return 128 + sig;
  }
  return -1;
}

void HostEndCommand(int sig) {
  pid_t group = g_group;
  if (group <= 0) return;
  g_group = 0;
  int saved = errno;
  // The signal that ends the installer, or SIGTERM for those a command
  // would not expect; then, after two seconds at most, SIGKILL.
  bool plain = sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT;
  kill(-group, plain ? sig : SIGTERM);
  kill(-group, SIGCONT);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(group, nullptr, WNOHANG) == group) break;
    struct timespec t = {0, 10000000L};
    nanosleep(&t, nullptr);
  }
  kill(-group, SIGKILL);
  waitpid(group, nullptr, WNOHANG);
  // The terminal back to the installer's group, so that whoever started
  // the installer has it again.
  if (g_tty >= 0) tcsetpgrp(g_tty, getpgrp());
  errno = saved;
}
