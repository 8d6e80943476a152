// [DOS] sections: directory trees, command lines and the error branch.
#ifndef KIT_STEPS_DOS_SECTION_H
#define KIT_STEPS_DOS_SECTION_H

#include <string>

#include "installer/engine/run_state.h"

// Runs the section's lines. kDone when the section is finished (a go-to of
// the armed error action may have set the cursor), kStop when the run must
// stop (the message has been written).
SectionResult RunDosSection(RunState& run, const Section& section);

// Creates the directory tree named by `path`, level by level. True on
// success (existing levels are accepted), false at the first level that
// cannot be made.
bool MakeDir(const std::string& path);

// The text cut at the first space that follows its first character that is
// not a space (the spaces in front stay). Only a space cuts; a tab stays
// part of the word.
std::string FirstWord(const std::string& text);

// What a [DOS] line that is neither a comment nor a display line does, by
// the first word of its upper-cased text.
enum class DosLineKind { kMd, kOnError, kCommand };
DosLineKind DosLineKindOf(const std::string& upper);

// The go-to an ONERROR line arms, from its upper-cased text: from its first
// G on. False when it has no G: such a line arms nothing.
bool OnErrorAction(const std::string& upper, std::string& action);

// The path an MD line names, from its upper-cased text: from the character
// before the first colon to the end, or without a colon the text after the
// keyword and the spaces that follow it.
std::string MdPath(const std::string& upper);

#endif
