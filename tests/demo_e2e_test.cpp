// The demo of the README: the sample installation disk (as the build
// assembles it) installed into a scratch C: drive by ./demo.sh, unattended from an answers file and
// interactively on a pseudo-terminal, and the branches of the sample script
// that end in its [FATALERROR] sections.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"
#include "tests/windows_build.h"

namespace fs = std::filesystem;

namespace {

const std::string kRoot = KIT_SOURCE_DIR;
const std::string kDisk = KIT_SAMPLE_DISK;
const std::string kSeed = kRoot + "/examples/seed";

// Every entry below `dir`, as relative paths, directories marked with '/'.
std::vector<std::string> Tree(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    out.push_back(e.is_directory() ? rel + "/" : rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Replaces the one place where `from` stands; fails the test when it is not
// there exactly once, so that a changed seed cannot make a check vacuous.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  ASSERT_EQ(text.find(from, at + 1), std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The seed's WIN.INI as the sample's [MERGE] section leaves it.
std::string ExpectedWinIni() {
  std::string ini = ReadFile(kSeed + "/WINDOWS/WIN.INI");
  ReplaceOnce(ini, "vlq=C:\\VELLOQ\\VELLOQ.EXE ^.VLQ\r\n", "vlq=c:\\tamber\\velloq.exe ^.vlq\r\n");
  ReplaceOnce(ini,
              "[Velloq]\r\nVersion=0.9\r\nDirectory=C:\\VELLOQ\r\n"
              "Recent1=C:\\VELLOQ\\HOUSE.VLQ\r\n\r\n",
              "");
  ini +=
      "\r\n[TamberApps]\r\nPrograms=VELLOQ.EXE GALLIX.EXE OUTLYN.EXE KERNBOX.EXE\r\n"
      "Directory=C:\\TAMBER\r\nSamples=C:\\TAMBER\\SAMPLES\r\n";
  return ini;
}

// The seed's LHARC.PIF with the program file name field rewritten.
std::string ExpectedPif(const std::string& program) {
  std::string pif = ReadFile(kSeed + "/WINDOWS/LHARC.PIF");
  std::string field = program + std::string(1, '\0');
  field.resize(63, ' ');
  pif.replace(36, 63, field);
  return pif;
}

const std::vector<std::string> kInstalledTree = {"TAMBER/",
                                                 "TAMBER/GALLIX.EXE",
                                                 "TAMBER/KERNBOX.EXE",
                                                 "TAMBER/LHARC.EXE",
                                                 "TAMBER/OUTLYN.EXE",
                                                 "TAMBER/README.TXT",
                                                 "TAMBER/SAMPLES/",
                                                 "TAMBER/SAMPLES/HOUSE.VLQ",
                                                 "TAMBER/SAMPLES/TREE.VLQ",
                                                 "TAMBER/VELLOQ.EXE",
                                                 "WINDOWS/",
                                                 "WINDOWS/LHARC.PIF",
                                                 "WINDOWS/WIN.BAK",
                                                 "WINDOWS/WIN.INI"};

const std::vector<std::string> kSeedTree = {"WINDOWS/", "WINDOWS/LHARC.PIF", "WINDOWS/WIN.INI"};

std::map<std::string, std::string> DemoEnv(const std::string& drive_c) {
  return {{"DEMO_SKIP_BUILD", "1"},
          {"DEMO_BUILD_DIR", KIT_BUILD_DIR},
          {"DEMO_DRIVE_C", drive_c},
          {"LANG", "C.UTF-8"},
          {"LC_ALL", ""}};
}

ProcessResult RunDemo(const std::string& drive_c, const std::string& answers) {
  return RunProgram(kRoot + "/demo.sh", {}, kRoot, DemoEnv(drive_c), answers, 60);
}

// The installer alone, set up as the demo sets it up, on a C: drive that
// the test has prepared.
ProcessResult RunSample(const std::string& drive_c, const std::string& answers,
                        const std::string& comspec = KIT_SAMPLE_COMSPEC) {
  return RunProgram(InstallerPath(), {}, kDisk,
                    {{"DOS_DRIVES", "A=" + kDisk + ";C=" + drive_c},
                     {"COMSPEC", comspec},
                     {"PATH", "/usr/bin:/bin"}},
                    answers);
}

void CopySeed(const std::string& drive_c) {
  fs::create_directories(drive_c);
  fs::copy(kSeed, drive_c, fs::copy_options::recursive);
}

void ExpectInstalled(const std::string& c) {
  EXPECT_EQ(Tree(c), kInstalledTree);
  const char* copied[][2] = {{"PROGRAMS/VELLOQ.EXE", "TAMBER/VELLOQ.EXE"},
                             {"PROGRAMS/GALLIX.EXE", "TAMBER/GALLIX.EXE"},
                             {"PROGRAMS/OUTLYN.EXE", "TAMBER/OUTLYN.EXE"},
                             {"PROGRAMS/KERNBOX.EXE", "TAMBER/KERNBOX.EXE"},
                             {"PROGRAMS/README.TXT", "TAMBER/README.TXT"},
                             {"LHARC/LHARC.EXE", "TAMBER/LHARC.EXE"},
                             {"SAMPLES/HOUSE.VLQ", "TAMBER/SAMPLES/HOUSE.VLQ"},
                             {"SAMPLES/TREE.VLQ", "TAMBER/SAMPLES/TREE.VLQ"}};
  for (const auto& pair : copied) {
    EXPECT_EQ(ReadFile(c + "/" + pair[1]), ReadFile(kDisk + "/" + pair[0])) << pair[1];
  }
  EXPECT_EQ(ReadFile(c + "/WINDOWS/WIN.BAK"), ReadFile(kSeed + "/WINDOWS/WIN.INI"));
  EXPECT_EQ(ReadFile(c + "/WINDOWS/WIN.INI"), ExpectedWinIni());
  EXPECT_EQ(ReadFile(c + "/WINDOWS/LHARC.PIF"), ExpectedPif("C:\\TAMBER\\LHARC.EXE"));
}

// Texts must appear in `text` in this order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& p : parts) {
    std::size_t found = text.find(p, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << p << "\nin:\n" << text;
    at = found + p.size();
  }
}

}  // namespace

TEST(SampleDisk, SeedPifIsTheGeneratedStandardPif) {
  SKIP_ON_WINDOWS_BUILD("no installer run: the native run checks the files");
  Scratch s;
  ProcessResult r = RunProgram(KIT_MAKE_PIF, {s.Path("LHARC.PIF")}, s.root, {}, "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string pif = ReadFile(kSeed + "/WINDOWS/LHARC.PIF");
  EXPECT_EQ(s.Read("LHARC.PIF"), pif);
  ASSERT_EQ(pif.size(), 545u);
  // The DOS block's checksum, the program file name field, and the three
  // section headings chained behind the 369-byte DOS block.
  unsigned sum = 0;
  for (std::size_t i = 2; i <= 0x170; ++i) sum += static_cast<unsigned char>(pif[i]);
  EXPECT_EQ(static_cast<unsigned char>(pif[1]), sum & 0xFF);
  EXPECT_EQ(pif.substr(36, 27), std::string("C:\\UTILS\\ARCHIVE\\LHARC.EXE\0", 27));
  EXPECT_EQ(pif.substr(0x171, 16), std::string("MICROSOFT PIFEX\0", 16));
  EXPECT_EQ(pif.substr(0x187, 16), std::string("WINDOWS 386 3.0\0", 16));
  EXPECT_EQ(pif.substr(0x205, 16), std::string("WINDOWS 286 3.0\0", 16));
  EXPECT_EQ(pif.substr(0x215, 2), "\xff\xff");  // the last heading
}

TEST(SampleDisk, ScriptIsADosTextFile) {
  SKIP_ON_WINDOWS_BUILD("no installer run: the native run checks the files");
  std::string inf = ReadFile(kDisk + "/install.inf");
  ASSERT_FALSE(inf.empty());
  std::size_t lines = 0;
  for (std::size_t i = 0; i < inf.size(); ++i) {
    if (inf[i] == '\n') {
      ++lines;
      EXPECT_TRUE(i > 0 && inf[i - 1] == '\r') << "bare line feed at byte " << i;
    }
  }
  EXPECT_GT(lines, 50u);
  EXPECT_NE(inf.find("\xc9\xcd\xcd"), std::string::npos);  // the frame, in code page 437
}

TEST(Demo, UnattendedRunFromTheAnswersFile) {
  SKIP_ON_WINDOWS_BUILD("demo.sh runs the POSIX build");
  Scratch s;
  const std::string c = s.Path("c");
  ProcessResult r = RunDemo(c, ReadFile(kRoot + "/examples/answers.txt"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ExpectInstalled(c);
  ExpectInOrder(r.out,
                {"\f",
                 "Tamber Applications  Setup",
                 "Press Y to go on, or N to leave the installation now (Enter: Y).",
                 "\f",
                 "   Windows directory [C:\\WINDOWS]:    C:\\WINDOWS\n",
                 "   Application directory [C:\\TAMBER]: ",
                 "Are these directories correct (Y/N, Enter: Y)? ",
                 "\f",
                 "   Creating C:\\TAMBER ...\n",
                 "   Copying the programs ...\n",
                 "GALLIX.EXE\nKERNBOX.EXE\nOUTLYN.EXE\nREADME.TXT\nVELLOQ.EXE\n"
                 "        5 file(s) copied\n",
                 "LHARC.EXE\n        1 file(s) copied\n",
                 "HOUSE.VLQ\nTREE.VLQ\n        2 file(s) copied\n",
                 "   Making the Tamber Applications group in Program Manager ...\n",
                 "\f",
                 "The Tamber Applications have been installed",
                 "   The programs are in C:\\TAMBER, the sample drawings in C:\\TAMBER\\SAMPLES.\n",
                 "== installer exit code: 0",
                 "-vlq=C:\\VELLOQ\\VELLOQ.EXE ^.VLQ\n+vlq=c:\\tamber\\velloq.exe ^.vlq\n",
                 "-[Velloq]\n",
                 "+[TamberApps]\n",
                 "\"C:\\TAMBER\\LHARC.EXE|" + std::string(43, ' ') + "\""});
  // The typed answer is not echoed from an answers file, nor is anything
  // printed by the merge.
  std::string screen = r.out.substr(0, r.out.find("== installer exit code"));
  EXPECT_EQ(screen.find("c:\\tamber\\"), std::string::npos);
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos);
  // The sample command processor cannot run GRPLINK.EXE and says why; the
  // script goes on to its end all the same.
  EXPECT_NE(r.err.find("Windows is not available here"), std::string::npos) << r.err;
}

TEST(Demo, EveryRunStartsFromAFreshDrive) {
  SKIP_ON_WINDOWS_BUILD("demo.sh runs the POSIX build");
  Scratch s;
  const std::string c = s.Path("c");
  std::string answers = ReadFile(kRoot + "/examples/answers.txt");
  ASSERT_EQ(RunDemo(c, answers).exit_code, 0);
  // Left-overs of a run must not survive into the next: a second run makes
  // the same files, with WIN.BAK the seed's WIN.INI again.
  std::ofstream(c + "/LEFTOVER.TXT") << "x";
  ASSERT_EQ(RunDemo(c, answers).exit_code, 0);
  ExpectInstalled(c);
}

// The sample's branches that end in one of its [FATALERROR] sections.
TEST(SampleDisk, BranchesToFatalErrorSections) {
  struct Case {
    const char* name;
    const char* answers;
    void (*prepare)(const std::string& c);
    std::vector<std::string> screen;
    std::vector<std::string> tree;
    // What the stop path writes into LHARC.PIF in A's directory once A and
    // B are set and LHARC.EXE is in B; null when the PIF stays untouched.
    const char* pif_program;
  };
  const Case cases[] = {
      {"Windows directory that does not exist",
       "Y\nC:\\WIN31\n\nY\n",
       nullptr,
       {"\xb3  Windows 3.0 was not found.",
        "There is no WIN.INI in C:\\WIN31, or it is read-only."},
       kSeedTree,
       nullptr},
      {"read-only WIN.INI",
       "Y\n\n\nY\n",
       [](const std::string& c) { chmod((c + "/WINDOWS/WIN.INI").c_str(), 0444); },
       {"\xb3  Windows 3.0 was not found.",
        "There is no WIN.INI in C:\\WINDOWS, or it is read-only."},
       kSeedTree,
       nullptr},
      {"application directory on a drive that does not exist",
       "Y\n\nD:\\TAMBER\nY\n",
       nullptr,
       {"\xb3  Not enough free disk space.",
        "The Tamber Applications need 600 KB free on the drive of D:\\TAMBER, and\n"},
       kSeedTree,
       nullptr},
      {"cancelled on the welcome screen",
       "N\n",
       nullptr,
       {"The installation has been cancelled. Nothing has been changed."},
       kSeedTree,
       nullptr},
      {"earlier copy kept",
       "Y\n\n\nY\nN\n",
       [](const std::string& c) {
         fs::create_directories(c + "/TAMBER");
         std::ofstream(c + "/TAMBER/VELLOQ.EXE") << "old";
         std::ofstream(c + "/TAMBER/LHARC.EXE") << "old";
       },
       {"The Tamber Applications are already installed in C:\\TAMBER.",
        "The installation has been cancelled."},
       {"TAMBER/", "TAMBER/LHARC.EXE", "TAMBER/VELLOQ.EXE", "WINDOWS/", "WINDOWS/LHARC.PIF",
        "WINDOWS/WIN.INI"},
       "C:\\TAMBER\\LHARC.EXE"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Scratch s;
    const std::string c = s.Path("c");
    CopySeed(c);
    if (t.prepare) t.prepare(c);
    ProcessResult r = RunSample(c, t.answers);
    EXPECT_EQ(r.exit_code, 0);
    ExpectInOrder(r.out, t.screen);
    EXPECT_EQ(Tree(c), t.tree);
    // WIN.INI as it was, no WIN.BAK. LHARC.PIF is patched only when B holds
    // an LHARC.EXE; else it keeps the archiver Windows found before.
    chmod((c + "/WINDOWS/WIN.INI").c_str(), 0644);
    EXPECT_EQ(ReadFile(c + "/WINDOWS/WIN.INI"), ReadFile(kSeed + "/WINDOWS/WIN.INI"));
    EXPECT_EQ(ReadFile(c + "/WINDOWS/LHARC.PIF"),
              t.pif_program ? ExpectedPif(t.pif_program) : ReadFile(kSeed + "/WINDOWS/LHARC.PIF"));
  }
}

TEST(SampleDisk, ReplacingAnEarlierCopyInstallsOverIt) {
  Scratch s;
  const std::string c = s.Path("c");
  CopySeed(c);
  fs::create_directories(c + "/TAMBER");
  std::ofstream(c + "/TAMBER/VELLOQ.EXE") << "old";
  ProcessResult r = RunSample(c, "Y\n\nc:\\tamber\\\nY\nY\n\n");
  ASSERT_EQ(r.exit_code, 0);
  ExpectInOrder(r.out, {"The Tamber Applications are already installed in C:\\TAMBER.",
                        "The Tamber Applications have been installed"});
  ExpectInstalled(c);
}

TEST(SampleDisk, CommandProcessorThatCannotStartTakesTheOnErrorBranch) {
  Scratch s;
  const std::string c = s.Path("c");
  CopySeed(c);
  ProcessResult r = RunSample(c, "Y\n\n\nY\n", s.Path("no-such-command-processor"));
  EXPECT_EQ(r.exit_code, 0);
  ExpectInOrder(r.out, {"   Creating C:\\TAMBER ...\n", "   Copying the programs ...\n",
                        "\xb3  The command processor could not be started.",
                        "   C:\\TAMBER has been created, but no file has been copied into it.\n"});
  // The rest of the [DOS] section, the merge and the closing screen are
  // skipped; no LHARC.EXE was copied, so the PIF is left as it was.
  EXPECT_EQ(r.out.find("   Copying the sample drawings"), std::string::npos);
  EXPECT_EQ(r.out.find("Making the Tamber Applications group"), std::string::npos);
  EXPECT_EQ(Tree(c), (std::vector<std::string>{"TAMBER/", "TAMBER/SAMPLES/", "WINDOWS/",
                                               "WINDOWS/LHARC.PIF", "WINDOWS/WIN.INI"}));
  EXPECT_EQ(ReadFile(c + "/WINDOWS/WIN.INI"), ReadFile(kSeed + "/WINDOWS/WIN.INI"));
  EXPECT_EQ(ReadFile(c + "/WINDOWS/LHARC.PIF"), ReadFile(kSeed + "/WINDOWS/LHARC.PIF"));
}

// The group line has an ONERROR branch of its own: when the command
// processor cannot be started there (here it stops being executable after
// the last COPY), the installation is complete but for the group, and the
// NOGROUP screen says how to make it.
TEST(SampleDisk, CommandProcessorGoneAtTheGroupLineTakesTheNoGroupBranch) {
  SKIP_ON_WINDOWS_BUILD("its command processor is a shell script around the POSIX stand-in");
  Scratch s;
  const std::string c = s.Path("c");
  CopySeed(c);
  const std::string comspec = s.Path("comspec.sh");
  std::ofstream(comspec) << "#!/bin/sh\ncase \"$2\" in *SAMPLES*) chmod -x \"$0\" ;; esac\nexec "
                         << KIT_SAMPLE_COMSPEC << " \"$1\" \"$2\"\n";
  chmod(comspec.c_str(), 0755);
  ProcessResult r = RunSample(c, "Y\n\n\nY\n", comspec);
  EXPECT_EQ(r.exit_code, 0);
  ExpectInOrder(r.out,
                {"        2 file(s) copied\n",
                 "   Making the Tamber Applications group in Program Manager ...\n",
                 "\xb3  The program group could not be made.",
                 "   Windows and run A:\\GRPLINK.EXE C:\\WINDOWS C:\\TAMBER to make the group.\n"});
  EXPECT_EQ(r.out.find("have been installed"), std::string::npos);
  ExpectInstalled(c);
}

// Mended: a key other than Y and N at any of the sample's Y/N questions asks
// that question again; before, any key but N went on.
TEST(SampleDisk, YesNoQuestionsAskAgainOnAnyOtherKey) {
  Scratch s;
  const std::string c = s.Path("c");
  CopySeed(c);
  fs::create_directories(c + "/TAMBER");
  std::ofstream(c + "/TAMBER/VELLOQ.EXE") << "old";
  // X at the welcome, Q at the directories, K at the earlier copy.
  ProcessResult r = RunSample(c, "X\nY\n\n\nQ\nY\nK\nY\n\n");
  ASSERT_EQ(r.exit_code, 0);
  auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = r.out.find(text); at != std::string::npos;
         at = r.out.find(text, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("Press Y to go on, or N to leave the installation now"), 2u) << r.out;
  EXPECT_EQ(count("Are these directories correct"), 2u) << r.out;
  EXPECT_EQ(count("Press Y to replace them"), 2u) << r.out;
  EXPECT_EQ(count("Windows directory [C:\\WINDOWS]"), 1u) << r.out;  // not asked again
  ExpectInOrder(
      r.out, {"   Windows directory:     C:\\WINDOWS\n", "   Application directory: C:\\TAMBER\n",
              "The Tamber Applications have been installed"});
  ExpectInstalled(c);
}

TEST(SampleDisk, DirectoriesCanBeAskedAgain) {
  Scratch s;
  const std::string c = s.Path("c");
  CopySeed(c);
  // First answers refused with N; then the defaults.
  ProcessResult r = RunSample(c, "Y\nC:\\ELSEWHERE\nD:\\X\nN\n\n\nY\n\n");
  ASSERT_EQ(r.exit_code, 0);
  ExpectInOrder(r.out, {"Are these directories correct", "\f",
                        "Windows directory [C:\\WINDOWS]:    C:\\WINDOWS",
                        "The Tamber Applications have been installed"});
  ExpectInstalled(c);
}

// The stand-in command processor fails loudly on what it does not know.
TEST(SampleCommandProcessor, RefusesWhatTheSampleDoesNotUse) {
  SKIP_ON_WINDOWS_BUILD("the stand-in is a POSIX program; Wine's cmd.exe takes its place");
  Scratch s;
  s.Write("a/X.TXT", "x");
  s.MakeDirs("c");
  const std::string drives = "A=" + s.Path("a") + ";C=" + s.Path("c");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"/c", "DEL C:\\X.TXT"}, "understands only COPY"},
      {{"/c", "COPY X.TXT C:\\"}, "COPY needs a source with a drive"},
      {{"/c", "COPY A:\\X.TXT X.TXT"}, "only paths with a drive letter"},
      {{"/c", "COPY A:\\X.TXT D:\\"}, "drive D: is not mapped"},
      {{"/c", "COPY A:\\NONE.TXT C:\\"}, "file not found"},
      {{"/c", "COPY A:\\*.* C:\\NEW"}, "must be a directory"},
      {{"/c", "COPY A:\\X.TXT"}, "COPY takes a source and a target"},
      {{"COPY A:\\X.TXT C:\\"}, "expected the arguments /c"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.message);
    ProcessResult r = RunProgram(KIT_SAMPLE_COMSPEC, t.args, s.root, {{"DOS_DRIVES", drives}}, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(t.message), std::string::npos) << r.err;
    EXPECT_EQ(Tree(s.Path("c")), std::vector<std::string>{});
  }
}

// The GRPLINK line of the sample script: a Windows program, which this
// sample cannot run. It says so and fails; nothing is written.
TEST(SampleCommandProcessor, SaysThatGrplinkNeedsWindows) {
  Scratch s;
  s.Write("a/GRPLINK.EXE", "stand-in");
  s.MakeDirs("c");
  const std::string drives = "A=" + s.Path("a") + ";C=" + s.Path("c");
  for (const char* line :
       {"A:\\GRPLINK.EXE C:\\WINDOWS C:\\TAMBER", "a:\\grplink C:\\WINDOWS C:\\TAMBER"}) {
    SCOPED_TRACE(line);
    ProcessResult r =
        RunProgram(KIT_SAMPLE_COMSPEC, {"/c", line}, s.root, {{"DOS_DRIVES", drives}}, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Windows is not available here"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("The Tamber Applications group is made when GRPLINK runs under Windows"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(std::string("start Windows and run ") + line), std::string::npos) << r.err;
    EXPECT_EQ(Tree(s.Path("c")), std::vector<std::string>{});
  }
}

TEST(SampleCommandProcessor, CopiesWithinTheMappedDrives) {
  SKIP_ON_WINDOWS_BUILD("the stand-in is a POSIX program; Wine's cmd.exe takes its place");
  Scratch s;
  s.Write("a/Dir/File.Txt", "data\r\n");
  s.MakeDirs("c/Target");
  s.Write("outside.txt", "secret");
  const std::string drives = "A=" + s.Path("a") + ";C=" + s.Path("c");
  // Names match ignoring case; ".." stops at the drive's root.
  ProcessResult r = RunProgram(KIT_SAMPLE_COMSPEC, {"/c", "copy a:\\DIR\\file.txt c:\\target"},
                               s.root, {{"DOS_DRIVES", drives}}, "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "FILE.TXT\n        1 file(s) copied\n");
  EXPECT_EQ(s.Read("c/Target/File.Txt"), "data\r\n");
  r = RunProgram(KIT_SAMPLE_COMSPEC, {"/c", "COPY A:\\..\\..\\outside.txt C:\\"}, s.root,
                 {{"DOS_DRIVES", drives}}, "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(s.Exists("c/outside.txt"));
}

// A person answers a prompt after the terminal has answered the cursor
// query; keys typed while the installer still reads that answer would not
// be echoed by the terminal, so the test waits a moment as a person would.
static void Pause() { usleep(300 * 1000); }

// The demo in a terminal, typed as a person types: keys, Enter for a
// default, a typed directory. The installer asks the terminal for the
// cursor position after each prompt (ESC [ 6 n); the test answers as a
// terminal would.
TEST(Demo, InteractiveRunOnAPseudoTerminal) {
  SKIP_ON_WINDOWS_BUILD(
      "demo.sh runs the POSIX build; the Windows console has its own test in tmux");
  Scratch s;
  const std::string c = s.Path("c");
  PtySession pty;
  ASSERT_TRUE(StartOnPty(pty, kRoot + "/demo.sh", kRoot, DemoEnv(c)));
  std::size_t at = 0;
  auto expect = [&](const std::string& text) {
    bool seen = ReadUntil(pty, text, at, 20000);
    std::size_t found = pty.seen.find(text, at);
    EXPECT_TRUE(seen) << "not on the screen: " << text << "\nscreen:\n" << pty.seen.substr(at);
    if (seen) at = found + text.size();
    return seen;
  };
  // The frame of the welcome screen, drawn in code page 437 by the script,
  // reaches a UTF-8 terminal as box-drawing characters.
  ASSERT_TRUE(expect("\x1b[2J\x1b[H"));
  ASSERT_TRUE(expect("\t\u2554\u2550\u2550\u2550"));
  ASSERT_TRUE(expect("\t\u2551            Tamber Applications  Setup            \u2551\r\n"));
  ASSERT_TRUE(expect("\t\u255a\u2550"));
  ASSERT_TRUE(expect("Press Y to go on, or N to leave the installation now (Enter: Y)."));
  Send(pty, "y");

  ASSERT_TRUE(expect("\x1b[2J\x1b[H"));
  ASSERT_TRUE(expect("   Windows directory [C:\\WINDOWS]:    "));
  ASSERT_TRUE(expect("\x1b[6n"));
  Send(pty, "\x1b[6;39R");
  Pause();
  Send(pty, "\r");  // Enter: the default, written where the prompt ended
  ASSERT_TRUE(expect("\x1b[6;39HC:\\WINDOWS"));
  ASSERT_TRUE(expect("   Application directory [C:\\TAMBER]: "));
  ASSERT_TRUE(expect("\x1b[6n"));
  Send(pty, "\x1b[7;39R");
  Pause();
  Send(pty, "c:\\tamber\\\r");
  ASSERT_TRUE(expect("c:\\tamber\\"));  // the terminal's own echo
  ASSERT_TRUE(expect("Are these directories correct (Y/N, Enter: Y)? "));
  Send(pty, "y");

  ASSERT_TRUE(expect("   Creating C:\\TAMBER ...\r\n"));
  ASSERT_TRUE(expect("        5 file(s) copied"));
  ASSERT_TRUE(expect("        2 file(s) copied"));
  ASSERT_TRUE(expect("   Making the Tamber Applications group in Program Manager ...\r\n"));
  ASSERT_TRUE(expect("Windows is not available here"));
  ASSERT_TRUE(expect("\x1b[2J\x1b[H"));
  ASSERT_TRUE(expect("\t\u2551   The Tamber Applications have been installed    \u2551"));
  ASSERT_TRUE(expect("Press Enter to leave the installation."));
  Send(pty, "\r");
  ASSERT_TRUE(expect("== installer exit code: 0"));
  EXPECT_EQ(WaitExit(pty, 20000), 0);
  ExpectInstalled(c);
}
