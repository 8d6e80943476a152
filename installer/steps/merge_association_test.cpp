// What the log and the screen say of a registration after a [MERGE].
#include "installer/steps/merge_association.h"

#include <gtest/gtest.h>

namespace {

// One entry of a report. The error text is set only for a write that was not done, the one case in
// which DescribeRegistration reads it.
AssociationWrite Write(const char* where, const char* value, bool done, bool needed = true,
                       bool removal = false) {
  AssociationWrite w;
  w.where = where;
  w.value = value;
  w.done = done;
  w.needed = needed;
  w.removal = removal;
  if (!done) w.error = "system error 5: Access denied.";
  return w;
}

// Joins the log lines, each with a line feed, so that one comparison checks their text, number and
// order. The INI path and the association text are fixed here; the two line feeds ending the
// latter show up as \N\N where it is quoted.
std::string Lines(const RegistrationReport& report, std::string& screen) {
  std::string out;
  for (const std::string& line : DescribeRegistration(report, "C:\\WINDOWS\\WIN.INI",
                                                      "vlq=C:\\TAMBER\\VELLOQ.EXE ^.vlq\n\n",
                                                      screen)) {
    out += line + "\n";
  }
  return out;
}

TEST(MergeAssociation, TheLogSaysWhatWasWrittenOrWhyNot) {
  // Starts with text in it to show that even a result without log lines empties it.
  std::string screen = "left over";
  RegistrationReport r;
  EXPECT_EQ(Lines(r, screen), "");  // a host without associations says nothing
  EXPECT_EQ(screen, "");

  r.result = Registration::kNotSystemIni;
  r.system_ini = "C:\\windows\\win.ini";
  EXPECT_EQ(Lines(r, screen),
            "association not registered with Windows: \"C:\\WINDOWS\\WIN.INI\" is not the "
            "system's WIN.INI \"C:\\windows\\win.ini\"\n");
  EXPECT_EQ(screen, "");

  r.result = Registration::kBadForm;
  // The form only supplies the reason in parentheses. The text passed by Lines does have a caret,
  // and is reported with this reason all the same, since DescribeRegistration does not check one
  // against the other.
  r.form = AssociationForm::kNoCaret;
  EXPECT_EQ(Lines(r, screen),
            "association not registered with Windows: \"vlq=C:\\TAMBER\\VELLOQ.EXE "
            "^.vlq\\N\\N\" is not of the form ext=program ^.ext (" +
                std::string(AssociationFormText(AssociationForm::kNoCaret)) + ")\n");
  EXPECT_EQ(screen, "");

  // No rights for the machine's classes: the user's own stand in, no
  // warning.
  r.result = Registration::kRegistered;
  r.writes = {Write("[Extensions] vlq", "", true, true, true),
              Write("[Extensions] vlq", "c:\\tamber\\velloq.exe ^.vlq", true),
              Write("HKEY_CURRENT_USER\\Software\\Classes\\.vlq", "VELLOQ.vlq", true),
              Write("HKEY_CLASSES_ROOT\\.vlq", "VELLOQ.vlq", false, false)};
  EXPECT_EQ(Lines(r, screen),
            "association: [Extensions] vlq removed\n"
            "association: [Extensions] vlq = \"c:\\tamber\\velloq.exe ^.vlq\" written\n"
            "association: HKEY_CURRENT_USER\\Software\\Classes\\.vlq = \"VELLOQ.vlq\" written\n"
            "association: HKEY_CLASSES_ROOT\\.vlq = \"VELLOQ.vlq\" not written (system error 5: "
            "Access denied.), which the other write stands in for\n");
  EXPECT_EQ(screen, "");
}

TEST(MergeAssociation, AFailedWriteIsShownAndTheInstallationGoesOn) {
  RegistrationReport r;
  r.result = Registration::kFailed;
  // Both entries keep the defaults, needed and not a removal, so either alone would bring the
  // warning. Together they give two "not written" lines but a single closing line.
  r.writes = {Write("[Extensions] vlq", "c:\\tamber\\velloq.exe ^.vlq", false),
              Write("HKEY_CURRENT_USER\\Software\\Classes\\.vlq", "VELLOQ.vlq", false)};
  std::string screen;
  EXPECT_EQ(Lines(r, screen),
            "association: [Extensions] vlq = \"c:\\tamber\\velloq.exe ^.vlq\" not written (system "
            "error 5: Access denied.)\n"
            "association: HKEY_CURRENT_USER\\Software\\Classes\\.vlq = \"VELLOQ.vlq\" not written "
            "(system error 5: Access denied.)\n"
            "association not registered completely; the installation goes on\n");
  // The first write that failed, named on the screen.
  EXPECT_EQ(screen,
            "WARNING: ASSOCIATION NOT REGISTERED WITH WINDOWS: [Extensions] vlq (system error 5: "
            "Access denied.)\n");
}

}  // namespace
