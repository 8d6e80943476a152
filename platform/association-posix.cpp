// POSIX hosts keep no document associations of WIN.INI's kind: nothing is
// registered.
#include "platform/association-host.h"

std::string HostSystemIni() { return std::string(); }

bool HostSameIni(const std::string&, const std::string&) { return false; }

void HostRegisterAssociation(const Association&, const std::string&,
                             std::vector<AssociationWrite>&) {}
