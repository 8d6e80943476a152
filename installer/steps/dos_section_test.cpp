/*
 * Tests how a [DOS] script section makes directories, shows text, hands commands to the command
 * processor and reacts when none can be started. The section tests map C: to a scratch directory
 * and point COMSPEC either at a shell script that logs its calls or at nothing. RunDos runs a
 * one-section script built in memory, while tests that span sections or need the loader send a
 * script text through RunScript. Results are read back from the captured console, the directories,
 * the call log and the RunState. The environment must be set before the section runs; EnvGuard
 * puts it back at the end of the scope.
 */
#include "installer/steps/dos_section.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "installer/testing/script_harness.h"
#include "platform/console.h"
#include "platform/console_redirect.h"
#include "platform/drives.h"

namespace {

// Sets COMSPEC and PATH for one test and puts back what was there.
struct EnvGuard {
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved;
  void Set(const char* name, const std::string& value) {
    const char* old = getenv(name);
    // The old value is copied before setenv, which may make the pointer from getenv stale.
    saved.push_back({name, old != nullptr, old ? old : ""});
    setenv(name, value.c_str(), 1);
  }
  ~EnvGuard() {
    // Undone in reverse order, so a name set twice ends with its oldest value: after setting 1 and
    // then 2, the 1 comes back first and then the value from before the test.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->had) {
        setenv(it->name, it->value.c_str(), 1);
      } else {
        unsetenv(it->name);
      }
    }
  }
};

// A command processor that records how it was called: every argument
// ends with a zero byte, every call with byte 1. A command text beginning
// with "exit" makes it end with status 7.
void UseRecorder(const Scratch& s, EnvGuard& env) {
  // In the script $1 is "/c" and $2 the command text, which is why the status is chosen from $2. A
  // zero byte cannot occur inside an argument, so spaces, tabs and quotes survive the log, and an
  // empty argument still leaves its terminator.
  s.Write("rec.sh",
          "#!/bin/sh\n"
          "for a in \"$@\"; do printf '%s\\000' \"$a\"; done >> '" +
              s.Path("calls.log") +
              "'\n"
              "printf '\\001' >> '" +
              s.Path("calls.log") +
              "'\n"
              "case \"$2\" in exit*) exit 7;; esac\n"
              "exit 0\n");
  chmod(s.Path("rec.sh").c_str(), 0755);
  env.Set("COMSPEC", s.Path("rec.sh"));
}

// No command processor at all: COMSPEC names nothing and PATH holds no
// command.com.
void UseNoProcessor(const Scratch& s, EnvGuard& env) {
  s.MakeDirs("emptybin");
  env.Set("COMSPEC", s.Path("no-such-shell"));
  env.Set("PATH", s.Path("emptybin"));
}

// The calls the recorder saw, each as its list of arguments.
std::vector<std::vector<std::string>> Calls(const Scratch& s) {
  std::vector<std::vector<std::string>> calls;
  std::vector<std::string> args;
  std::string arg;
  // The bytes "/c", 0, "echo one", 0, 1 become the one call {"/c", "echo one"}. Tests that expect
  // no call rely on a log that was never written reading as empty text.
  for (char c : s.Read("calls.log")) {
    if (c == '\0') {
      args.push_back(arg);
      arg.clear();
    } else if (c == '\1') {
      calls.push_back(args);
      args.clear();
    } else {
      arg += c;
    }
  }
  return calls;
}

// The command texts the recorder was handed after "/c".
std::vector<std::string> Commands(const Scratch& s) {
  std::vector<std::string> out;
  for (const auto& call : Calls(s)) {
    EXPECT_EQ(call.size(), 2u);
    EXPECT_EQ(call.empty() ? "" : call[0], "/c");
    out.push_back(call.size() > 1 ? call[1] : "");
  }
  return out;
}

