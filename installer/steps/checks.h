// Existence and free-space checks of [CONFIRM] sections.
#ifndef KIT_STEPS_CHECKS_H
#define KIT_STEPS_CHECKS_H

#include <string>

#include "installer/engine/run_state.h"

// A line starting with '&' (existence) or '@' (free space): expands it,
// tests, and sets the answer register to Y or N.
void ChkLine(RunState& run, const std::string& line);

// 1 when the path exists and may be read and written, else 0.
int ChkExist(const std::string& path);

// `text` is the expanded free-space line without its marker: a path and a
// byte count. 1 when the path's drive has at least that much free, else 0.
int ChkSpace(const std::string& text);

// The words of a free-space line's text after its marker, as ChkSpace
// takes them: the path, then the count (empty when there is none, which
// reads as 0). False when the text holds no path.
bool SpaceLineWords(const std::string& text, std::string& path, std::string& count);

// The drive a free-space path names: its first character that is not a
// colon, not folded (a lower-case letter names no drive); 0 for none.
char SpaceDrive(const std::string& path);

#endif
