// The built installer asks two directories and branches on checks, its
// answers piped in from an answers file.
#include <gtest/gtest.h>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"

namespace {

// Asks where the applications go (A) and where the archiver goes (B, by
// default below A), then tells which of them exist and whether drive E:
// (mapped to /proc, which has no free space) or the drive of A has room.
const char kScript[] =
    "[QUESTIONS]\n"
    "\"Tamber setup\\N\n"
    "%A: Applications directory? \n"
    "C:\\\\TAMBER\\N\n"
    "%B: Archiver directory? \n"
    "&A\\\\LHARC\\N\n"
    "[CONFIRM]\n"
    "&A\n"
    "Y: G HAVEA\n"
    "N: G NOA\n"
    "[CONFIRM]:HAVEA\n"
    "\"&A exists\\N\n"
    "&B\n"
    "Y: G HAVEB\n"
    "N: G NOB\n"
    "[CONFIRM]:NOA\n"
    "\"&A is missing\\N\n"
    "?k Q\n"
    "Q: Q\n"
    "[CONFIRM]:HAVEB\n"
    "\"&B exists too\\N\n"
    "N: G SPACE\n"
    "Y: G SPACE\n"
    "[CONFIRM]:NOB\n"
    "\"&B is missing\\N\n"
    "N: G SPACE\n"
    "[CONFIRM]:SPACE\n"
    "@&A 1000\n"
    "Y: G ROOM\n"
    "\"no room on &A\\N\n"
    "?k Q\n"
    "Q: Q\n"
    "[CONFIRM]:ROOM\n"
    "\"room on &A\\N\n"
    "@E: 1\n"
    "N: G FULL\n"
    "\"E: has room\\N\n"
    "[CONFIRM]:FULL\n"
    "\"E: is full\\N\n"
    "[FATALERROR]\n"
    "\"not reached\\N\n";

}  // namespace

TEST(QuestionsEndToEnd, TwoDirectoriesAndChecks) {
  struct Case {
    const char* why;
    const char* answers;
    const char* output;
  } cases[] = {
      {"defaults taken: A exists, the archiver directory below it does not", "\n\n",
       "\fTamber setup\n"
       "Applications directory? C:\\TAMBER\n"
       "Archiver directory? C:\\TAMBER\\LHARC\n"
       "\f\fC:\\TAMBER exists\n"
       "\fC:\\TAMBER\\LHARC is missing\n"
       "\f\froom on C:\\TAMBER\n"
       "\fE: is full\n"},
      {"typed answers normalised, without and with a drive",
       "tamber\\applications.dir\nx:\\nothere\n",
       "\fTamber setup\n"
       "Applications directory? Archiver directory? "
       "\f\fC:\\TAMBER\\APPLICAT.DIR exists\n"
       "\fX:\\NOTHERE is missing\n"
       "\f\froom on C:\\TAMBER\\APPLICAT.DIR\n"
       "\fE: is full\n"},
      {"a typed A and the default B below it: both exist", "c:\\tamber\\applications.dir\n\n",
       "\fTamber setup\n"
       "Applications directory? Archiver directory? C:\\TAMBER\\APPLICAT.DIR\\LHARC\n"
       "\f\fC:\\TAMBER\\APPLICAT.DIR exists\n"
       "\fC:\\TAMBER\\APPLICAT.DIR\\LHARC exists too\n"
       "\f\froom on C:\\TAMBER\\APPLICAT.DIR\n"
       "\fE: is full\n"},
      {"a missing A: its branch waits for a key and quits", "nowhere\n\nq\n",
       "\fTamber setup\n"
       "Applications directory? Archiver directory? C:\\NOWHERE\\LHARC\n"
       "\f\fC:\\NOWHERE is missing\n"},
      {"the answers file ends at the second question", "c:\\tamber\\applications.dir\n",
       "\fTamber setup\n"
       "Applications directory? Archiver directory? ERROR: END OF INPUT\n"},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.Write("install.inf", kScript);
    s.MakeDirs("tamber/applicat.dir/lharc");
    ProcessResult r = RunInstallerIn(s.root, "C=" + s.root + ";E=/proc", c.answers);
    EXPECT_EQ(r.exit_code, 0) << c.why << "\n" << r.err;
    EXPECT_EQ(r.out, c.output) << c.why;
  }
}
