// The installer's error boxes and fixed messages.
#ifndef KIT_ENGINE_MESSAGES_H
#define KIT_ENGINE_MESSAGES_H

#include <string>
#include <vector>

// A box in the PC character set: every line starts with two tabs and ends
// with a line feed; the text lines stand between vertical bars as given.
std::string ErrorBox(const std::vector<std::string>& text);

// "\n\n" and the box for a section of unknown kind.
void ShowUnknownKindBox();
// "\n\n" and the box for a line a [FATALERROR] section cannot carry out.
void ShowFatalLineBox();
// "\n\n" and the box for an action that is neither a go-to nor a quit.
void ShowUnknownActionBox();
// The screen for exhausted memory: cleared, six line feeds, the box.
void ShowMemoryError();
// The standard input has ended while a key or a line was awaited.
void ShowEndOfInput();

#endif
