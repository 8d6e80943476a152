// What a host file provides for the document association (association.h):
// host paths in, the writes it made out. A host without associations of
// its own (POSIX) names no system WIN.INI, and nothing else is asked of it.
#ifndef KIT_PLATFORM_ASSOCIATION_HOST_H
#define KIT_PLATFORM_ASSOCIATION_HOST_H

#include <string>
#include <vector>

// The association text "ext=program ^.ext", as its parts.
struct Association {
  std::string extension;   // "vlq": the key, lower-cased
  std::string program;     // "C:\TAMBER\VELLOQ.EXE", as written
  std::string value;       // "c:\tamber\velloq.exe ^.vlq": the key's value in WIN.INI
  std::string file_class;  // "VELLOQ.vlq": the program's name and the extension
};

// One write the registration made or tried: the profile entry
// "[Extensions] vlq" or a registry key's default value.
struct AssociationWrite {
  std::string where;   // "[Extensions] vlq", "HKEY_CURRENT_USER\Software\Classes\.vlq"
  std::string value;   // what was written (empty for a removal)
  bool removal = false;
  bool done = false;
  bool needed = true;  // false: a failure is no error (another write serves)
  std::string error;   // the system's reason when not done
};

// The system's own WIN.INI as a resolved host path: "win.ini" in the
// Windows folder. Empty on a host that has none.
std::string HostSystemIni();
// Does host path `path` name `system_ini`, once resolved, ignoring case as
// the system does?
bool HostSameIni(const std::string& path, const std::string& system_ini);
// Writes the association where the system reads it: the profile entry (and
// the removal of `old` from the same section when not empty) and the file
// class; then tells the shell. Every write made or tried is added to
// `writes`.
void HostRegisterAssociation(const Association& association, const std::string& old,
                             std::vector<AssociationWrite>& writes);

#endif
