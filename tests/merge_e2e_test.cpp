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
#include <map>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"
#include "tests/windows_build.h"

namespace fs = std::filesystem;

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

namespace {

// Each run asks for a name and merges its own association and section.
const char kNamedMerge[] =
    "[QUESTIONS]\n%A: Name? \nC:\\\\X\n"
    "[MERGE]\nC:\\\\WIN.INI\nvlq=&A.exe ^.vlq\\N\nADD:[&A]\\N\nADD:by=&A\\N\n";

}  // namespace

// Mended: two installers merging one WIN.INI at once shared one work file:
// mixed files (one run's association with the other's section), and a
// WIN.BAK equal to the new WIN.INI with the original text gone. Now the
// second waits for the first and merges what it left: WIN.INI is the two
// merges one after the other, WIN.BAK the text between them.
TEST(MergeEndToEnd, TwoInstallersMergingOneIniNeitherMixNorLose) {
  Scratch s;
  s.Write("install.inf", kNamedMerge);
  const std::map<std::string, std::string> env = {{"DOS_DRIVES", "C=" + s.root}};
  const std::string base = kWinIni;
  const std::string inputs[2] = {"c:\\one\n", "c:\\two\n"};
  // The texts of the merges one after the other, in either order.
  auto merged_after = [&](const std::string& before, const std::string& input) {
    s.Write("WIN.INI", before);
    ProcessResult r = RunProgram(InstallerPath(), {}, s.root, env, input);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return s.Read("WIN.INI");
  };
  const std::string one = merged_after(base, inputs[0]), two = merged_after(base, inputs[1]);
  const std::string one_two = merged_after(one, inputs[1]), two_one = merged_after(two, inputs[0]);
  ASSERT_NE(one_two, two_one);

  // On the Windows build both runs share one prefix, as two programs on
  // one machine do.
  WineRun wine;
  if (OnWindowsBuild()) {
    ASSERT_TRUE(BeginWineRun(wine, InstallerPath(), s.root, env));
  }
  int mixed = 0, lost = 0, waited = 0;
  const int kPairs = 12;
  for (int pair = 0; pair < kPairs; ++pair) {
    s.Write("WIN.INI", base);
    std::remove(s.Path("WIN.BAK").c_str());
    ProcessResult r[2];
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
      runs[i] = std::thread([&, i] {
        r[i] = OnWindowsBuild() ? RunHere("wine", {wine.program}, wine.cwd, wine.env, inputs[i])
                                : RunProgram(InstallerPath(), {}, s.root, env, inputs[i]);
      });
    }
    for (std::thread& t : runs) t.join();
    const std::string ini = s.Read("WIN.INI"), bak = s.Read("WIN.BAK");
    bool failed[2];
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(r[i].exit_code, 0) << r[i].err;
      failed[i] = r[i].out.find("ERROR") != std::string::npos;
      if (failed[i]) {
        ++waited;
        EXPECT_NE(r[i].out.find("WIN.INI IN USE BY ANOTHER PROGRAM"), std::string::npos)
            << r[i].out;
      }
    }
    bool whole = false;
    if (!failed[0] && !failed[1]) {
      whole = (ini == one_two && bak == one) || (ini == two_one && bak == two);
    } else if (failed[0] != failed[1]) {
      whole = ini == (failed[0] ? two : one) && bak == base;
    }
    if (!whole) {
      bool known = ini == one_two || ini == two_one || ini == one || ini == two;
      ++(known ? lost : mixed);
      ADD_FAILURE() << "pair " << pair << ": WIN.INI " << (known ? "whole" : "mixed")
                    << ", WIN.BAK of " << bak.size() << " bytes\n"
                    << r[0].out << "\n"
                    << r[1].out;
    }
    EXPECT_FALSE(s.Exists("WIN.tmp"));
  }
  if (OnWindowsBuild()) EndWineRun(wine);
  std::printf("%d pairs: %d mixed, %d with an original lost, %d waits given up\n", kPairs, mixed,
              lost, waited);
}

