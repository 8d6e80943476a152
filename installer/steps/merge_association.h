// After a [MERGE]: on a Windows host, when the merged file is the system's
// own WIN.INI, the association text is made to reach what the system reads
// today (platform/association.h). What was written, or why nothing was,
// goes to the log; a write that failed is also shown after the merge, and
// the installation goes on, since the file merge has succeeded.
#ifndef KIT_STEPS_MERGE_ASSOCIATION_H
#define KIT_STEPS_MERGE_ASSOCIATION_H

#include <string>
#include <vector>

#include "installer/engine/run_state.h"
#include "platform/association.h"

// `ini` is the file the merge replaced, `association` line 2 expanded, and
// `dropped` the key the merge leaves out of [Extensions].
void RegisterMergedAssociation(RunState& run, const std::string& ini,
                               const std::string& association, const std::string& dropped);

// The log lines for a registration, and in `screen` the line shown when it
// failed (empty otherwise).
std::vector<std::string> DescribeRegistration(const RegistrationReport& report,
                                              const std::string& ini,
                                              const std::string& association,
                                              std::string& screen);

#endif
