// Path utilities on "/" paths with case-insensitive names.
#include "core/paths.hpp"

#include <vector>

#include "platform/env.hpp"
#include "platform/fs.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"

namespace lv::paths {

namespace {

// Shared by DeleteFileQuiet and RenameFileQuiet, and read by LastFileResult; each delete or rename
// overwrites it, so it holds only the latest result.
int gLastFileResult = 0;

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // The loop runs while i <= size, so the part after the last ':' is still taken. The j > i test
  // drops empty parts: "a::b:" gives "a" and "b".
  while (i <= list.size()) {
    std::size_t j = list.find(':', i);
    if (j == std::string::npos) j = list.size();
    if (j > i) out.push_back(list.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

}  // namespace

bool IsPlainFile(const std::string& path) {
  auto e = platform::StatPath(path);
  return e && e->isFile;
}

std::string ProgramPath() { return platform::ProgramPath(); }

std::string UserDirectory() {
  std::string base = platform::GetEnv("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = platform::GetEnv("HOME");
    // The fallback order is $XDG_CONFIG_HOME, then $HOME/.config, then /tmp/.config.
    base = (home.empty() ? std::string("/tmp") : home) + "/.config";
  }
  return JoinPath(base, "lorvet") + "/";
}

std::string ProgramDirectory() {
  const std::string exeDir = DirOf(ProgramPath());
  // The executable's directory is used only when it is known and writable; otherwise the per-user
  // directory is returned.
  if (!exeDir.empty() && platform::IsWritableDirectory(exeDir)) return exeDir;
  return UserDirectory();
}

std::string ShortenPath(const std::string& path, int n) {
  // Shown by its characters: the bytes of a path are UTF-8, the screen's are code page 437.
  const std::string t = text::Utf8ToCp437(text::Trim(path));
  if (n < 0) n = 0;
  // Sizes count code page bytes, one column each, so t.size() is the width on screen.
  if (static_cast<int>(t.size()) <= n) return t;
  // With n of 3 or less there is no room for "..." plus a character, so only the last n characters
  // are kept; n = 0 gives "".
  if (n <= 3) return t.substr(t.size() - static_cast<std::size_t>(n));  // no room for a mark
  const std::size_t room = static_cast<std::size_t>(n);
  // The longest tail that starts after a "/" and fits behind ".../".
  std::size_t cut = std::string::npos;
  // The first slash from the left whose tail fits gives the longest tail. For
  // "/usr/lib/x/file.txt" (19) and n = 12, the tails after slashes 0, 4 and 8 need 22, 18 and 14
  // columns; slash 10 leaves 8 + 4 = 12, giving ".../file.txt".
  for (std::size_t slash = t.find('/'); slash != std::string::npos; slash = t.find('/', slash + 1)) {
    const std::size_t tail = t.size() - slash - 1;
    if (tail > 0 && tail + 4 <= room) {
      cut = slash + 1;
      break;
    }
  }
  if (cut != std::string::npos) return ".../" + t.substr(cut);
  // No whole component fits, so "..." is followed by the last n - 3 characters, exactly n in all.
  return "..." + t.substr(t.size() - (room - 3));
}

std::string LocateFile(const std::string& name) {
  // An absolute name is only expanded and never searched for.
  if (!name.empty() && name[0] == '/') return platform::ExpandPath(name);
  // One look at the name as given: a directory (not a blank name), or a file.
  if (const auto e = platform::StatPath(name);
      e && (e->isFile || (e->isDirectory && !text::Trim(name).empty())))
    return platform::ExpandPath(name);
  std::vector<std::string> dirs = SplitList(platform::GetEnv("DPATH"));
  const std::string exeDir = DirOf(ProgramPath());
  const std::string userDir = UserDirectory();
  // DirOf already returns an expanded path ending in "/", so the user directory is expanded too
  // before the two are compared; when they match, it is added only once.
  const bool userDirToo = platform::ExpandPath(userDir) != exeDir;
  // A shared install the user cannot write to: the user's own files come first.
  const bool userFirst = userDirToo && !exeDir.empty() && !platform::IsWritableDirectory(exeDir);
  if (userFirst) dirs.push_back(userDir);
  if (!exeDir.empty()) dirs.push_back(exeDir);
  if (userDirToo && !userFirst) dirs.push_back(userDir);
  for (auto& d : SplitList(platform::GetEnv("PATH"))) dirs.push_back(d);
  for (const auto& d : dirs) {
    const std::string candidate = JoinPath(d, name);
    // Only a regular file ends the search, so a directory of that name in one of these places is
    // passed over.
    if (IsPlainFile(candidate)) return platform::ExpandPath(candidate);
  }
  // When nothing is found, the name comes back expanded as given, and callers test it themselves.
  return platform::ExpandPath(name);
}

std::string ShareDirectory() {
  const std::string exeDir = DirOf(ProgramPath());
  if (exeDir.empty()) return {};
  // For an executable directory such as "/opt/x/bin/", this expands "/opt/x/bin/../share/lorvet"
  // and adds "/".
  return platform::ExpandPath(exeDir + "../share/lorvet") + "/";
}

std::string LocateProgramFile(const std::string& name) {
  const std::string found = LocateFile(name);
  // A name holding "/" is never looked for in the share directory.
  if (IsPlainFile(found) || name.find('/') != std::string::npos) return found;
  const std::string share = ShareDirectory();
  if (!share.empty() && IsPlainFile(share + name)) return share + name;
  return found;
}

PathParts SplitPath(const std::string& path) {
  std::string p = path;
  // A directory path without a trailing "/" gets one, so the whole path becomes Dir and Name and
  // Ext stay empty.
  if (!p.empty() && p.back() != '/' && IsDirectory(p)) p += '/';
  PathParts parts;
  const std::size_t slash = p.rfind('/');
  parts.Dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
  // The last dot splits the name: "a/b.c.txt" gives Dir "a/", Name "B.C" and Ext ".TXT".
  const std::size_t dot = file.rfind('.');
  parts.Name = text::UpperCase(dot == std::string::npos ? file : file.substr(0, dot));
  parts.Ext = dot == std::string::npos ? std::string() : text::UpperCase(file.substr(dot));
  return parts;
}

std::string DirOf(const std::string& path) {
  const std::string dir = SplitPath(path).Dir;
  // A bare file name gives "", not the current directory.
  if (dir.empty()) return {};
  std::string full = platform::ExpandPath(dir);
  if (full.back() != '/') full += '/';
  return full;
}

std::string NameOf(const std::string& path) { return SplitPath(path).Name; }
std::string ExtOf(const std::string& path) { return SplitPath(path).Ext; }

bool IsDirectory(const std::string& name) {
  if (text::Trim(name).empty()) return false;
  return platform::IsDirectoryPath(name);
}

bool FileExists(const std::string& name) {
  if (text::Trim(name).empty()) return false;
  const std::size_t slash = name.rfind('/');
  // Without a slash, the current directory is searched; a name ending in "/" leaves an empty
  // pattern and gives false.
  const std::string dir = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? name : name.substr(slash + 1);
  if (pattern.empty()) return false;
  for (const auto& e : platform::FindEntries(dir, pattern))
    if (e.isFile && !e.hidden) return true;
  return false;
}

bool IsValidFileName(const std::string& name) {
  if (name.empty()) return false;
  const std::size_t slash = name.rfind('/');
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  if (file.empty() || file.find("..") != std::string::npos) return false;
  static const std::string allowed =
      "!#$%&()-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{}~";
  for (char c : file)
    if (allowed.find(c) == std::string::npos) return false;
  std::size_t i = 0;
  // Each dot-separated part, including the last one (i reaches size), may hold at most 8
  // characters: "ABCDEFGHI.TXT" fails.
  while (i <= file.size()) {
    std::size_t j = file.find('.', i);
    if (j == std::string::npos) j = file.size();
    if (text::Trim(std::string_view(file).substr(i, j - i)).size() > 8) return false;
    i = j + 1;
  }
  return true;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  // An empty dir gives the name alone, without a leading "/".
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

void DeleteFileQuiet(const std::string& name) { gLastFileResult = platform::DeleteFile(name); }

void RenameFileQuiet(const std::string& from, const std::string& to) {
  gLastFileResult = platform::RenameFile(from, to);
}

int LastFileResult() { return gLastFileResult; }

std::vector<std::string> SearchPathDirs(const std::string& list) { return SplitList(list); }

}  // namespace lv::paths
