// [MERGE] sections run as parts of whole scripts on small INI files.
#include "installer/steps/merge.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "installer/steps/ini_line.h"
#include "installer/testing/script_harness.h"
#include "platform/console.h"
#include "platform/console_redirect.h"
#include "platform/platform.h"

namespace {

// A script whose [MERGE] section has `lines`, followed by a section that
// shows "after" so that a test sees whether the run went on.
std::string MergeScript(const std::vector<std::string>& lines) {
  std::string s = "[MERGE]\n";
  for (const std::string& l : lines) s += l + "\n";
  s += "[QUESTIONS]\n\"after\n";
  return s;
}

// The loader skips empty lines: an empty association text is written as
// a pair of double quotes, which expansion drops.
const char kEmpty[] = "\"\"";
const char kAssoc[] = R"(vlq=C:\\TAMBER\\DRAW.EXE ^.VLQ\N)";
const char kAssocOut[] = "vlq=c:\\tamber\\draw.exe ^.vlq\n";

const char kWinIni[] =
    "[windows]\n"
    "load=\n"
    "\n"
    "[Old]\n"
    "x=1\n"
    "\n"
    "[Extensions]\n"
    "txt=notepad.exe ^.txt\n"
    "vlq=old.exe ^.vlq\n"
    "\n"
    "[fonts]\n"
    "a=b\n";

// --- The rules for single lines ----------------------------------------

TEST(MergeLineRules, ErasedText) {
  const struct {
    std::vector<std::string> shown;
    long long count;
    const char* text;
  } cases[] = {
      {{}, 0, "none"},
      {{"[Old]"}, 1, "[Old]"},
      {{"[A]", "[B]"}, 2, "[A], [B]"},
      {{"[Old1]"}, 4096, "[Old1] and 4,095 more"},
      {{"[A]", "[B]"}, 1000002, "[A], [B] and 1,000,000 more"},
      {{"[A]"}, 101, "[A] and 100 more"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErasedText(c.shown, c.count), c.text) << c.text;
}

TEST(MergeLineRules, BaseName) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"C:\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\WIN"},
      {"C:\\WIN.30\\WIN.INI", "C:\\WIN"},
      {"..\\WIN.INI", "..\\WIN"},
      {".\\WIN.INI", ".\\WIN"},
      {"WIN", "WIN"},
      {"C:\\WIN\nINI", "C:\\WIN"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BaseName(c.path), c.base) << c.path;
}

TEST(MergeLineRules, EraseLines) {
  const struct {
    const char* line;
    bool erase;
    const char* name;
  } cases[] = {
      {"ERASE: [Old]", true, "[OLD"},
      {"erase:[old]", true, "[OLD"},
      {"ERASE: [Old Fonts]", true, "[OLD"},
      {"ERASE: Old", true, "OLD"},
      {"ERASE:  ]]x y", true, "X"},
      {"ERASE", true, ""},
      {"ERASE :[Old]", false, ""},
      {"ERASER:[Old]", false, ""},
      {"ADD:[Old]", false, ""},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_EQ(EraseLine(c.line, name), c.erase) << c.line;
    if (c.erase) {
      EXPECT_EQ(name, c.name) << c.line;
    }
  }
}

TEST(MergeLineRules, AddLines) {
  const struct {
    const char* line;
    bool add;
    const char* text;
  } cases[] = {
      {"ADD:[New]\\N", true, "[New]\\N"},
      {"add:x", true, "x"},
      {"ADD: a:b", true, " a:b"},
      {"ADD:", true, ""},
      {"ADD", true, ""},
      {"ADDX:y", false, ""},
      {" ADD:y", false, ""},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(AddLine(c.line, text), c.add) << c.line;
    if (c.add) {
      EXPECT_EQ(text, c.text) << c.line;
    }
  }
}

