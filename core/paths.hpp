// Path utilities: locating data files along the search path, splitting, joining,
// testing and shortening names.
#pragma once

#include <string>
#include <vector>

namespace lv::paths {

std::string ProgramPath();
// Where the program keeps files beside itself: the executable's directory when
// the user may write there, else the per-user directory ($XDG_CONFIG_HOME/lorvet
// or ~/.config/lorvet). Ends in "/".
std::string ProgramDirectory();
// The per-user directory, ending in "/" (created by callers that write there).
std::string UserDirectory();

// The trimmed path as the screen shows it (its UTF-8 characters as code page 437 cells,
// "?" for those the code page lacks), fitted into n columns. A path that is cut becomes
// ".../" and the whole trailing components that fit; when not even the last one fits,
// "..." and its last n - 3 characters.
std::string ShortenPath(const std::string& path, int n);
// Current directory, DPATH, the program's directories, PATH; the name expanded.
std::string LocateFile(const std::string& name);
// The directory of the files an installation brings along: ../share/lorvet beside
// the program's directory (bin/), ending in "/"; empty when the program is unknown.
std::string ShareDirectory();
// A file that comes with the program (the help file): LocateFile, and where that
// finds nothing, the share directory.
std::string LocateProgramFile(const std::string& name);

struct PathParts {
  std::string Dir;   // up to and including the last "/"
  std::string Name;  // upper-cased
  std::string Ext;   // upper-cased, with its "."
};
PathParts SplitPath(const std::string& path);
std::string DirOf(const std::string& path);  // expanded, ending in "/"; empty when none
std::string NameOf(const std::string& path);
std::string ExtOf(const std::string& path);
bool IsDirectory(const std::string& name);
// The name (no wildcards) is a regular file, in any spelling.
bool IsPlainFile(const std::string& path);
// An ordinary file (not hidden, not a directory or device) matches the name,
// which may hold wildcards in its last component.
bool FileExists(const std::string& name);
// The file's own name and extension follow the PC rules (characters, 8.8 parts).
bool IsValidFileName(const std::string& name);
std::string JoinPath(const std::string& dir, const std::string& name);

// Results are kept in LastFileResult (errno, 0 when it worked) and never shown.
void DeleteFileQuiet(const std::string& name);
void RenameFileQuiet(const std::string& from, const std::string& to);
int LastFileResult();

// The directories of a search-path variable ("a:b:c"), empty entries left out.
std::vector<std::string> SearchPathDirs(const std::string& list);

}  // namespace lv::paths
