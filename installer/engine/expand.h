// Text expansion of script lines, and the variable table.
#ifndef KIT_ENGINE_EXPAND_H
#define KIT_ENGINE_EXPAND_H

#include <string>

#include "installer/engine/run_state.h"

// Expands `text` in place: backslash escapes, variable references (an
// ampersand and the name after it, from `vars`), double quotes dropped
// unless `keep_quotes`.
void ExpandText(std::string& text, const VarTable& vars, bool keep_quotes);

// ExpandText with the run's variables and keep-quotes flag.
void ChrStr(const RunState& run, std::string& text);

// Expands `text` and writes it to the console as it is.
void ShowStr(const RunState& run, std::string& text);

// Gives variable `name` a new, empty value buffer, releasing the old one.
// When memory is exhausted (std::bad_alloc) the slot is left empty.
std::string* NewVar(RunState& run, unsigned char name);

// The value of variable `name`, or null when it has none.
const std::string* VarValue(const RunState& run, unsigned char name);

// Variable names fold a to z to upper case; nothing else.
unsigned char FoldName(unsigned char name);

#endif