TEST(MergeLineRules, KeysTokensAndHeaders) {
  EXPECT_EQ(IniKey("[Old]\n"), "[OLD");
  EXPECT_EQ(IniKey("[Old\n"), "[OLD\n");
  EXPECT_EQ(IniKey("]][Extensions]x\n"), "[EXTENSIONS");
  EXPECT_EQ(IniKey("  [Extensions]\n"), "  [EXTENSIONS");

  EXPECT_EQ(FirstToken("vlq=x\n"), "VLQ");
  EXPECT_EQ(FirstToken(" VLQ = x\n"), "VLQ");
  EXPECT_EQ(FirstToken("\t=vlqx=y\n"), "VLQX");
  EXPECT_EQ(FirstToken("\n"), "\n");
  EXPECT_EQ(FirstToken(" = \n"), "\n");
  EXPECT_EQ(FirstToken("  "), "");
  EXPECT_EQ(FirstToken("  [Next]\n"), "[NEXT");

  EXPECT_TRUE(IsHeaderLine("[Next]\n"));
  EXPECT_TRUE(IsHeaderLine(" \t[Next]\n"));
  EXPECT_FALSE(IsHeaderLine("x=[1]\n"));
  EXPECT_FALSE(IsHeaderLine("\n"));
}

// --- Whole merges: INI text in, INI and backup text out --------------------

struct MergeCase {
  const char* name;
  std::string ini;                 // WIN.INI before, line feeds for CR LF
  std::vector<std::string> lines;  // the section's lines after line 1
  std::string expected;            // WIN.INI after
};

