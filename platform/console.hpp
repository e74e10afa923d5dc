// Line-mode console output (before and after the full screen, and for lorvupd).
#pragma once

#include <string_view>

namespace lv::platform {

// True when standard output is a terminal.
bool ConsoleIsTerminal();

// Writes code page 437 text to standard output as UTF-8, controls other than the
// line end as their glyphs.
void ConsoleWrite(std::string_view text);
// Writes text that is already UTF-8 (such as a path from the system).
void ConsoleWriteRaw(std::string_view text);
// The text and a line end.
void ConsoleWriteLine(std::string_view text = {});
// Back to column 1 of the current row and clears it (terminals only).
void ConsoleClearRow();
void ConsoleFlush();

// Standard output as a data stream (lorvet --agenda, --export-ics -): a reader
// that goes away makes the writes fail with EPIPE instead of ending the program.
void UseConsoleForData();
// Flushes and closes standard output: 0, or the errno of the first write, flush
// or close that failed (EPIPE: the reader has gone).
int CloseConsoleOutput();

// Writes UTF-8 text and a line end to standard error, controls as their glyphs.
void ErrorWriteLine(std::string_view text);
// While standard output carries data (lorvet --agenda), console messages of the
// code in between go to standard error: returns what RestoreConsoleOutput needs.
int DivertConsoleToErrors();
void RestoreConsoleOutput(int saved);

}  // namespace lv::platform
