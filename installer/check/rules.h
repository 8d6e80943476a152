// The checker's rules, one concept per file. Each adds what it finds.
#ifndef KIT_CHECK_RULES_H
#define KIT_CHECK_RULES_H

#include <vector>

#include "installer/check/check.h"

// Section headers and labels: lines that look like headers but are not,
// unknown kinds, labels that no go-to can name.
void CheckHeaders(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

// Is this line reported as a header that is not one? Other rules then
// leave it alone.
bool ReportedAsHeader(const std::string& line, LineKind kind);

// Lines of [QUESTIONS], [CONFIRM] and [FATALERROR] sections: kinds, key
// waits, answer lines, directory questions, checks.
void CheckSectionLines(const Script& script, const ScriptFacts& facts,
                       std::vector<Diagnostic>& out);

// Lines of [DOS] sections: MD, ONERROR, lines that start with a blank.
void CheckDosLines(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

// [MERGE] sections: their lines by position, ERASE and ADD lines.
void CheckMergeSections(const Script& script, const ScriptFacts& facts,
                        std::vector<Diagnostic>& out);

// Go-tos and the flow: labels that name no section, [FATALERROR] sections
// nothing reaches, loops that never end.
void CheckFlow(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

// The text itself: line lengths, UTF-8 bytes, variables never asked, the
// variables of the PIF fix-up.
void CheckText(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

#endif
