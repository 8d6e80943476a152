// The checker's rules, one concept per file. Each adds what it finds.
#ifndef KIT_CHECK_RULES_H
#define KIT_CHECK_RULES_H

#include <string>
#include <vector>

#include "installer/check/check.h"

// Section headers and labels: lines that look like headers but are not,
// unknown kinds, labels that no go-to can name.
void CheckHeaders(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

// Is this line reported as a header that is not one? Other rules then
// leave it alone.
bool ReportedAsHeader(const std::string& line, LineKind kind);

// The lines a line meant as a header takes with it (the rest of its
// section, up to the next such line), which its diagnostic names: per line
// of the table, that line's number, or -1.
std::vector<int> TakenBy(const Script& script, const ScriptFacts& facts);

// Lines of [QUESTIONS], [CONFIRM] and [FATALERROR] sections: kinds, key
// waits, answer lines, directory questions, checks.
void CheckSectionLines(const Script& script, const ScriptFacts& facts,
                       std::vector<Diagnostic>& out);

// Lines of [DOS] sections: MD, ONERROR, lines that start with a blank.
void CheckDosLines(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

// [MERGE] sections: their lines by position, ERASE and ADD lines.
void CheckMergeSections(const Script& script, const ScriptFacts& facts,
                        std::vector<Diagnostic>& out);

// The edit distance of two texts, a swap of two neighbours counting as one
// edit, when it is at most `limit`; limit + 1 when it is more.
std::size_t EditDistance(const std::string& a, const std::string& b, std::size_t limit);

// Go-tos: labels that name no section, with the label that was meant.
void CheckFlow(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

// Where a go-to with the empty label lands, for people to read; `target`
// is the record it finds (-1 for none).
std::string EmptyLabelTarget(const Script& script, int target);

// The course of the run: sections nothing reaches ([FATALERROR] sections
// no go-to names among them), sections that run only after a [FATALERROR]
// section, loops that never end.
void CheckReach(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

// The text itself: line lengths, UTF-8 bytes, the variables of the PIF
// fix-up.
void CheckText(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

// What the expansion of each expanded line meets: escapes it does not
// know, variables never asked.
void CheckExpansions(const Script& script, const ScriptFacts& facts, std::vector<Diagnostic>& out);

#endif
