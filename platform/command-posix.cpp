// Command processors on POSIX hosts: fork, then exec of each program in turn;
// a pipe tells the parent when none could be started.
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host.h"

int HostRunCommand(const std::vector<std::string>& programs, const std::string& line) {
  int report[2];
  if (pipe(report) != 0) return -1;
  fcntl(report[1], F_SETFD, FD_CLOEXEC);
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    for (const std::string& prog : programs) {
      const char* argv[] = {prog.c_str(), "/c", line.c_str(), nullptr};
      execvp(prog.c_str(), const_cast<char* const*>(argv));
    }
    int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int err = 0;
  ssize_t n;
  do {
    n = read(report[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (n > 0) return -1;  // no command processor could be started
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
