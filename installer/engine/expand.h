// Text expansion of script lines, and the variable table.
#ifndef KIT_ENGINE_EXPAND_H
#define KIT_ENGINE_EXPAND_H

#include <cstddef>
#include <string>
#include <vector>

#include "installer/engine/run_state.h"

// What an expansion meets that a script seldom means: an escape it does not
// know (a backslash and a character other than N, T, R, an ampersand or a
// second backslash: the pair gives one backslash), a backslash that ends
// the text, a reference to a variable without a value (it gives nothing),
// an ampersand that ends the text.
enum class ExpandNoteKind { kUnknownEscape, kEndingBackslash, kEmptyVariable, kEndingAmpersand };
struct ExpandNote {
  ExpandNoteKind kind;
  std::size_t at;  // the backslash or the ampersand, in the text as it was
};

// Expands `text` in place: backslash escapes, variable references (an
// ampersand and the name after it, from `vars`), double quotes dropped
// unless `keep_quotes`. With `notes`, each of the cases above is added to
// it, in text order.
void ExpandText(std::string& text, const VarTable& vars, bool keep_quotes,
                std::vector<ExpandNote>* notes = nullptr);

// ExpandText with the run's variables and keep-quotes flag.
void ChrStr(const RunState& run, std::string& text, std::vector<ExpandNote>* notes = nullptr);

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
