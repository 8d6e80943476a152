// [DOS] sections and the PIF fix-up through the built installer, with a
// recording command processor as COMSPEC.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"
#include "tests/windows_build.h"

namespace {

// Writes a command processor into the scratch directory that records its
// arguments (each ended by a zero byte, each call by byte 1) and prints
// "[ran TEXT]" for the command text it got.
std::string Recorder(const Scratch& s) {
  if (OnWindowsBuild()) return WindowsRecorder(s.root, "rec.exe");
  s.Write("rec.sh",
          "#!/bin/sh\n"
          "for a in \"$@\"; do printf '%s\\000' \"$a\"; done >> '" +
              s.Path("calls.log") +
              "'\n"
              "printf '\\001' >> '" +
              s.Path("calls.log") +
              "'\n"
              "printf '[ran %s]\\n' \"$2\"\n");
  chmod(s.Path("rec.sh").c_str(), 0755);
  return s.Path("rec.sh");
}

std::vector<std::vector<std::string>> Calls(const Scratch& s) {
  std::vector<std::vector<std::string>> calls(1);
  std::string arg;
  for (char c : s.Read("calls.log")) {
    if (c == '\0') {
      calls.back().push_back(arg);
      arg.clear();
    } else if (c == '\1') {
      calls.emplace_back();
    } else {
      arg += c;
    }
  }
  calls.pop_back();  // the one after the last call's end
  return calls;
}

ProcessResult Install(const Scratch& s, const std::string& script, const std::string& input,
                      const std::map<std::string, std::string>& env) {
  s.Write("install.inf", script);
  return RunInstallerIn(s.root, "C=" + s.root, input, env);
}

TEST(DosEndToEnd, CommandsShareTheConsoleInOrderAndGetTheirTextAsWritten) {
  Scratch s;
  ProcessResult r = Install(s,
                            "[QUESTIONS]\n"
                            "%A: Source? \n"
                            "c:\\\\src\n"
                            "[DOS]\n"
                            "\"before\\N\n"
                            "Copy \"&A\\\\X Y.TXT\" c:\\\\Dest\n"
                            ";echo comment\n"
                            "\"between\\N\n"
                            "  md c:\\\\Not\\Tmade\n"
                            "\"after\\N\n",
                            "\n", {{"COMSPEC", Recorder(s)}});
  EXPECT_EQ(r.exit_code, 0);
  const std::string tail =
      "before\n[ran Copy C:\\SRC\\X Y.TXT c:\\Dest]\nbetween\n[ran   md c:\\Not\tmade]\nafter\n";
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  EXPECT_EQ(Calls(s), (std::vector<std::vector<std::string>>{
                          {"/c", "Copy C:\\SRC\\X Y.TXT c:\\Dest"}, {"/c", "  md c:\\Not\tmade"}}));
  EXPECT_FALSE(s.Exists("NOT"));
}

TEST(DosEndToEnd, MdMakesTheTreeAndAFailureStopsTheRun) {
  Scratch s;
  s.Write("F.TXT", "");
  ProcessResult r = Install(s,
                            "[DOS]\n"
                            "md c:\\\\app\\\\data\\\\\n"
                            "MD C:\\\\F.TXT\\\\SUB\n"
                            "echo not run\n"
                            "[DOS]\n"
                            "\"not shown\n",
                            "", {{"COMSPEC", Recorder(s)}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Error in function MakeDir!!\n");
  EXPECT_TRUE(s.Exists("APP/DATA"));
  EXPECT_TRUE(Calls(s).empty());
}

TEST(DosEndToEnd, TheArmedGoToRunsWhenNoCommandProcessorStarts) {
  Scratch s;
  s.MakeDirs("emptybin");
  const std::map<std::string, std::string> no_processor = {{"COMSPEC", s.Path("no-such-shell")},
                                                           {"PATH", s.Path("emptybin")}};
  ProcessResult r = Install(s,
                            "[DOS]\n"
                            "ONERROR: G NODISK\n"
                            "[CONFIRM]\n"
                            "\"checking\\N\n"
                            "[DOS]\n"
                            "lharc x a:\\\\app.lzh\n"
                            "\"not shown\\N\n"
                            "[FATALERROR]:NODISK\n"
                            "\"The archiver could not be run.\\N\n",
                            "", no_processor);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\fchecking\nThe archiver could not be run.\n");
}

// The PIF in C:\WINDOWS, as directory questions name it, after each way a
// run can end.
TEST(DosEndToEnd, PifFixUpAtEveryStop) {
  const char kScript[] =
      "[QUESTIONS]\n"
      "?Begin\n"
      "Q: Q\n"
      "%A: Windows directory? \n"
      "c:\\\\windows\n"
      "%B: Archiver directory? \n"
      "C:\\\\Tamber\\\\lharc\n"
      "?Go on\n"
      "Y: G NEXT\n"
      "X: X\n"
      "Q: Q\n"
      "[DOS]:NEXT\n"
      "\"done\\N\n";
  struct Case {
    const char* name;
    const char* input;
    bool patched;
    const char* shown;
    bool archiver = true;  // LHARC.EXE is in directory B
  } cases[] = {
      {"normal end", "y\n\n\ny\n", true, "done\n"},
      {"quit", "y\n\n\nq\n", true, ""},
      {"error box", "y\n\n\nx\n", true, "what to do section"},
      {"quit before the questions", "q\n", false, ""},
      // Mended: cancelled after the questions, before LHARC.EXE was copied.
      {"quit without LHARC.EXE", "y\n\n\nq\n", false, "", false},
  };
  std::string pif(545, '\x7f');
  std::string patched = pif;
  std::string field = std::string("C:\\TAMBER\\LHARC\\LHARC.EXE") + '\0';
  field.resize(63, ' ');
  patched.replace(36, 63, field);
  for (const Case& c : cases) {
    Scratch s;
    s.Write("WINDOWS/LHARC.PIF", pif);
    if (c.archiver) s.Write("TAMBER/LHARC/LHARC.EXE", "archiver");
    ProcessResult r = Install(s, kScript, c.input, {});
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.name << ": " << r.out;
    EXPECT_EQ(s.Read("WINDOWS/LHARC.PIF"), c.patched ? patched : pif) << c.name;
  }
}

}  // namespace

namespace {

// Wine's cmd.exe runs the lines as the script wrote them: COPY, a batch
// file with its arguments, and cmd's own "&", sharing the console in order.
TEST(DosEndToEnd, CmdRunsTheLinesAsWritten) {
  if (!OnWindowsBuild()) GTEST_SKIP() << "only on the Windows build: needs a real cmd.exe";
  Scratch s;
  s.Write("SRC/X.TXT", "copied\r\n");
  s.Write("SRC/RUN.BAT", "@echo %2 %1>C:\\DEST\\ARG.TXT\r\n");
  ProcessResult r = Install(s,
                            "[DOS]\n"
                            "md c:\\\\dest\n"
                            "COPY C:\\\\SRC\\\\X.TXT C:\\\\DEST >NUL\n"
                            "C:\\\\SRC\\\\RUN.BAT one two\n"
                            "echo first\\& echo second\n"
                            "\"done\\N\n",
                            "", {{"COMSPEC", KIT_SAMPLE_COMSPEC}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "first\r\nsecond\r\ndone\n");
  EXPECT_EQ(s.Read("DEST/X.TXT"), "copied\r\n");
  EXPECT_EQ(s.Read("DEST/ARG.TXT"), "two one\r\n");
}

}  // namespace

// Mended: a signal sent to the installer alone ended the installer, and the
// command it was running went on (copying after the installation had
// ended). Now the command's process group ends with the installer, which
// then ends as the signal asks, and whoever started the installer has the
// terminal back; Ctrl-C at the terminal ends both, as before. The installer
// runs from a shell on a pseudo-terminal, as a user starts it.
TEST(DosEndToEnd, ACommandEndsWithTheInstaller) {
  SKIP_ON_WINDOWS_BUILD("POSIX signals and process groups");
  for (const std::string how : {"SIGTERM to the installer", "SIGHUP to the installer", "Ctrl-C"}) {
    SCOPED_TRACE(how);
    Scratch s;
    s.Write("slow.sh",
            "#!/bin/sh\n"
            "echo $PPID > '" + s.Path("installer.pid") + "'\n"
            "sleep 1\n"
            "echo late > '" + s.Path("late") + "'\n");
    chmod(s.Path("slow.sh").c_str(), 0755);
    // The shell outlives the installer: its terminal must come back to it.
    s.Write("start.sh", "#!/bin/sh\n'" + InstallerPath() +
                            "'\necho \"installer ended $?\"\n"
                            "if [ \"$(ps -o tpgid= -p $$ | tr -d ' ')\" = \"$(ps -o pgid= -p $$ | "
                            "tr -d ' ')\" ]; then echo 'terminal back'; fi\nsleep 2\n");
    chmod(s.Path("start.sh").c_str(), 0755);
    s.Write("install.inf", "[DOS]\ncopy the files\n[QUESTIONS]\n\"after\\N\n");
    PtySession p;
    ASSERT_TRUE(StartOnPty(p, s.Path("start.sh"), s.root,
                           {{"DOS_DRIVES", "C=" + s.root}, {"COMSPEC", s.Path("slow.sh")}}));
    for (int i = 0; i < 500 && s.Read("installer.pid").empty(); ++i) usleep(10000);
    int installer = std::atoi(s.Read("installer.pid").c_str());
    ASSERT_GT(installer, 0);
    if (how == "Ctrl-C") {
      Send(p, "\x03");
    } else {
      kill(installer, how[3] == 'T' ? SIGTERM : SIGHUP);
      int sig = how[3] == 'T' ? SIGTERM : SIGHUP;
      EXPECT_TRUE(ReadUntil(p, "installer ended " + std::to_string(128 + sig))) << p.seen;
      EXPECT_TRUE(ReadUntil(p, "terminal back")) << p.seen;
    }
    usleep(1500000);  // the command would have written by now
    EXPECT_FALSE(s.Exists("late"));
    EXPECT_EQ(p.seen.find("after"), std::string::npos);
    WaitExit(p);
  }
}

// Mended: with a host folder café, MD C:\CAFÉ\SUB made a second folder
// CAFÉ on the POSIX build, where Windows uses the one there. Names now
// match with code page 437's letter pairs on both builds.
TEST(DosEndToEnd, NamesMatchWithTheLetterPairsOfCodePage437) {
  Scratch s;
  s.MakeDirs("caf\xC3\xA9");  // café, as the host names it
  s.MakeDirs("\xC3\xBC" "ber");  // über
  ProcessResult r = Install(s, "[DOS]\nMD C:\\\\CAF\x90\\\\SUB\nMD C:\\\\\x9A" "BER\\\\X\n", "", {});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(s.Exists("caf\xC3\xA9/SUB"));
  EXPECT_TRUE(s.Exists("\xC3\xBC" "ber/X"));
  EXPECT_FALSE(s.Exists("CAF\xC3\x89"));
  EXPECT_FALSE(s.Exists("\xC3\x9C" "BER"));
}
