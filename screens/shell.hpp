// The command shell (F7): leave for the command processor and come back with EXIT.
#pragma once

#include <string>

namespace lv::shell {

// The environment variable that marks a command shell started by lorvet; it
// holds that lorvet's process id.
inline constexpr const char* ShellMarkerVariable = "LORVET_SHELL";

// The error code of the last start of the command processor (0: it ran).
extern int ShellErrorCode;

// The F7 command: the full screen is left, the command processor runs on the terminal
// with the shell marker in its environment, and the main screen is rebuilt afterwards
// (after the message of a start error, with OK).
void DosShell();

// The command processor: COMSPEC, else SHELL, else /bin/sh (an empty value counts as unset).
std::string CommandProcessorPath();

// Runs the program and waits for it; returns the start's error code (0, 2, 8, 10, 11 or
// another non-zero code), never the program's exit status.
int RunCommandProcessor(const std::string& path);

// The message of an error code; empty for a code without one.
std::string ShellErrorText(int code);

}  // namespace lv::shell
