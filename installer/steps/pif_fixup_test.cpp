/*
 * Checks PifFixUp at two levels: direct calls through FixUp, and scripts run through the
 * installer, which must reach the fix-up by itself. A scratch directory stands for drive C:, and
 * each case starts from a new one, so no file carries over. SamplePif gives the file before the
 * call and WithField the file expected after it. Most tests compare whole files, so a byte changed
 * outside the field fails as surely as a wrong name. LHARC.EXE has to be in place before the call,
 * since the fix-up writes nothing without it.
 */
#include "installer/steps/pif_fixup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "installer/engine/run_state.h"
#include "installer/testing/script_harness.h"
#include "platform/console.h"
#include "platform/console_redirect.h"

namespace {

// A stand-in PIF of the usual 545 bytes, every byte distinct from its
// neighbours and none a space, so that any stray write shows.
std::string SamplePif() {
  std::string pif(545, '\0');
  // The values run from '!' (33) to 'z' (122) and then start again, so neither a space (32) nor a
  // zero byte occurs. Both are bytes the fix-up writes, and either would show up against this
  // pattern.
  for (std::size_t i = 0; i < pif.size(); ++i) pif[i] = static_cast<char>('!' + i % 90);
  return pif;
}

// `pif` with the program file name field holding `name`, its zero byte
// and spaces.
std::string WithField(std::string pif, const std::string& name) {
  // Adding '\0' as a char makes the zero byte count in the size, so resize pads after it.
  // "C:\APP\LHARC.EXE" has 16 characters, which gives 17 bytes and then 46 spaces. A name over 62
  // characters would lose its zero byte here.
  std::string field = name + '\0';
  field.resize(kPifNameSize, ' ');
  // The replacement is as long as the part it replaces, so the file size stays the same.
  return pif.replace(static_cast<std::size_t>(kPifNameOffset), kPifNameSize, field);
}

// Puts an LHARC.EXE into directory `dos_dir` of C:, the scratch root.
void PlaceArchiver(const Scratch& s, const std::string& dos_dir) {
  // The drive prefix goes because the scratch root itself is C:, so "C:\APP" becomes "/APP" once
  // the slashes are turned.
  std::string rel = dos_dir.size() >= 2 && dos_dir[1] == ':' ? dos_dir.substr(2) : dos_dir;
  for (char& c : rel) {
    if (c == '\\') c = '/';
  }
  s.Write(rel + "/LHARC.EXE", "archiver");
}

// Runs the fix-up with C: at the scratch root; a null pointer for an
// unset variable. LHARC.EXE is in directory B unless `archiver` is false.
void FixUp(const Scratch& s, const std::string* a, const std::string* b, bool archiver = true) {
  // The null test comes first because PlaceArchiver needs a string to work on.
  if (b && archiver) PlaceArchiver(s, *b);
  UseDrives("C=" + s.root, s.root);
  // The result is dropped; the tests judge by what the file holds afterwards.
  PifFixUp(a, b);
}

TEST(PifFixUp, WritesTheArchiverPathIntoTheField) {
  // The longest directory that fits: 52 characters, 10 for "\LHARC.EXE" and the zero byte make 63,
  // the whole field, with no room for a space.
  const std::string b52 = "C:\\" + std::string(49, 'D');  // 52 characters
  struct Case {
    const char* name;
    std::string b;
    std::string field;
  } cases[] = {
      {"worked example", "C:\\APP", "C:\\APP\\LHARC.EXE"},
      {"52 characters fill the field", b52, b52 + "\\LHARC.EXE"},
      {"written as given", "c:\\Tools x", "c:\\Tools x\\LHARC.EXE"},
      {"empty directory", "", "\\LHARC.EXE"},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.Write("WINDOWS/LHARC.PIF", SamplePif());
    const std::string a = "C:\\WINDOWS";
    FixUp(s, &a, &c.b);
    const std::string after = s.Read("WINDOWS/LHARC.PIF");
    EXPECT_EQ(after, WithField(SamplePif(), c.field)) << c.name;
  }
}

TEST(PifFixUp, WorkedExampleByteForByte) {
  Scratch s;
  s.Write("WINDOWS/LHARC.PIF", SamplePif());
  const std::string a = "C:\\WINDOWS", b = "C:\\APP";
  FixUp(s, &a, &b);
  const std::string after = s.Read("WINDOWS/LHARC.PIF");
  ASSERT_EQ(after.size(), 545u);
  EXPECT_EQ(after.substr(0, 36), SamplePif().substr(0, 36));
  // The length is given because the literal holds a zero byte, at which the string would otherwise
  // end. The parts meet without a gap: 36 + 17 = 53, and 53 + 46 = 99, the first byte after the
  // field.
  EXPECT_EQ(after.substr(36, 17), std::string("C:\\APP\\LHARC.EXE\0", 17));
  EXPECT_EQ(after.substr(53, 46), std::string(46, ' '));
  EXPECT_EQ(after.substr(99), SamplePif().substr(99));
}

TEST(PifFixUp, ExactlyFiftyTwoCharactersEndInTheZeroByte) {
  Scratch s;
  s.Write("W/LHARC.PIF", SamplePif());
  const std::string a = "C:\\W", b = "C:\\" + std::string(49, 'D');
  FixUp(s, &a, &b);
  const std::string after = s.Read("W/LHARC.PIF");
  // Offset 62 is the last byte of the field, 61 the final letter of the name, and 63 already
  // belongs to the next field.
  EXPECT_EQ(after[36 + 62], '\0');
  EXPECT_EQ(after[36 + 61], 'E');
  EXPECT_EQ(after[36 + 63], SamplePif()[36 + 63]);
}

TEST(PifFixUp, ALongerOldPathIsCleared) {
  Scratch s;
  // The old name has 34 characters and the new one takes 17 bytes with its zero, so without the
  // spaces the second half of the old name would stay behind.
  s.Write("WINDOWS/LHARC.PIF", WithField(SamplePif(), "C:\\A\\VERY\\LONG\\OLD\\PLACE\\LHARC.EXE"));
  const std::string a = "C:\\WINDOWS", b = "C:\\APP";
  FixUp(s, &a, &b);
  EXPECT_EQ(s.Read("WINDOWS/LHARC.PIF"), WithField(SamplePif(), "C:\\APP\\LHARC.EXE"));
}

TEST(PifFixUp, TwiceGivesTheSameFile) {
  Scratch s;
  s.Write("WINDOWS/LHARC.PIF", SamplePif());
  const std::string a = "C:\\WINDOWS", b = "C:\\APP";
  FixUp(s, &a, &b);
  const std::string once = s.Read("WINDOWS/LHARC.PIF");
  FixUp(s, &a, &b);
  EXPECT_EQ(s.Read("WINDOWS/LHARC.PIF"), once);
  EXPECT_EQ(once, WithField(SamplePif(), "C:\\APP\\LHARC.EXE"));
}

TEST(PifFixUp, FindsTheFileWhateverTheCaseOnDisk) {
  Scratch s;
  // PifFixUp asks for the name in capitals, so this passes only if the drive layer matches names
  // without regard to case.
  s.Write("Windows/lharc.pif", SamplePif());
  const std::string a = "C:\\WINDOWS", b = "C:\\APP";
  FixUp(s, &a, &b);
  EXPECT_EQ(s.Read("Windows/lharc.pif"), WithField(SamplePif(), "C:\\APP\\LHARC.EXE"));
}

TEST(PifFixUp, ALongDirectoryAIsFine) {
  Scratch s;
  // The field limit counts only directory B, whose path is stored; directory A just leads to the
  // file.
  const std::string deep = std::string(120, 'W');
  s.Write(deep + "/LHARC.PIF", SamplePif());
  const std::string a = "C:\\" + deep, b = "C:\\APP";
  FixUp(s, &a, &b);
  EXPECT_EQ(s.Read(deep + "/LHARC.PIF"), WithField(SamplePif(), "C:\\APP\\LHARC.EXE"));
}

TEST(PifFixUp, LeavesTheFileAloneWhenItCannotBeDone) {
  const std::string a = "C:\\WINDOWS", b = "C:\\APP";
  // One character more than fits: 53 + 10 + 1 = 64 bytes for a field of 63.
  const std::string b53 = "C:\\" + std::string(50, 'D');
  struct Case {
    const char* name;
    // Pointers, so that nullptr can stand for an unset variable.
    const std::string* a;
    const std::string* b;
    bool read_only;
    bool archiver;
  } cases[] = {
      {"A unset", nullptr, &b, false, true},
      {"B unset", &a, nullptr, false, true},
      {"both unset", nullptr, nullptr, false, true},
      {"B of 53 characters does not fit", &a, &b53, false, true},
      {"read-only file", &a, &b, true, true},
      // Mended: a run cancelled before LHARC.EXE was copied keeps the PIF.
      {"no LHARC.EXE in B", &a, &b, false, false},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.Write("WINDOWS/LHARC.PIF", SamplePif());
    if (c.read_only) chmod(s.Path("WINDOWS/LHARC.PIF").c_str(), 0444);
    FixUp(s, c.a, c.b, c.archiver);
    EXPECT_EQ(s.Read("WINDOWS/LHARC.PIF"), SamplePif()) << c.name;
  }
}

TEST(PifFixUp, AMissingFileIsNotMade) {
  Scratch s;
  // The directory exists, so only the file is missing, and opening it for update must not create
  // it.
  s.MakeDirs("WINDOWS");
  const std::string a = "C:\\WINDOWS", b = "C:\\APP", nodrive = "Q:\\WINDOWS";
  FixUp(s, &a, &b);
  EXPECT_FALSE(s.Exists("WINDOWS/LHARC.PIF"));
  FixUp(s, &nodrive, &b);  // a drive that is not there
  EXPECT_FALSE(s.Exists("WINDOWS/LHARC.PIF"));
}

// Every stop of a loaded script passes through the fix-up, whatever ended
// the run.
TEST(PifFixUp, RunsAtEveryStopOfTheInstaller) {
  struct Case {
    const char* name;
    const char* script;
    const char* input;
    const char* shown;  // a piece of what the run wrote
  } cases[] = {
      {"end of the script", "[DOS]\n\"done\\N\n", "", "done\n"},
      {"separator", "[DOS]\n\"done\\N\n[FATALERROR]\n\"no\n", "", "done\n"},
      {"quit", "[QUESTIONS]\n?Continue\nQ: Q\n[DOS]\n\"not reached\n", "q\n", ""},
      {"unknown action box", "[QUESTIONS]\n?Go\nY: X\n", "y\n", "what to do section"},
      {"unknown kind box", "]][DOS]\n", "", "main case of Keys"},
      {"missing label", "[QUESTIONS]\n?Go\nY: G NOWHERE\n", "y\n", "No match label"},
      {"MakeDir failure", "[DOS]\nMD Q:\\\\X\n", "", "Error in function MakeDir!!\n"},
      {"fatal error section", "[QUESTIONS]\n?Go\nY: G BAD\n[FATALERROR]:BAD\n\"bad\n", "y\n",
       "bad"},
      {"memory error", "[DOS]\n\"x\n", "", "memory error"},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.Write("WINDOWS/LHARC.PIF", SamplePif());
    PlaceArchiver(s, "C:\\APP");
    ::RunState run;
    // Both variables are set before the run starts, because these scripts do not set them.
    run.vars['A'].reset(new std::string("C:\\WINDOWS"));
    run.vars['B'].reset(new std::string("C:\\APP"));
    // The case is picked by its name, so renaming it in the table would also drop the limit that
    // brings the error about.
    if (std::string(c.name) == "memory error") run.limits.allocations_left = 0;
    ScriptResult r = RunScript(s, c.script, c.input, &run);
    // Stops caused by an error also end with exit code 0, so the text written is what tells the
    // cases apart.
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_NE(r.output.find(c.shown), std::string::npos) << c.name << ": " << r.output;
    EXPECT_EQ(s.Read("WINDOWS/LHARC.PIF"), WithField(SamplePif(), "C:\\APP\\LHARC.EXE")) << c.name;
  }
}

TEST(PifFixUp, NotRunWhenTheScriptIsMissing) {
  Scratch s;
  s.Write("WINDOWS/LHARC.PIF", SamplePif());
  UseDrives("C=" + s.root, s.root);
  ::RunState run;
  run.vars['A'].reset(new std::string("C:\\WINDOWS"));
  run.vars['B'].reset(new std::string("C:\\APP"));
  // The redirect is set up by hand because RunScript would write the very script that has to be
  // missing.
  std::string out, in;
  ConsoleRedirect(&out, &in);
  int code = ExitStatus(RunInstaller(run, "C:\\INSTALL.EXE"));
  ConsoleRedirect(nullptr, nullptr);
  EXPECT_EQ(code, 255);
  EXPECT_EQ(s.Read("WINDOWS/LHARC.PIF"), SamplePif());
}

}  // namespace
