// [MERGE] sections run by the built installer: a realistic WIN.INI edited
// end to end, and a large merge killed at random moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"
#include "tests/windows_build.h"

namespace {

const char kWinIni[] =
    "[windows]\n"
    "load=\n"
    "run=\n"
    "Beep=yes\n"
    "Spooler=yes\n"
    "device=HP LaserJet III,HPPCL5A,LPT1:\n"
    "\n"
    "[Desktop]\n"
    "Pattern=(None)\n"
    "Wallpaper=tartan.bmp\n"
    "\n"
    "[TamberDraw]\n"
    "Recent1=C:\\OLDDRAW\\PLAN.VLQ\n"
    "Toolbox=[1,2,3]\n"
    "\n"
    "[Extensions]\n"
    "cal=calendar.exe ^.cal\n"
    "crd=cardfile.exe ^.crd\n"
    "trm=terminal.exe ^.trm\n"
    "txt=notepad.exe ^.txt\n"
    "VLQ=C:\\OLDDRAW\\DRAW.EXE ^.VLQ\n"
    "ini=notepad.exe ^.ini\n"
    "\n"
    "[intl]\n"
    "sCountry=United States\n"
    "iCountry=1\n"
    "\n"
    "[TamberFonts]\n"
    "Sans=SANS.FON\n"
    "\n"
    "[ports]\n"
    "LPT1:=\n"
    "COM1:=9600,n,8,1,x\n";

TEST(MergeEndToEnd, EditsARealisticWinIni) {
  Scratch s;
  s.Write("windows/win.ini", Crlf(kWinIni));
  s.Write("install.inf",
          "[QUESTIONS]\n"
          "\"Updating WIN.INI\\N\n"
          "[MERGE]\n"
          "C:\\\\WINDOWS\\\\WIN.INI\n"
          "VLQ=C:\\\\TAMBER\\\\DRAW.EXE ^.VLQ\\N\n"
          "; the old program's own sections\n"
          "ERASE: [TamberDraw]\n"
          "ERASE: [TamberFonts]\n"
          "ADD:[Tamber]\\N\n"
          "ADD:Path=\"C:\\\\TAMBER\"\\N\n"
          "[QUESTIONS]\n"
          "\"Done\\N\n");
  ProcessResult r = RunInstallerIn(s.root, "C=" + s.root, "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\fUpdating WIN.INI\n\fDone\n");
  EXPECT_EQ(s.Read("windows/win.ini"), Crlf("[windows]\n"
                                            "load=\n"
                                            "run=\n"
                                            "Beep=yes\n"
                                            "Spooler=yes\n"
                                            "device=HP LaserJet III,HPPCL5A,LPT1:\n"
                                            "\n"
                                            "[Desktop]\n"
                                            "Pattern=(None)\n"
                                            "Wallpaper=tartan.bmp\n"
                                            "\n"
                                            "[Extensions]\n"
                                            "cal=calendar.exe ^.cal\n"
                                            "crd=cardfile.exe ^.crd\n"
                                            "trm=terminal.exe ^.trm\n"
                                            "txt=notepad.exe ^.txt\n"
                                            "ini=notepad.exe ^.ini\n"
                                            "vlq=c:\\tamber\\draw.exe ^.vlq\n"
                                            "[intl]\n"
                                            "sCountry=United States\n"
                                            "iCountry=1\n"
                                            "\n"
                                            "[ports]\n"
                                            "LPT1:=\n"
                                            "COM1:=9600,n,8,1,x\n"
                                            "[Tamber]\n"
                                            "Path=\"C:\\TAMBER\"\n"
                                            "\n"));
  EXPECT_EQ(s.Read("windows/WIN.BAK"), Crlf(kWinIni));
  EXPECT_FALSE(s.Exists("windows/WIN.tmp"));
  EXPECT_FALSE(s.Exists("windows/WIN.INI"));
}

// A WIN.INI of several megabytes with sections to erase and a large
// [EXTENSIONS] section.
std::string LargeIni() {
  std::string ini;
  for (int section = 0; ini.size() < 8000000; ++section) {
    ini += "[Section" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < 200; ++key) {
      ini += "Key" + std::to_string(key) + "=some value of a setting " + std::to_string(section) +
             "\r\n";
    }
    ini += "\r\n";
    if (section == 10) {
      ini += "[Extensions]\r\n";
      for (int ext = 0; ext < 20000; ++ext) ini += "x" + std::to_string(ext) + "=app.exe ^.x\r\n";
      ini += "vlq=old.exe ^.vlq\r\n\r\n";
    }
  }
  return ini;
}