// Mended: a file-size limit met during the merge killed the installer by
// SIGXFSZ: no message, no PIF fix-up, WIN.tmp left. A write past the limit
// now fails as on a full disk.
TEST(MergeEndToEnd, AFileSizeLimitIsAFullDisk) {
  SKIP_ON_WINDOWS_BUILD("a file-size limit of a POSIX process");
  Scratch s;
  std::string ini = "[windows]\r\n";
  while (ini.size() < 200000) ini += "key" + std::to_string(ini.size()) + "=value\r\n";
  s.Write("WINDOWS/WIN.INI", ini);
  std::string pif(545, '\x7f');
  s.Write("WINDOWS/LHARC.PIF", pif);
  s.Write("APP/LHARC.EXE", "archiver");
  s.Write("install.inf",
          "[QUESTIONS]\n%A: Windows? \nC:\\\\WINDOWS\n%B: Programs? \nC:\\\\APP\n"
          "[MERGE]\n&A\\\\WIN.INI\nvlq=x\\N\nADD:z=1\\N\n");
  // 100 blocks of 512 bytes: the work file passes the limit part way.
  ProcessResult r = RunHere("/bin/sh", {"-c", "ulimit -f 100 && exec \"$0\"", InstallerPath()},
                            s.root, {{"DOS_DRIVES", "C=" + s.root}}, "\n\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("ERROR: C:\\WINDOWS\\WIN.TMP NOT CREATED\n"), std::string::npos) << r.out;
  EXPECT_EQ(s.Read("WINDOWS/WIN.INI"), ini);
  EXPECT_FALSE(s.Exists("WINDOWS/WIN.tmp"));
  EXPECT_FALSE(s.Exists("WINDOWS/WIN.BAK"));
  EXPECT_EQ(s.Read("WINDOWS/LHARC.PIF").substr(36, 17), std::string("C:\\APP\\LHARC.EXE") + '\0');
}

// Mended: installer.exe held file positions in 32 bits and stopped with
// "WIN.TMP NOT CREATED" on a WIN.INI over 2 GiB. A sparse one of just over
// 2 GiB is merged whole on both builds.
TEST(MergeEndToEnd, AWinIniOverTwoGigabytes) {
  Scratch s;
  const long long kHole = (1LL << 31) + (1 << 16);
  const std::string head = "[windows]\r\nload=\r\n";
  const std::string tail = "\r\n[Extensions]\r\nvlq=old.exe ^.vlq\r\n\r\n[intl]\r\niCountry=1\r\n";
  {
    std::ofstream out(s.Path("WIN.INI"), std::ios::binary);
    out << head;
    out.seekp(kHole);
    out << tail;
  }
  s.Write("install.inf", "[MERGE]\nC:\\\\WIN.INI\nvlq=new.exe ^.vlq\\N\nADD:[Tamber]\\N\n");
  ProcessResult r = RunProgram(InstallerPath(), {}, s.root, {{"DOS_DRIVES", "C=" + s.root}}, "",
                               600);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  const long long size = static_cast<long long>(kHole + tail.size());
  EXPECT_EQ(static_cast<long long>(fs::file_size(s.Path("WIN.BAK"))), size);
  const std::string end = "\r\n[Extensions]\r\nvlq=new.exe ^.vlq\r\n[intl]\r\niCountry=1\r\n"
                          "[Tamber]\r\n\r\n";
  ASSERT_EQ(static_cast<long long>(fs::file_size(s.Path("WIN.INI"))),
            size - static_cast<long long>(tail.size() + head.size()) +
                static_cast<long long>(end.size() + head.size()));
  std::ifstream in(s.Path("WIN.INI"), std::ios::binary);
  std::string start(head.size(), '\0'), last(end.size(), '\0');
  in.read(&start[0], static_cast<std::streamsize>(start.size()));
  in.seekg(-static_cast<std::streamoff>(end.size()), std::ios::end);
  in.read(&last[0], static_cast<std::streamsize>(last.size()));
  EXPECT_EQ(start, head);
  EXPECT_EQ(last, end);
  // Over 2 GiB of disk each: not kept past the case.
  fs::remove(s.Path("WIN.INI"));
  fs::remove(s.Path("WIN.BAK"));
}
