// The association text of a [MERGE], read into what Windows needs, on every
// host; and a host without associations of its own registers nothing.
#include "platform/association.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch.h"

namespace {

TEST(Association, TheFormExtEqualsProgramCaretExt) {
  // The rows vary what the class name is cut from: a full path, a bare "notepad.exe", a name with
  // a blank, and "C:/APP/VELLOQ", which has forward slashes and no extension to drop. The class
  // keeps the program's case but takes the lowered extension, as in "VELLOQ.vlq".
  struct Case {
    const char* text;
    const char* extension;
    const char* program;
    const char* value;
    const char* file_class;
  } cases[] = {
      // The sample disk's line, with the line breaks the script ends it with.
      {"vlq=C:\\TAMBER\\VELLOQ.EXE ^.VLQ\n\n", "vlq", "C:\\TAMBER\\VELLOQ.EXE",
       "c:\\tamber\\velloq.exe ^.vlq", "VELLOQ.vlq"},
      {" VLQ = C:\\APP\\DRAW.EXE ^.vlq ", "vlq", "C:\\APP\\DRAW.EXE", "c:\\app\\draw.exe ^.vlq",
       "DRAW.vlq"},
      {"txt=notepad.exe ^.txt", "txt", "notepad.exe", "notepad.exe ^.txt", "notepad.txt"},
      {"drw=C:\\DRAW IT\\DRAW IT.EXE ^.drw", "drw", "C:\\DRAW IT\\DRAW IT.EXE",
       "c:\\draw it\\draw it.exe ^.drw", "DRAW IT.drw"},
      {"vlq=C:/APP/VELLOQ ^.vlq", "vlq", "C:/APP/VELLOQ", "c:/app/velloq ^.vlq", "VELLOQ.vlq"},
      // Code page 437 text stays as it is; only ASCII letters are lowered.
      {"vlq=C:\\CAF\x90\\VELLOQ.EXE ^.vlq", "vlq", "C:\\CAF\x90\\VELLOQ.EXE",
       "c:\\caf\x90\\velloq.exe ^.vlq", "VELLOQ.vlq"},
  };
  for (const Case& c : cases) {
    Association a;
    // Stops at the first refused text, as its fields would still be empty and the comparisons
    // below would say nothing more.
    ASSERT_EQ(ParseAssociation(c.text, a), AssociationForm::kOk) << c.text;
    EXPECT_EQ(a.extension, c.extension) << c.text;
    EXPECT_EQ(a.program, c.program) << c.text;
    EXPECT_EQ(a.value, c.value) << c.text;
    EXPECT_EQ(a.file_class, c.file_class) << c.text;
  }
}

TEST(Association, OtherTextsAreNotAssociations) {
  // The first check that fails decides the form. "=C:\A.EXE ^." is refused for its empty key
  // before the caret is looked at, while "vlq=C:\A.EXE ^." passes the key and fails because the
  // empty name after the caret is not "vlq".
  struct Case {
    const char* text;
    AssociationForm form;
  } cases[] = {
      {"", AssociationForm::kEmpty},
      {" \n\n", AssociationForm::kEmpty},
      {"vlq=C:\\A.EXE ^.vlq\nrec=recorder.exe ^.rec", AssociationForm::kSeveralLines},
      {"vlq C:\\A.EXE ^.vlq", AssociationForm::kNoEquals},
      {"=C:\\A.EXE ^.", AssociationForm::kBadExtension},
      {".vlq=C:\\A.EXE ^..vlq", AssociationForm::kBadExtension},
      {"v q=C:\\A.EXE ^.v q", AssociationForm::kBadExtension},
      {"v\\q=C:\\A.EXE ^.v\\q", AssociationForm::kBadExtension},
      {"vlq=C:\\TAMBER\\VELLOQ.EXE", AssociationForm::kNoCaret},
      {"vlq=C:\\A.EXE^.vlq", AssociationForm::kNoCaret},
      {"vlq= ^.vlq", AssociationForm::kNoCaret},
      {"vlq=C:\\A.EXE ^.drw", AssociationForm::kOtherExtension},
      {"vlq=C:\\A.EXE ^.", AssociationForm::kOtherExtension},
      {"vlq=C:\\TAMBER\\ ^.vlq", AssociationForm::kNoProgram},
      {"vlq=C: ^.vlq", AssociationForm::kNoProgram},
  };
  for (const Case& c : cases) {
    Association a;
    EXPECT_EQ(ParseAssociation(c.text, a), c.form) << c.text;
    // A refused text must leave the caller's parts as they were, here freshly constructed.
    EXPECT_EQ(a.extension, "") << c.text;
    // The rows cover each form except kOk, so each reason for a refusal is shown to have a text.
    EXPECT_NE(std::string(AssociationFormText(c.form)), "") << c.text;
  }
}

#ifndef _WIN32
// The file exists, its drive is mapped and the text is well formed, so the empty system path is
// the one thing that stops the registration. It does so before the path or the text is examined.
TEST(Association, APosixHostRegistersNothing) {
  Scratch s;
  s.Write("WINDOWS/WIN.INI", "[Extensions]\r\nvlq=c:\\app\\velloq.exe ^.vlq\r\n");
  UseDrives("C=" + s.root, s.root);
  RegistrationReport r =
      RegisterAssociation("C:\\WINDOWS\\WIN.INI", "vlq=C:\\APP\\VELLOQ.EXE ^.vlq", "vlq");
  EXPECT_EQ(r.result, Registration::kNotHere);
  EXPECT_EQ(r.system_ini, "");
  EXPECT_TRUE(r.writes.empty());
}
#endif

}  // namespace