// The installer, or installer.exe under Wine on the Windows build (`wine`
// prepared), whose process is then the one killed.
pid_t StartInstaller(const std::string& dir, const WineRun* wine) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DOS_DRIVES", ("C=" + dir).c_str(), 1);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (wine) {
      for (const auto& kv : wine->env) setenv(kv.first.c_str(), kv.second.c_str(), 1);
      if (chdir(wine->cwd.c_str()) != 0) _exit(126);
      execlp("wine", "wine", wine->program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(InstallerPath().c_str(), InstallerPath().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Kills the installer at random moments of a large merge. After every kill
// WIN.INI must be whole: the old text or the new one, never a mix, a short
// file or no file.
TEST(MergeEndToEnd, KilledAtRandomMomentsLeavesIniWhole) {
  Scratch s;
  // On the Windows build, one prefix for all the runs; a kill ends the
  // Windows process itself, which wine becomes.
  WineRun wine_run;
  const WineRun* wine = nullptr;
  struct End {
    WineRun* run;
    ~End() {
      if (run->lock >= 0) EndWineRun(*run);
    }
  } end{&wine_run};
  if (OnWindowsBuild()) {
    ASSERT_TRUE(BeginWineRun(wine_run, InstallerPath(), s.root, {{"DOS_DRIVES", "C=" + s.root}}));
    wine = &wine_run;
  }
  const std::string old_text = LargeIni();
  s.Write("install.inf",
          "[MERGE]\nC:\\\\WIN.INI\nvlq=c:\\\\tamber\\\\draw.exe ^.vlq\\N\n"
          "ERASE:[Section1]\nERASE:[Section3]\nERASE:[Section5]\nERASE:[Section7]\n"
          "ERASE:[Section9]\nADD:[Tamber]\\N\n");

  // One whole run gives the new text and how long a run takes.
  s.Write("WIN.INI", old_text);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = StartInstaller(s.root, wine);
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  long run_us = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string new_text = s.Read("WIN.INI");
  ASSERT_NE(new_text, old_text);
  ASSERT_EQ(s.Read("WIN.BAK"), old_text);

  unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed) + ", run of " + std::to_string(run_us) + " us");
  std::mt19937 random(seed);
  // Every other kill lands anywhere from the start to a third past the end
  // of a run; the rest close in on the moment the new text appears, where
  // the rotation happens.
  const long span = run_us + run_us / 3;
  long last_old = 0, first_new = span;
  int old_seen = 0, new_seen = 0;
  for (int kill_no = 0; kill_no < 40; ++kill_no) {
    long lo = 0, hi = span;
    if (kill_no % 2 == 1) {
      lo = std::max(0L, std::min(last_old, first_new) - run_us / 20);
      hi = std::max(last_old, first_new) + run_us / 20;
    }
    long delay = std::uniform_int_distribution<long>(lo, hi)(random);
    // The backup and work file of the last round stay, as a crash leaves them.
    s.Write("WIN.INI", old_text);
    pid = StartInstaller(s.root, wine);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    std::string now = s.Read("WIN.INI");
    if (now == old_text) {
      ++old_seen;
      last_old = std::max(last_old, delay);
    } else if (now == new_text) {
      ++new_seen;
      first_new = std::min(first_new, delay);
    } else {
      ADD_FAILURE() << "kill " << kill_no << " after " << delay << " us: WIN.INI of " << now.size()
                    << " bytes is neither the old nor the new text";
    }
  }
  std::printf("kills: %d left the old text, %d the new\n", old_seen, new_seen);
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
}

}  // namespace
