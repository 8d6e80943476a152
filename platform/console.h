// The console: text out, keys and typed lines in, the cursor. On a terminal
// the host's terminal calls; otherwise (an answers file, a pipe) one line of
// input per key or typed line.
#ifndef KIT_PLATFORM_CONSOLE_H
#define KIT_PLATFORM_CONSOLE_H

#include <cstddef>
#include <string>

void ClearScreen();
// Writes the bytes: gathered, and shown before the next key or line is
// read, the cursor is used, a command starts or the program ends.
void PutText(const std::string& text);
// Shows the gathered text now.
void FlushConsole();
// The same without allocating anything, for the memory screen.
void PutText(const char* text, std::size_t size);
// One key: its character code, 0 for a key without a character, -1 when the
// input has ended.
int ReadKey();
// One line without its line end, cut to 255 characters. False when the
// input has ended.
bool ReadLine(std::string& line);
void GetCursor(int& row, int& column);
void SetCursor(int row, int column);

// Start-up and the way out, for PlatformInit and PlatformShutdown.
void StartConsole();
void StopConsole();

#endif