std::vector<MergeCase> AllMergeCases() {
  const std::string assoc = kAssoc;
  const std::string out = kAssocOut;
  return {
      {"EraseBracketedName",
       kWinIni,
       {assoc, "ERASE: [Old]"},
       "[windows]\nload=\n\n[Extensions]\ntxt=notepad.exe ^.txt\n" + out + "[fonts]\na=b\n\n"},
      {"EraseInLowerCase",
       kWinIni,
       {assoc, "erase:[old]"},
       "[windows]\nload=\n\n[Extensions]\ntxt=notepad.exe ^.txt\n" + out + "[fonts]\na=b\n\n"},
      {"EraseNameWithSpaceMatchesNothing",
       "[Old Fonts]\nx=1\n",
       {assoc, "ERASE: [Old Fonts]"},
       "[Old Fonts]\nx=1\n\n"},
      {"EraseWithoutBracketMatchesNothing",
       "[Old]\nx=1\n",
       {assoc, "ERASE: Old"},
       "[Old]\nx=1\n\n"},
      {"HeaderWithoutClosingBracketNotErased",
       "[Old\nx=1\n",
       {assoc, "ERASE: [Old]"},
       "[Old\nx=1\n\n"},
      {"TwoErasedInARowAndOneAtTheEnd",
       "[a]\n1\n[Old]\nx=1\n\n[Older]\ny=2\n\n[b]\n2\n[Last]\nz=3\nw=4\n",
       {assoc, "ERASE: [Old]", "; a comment among them", "ERASE: [Older]", "ERASE: [Last]"},
       "[a]\n1\n[b]\n2\n\n"},
      {"ErasedHeaderWithNoLines",
       "[Old]\n[Next]\nk=v\n",
       {assoc, "ERASE: [Old]"},
       "[Next]\nk=v\n\n"},
      {"IndentedHeaderEndsDropping",
       "[Old]\nx=1\n  [Next]\n\tk=v\n",
       {assoc, "ERASE: [Old]"},
       "  [Next]\n\tk=v\n\n"},
      {"SixErasedSectionsAllHonoured",
       "[a]\n[b]\n[c]\n[d]\n[e]\n[f]\n[g]\n",
       {assoc, "ERASE:[a]", "ERASE:[b]", "ERASE:[c]", "ERASE:[d]", "ERASE:[e]", "ERASE:[f]"},
       "[g]\n\n"},
      {"EraseListEndsAtFirstOtherLine",
       "[a]\n1\n[b]\n2\n",
       {assoc, "ERASE:[a]", "ADD:", "ERASE:[b]"},
       "[b]\n2\n\n"},
      {"EraseBeforeExtensions",
       "[Extensions]\nvlq=x\n\n[b]\n",
       {assoc, "ERASE: [EXTENSIONS]"},
       "[b]\n\n"},
      {"VlqSpellingsDroppedVlqxKept",
       "[Extensions]\nvlq=a\nVLQ = b\n vlq=c\nvlqx=d\n\n[b]\n",
       {assoc},
       "[Extensions]\nvlqx=d\n" + out + "[b]\n\n"},
      {"EmptyExtensions", "[Extensions]\n[b]\n", {assoc}, "[Extensions]\n" + out + "[b]\n\n"},
      {"VlqOnlyExtensions",
       "[Extensions]\nvlq=a\n[b]\n",
       {assoc},
       "[Extensions]\n" + out + "[b]\n\n"},
      {"ExtensionsLastEndingInBlank",
       "[a]\n[Extensions]\ntxt=n\n\n",
       {assoc},
       "[a]\n[Extensions]\ntxt=n\n" + out + "\n"},
      {"ExtensionsLastEndingInKey",
       "[Extensions]\ntxt=n\n",
       {assoc},
       "[Extensions]\ntxt=n\n" + out + "\n"},
      {"TwoExtensionsSectionsBothRewritten",
       "[Extensions]\nvlq=a\n\n[b]\n[EXTENSIONS]\nvlq=b\n\n",
       {assoc},
       "[Extensions]\n" + out + "[b]\n[EXTENSIONS]\n" + out + "\n"},
      {"IndentedExtensionsIsNoHeader",
       "  [Extensions]\nvlq=a\n",
       {assoc},
       "  [Extensions]\nvlq=a\n\n"},
      {"IndentedHeaderEndsExtensions",
       "[Extensions]\nvlq=a\n\n  [Next]\nk=v\n",
       {assoc},
       "[Extensions]\n" + out + "  [Next]\nk=v\n\n"},
      {"EmptyAssociationRemovesTheBlankLine",
       "[Extensions]\ntxt=n\n\n[b]\n",
       {kEmpty},
       "[Extensions]\ntxt=n\n[b]\n\n"},
      {"AssociationExpandsVariablesAndDropsQuotes",
       "[Extensions]\n\n",
       {R"("VLQ=&Z\\DRAW.EXE ^.VLQ"\N)"},
       "[Extensions]\nvlq=\\draw.exe ^.vlq\n\n"},
      {"AddTexts",
       "[a]\n",
       {assoc, "ADD:[New]\\N", "ADD:", "add:x", "ADD: a:b", "; ADD:skipped", "other line",
        "ADD:\"q\"\\N"},
       "[a]\n[New]\nx a:b\"q\"\n\n"},
      {"NoAddLinesStillOneFinalLineFeed", "[a]\nk=v\n", {assoc}, "[a]\nk=v\n\n"},
      {"NoLineTwoMeansEmptyAssociation", "[Extensions]\n\n", {}, "[Extensions]\n\n"},

      // Mended: lines are read whole, whatever their length.
      {"LongVlqLineDroppedWhole",
       "[Extensions]\nvlq=" + std::string(300, 'v') + "\n\n[b]\n",
       {assoc},
       "[Extensions]\n" + out + "[b]\n\n"},
      {"LongLineEndingInHeaderTextIsNoHeader",
       "[a]\nk=" + std::string(77, 'x') + "[Old]\n",
       {assoc, "ERASE: [Old]"},
       "[a]\nk=" + std::string(77, 'x') + "[Old]\n\n"},
      // Mended: only a header ends an erased section.
      {"BracketValueInErasedSectionDropped",
       "[Old]\nx=[1]\ny=2\n\n[Next]\nk=v\n",
       {assoc, "ERASE: [Old]"},
       "[Next]\nk=v\n\n"},
      // Mended: a kept key line before the next header is never lost.
      {"LastKeyLineBeforeHeaderKept",
       "[Extensions]\ntxt=n\n[b]\n",
       {assoc},
       "[Extensions]\ntxt=n\n" + out + "[b]\n\n"},
      {"LastKeyLineWithoutLineEndGetsOne",
       "[Extensions]\ntxt=n",
       {assoc},
       "[Extensions]\ntxt=n\n" + out + "\n"},
      {"LastKeyLineWithoutLineEndEmptyAssociation",
       "[Extensions]\ntxt=n",
       {kEmpty},
       "[Extensions]\ntxt=n\n\n"},
      {"HeaderWithoutLineEndGetsOne", "[Extensions]", {assoc}, "[Extensions]\n" + out + "\n"},
      // Mended: ADD texts do not run into a last line without a line end.
      {"AddAfterLastLineWithoutLineEnd", "[a]\nb=1", {assoc, "ADD:z=1"}, "[a]\nb=1\nz=1\n"},
      {"FinalLineFeedCompletesLastLine", "[a]\nb=1", {assoc}, "[a]\nb=1\n"},
  };
}

