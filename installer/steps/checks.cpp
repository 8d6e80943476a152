#include "installer/steps/checks.h"

// Not built yet: every check answers N.
void CheckLine(Run& run, const std::string&) { run.answer = 'N'; }

int ChkExist(const std::string&) { return 0; }

int ChkSpace(const std::string&) { return 0; }
