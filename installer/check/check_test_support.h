// Test support for the checker: small scripts checked as files.
#ifndef KIT_CHECK_CHECK_TEST_SUPPORT_H
#define KIT_CHECK_CHECK_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "installer/check/check.h"

// The diagnostics for `script`, written as a file with CR LF line ends
// (each "\n" in `script` becomes CR LF).
std::vector<Diagnostic> Diagnose(const std::string& script);

// "LINE:error:code" or "LINE:warning:code" for each, separated by spaces.
std::string Codes(const std::vector<Diagnostic>& diagnostics);
std::string Codes(const std::string& script);

// One case of a rule's table: a script and the codes it must give.
struct CheckCase {
  std::string script;
  std::string codes;
};
void ExpectCodes(const std::vector<CheckCase>& cases);

#endif
