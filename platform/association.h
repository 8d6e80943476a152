// The document association that a [MERGE] writes into WIN.INI's
// [Extensions], made to reach what Windows itself reads today. Since
// Windows NT (and in Wine) the system does not read that section from the
// file: its profile functions map it onto the registry, and documents open
// through file classes. So on a Windows host, once the system's own
// WIN.INI has been merged, the association goes to both as well; any other
// host registers nothing.
#ifndef KIT_PLATFORM_ASSOCIATION_H
#define KIT_PLATFORM_ASSOCIATION_H

#include <string>
#include <vector>

#include "platform/association-host.h"  // Association, AssociationWrite

// Why a text is not of that form, or kOk.
enum class AssociationForm {
  kOk,
  kEmpty,            // nothing but blanks and line ends
  kSeveralLines,     // a line end before the end of the text
  kNoEquals,         // no "=" after the extension
  kBadExtension,     // empty, or holds a blank or a character no file name has
  kNoCaret,          // no " ^." before the extension at the end
  kOtherExtension,   // "^." names another extension than the key
  kNoProgram,        // nothing, or no file name, before " ^."
};

// Reads the association text as the merge writes it (line 2 expanded; line
// ends at its end are passed over).
AssociationForm ParseAssociation(const std::string& text, Association& out);
// Why not, for people: "there is no \"=\"", ...
const char* AssociationFormText(AssociationForm form);

enum class Registration {
  kNotHere,       // this host keeps no associations: nothing done, nothing to say
  kNotSystemIni,  // the merged file is not the system's WIN.INI
  kBadForm,       // the text is not of the form above (`form` says why)
  kRegistered,    // every needed write was done
  kFailed,        // a needed write failed (`writes` say which)
};

struct RegistrationReport {
  Registration result = Registration::kNotHere;
  AssociationForm form = AssociationForm::kOk;
  std::string system_ini;  // the system's WIN.INI, as the host names it
  std::vector<AssociationWrite> writes;
};

// After a [MERGE] has replaced the INI file `ini` (a DOS path) and written
// the association text `text` into it. `dropped` is the key the merge
// leaves out of [Extensions] ("vlq"): the system's mapped section loses it
// too, unless the text writes it anew.
RegistrationReport RegisterAssociation(const std::string& ini, const std::string& text,
                                       const std::string& dropped);

#endif