// Runs `lines` as the only section, a [DOS] one, with C: at the scratch
// root, and captures the console.
SectionResult RunDos(const Scratch& s, RunState& run, const std::vector<std::string>& lines,
                     std::string& out) {
  UseDrives("C=" + s.root, s.root);
  Script script;
  script.lines = lines;
  // The script is a local, so run.script must be cleared on both ways out, by return and by
  // exception; some callers go on using run afterwards.
  run.script = &script;
  // The last line index is inclusive: three lines give 0 to 2. The empty label lets a go-to
  // without a name find this section.
  script.sections = {Section{"", 'D', 0, static_cast<int>(lines.size()) - 1}};
  script.last_section = 0;
  std::string in;
  ConsoleRedirect(&out, &in);
  SectionResult r;
  try {
    r = RunDosSection(run, script.sections[0]);
  } catch (...) {
    ConsoleRedirect(nullptr, nullptr);
    run.script = nullptr;
    throw;
  }
  ConsoleRedirect(nullptr, nullptr);
  run.script = nullptr;
  return r;
}

// Variables are indexed by the character code of the upper-case letter; a script reaches 'B'
// through &b as well.
void SetVar(RunState& run, unsigned char name, const std::string& value) {
  run.vars[name].reset(new std::string(value));
}

// --- MD paths ---------------------------------------------------------

