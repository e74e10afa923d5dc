// Helpers for tests that work on real files: a scratch directory, file contents.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace lv::testing {

// A limit on the size of the files this process writes, for as long as it lives: a
// write past it fails as on a full disk (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Active() const { return active_; }

 private:
  struct rlimit old_ {};
  void (*previous_)(int) = nullptr;
  bool active_ = false;
};

// A fresh directory that the test runs in; removed (with its contents) afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/lorvet-test-XXXXXX";
    path_ = mkdtemp(tmpl);
    char cwd[4096];
    oldCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    if (chdir(path_.c_str()) != 0) path_.clear();
  }
  ~ScratchDir() {
    if (chdir(oldCwd_.c_str()) != 0) return;
    std::string cmd = "rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) return;
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_, oldCwd_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// All a command started with popen writes on its standard output, read to the end;
// status gets its wait status.
inline std::string ReadAllAndClose(FILE* command, int& status) {
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, command)) > 0;) out.append(buf, n);
  status = pclose(command);
  return out;
}

// The standard output of a shell command line; status -1 when it could not start.
inline std::string CommandOutput(const std::string& command, int& status) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return {};
  }
  return ReadAllAndClose(p, status);
}

// A parameterised test's name from readable parts: letters and digits kept,
// everything else an underscore, and the case's index last so names are unique.
inline std::string CaseName(const std::string& readable, std::size_t index) {
  std::string name;
  for (const char c : readable)
    name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  return name + "_" + std::to_string(index);
}

// Key codes as a name part: letters as themselves, other keys by their number.
template <typename Keys>
std::string KeysName(const Keys& keys) {
  std::string name;
  for (const auto k : keys) {
    const int code = static_cast<int>(k);
    name += (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')
                ? std::string(1, static_cast<char>(code))
                : "k" + std::to_string(code);
    name += '_';
  }
  return name;
}

}  // namespace lv::testing
