// The private part of console.cpp: its test hook, for the tests and the
// fuzz targets; the program itself never redirects its console.
#ifndef KIT_PLATFORM_CONSOLE_REDIRECT_H
#define KIT_PLATFORM_CONSOLE_REDIRECT_H

#include <string>

// Sends console output to `output` and takes key presses and typed lines
// from `input` (consumed as it is read, one line per key or line, as from an
// answers file). Null for both restores the real console.
void ConsoleRedirect(std::string* output, std::string* input);

#endif