TEST(MdPath, TakesThePathFromTheLetterBeforeTheFirstColon) {
  // The lines come already upper-cased. In "MD JUNK D:\X" the first colon is at index 9, so the
  // path starts at index 8 with the D, and JUNK is dropped.
  struct Case {
    const char* upper;
    const char* path;
  } cases[] = {
      {"MD C:\\APP\\DATA", "C:\\APP\\DATA"},
      {"MD   C:\\APP", "C:\\APP"},
      {"MD C:\\APP  ", "C:\\APP  "},  // trailing spaces belong to it
      {"MD JUNK D:\\X", "D:\\X"},     // only the letter before the colon
      {"MD C:\\A:B", "C:\\A:B"},      // the first colon decides
      {"MD \\APP", "\\APP"},          // no colon: after MD and spaces
      {"MD    APP\\SUB", "APP\\SUB"},
      {"MD \\A\tB", "\\A\tB"},
      {"MD", ""},
      {"MD   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MdPath(c.upper), c.path) << c.upper;
}

// --- MakeDir ------------------------------------------------------------

TEST(MakeDir, CreatesEachLevelAndAcceptsExistingOnes) {
  // Result 1 also covers levels that existed before; 0 means that a level could not be made.
  // Levels are split at backslashes, so "APP/SUB" is one level and fails unless APP is there
  // already. Cases with result 0 list no directories, so nothing is claimed about what a failed
  // call leaves behind.
  struct Case {
    const char* name;
    const char* existing;  // made before, below the root
    const char* path;
    int result;
    std::vector<const char*> made;  // must exist afterwards
  } cases[] = {
      {"fresh tree", "", "C:\\APP\\DATA\\SUB", 1, {"APP", "APP/DATA", "APP/DATA/SUB"}},
      {"existing level", "APP", "C:\\APP\\DATA", 1, {"APP/DATA"}},
      {"all levels exist", "APP/DATA", "C:\\APP\\DATA", 1, {"APP/DATA"}},
      {"existing level in other case", "app", "C:\\APP\\DATA", 1, {"app/DATA"}},
      {"trailing backslash", "", "C:\\APP\\", 1, {"APP"}},
      {"bare drive", "", "C:", 1, {}},
      {"bare drive with backslash", "", "C:\\", 1, {}},
      {"drive without root", "", "C:APP\\DATA", 1, {"APP/DATA"}},
      {"from the root, no drive", "", "\\APP\\DATA", 1, {"APP/DATA"}},
      {"one relative level", "", "APP", 1, {"APP"}},
      {"no drive mapped", "", "Q:\\APP", 0, {}},
      {"parent missing, no backslash", "", "C:APP/DATA", 0, {}},
      {"a level that goes back", "", "C:\\APP\\..\\LIB\\X", 1, {"APP", "LIB/X"}},
      {"slashes inside one level", "", "C:\\APP/SUB\\X", 0, {}},
      {"slashes inside an existing level", "APP", "C:\\APP/SUB\\X", 1, {"APP/SUB/X"}},
      {"spaces after a name", "", "C:\\APP  \\DATA", 1, {"APP/DATA"}},
      {"from the root after an empty first level", "", "\\\\APP\\DATA", 1, {"APP/DATA"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    if (*c.existing) s.MakeDirs(c.existing);
    UseDrives("C=" + s.root, s.root);
    EXPECT_EQ(MakeDir(c.path), c.result) << c.name;
    for (const char* dir : c.made) EXPECT_TRUE(s.Exists(dir)) << c.name << ": " << dir;
  }
}

// A file in the middle of the path makes the call fail and keeps its content, whereas a file as
// the last level counts as success.
TEST(MakeDir, APrefixThatIsAFileStopsTheTree) {
  Scratch s;
  s.Write("APP/FILE.TXT", "x");
  UseDrives("C=" + s.root, s.root);
  EXPECT_EQ(MakeDir("C:\\APP\\FILE.TXT\\SUB\\DEEP"), 0);
  EXPECT_EQ(s.Read("APP/FILE.TXT"), "x");
  // A file as the last level is what DOS reports as access denied.
  EXPECT_EQ(MakeDir("C:\\APP\\FILE.TXT"), 1);
}

// A tree as deep as the host allows, made level by level, and through a
// link that stays on the drive.
TEST(MakeDir, DeepTreesAndLinksOnTheDrive) {
  Scratch s;
  s.MakeDirs("real");
  ASSERT_EQ(symlink(s.Path("real").c_str(), s.Path("LINK").c_str()), 0);
  UseDrives("C=" + s.root, s.root);
  std::string path = "C:", host;
  for (int i = 0; i < 1500; ++i) path += "\\D";
  for (int i = 0; i < 1500; ++i) host += i ? "/D" : "D";
  ASSERT_EQ(MakeDir(path), 1);
  EXPECT_TRUE(s.Exists(host));
  EXPECT_TRUE(CanAccess(path, Access::kExists));
  EXPECT_EQ(MakeDir("C:\\LINK\\NEW\\DEEPER"), 1);
  EXPECT_TRUE(s.Exists("real/NEW/DEEPER"));
  EXPECT_EQ(MakeDir("C:\\LINK\\..\\TOP"), 1);  // ".." goes back along the path
  EXPECT_TRUE(s.Exists("TOP"));
}

// --- Lines of a section -------------------------------------------------

TEST(DosSection, MdLinesInAnyCaseMakeUpperCaseTrees) {
  Scratch s;
  EnvGuard env;
  UseRecorder(s, env);
  ::RunState run;
  // The lower-case value ends up as INST, so upper-casing happens after the variable is put in.
  SetVar(run, 'A', "c:\\Inst");
  std::string out;
  // Script text writes a backslash as two, and C++ doubles each once more: four here stand for one
  // in the path.
  EXPECT_EQ(RunDos(s, run, {"md c:\\\\app\\\\data", "Md &A\\\\Sub", "MD \\\\TOP"}, out),
            SectionResult::kDone);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(s.Exists("APP/DATA"));
  EXPECT_TRUE(s.Exists("INST/SUB"));
  EXPECT_TRUE(s.Exists("TOP"));
  EXPECT_TRUE(Commands(s).empty());
}

// F.TXT is a file, so SUB cannot be made below it. The section ends there with kStop, and neither
// the display line, the command nor the last MD is reached.
TEST(DosSection, FailedMdPrintsItsLineAndStopsTheSection) {
  Scratch s;
  EnvGuard env;
  UseRecorder(s, env);
  s.Write("F.TXT", "");
  ::RunState run;
  std::string out;
  EXPECT_EQ(
      RunDos(s, run,
             {"MD C:\\\\ONE", "MD C:\\\\F.TXT\\\\SUB", "\"after", "echo after", "MD C:\\\\TWO"},
             out),
      SectionResult::kStop);
  EXPECT_EQ(out, "Error in function MakeDir!!\n");
  EXPECT_TRUE(s.Exists("ONE"));  // earlier levels stay
  EXPECT_FALSE(s.Exists("TWO"));
  EXPECT_TRUE(Commands(s).empty());
}

// A keyword counts when it begins the line and is followed by a space or the end of the line; a
// line that misses this goes to the processor unchanged, leading blanks included. MD with no path
// makes nothing and is no failure.
TEST(DosSection, KeywordsStandAtTheStartFollowedByASpace) {
  struct Case {
    const char* line;
    bool runs;        // handed to the command processor as written
    bool arms;        // arms the error branch
    const char* dir;  // a directory it makes, or ""
  } cases[] = {
      {"MD X", false, false, "X"},
      {"MD", false, false, ""},
      {" MD X", true, false, ""},
      {"\tMD X", true, false, ""},
      {"MD\tX", true, false, ""},
      {"MDX", true, false, ""},
      {"ONERROR: G FAIL", false, true, ""},
      {"onerror: g fail", false, true, ""},
      {"ONERROR:G FAIL", true, false, ""},
      {" ONERROR: G FAIL", true, false, ""},
      {"ONERROR:", false, false, ""},  // no G: nothing armed
      {"ONERRORS: G FAIL", true, false, ""},
  };
  for (const Case& c : cases) {
    Scratch s;
    EnvGuard env;
    UseRecorder(s, env);
    ::RunState run;
    std::string out;
    EXPECT_EQ(RunDos(s, run, {c.line}, out), SectionResult::kDone) << c.line;
    std::vector<std::string> expected;
    if (c.runs) expected.push_back(c.line);
    EXPECT_EQ(Commands(s), expected) << c.line;
    EXPECT_EQ(run.error_armed, c.arms) << c.line;
    if (c.arms) {
      EXPECT_EQ(run.error_action, "G FAIL") << c.line;
    }
    if (*c.dir) {
      EXPECT_TRUE(s.Exists(c.dir)) << c.line;
    } else {
      EXPECT_FALSE(s.Exists("X")) << c.line;
    }
    EXPECT_EQ(out, "") << c.line;
  }
}

// Lines starting with ';' do nothing, and lines starting with a quote go to the console with
// variables and \N replaced and inner quotes removed. The echo at the end proves that the section
// went on past them.
TEST(DosSection, CommentsAndDisplayLinesNeverRun) {
  Scratch s;
  EnvGuard env;
  UseRecorder(s, env);
  ::RunState run;
  SetVar(run, 'A', "C:\\APP");
  std::string out;
  EXPECT_EQ(RunDos(s, run,
                   {"; MD C:\\\\NOTME", ";ONERROR: G X", "\"MD C:\\\\SHOWN &A\\N",
                    "\"echo \"quoted\"\\N", "echo run"},
                   out),
            SectionResult::kDone);
  EXPECT_EQ(out, "MD C:\\SHOWN C:\\APP\necho quoted\n");
  EXPECT_EQ(Commands(s), std::vector<std::string>{"echo run"});
  EXPECT_FALSE(s.Exists("NOTME"));
  EXPECT_FALSE(s.Exists("SHOWN"));
  EXPECT_FALSE(run.error_armed);
}

TEST(DosSection, CommandTextKeepsItsCaseWithVariablesAndWithoutQuotes) {
  Scratch s;
  EnvGuard env;
  UseRecorder(s, env);
  ::RunState run;
  SetVar(run, 'A', "C:\\Src \"Dir\"");  // a value is copied as it is
  SetVar(run, 'B', "d:\\dest");
  const std::string long_tail(300, 'x');
  std::string out;
  EXPECT_EQ(
      RunDos(s, run,
             {"lharc x /m1 \"&A\\\\*.Lzh\" &b\\\\", "Copy a\\Tb\\\\c", "&Z", "echo " + long_tail},
             out),
      SectionResult::kDone);
  // Quotes written in the line are gone, while those inside the value of A stay. The unset &Z
  // leaves an empty text, which is still handed over as a call of its own.
  EXPECT_EQ(Commands(s), (std::vector<std::string>{"lharc x /m1 C:\\Src \"Dir\"\\*.Lzh d:\\dest\\",
                                                   "Copy a\tb\\c", "", "echo " + long_tail}));
}

// The recorder ends "exit 7" with status 7. The error branch is for a processor that cannot be
// started, so the next command still runs and the go-to stays armed.
TEST(DosSection, StatusOfACommandIsNotActedOn) {
  Scratch s;
  EnvGuard env;
  UseRecorder(s, env);
  ::RunState run;
  std::string out;
  EXPECT_EQ(RunDos(s, run, {"ONERROR: G NOWHERE", "exit 7", "echo next"}, out),
            SectionResult::kDone);
  EXPECT_EQ(Commands(s), (std::vector<std::string>{"exit 7", "echo next"}));
  EXPECT_TRUE(run.error_armed);  // a failing command is no failure to start
  EXPECT_EQ(out, "");
}

TEST(DosSection, TheArmedActionRunsOnceAndIsDisarmed) {
  Scratch s;
  EnvGuard env;
  UseNoProcessor(s, env);
  ::RunState run;
  run.cursor = 5;
  std::string out;
  // A go-to ending in a space names the empty label: this section's.
  EXPECT_EQ(RunDos(s, run, {"ONERROR: G ", "lharc x", "\"not shown"}, out), SectionResult::kDone);
  // The go-to leaves the cursor one below its target: section 0 gives -1.
  EXPECT_EQ(run.cursor, -1);
  EXPECT_FALSE(run.error_armed);
  EXPECT_EQ(out, "");
  // The same run is used again with nothing armed: the failing command now leaves the cursor alone
  // and the display line is reached.
  run.cursor = 5;
  EXPECT_EQ(RunDos(s, run, {"lharc y", "\"went on"}, out), SectionResult::kDone);
  EXPECT_EQ(run.cursor, 5);
  EXPECT_EQ(out, "went on");
}

TEST(DosSection, NoProcessorAndNothingArmedGoesOnSilently) {
  Scratch s;
  EnvGuard env;
  UseNoProcessor(s, env);
  ::RunState run;
  std::string out;
  EXPECT_EQ(RunDos(s, run, {"lharc x a:\\\\app", "MD C:\\\\AFTER", "\"shown"}, out),
            SectionResult::kDone);
  EXPECT_EQ(out, "shown");
  EXPECT_TRUE(s.Exists("AFTER"));
}

TEST(DosSection, NoMemoryForTheCommandTextStopsBeforeRunning) {
  Scratch s;
  EnvGuard env;
  UseRecorder(s, env);
  ::RunState run;
  // A command text takes one counted allocation: "echo one" uses it up, "echo two" throws before
  // the recorder is called, and the MD line is not reached.
  run.limits.allocations_left = 1;
  std::string out;
  EXPECT_THROW(RunDos(s, run, {"echo one", "echo two", "MD C:\\\\NOT"}, out), std::bad_alloc);
  EXPECT_EQ(Commands(s), std::vector<std::string>{"echo one"});
  EXPECT_FALSE(s.Exists("NOT"));
  EXPECT_EQ(out, "");
}

// --- The error branch across sections -----------------------------------

struct BranchCase {
  const char* name;
  const char* script;
  const char* output;  // the whole console text
};

// The cases fix how the label is found: the action runs from the first G, in either case, up to a
// colon, and the label is the text after its last space, so "please go to second" gives SECOND.
TEST(DosErrorBranch, LivesUntilTheProcessorCannotBeStarted) {
  // In the fires-once case the target section holds a failing command too; were the go-to still
  // armed, the section would jump to itself again and again.
  const BranchCase cases[] = {
      {"armed go-to runs and ends the section",
       "[DOS]\nONERROR: G FAIL\n\"one\\N\nlharc x\n\"not shown\\N\n"
       "[DOS]\n\"next section skipped\\N\n"
       "[FATALERROR]:FAIL\n\"failed\\N\n",
       "one\nfailed\n"},
      {"armed in one section, fired in a later one",
       "[DOS]\nONERROR: G fail\n[QUESTIONS]\n\"between\\N\n[DOS]\n\"two\\N\nlharc x\n\"not shown\n"
       "[FATALERROR]:FAIL\n\"failed\\N\n",
       "\fbetween\ntwo\nfailed\n"},
      {"a later ONERROR replaces the earlier",
       "[DOS]\nONERROR: G FIRST\nonerror: please go to second\nlharc x\n"
       "[FATALERROR]:FIRST\n\"first\\N\n[FATALERROR]:SECOND\n\"second\\N\n",
       "second\n"},
      {"an ONERROR without G keeps the earlier",
       "[DOS]\nONERROR: G FIRST\nONERROR: QUIT\nlharc x\n"
       "[FATALERROR]:FIRST\n\"first\\N\n",
       "first\n"},
      {"an ONERROR without G alone arms nothing", "[DOS]\nONERROR: QUIT\nlharc x\n\"went on\\N\n",
       "went on\n"},
      {"fires once: the second failure changes nothing",
       "[DOS]\nONERROR: G AGAIN\nlharc x\n[DOS]:AGAIN\n\"again\\N\nlharc y\n\"went on\\N\n",
       "again\nwent on\n"},
      {"nothing armed: no message, the next line runs", "[DOS]\nlharc x\n\"went on\\N\n",
       "went on\n"},
      {"a label that names no section stops the run",
       "[DOS]\nONERROR: G MISSING\nlharc x\n\"not shown\\N\n[DOS]\n\"not shown\\N\n",
       "No match label, ERROR in the spect file.\n"},
      {"a go-to text after a colon is cut there",
       "[DOS]\nONERROR: G FAIL: the disk is missing\nlharc x\n[FATALERROR]:FAIL\n\"failed\\N\n",
       "failed\n"},
  };
  for (const BranchCase& c : cases) {
    Scratch s;
    EnvGuard env;
    UseNoProcessor(s, env);
    ScriptResult r = RunScript(s, c.script);
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_EQ(r.output, c.output) << c.name;
  }
}

// The one command here starts without trouble, so nothing fires the go-to; the sections that
// follow, one of another kind among them, must leave it armed.
TEST(DosErrorBranch, SurvivesTheStartOfEverySection) {
  Scratch s;
  EnvGuard env;
  UseRecorder(s, env);
  ::RunState run;
  RunScript(s, "[DOS]\nONERROR: G THERE\n[DOS]\necho\n[CONFIRM]\n\"c\n[DOS]\n", "", &run);
  EXPECT_TRUE(run.error_armed);
  EXPECT_EQ(run.error_action, "G THERE");
}

// Loading uses up 1 + 2 = 3 allocations for the record and two lines, so the command text of "echo
// one" is the first to find none left. The display line before it needs none and still appears.
TEST(DosSection, NoMemoryForACommandShowsTheMemoryScreen) {
  Scratch s;
  EnvGuard env;
  UseRecorder(s, env);
  ::RunState run;
  // The loader takes one allocation for the record and one per line.
  run.limits.allocations_left = 3;
  ScriptResult r = RunScript(s, "[DOS]\n\"before\\N\necho one\n", "", &run);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output.substr(0, 7), "before\n");
  EXPECT_NE(r.output.find("I've received a memory error"), std::string::npos) << r.output;
  EXPECT_TRUE(Commands(s).empty());
}

}  // namespace