class MergeCases : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeCases, GivesExpectedTextAndBackup) {
  const MergeCase& c = GetParam();
  Scratch s;
  s.Write("WIN.INI", Crlf(c.ini));
  std::vector<std::string> lines = {R"(C:\\WIN.INI)"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  ScriptResult r = RunScript(s, MergeScript(lines));
  EXPECT_EQ(r.output, "\fafter");
  EXPECT_EQ(s.Read("WIN.INI"), Crlf(c.expected));
  EXPECT_EQ(s.Read("WIN.BAK"), Crlf(c.ini));
  EXPECT_FALSE(s.Exists("WIN.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Merge, MergeCases, testing::ValuesIn(AllMergeCases()),
                         [](const testing::TestParamInfo<MergeCase>& i) {
                           return std::string(i.param.name);
                         });

// --- Names, the backup rotation and failures --------------------------------

TEST(MergeFiles, ExistingBackupIsReplaced) {
  Scratch s;
  s.Write("WIN.INI", Crlf("[a]\n"));
  s.Write("WIN.BAK", "older backup");
  RunScript(s, MergeScript({R"(C:\\WIN.INI)", kEmpty}));
  EXPECT_EQ(s.Read("WIN.BAK"), Crlf("[a]\n"));
  EXPECT_EQ(s.Read("WIN.INI"), Crlf("[a]\n\n"));
}

// Mended: an old backup that cannot be replaced used to leave the new text
// in WIN.tmp and report nothing; the run now stops naming the backup, with
// WIN.INI as it was and no work file left.
TEST(MergeFailures, BackupThatCannotBeReplacedStopsTheRun) {
  const char* const kinds[] = {"read-only file", "folder", "link out of the drive"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    Scratch s, outside;
    s.Write("WIN.INI", Crlf("[a]\n"));
    outside.Write("WIN.BAK", "outside");
    if (kind == kinds[0]) {
      s.Write("WIN.BAK", "older backup");
      chmod(s.Path("WIN.BAK").c_str(), 0444);
    } else if (kind == kinds[1]) {
      s.MakeDirs("WIN.BAK");
    } else {
      ASSERT_EQ(symlink(outside.Path("WIN.BAK").c_str(), s.Path("WIN.BAK").c_str()), 0);
    }
    ScriptResult r = RunScript(s, MergeScript({R"(C:\\win.ini)", kEmpty, "ADD:k=v\\N"}));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "ERROR: C:\\WIN.BAK NOT CREATED\n");  // and the stop path
    EXPECT_EQ(s.Read("WIN.INI"), Crlf("[a]\n"));
    EXPECT_FALSE(s.Exists("WIN.tmp"));
    EXPECT_EQ(outside.Read("WIN.BAK"), "outside");
    if (kind == kinds[0]) {
      EXPECT_EQ(s.Read("WIN.BAK"), "older backup");
    }
  }
}

TEST(MergeFiles, HostNamesKeepTheirCase) {
  Scratch s;
  s.Write("windows/win.ini", Crlf("[a]\n"));
  RunScript(s, MergeScript({R"(c:\\Windows\\Win.Ini)", kEmpty}));
  EXPECT_EQ(s.Read("windows/win.ini"), Crlf("[a]\n\n"));
  EXPECT_EQ(s.Read("windows/Win.BAK"), Crlf("[a]\n"));
  EXPECT_FALSE(s.Exists("windows/WIN.INI"));
  EXPECT_FALSE(s.Exists("windows/Win.INI"));
  EXPECT_FALSE(s.Exists("windows/Win.tmp"));
}

TEST(MergeFiles, DottedDirectoryCutsTheBaseName) {
  Scratch s;
  s.Write("WIN.30/WIN.INI", Crlf("[a]\n"));
  RunScript(s, MergeScript({R"(C:\\WIN.30\\WIN.INI)", kEmpty}));
  // The copy of C:\WIN.30\WIN.INI takes the free name C:\WIN.INI.
  EXPECT_EQ(s.Read("WIN.30/WIN.INI"), Crlf("[a]\n"));
  EXPECT_EQ(s.Read("WIN.INI"), Crlf("[a]\n\n"));
  EXPECT_FALSE(s.Exists("WIN.BAK"));
  EXPECT_FALSE(s.Exists("WIN.tmp"));
}

TEST(MergeFiles, RewrittenFileAlwaysEndsInIni) {
  Scratch s;
  s.Write("SYSTEM.CFG", Crlf("[a]\n"));
  RunScript(s, MergeScript({R"(C:\\SYSTEM.CFG)", kEmpty}));
  EXPECT_EQ(s.Read("SYSTEM.CFG"), Crlf("[a]\n"));
  EXPECT_EQ(s.Read("SYSTEM.INI"), Crlf("[a]\n\n"));
}

// Runs `script` as C:\SUB\INSTALL.EXE with C:\SUB the current directory.
std::string RunInSubdirectory(const Scratch& s, const std::string& script) {
  s.Write("SUB/install.inf", script);
  UseDrives("C=" + s.root, s.Path("SUB"));
  std::string out, in;
  ConsoleRedirect(&out, &in);
  RunState run;
  RunInstaller(run, "C:\\SUB\\INSTALL.EXE");
  ConsoleRedirect(nullptr, nullptr);
  return out;
}

TEST(MergeFiles, RelativePathWithDotDot) {
  Scratch s;
  s.Write("WIN.INI", Crlf("[a]\n"));
  EXPECT_EQ(RunInSubdirectory(s, MergeScript({R"(..\\WIN.INI)", kEmpty, "ADD:b"})), "\fafter");
  EXPECT_EQ(s.Read("WIN.INI"), Crlf("[a]\nb\n"));
  EXPECT_EQ(s.Read("WIN.BAK"), Crlf("[a]\n"));
  EXPECT_FALSE(s.Exists("SUB/WIN.tmp"));
  EXPECT_FALSE(s.Exists("WIN.tmp"));
}

TEST(MergeFailures, MissingIniStopsBeforeAnyFileIsCreated) {
  Scratch s;
  ScriptResult r = RunScript(s, MergeScript({R"(c:\\windows\\win.ini)", kEmpty}));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "ERROR: C:\\WINDOWS\\WIN.INI NOT FOUND\n");
  EXPECT_FALSE(s.Exists("windows"));
}

TEST(MergeFailures, ReadOnlyIniIsNotFound) {
  Scratch s;
  s.Write("WIN.INI", Crlf("[a]\n"));
  chmod(s.Path("WIN.INI").c_str(), 0444);
  ScriptResult r = RunScript(s, MergeScript({R"(C:\\WIN.INI)", kEmpty}));
  EXPECT_EQ(r.output, "ERROR: C:\\WIN.INI NOT FOUND\n");
  EXPECT_EQ(s.Read("WIN.INI"), Crlf("[a]\n"));
  EXPECT_FALSE(s.Exists("WIN.tmp"));
  EXPECT_FALSE(s.Exists("WIN.BAK"));
}

TEST(MergeFailures, EmptySectionIsNotFound) {
  Scratch s;
  EXPECT_EQ(RunScript(s, MergeScript({})).output, "ERROR:  NOT FOUND\n");
}

TEST(MergeFailures, WorkFileNotCreated) {
  Scratch s;
  s.Write("win.ini", Crlf("[a]\n"));
  s.Write("WIN.BAK", "older backup");
  s.MakeDirs("win.tmp");
  ScriptResult r = RunScript(s, MergeScript({R"(C:\\win.ini)", kEmpty}));
  EXPECT_EQ(r.output, "ERROR: C:\\WIN.TMP NOT CREATED\n");
  EXPECT_EQ(s.Read("win.ini"), Crlf("[a]\n"));
  EXPECT_EQ(s.Read("WIN.BAK"), "older backup");
}

// Mended: a work file left at its name was written through: a link there
// made its target the new text and WIN.INI a link to it. What is left there
// (a read-only file, a link to another file of the drive) is removed first,
// and the work file is made new.
TEST(MergeFiles, AWorkFileLeftOverIsNeverWrittenThrough) {
  const char* const kinds[] = {"read-only file", "link"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    Scratch s;
    s.Write("WIN.INI", Crlf("[a]\n"));
    s.Write("OTHER.TXT", "another file");
    if (kind == kinds[0]) {
      s.Write("WIN.tmp", "left over");
      chmod(s.Path("WIN.tmp").c_str(), 0444);
    } else {
      ASSERT_EQ(symlink("OTHER.TXT", s.Path("WIN.tmp").c_str()), 0);
    }
    ScriptResult r = RunScript(s, MergeScript({R"(C:\\WIN.INI)", kEmpty, "ADD:k=v"}));
    EXPECT_EQ(r.output, "\fafter");
    EXPECT_EQ(s.Read("WIN.INI"), Crlf("[a]\nk=v\n"));
    EXPECT_EQ(s.Read("WIN.BAK"), Crlf("[a]\n"));
    EXPECT_EQ(s.Read("OTHER.TXT"), "another file");
    struct stat st;
    ASSERT_EQ(lstat(s.Path("WIN.INI").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_FALSE(s.Exists("WIN.tmp"));
  }
}

// Mended: line 1 naming the work file itself must not empty it.
TEST(MergeFailures, IniThatIsTheWorkFileIsLeftWhole) {
  Scratch s;
  s.Write("WIN.TMP", Crlf("[a]\nk=v\n"));
  ScriptResult r = RunScript(s, MergeScript({R"(C:\\WIN.TMP)", kEmpty}));
  EXPECT_EQ(r.output, "ERROR: C:\\WIN.TMP NOT CREATED\n");
  EXPECT_EQ(s.Read("WIN.TMP"), Crlf("[a]\nk=v\n"));
}

// Runs the script of `s` in a child that may write at most `limit` bytes to
// any file (a full disk, as the merge sees it): the console output.
std::string RunUnderFileLimit(const Scratch& s, std::size_t limit) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(pipe_fds[0]);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl;
    rl.rlim_cur = rl.rlim_max = limit;
    setrlimit(RLIMIT_FSIZE, &rl);
    std::string out, in;
    setenv("DOS_DRIVES", ("C=" + s.root).c_str(), 1);
    std::string error;
    if (chdir(s.root.c_str()) != 0 || !PlatformInit(error)) _exit(2);
    ConsoleRedirect(&out, &in);
    ::RunState run;
    RunInstaller(run, "C:\\INSTALL.EXE");
    ssize_t n = write(pipe_fds[1], out.data(), out.size());
    _exit(n == static_cast<ssize_t>(out.size()) ? 0 : 3);
  }
  close(pipe_fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "child status " + std::to_string(status);
  return out;
}

// Mended: a full disk. The child may write at most `limit` bytes to any
// file, so the work file's writes fail part way.
TEST(MergeFailures, FullDiskLeavesIniAndBackupAsTheyWere) {
  const std::size_t kLimits[] = {100, 70000, 150000};
  std::string ini;
  for (int i = 0; ini.size() < 200000; ++i) ini += "key" + std::to_string(i) + "=value\n";
  for (std::size_t limit : kLimits) {
    SCOPED_TRACE(limit);
    Scratch s;
    s.Write("WIN.INI", Crlf(ini));
    s.Write("WIN.BAK", "older backup");
    s.Write("install.inf", MergeScript({R"(C:\\WIN.INI)", kEmpty, "ADD:z=1"}));
    EXPECT_EQ(RunUnderFileLimit(s, limit), "ERROR: C:\\WIN.TMP NOT CREATED\n");
    EXPECT_EQ(s.Read("WIN.INI"), Crlf(ini));
    EXPECT_EQ(s.Read("WIN.BAK"), "older backup");
    EXPECT_FALSE(s.Exists("WIN.tmp"));
  }
}

// The work file is given the old file's size on the disk at once where it
// can be; where it cannot (the limit is below it), a new text that fits is
// still written whole, and no longer than it is.
TEST(MergeFiles, ANewTextThatFitsIsWrittenWhereTheOldOneWouldNot) {
  std::string big = "[Big]\n", ini = "[keep]\nk=1\n";
  while (big.size() < 150000) big += "key" + std::to_string(big.size()) + "=value\n";
  ini += big + "[tail]\nt=2\n";
  Scratch s;
  s.Write("WIN.INI", Crlf(ini));
  s.Write("install.inf", MergeScript({R"(C:\\WIN.INI)", kEmpty, "ERASE:[Big]", "ADD:z=1"}));
  EXPECT_EQ(RunUnderFileLimit(s, 100000), "\fafter");
  EXPECT_EQ(s.Read("WIN.INI"), Crlf("[keep]\nk=1\n[tail]\nt=2\nz=1\n"));
  EXPECT_EQ(s.Read("WIN.BAK"), Crlf(ini));
  EXPECT_FALSE(s.Exists("WIN.tmp"));
}

// Mended: the rotation never takes the INI file's name away, not even for
// a moment, nor the previous backup's before the new one is there: the
// folder's events show no deletion and no rename away from WIN.INI or
// WIN.BAK, only a second name of the old file renamed onto WIN.BAK and the
// new file renamed onto WIN.INI.
TEST(MergeFiles, RotationNeverRemovesTheIniName) {
  Scratch s;
  s.Write("WIN.INI", Crlf("[a]\n"));
  s.Write("WIN.BAK", "older backup");
  int fd = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_GE(inotify_add_watch(fd, s.root.c_str(), IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO), 0);
  RunScript(s, MergeScript({R"(C:\\WIN.INI)", kEmpty, "ADD:k=v"}));
  std::vector<std::string> events;
  alignas(struct inotify_event) char buf[8192];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) {
    for (char* p = buf; p < buf + n;) {
      const struct inotify_event* e = reinterpret_cast<const struct inotify_event*>(p);
      std::string what = (e->mask & IN_DELETE)       ? "delete "
                         : (e->mask & IN_MOVED_FROM) ? "from "
                                                     : "to ";
      events.push_back(what + (e->len ? e->name : ""));
      p += sizeof(struct inotify_event) + e->len;
    }
  }
  close(fd);
  EXPECT_EQ(events, (std::vector<std::string>{"from WIN.~BK", "to WIN.BAK", "from WIN.tmp",
                                               "to WIN.INI"}));
  EXPECT_EQ(s.Read("WIN.INI"), Crlf("[a]\nk=v\n"));
  EXPECT_EQ(s.Read("WIN.BAK"), Crlf("[a]\n"));
}

TEST(MergeFiles, TwoMergeSectionsEachRotate) {
  Scratch s;
  s.Write("WIN.INI", Crlf("[Old]\nx=1\n[a]\n"));
  std::string script =
      "[MERGE]\nC:\\\\WIN.INI\n\"\"\nERASE:[Old]\n"
      "[MERGE]\nC:\\\\WIN.INI\n\"\"\nADD:k=v\n";
  ScriptResult r = RunScript(s, script);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(s.Read("WIN.INI"), Crlf("[a]\n\nk=v\n"));
  EXPECT_EQ(s.Read("WIN.BAK"), Crlf("[a]\n\n"));
}

TEST(MergeFiles, KeepQuotesIsOffAfterTheSection) {
  Scratch s;
  s.Write("WIN.INI", Crlf("[a]\n"));
  ::RunState run;
  RunScript(s, MergeScript({R"(C:\\WIN.INI)", kEmpty, "ADD:\"x\""}), "", &run);
  EXPECT_EQ(run.keep_quotes, 0);
  EXPECT_EQ(s.Read("WIN.INI"), Crlf("[a]\n\"x\"\n"));
}

}  // namespace

TEST(MergeFiles, MixedLineEndsComeOutAsCrLf) {
  // Lines that are on disk as they will be written are copied as bytes;
  // the others still go through the text translation. Small files are read
  // in pieces and large ones through a map: both must give the same text.
  for (std::size_t pad : {std::size_t{0}, std::size_t{2} << 20}) {
    SCOPED_TRACE(pad);
    std::string filler, filler_out;
    for (std::size_t i = 0; filler.size() < pad; ++i) {
      std::string key = "k" + std::to_string(i) + "=some value";
      filler += key + (i % 5 == 0 ? "\n" : "\r\n");
      filler_out += key + "\r\n";
    }
    Scratch s;
    s.Write("WIN.INI", "[a]\r\n" + filler + "bare=1\nx\ry\r\n[Old]\r\nq=1\r\n[b]\r\nlast");
    ScriptResult r = RunScript(s, MergeScript({R"(C:\\WIN.INI)", kAssoc, "ERASE: [Old]"}));
    EXPECT_EQ(r.output, "\fafter");
    EXPECT_EQ(s.Read("WIN.INI"), "[a]\r\n" + filler_out + "bare=1\r\nx\ry\r\n[b]\r\nlast\r\n");
  }
}
