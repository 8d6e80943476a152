/*
 * Turns the text of an association into its parts and, when the merged file is the system's own
 * WIN.INI, has the host register them. RegisterAssociation asks the host for that file first, then
 * compares paths, then parses, so that nothing is written until all three have passed. The writes
 * themselves belong to the host file, which appends them to the report; the result is judged from
 * that list.
 */
#include "platform/association.h"

#include <cstring>

#include "platform/ascii_case.h"
#include "platform/association-host.h"
#include "platform/drives.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && Blank(text[b])) ++b;
  while (e > b && Blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}


// A name the system takes as a file extension: no blank, no dot, nothing a
// file name or a registry key cannot hold.
bool ExtensionName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    // The cast keeps bytes from 0x80 up, such as code page 437 letters, from counting as negative
    // and so as control characters. The control test also catches a NUL, which strchr would find
    // as the end of its list.
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr(" .\\/:*?\"<>|=^[];", c)) return false;
  }
  return true;
}

}  // namespace

// `out` is filled only after the last check, so a refused text leaves it untouched.
AssociationForm ParseAssociation(const std::string& text, Association& out) {
  // The script ends the line with line-break escapes; they are not part of
  // the association.
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || Blank(text[end - 1]))) --end;
  const std::string line = Trimmed(text.substr(0, end));
  if (line.empty()) return AssociationForm::kEmpty;
  // Line ends at the end are gone by now, but one at the start is not trimmed and counts here.
  if (line.find_first_of("\r\n") != std::string::npos) return AssociationForm::kSeveralLines;
  std::size_t equals = line.find('=');
  if (equals == std::string::npos) return AssociationForm::kNoEquals;
  const std::string key = Trimmed(line.substr(0, equals));
  if (!ExtensionName(key)) return AssociationForm::kBadExtension;
  const std::string value = Trimmed(line.substr(equals + 1));
  // Searched from the end, so an earlier " ^." stays part of the program. The value is already
  // trimmed: "vlq= ^.vlq" leaves "^.vlq", with no blank before the caret, and gives kNoCaret.
  std::size_t caret = value.rfind(" ^.");
  if (caret == std::string::npos) return AssociationForm::kNoCaret;
  if (LowerText(Trimmed(value.substr(caret + 3))) != LowerText(key)) {
    return AssociationForm::kOtherExtension;
  }
  const std::string program = Trimmed(value.substr(0, caret));
  // The colon counts as a separator, so "C:" leaves no name. "C:\TAMBER\VELLOQ.EXE" gives
  // "VELLOQ.EXE", then "VELLOQ"; a dot in first place is not taken as the start of an extension.
  std::size_t slash = program.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (name.empty() || name == ".") return AssociationForm::kNoProgram;

  out.extension = LowerText(key);
  out.program = program;
  out.value = LowerText(value);
  out.file_class = name + "." + out.extension;
  return AssociationForm::kOk;
}

const char* AssociationFormText(AssociationForm form) {
  switch (form) {
    case AssociationForm::kOk: return "it is of the form ext=program ^.ext";
    case AssociationForm::kEmpty: return "it is empty";
    case AssociationForm::kSeveralLines: return "it holds more than one line";
    case AssociationForm::kNoEquals: return "it has no \"=\"";
    case AssociationForm::kBadExtension:
      return "the text before \"=\" is not a file extension";
    case AssociationForm::kNoCaret: return "it has no \" ^.\" before the extension at its end";
    case AssociationForm::kOtherExtension: return "\"^.\" names another extension than the key";
    case AssociationForm::kNoProgram: return "no program is named before \" ^.\"";
  }
  return "";
}

RegistrationReport RegisterAssociation(const std::string& ini, const std::string& text,
                                       const std::string& dropped) {
  RegistrationReport report;
  report.system_ini = HostSystemIni();
  if (report.system_ini.empty()) return report;  // nothing of the kind on this host
  std::string host;
  if (!ResolvePath(ini, host) || !HostSameIni(host, report.system_ini)) {
    report.result = Registration::kNotSystemIni;
    return report;
  }
  Association association;
  report.form = ParseAssociation(text, association);
  if (report.form != AssociationForm::kOk) {
    report.result = Registration::kBadForm;
    return report;
  }
  std::string old = LowerText(dropped);
  // Otherwise the key would be removed and reported as such just before it is written again.
  if (old == association.extension) old.clear();  // written anew below
  HostRegisterAssociation(association, old, report.writes);
  report.result = Registration::kRegistered;
  for (const AssociationWrite& w : report.writes) {
    // One needed write that failed is enough. A failure under HKEY_CLASSES_ROOT does not count
    // when the user's own classes took the same entry.
    if (w.needed && !w.done) report.result = Registration::kFailed;
  }
  return report;
}
