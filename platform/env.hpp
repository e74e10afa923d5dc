// Environment variables and the program's own location.
#pragma once

#include <string>
#include <vector>

namespace lv::platform {

// The value of an environment variable; empty when unset.
std::string GetEnv(const std::string& name);

// The full path of the running program file.
std::string ProgramPath();
// Tests place the program elsewhere, so that the files kept beside it (run file,
// category file) are their own; an empty path goes back to the real one.
void SetProgramPath(const std::string& path);

// The command tail: the arguments joined by single blanks, their bytes as given (a
// path names its file exactly), never cut. With quoteBlanks an argument that holds
// a blank is put in double quotes, so that it stays one name; without, it is text
// that goes on with the next argument (lorvupd's event text).
std::string CommandTail(int argc, char** argv, bool quoteBlanks);

}  // namespace lv::platform
