// What a host file provides for the document association (association.h):
// host paths in, the writes it made out. A host without associations of
// its own (POSIX) names no system WIN.INI, and nothing else is asked of it.
#ifndef KIT_PLATFORM_ASSOCIATION_HOST_H
#define KIT_PLATFORM_ASSOCIATION_HOST_H

#include <string>
#include <vector>

#include "platform/association.h"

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
