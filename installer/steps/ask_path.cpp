#include "installer/steps/ask_path.h"

// Not built yet: the question is passed over with its default line.
int AskPath(Run&, int) { return 1; }

void ChkPath(std::string&) {}
