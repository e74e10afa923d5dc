// File-system services: path expansion with case-insensitive names, directory
// search, file attributes and times.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace lv::platform {

// The longest path the program handles; a longer one is an error, never cut.
inline constexpr std::size_t MaxPathLength = 255;

std::string CurrentDirectory();

// Makes a path absolute (lexically resolving "." and ".."), giving every existing
// component its spelling on disk: an exact match wins, then the first
// case-insensitive match in byte order. Components that do not exist keep the
// spelling given. A trailing "/" is kept.
std::string ExpandPath(const std::string& path);

struct DirEntry {
  std::string name;
  bool isFile = false;       // regular file
  bool isDirectory = false;  // directory
  bool hidden = false;       // name begins with "." (other than "." and "..")
  bool system = false;       // neither a regular file nor a directory
  std::int64_t size = 0;
  std::time_t modified = 0;
};

// Entries of a directory (symbolic links followed), sorted by name; "." and ".."
// are included for directories other than the root.
std::vector<DirEntry> ListDirectory(const std::string& dir);

// PC wildcard match, case-insensitive: "*" any run, "?" any one character;
// a pattern ending in ".*" also matches names without a dot.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// Names in dir matching pattern (no directories in the pattern itself).
std::vector<DirEntry> FindEntries(const std::string& dir, const std::string& pattern);

// Attributes of the (expanded) path; nullopt when nothing is there.
std::optional<DirEntry> StatPath(const std::string& path);

bool IsDirectoryPath(const std::string& path);
// Something is at the (expanded) path, a dangling symbolic link included.
bool EntryExists(const std::string& path);
bool IsWritableDirectory(const std::string& dir);
// A directory whose entries this user may list.
bool IsReadableDirectory(const std::string& dir);
// The file exists and this user may write it.
bool IsWritableFile(const std::string& path);
bool MakeDirectories(const std::string& dir);

// Deletes or renames; the result is errno (0 when it worked).
int DeleteFile(const std::string& path);
int RenameFile(const std::string& from, const std::string& to);

std::optional<std::time_t> FileModifiedTime(const std::string& path);
bool SetFileModifiedTime(const std::string& path, std::time_t when);

}  // namespace lv::platform
