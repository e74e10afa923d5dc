// Environment variables, the program path and the command tail.
#include "platform/env.hpp"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace lv::platform {

std::string GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

namespace {
std::string gProgramPathOverride;
}  // namespace

void SetProgramPath(const std::string& path) { gProgramPathOverride = path; }

std::string ProgramPath() {
  if (!gProgramPathOverride.empty()) return gProgramPathOverride;
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string CommandTail(int argc, char** argv, bool quoteBlanks) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    // An argument that holds a blank is one name: it goes in double quotes.
    const std::string arg = argv[i];
    const bool quote = quoteBlanks && arg.find_first_of(" \t") != std::string::npos && arg.find('"') == std::string::npos;
    tail += quote ? "\"" + arg + "\"" : arg;
  }
  // The bytes as given, whole: a path names its file exactly (UTF-8 on Linux), and one
  // too long to handle is refused later with a message, never cut.
  return tail;
}

}  // namespace lv::platform
