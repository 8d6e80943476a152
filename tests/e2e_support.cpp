/*
 * Runs programs for the end-to-end tests and collects what they write, either through three pipes
 * or on a pseudo-terminal. A piped run is one blocking call: RunHere forks, feeds the input and
 * gathers both outputs in one poll loop, then reaps the child into a ProcessResult. A terminal run
 * is spread over calls sharing a PtySession: StartOnPty must come first, Send and ReadUntil then
 * alternate as the test needs, and WaitExit comes last because it reaps the child. Both kinds set
 * up the child with ApplyEnv and Exec and translate its end with Decode.
 */
#include "tests/e2e_support.h"

#include "tests/windows_build.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// The monotonic clock keeps deadlines right when the system time is changed during a test. For
// example, 2 s and 345678901 ns give 2345.
long long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void ApplyEnv(const std::map<std::string, std::string>& env) {
  for (const auto& kv : env) {
    if (kv.second.empty()) {
      unsetenv(kv.first.c_str());
    } else {
      setenv(kv.first.c_str(), kv.second.c_str(), 1);
    }
  }
}

// Comes back to no caller: if execvp fails, the forked child must not go on running the test
// program's code, so it leaves with 127, as a shell does. _exit also skips the exit handlers and
// stdio buffers inherited from the parent.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

// An exit with 3 gives 3, and an end by SIGKILL (9) gives 137.
int Decode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::string InstallerPath() {
  const char* exe = getenv("KIT_E2E_WINE_INSTALLER");
  // A variable that is set but empty counts as unset, so the path built in as KIT_INSTALLER is
  // used.
  return exe && *exe ? exe : KIT_INSTALLER;
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd, const std::map<std::string, std::string>& env,
                         const std::string& input, int timeout_seconds) {
  if (IsWindowsInstaller(program)) {
    return RunOnWindowsBuild(program, args, cwd, env, input, timeout_seconds);
  }
  return RunHere(program, args, cwd, env, input, timeout_seconds);
}

ProcessResult RunHere(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::map<std::string, std::string>& env,
                      const std::string& input, int timeout_seconds) {
  ProcessResult result;
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The originals must go once they are duplicated: a child still holding in[1] would never see
    // the end of its own input.
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    ApplyEnv(env);
    Exec(program, args);
  }
  // With out[1] or err[1] still open here, the reads below would never report the end of output
  // and the loop would run to the deadline.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program may end without reading all its input. With SIGPIPE ignored, the write fails with -1
  // and the loop closes the pipe, instead of the signal ending the test program.
  signal(SIGPIPE, SIG_IGN);
  // A blocking write of a large input could wait on a child that is itself stuck on a full output
  // pipe. Non-blocking, it takes what fits, and `written` remembers where to go on.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  long long deadline = NowMs() + timeout_seconds * 1000LL;
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    struct pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) {
      fds[n] = {out[0], POLLIN, 0};
      out_i = n++;
    }
    if (err_open) {
      fds[n] = {err[0], POLLIN, 0};
      err_i = n++;
    }
    if (in[1] >= 0) {
      fds[n] = {in[1], POLLOUT, 0};
      in_i = n++;
    }
    long long left = deadline - NowMs();
    if (left <= 0) {
      // The child is still reaped below, so a run ended here normally reports 137 with the output
      // read so far.
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, static_cast<nfds_t>(n), static_cast<int>(left)) < 0) continue;
    char buf[65536];
    // Any event counts, not just POLLIN: a hang-up must reach read too, whose 0 then marks the
    // stream as ended.
    if (out_i >= 0 && fds[out_i].revents) {
      ssize_t r = read(out[0], buf, sizeof buf);
      if (r <= 0)
        out_open = false;
      else
        result.out.append(buf, static_cast<std::size_t>(r));
    }
    if (err_i >= 0 && fds[err_i].revents) {
      ssize_t r = read(err[0], buf, sizeof buf);
      if (r <= 0)
        err_open = false;
      else
        result.err.append(buf, static_cast<std::size_t>(r));
    }
    if (in_i >= 0 && fds[in_i].revents) {
      ssize_t w = write(in[1], input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<std::size_t>(w);
      if (w < 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = Decode(status);
  return result;
}

ProcessResult RunInstallerIn(const std::string& cwd, const std::string& dos_drives,
                             const std::string& input, std::map<std::string, std::string> env) {
  // `env` is a copy, so the caller's map stays as it was; a DOS_DRIVES entry already in it is
  // replaced.
  env["DOS_DRIVES"] = dos_drives;
  return RunProgram(InstallerPath(), {}, cwd, env, input);
}

bool StartOnPty(PtySession& session, const std::string& program, const std::string& cwd,
                const std::map<std::string, std::string>& env) {
  struct winsize ws;
  memset(&ws, 0, sizeof ws);
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  // The child gets the terminal as its controlling terminal and as all three standard streams.
  // True means only that the fork worked: a failed chdir or exec shows later as 126 or 127 from
  // WaitExit.
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    ApplyEnv(env);
    Exec(program, {});
  }
  session.master = master;
  session.pid = pid;
  return true;
}

void Send(PtySession& session, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(session.master, bytes.data() + done, bytes.size() - done);
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

bool ReadUntil(PtySession& session, const std::string& text, std::size_t from, int timeout_ms) {
  long long deadline = NowMs() + timeout_ms;
  for (;;) {
    if (session.seen.find(text, from) != std::string::npos) return true;
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    struct pollfd p = {session.master, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left decides.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t r = read(session.master, buf, sizeof buf);
    if (r <= 0) return session.seen.find(text, from) != std::string::npos;
    session.seen.append(buf, static_cast<std::size_t>(r));
  }
}

int WaitExit(PtySession& session, int timeout_ms) {
  long long deadline = NowMs() + timeout_ms;
  for (;;) {
    // Drain output so the program never blocks on a full terminal.
    struct pollfd p = {session.master, POLLIN, 0};
    // The 20 ms wait also paces the loop, since waitpid with WNOHANG returns at once.
    if (poll(&p, 1, 20) > 0) {
      char buf[4096];
      ssize_t r = read(session.master, buf, sizeof buf);
      if (r > 0) session.seen.append(buf, static_cast<std::size_t>(r));
    }
    int status = 0;
    pid_t w = waitpid(session.pid, &status, WNOHANG);
    if (w == session.pid) {
      close(session.master);
      session.master = -1;
      return Decode(status);
    }
    if (NowMs() > deadline) {
      kill(session.pid, SIGKILL);
      waitpid(session.pid, &status, 0);
      return -1;
    }
  }
}
