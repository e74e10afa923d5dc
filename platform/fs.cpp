// File-system services on Linux: case-insensitive path expansion, directory
// search, attributes and times.
#include "platform/fs.hpp"

#include <algorithm>
#include <map>
#include <vector>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace lv::platform {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool Exists(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0;
}

// The names of a directory as last read, kept while the directory is as it was
// then: the same directory and modification time. Only a time well in the past is
// trusted, so that a change within the same clock tick as the one read cannot hide.
struct Listing {
  dev_t Device = 0;
  ino_t Inode = 0;
  timespec Modified{};
  std::vector<std::string> Names;
};

bool SameListing(const Listing& l, const struct stat& st) {
  return l.Device == st.st_dev && l.Inode == st.st_ino && l.Modified.tv_sec == st.st_mtim.tv_sec &&
         l.Modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The names in dir (a search path is looked through for every file the program
// locates: each directory is read once while it does not change).
const std::vector<std::string>* NamesIn(const std::string& dir, std::vector<std::string>& scratch) {
  // By the directory itself, so that /bin and /usr/bin, one directory under two
  // names on many systems, are read once.
  static std::map<std::pair<dev_t, ino_t>, Listing> listings;
  struct stat st{};
  if (stat(dir.c_str(), &st) != 0) return nullptr;
  const std::pair<dev_t, ino_t> key(st.st_dev, st.st_ino);
  if (const auto it = listings.find(key); it != listings.end() && SameListing(it->second, st))
    return &it->second.Names;
  DIR* d = opendir(dir.c_str());
  if (!d) return nullptr;
  scratch.clear();
  while (dirent* e = readdir(d)) scratch.emplace_back(e->d_name);
  closedir(d);
  if (st.st_mtim.tv_sec + 2 >= std::time(nullptr)) return &scratch;
  Listing& l = listings[key];
  l.Device = st.st_dev;
  l.Inode = st.st_ino;
  l.Modified = st.st_mtim;
  l.Names.swap(scratch);
  return &l.Names;
}

// The on-disk spelling of name inside dir, or nullopt when no entry matches.
std::optional<std::string> SpellingIn(const std::string& dir, const std::string& name) {
  const std::string full = (dir == "/" ? "/" : dir + "/") + name;
  if (Exists(full)) return name;
  std::vector<std::string> scratch;
  const std::vector<std::string>* names = NamesIn(dir, scratch);
  if (!names) return std::nullopt;
  std::optional<std::string> best;
  for (const std::string& n : *names)
    if (SameIgnoringCase(n, name) && (!best || n < *best)) best = n;
  return best;
}

}  // namespace

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return "/";
  return buf;
}

std::string ExpandPath(const std::string& path) {
  const bool trailing = !path.empty() && path.back() == '/';
  std::string full = (!path.empty() && path[0] == '/') ? path : CurrentDirectory() + "/" + path;
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    std::size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string comp = full.substr(i, j - i);
    if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    i = j + 1;
  }
  // The longest leading part that exists as spelled needs no look at its
  // directories: each of its components is its own exact match. It is found from
  // the end, so that the usual path (all of it there, or all but the file's name)
  // costs a stat or two instead of one for each component.
  std::size_t known = parts.size();
  std::string out;
  for (;; --known) {
    out.clear();
    for (std::size_t k = 0; k < known; ++k) out.append("/").append(parts[k]);
    struct stat st{};
    if (known == 0 || stat(out.c_str(), &st) == 0) break;
  }
  if (out.empty()) out = "/";
  bool resolving = true;
  for (std::size_t k = known; k < parts.size(); ++k) {
    std::string comp = parts[k];
    if (resolving) {
      auto spelled = SpellingIn(out, comp);
      if (spelled)
        comp = *spelled;
      else
        resolving = false;
    }
    if (out.size() > 1) out += '/';
    out += comp;
  }
  if (trailing && out.size() > 1) out += '/';
  return out;
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  // "NAME.*" also matches "NAME": try the pattern without its ".*" too.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos &&
      WildcardMatch(pattern.substr(0, pattern.size() - 2), name))
    return true;
  std::size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

DirEntry EntryFor(const std::string& name, const struct stat& st) {
  DirEntry e;
  e.name = name;
  e.isFile = S_ISREG(st.st_mode);
  e.isDirectory = S_ISDIR(st.st_mode);
  e.system = !e.isFile && !e.isDirectory;
  e.hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
  e.size = st.st_size;
  e.modified = st.st_mtime;
  return e;
}

}  // namespace

namespace {

// The entries of dir whose names pass keep, sorted by name. Only those are looked
// at: a search along PATH for a file that is not there reads each directory
// without a stat per file.
template <class Keep>
std::vector<DirEntry> ReadEntries(const std::string& dir, const Keep& keep) {
  std::vector<DirEntry> out;
  const std::string base = ExpandPath(dir);
  DIR* d = opendir(base.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if ((n == "." || n == "..") && base == "/") continue;
    if (!keep(n)) continue;
    struct stat st{};
    const std::string full = (base == "/" ? "/" : base + "/") + n;
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
    out.push_back(EntryFor(n, st));
  }
  closedir(d);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace

std::vector<DirEntry> ListDirectory(const std::string& dir) {
  return ReadEntries(dir, [](const std::string&) { return true; });
}

std::vector<DirEntry> FindEntries(const std::string& dir, const std::string& pattern) {
  return ReadEntries(dir, [&](const std::string& name) { return WildcardMatch(pattern, name); });
}

std::optional<DirEntry> StatPath(const std::string& path) {
  std::string full = ExpandPath(path);
  if (full.size() > 1 && full.back() == '/') full.pop_back();
  struct stat st{};
  if (stat(full.c_str(), &st) != 0) return std::nullopt;
  const std::size_t slash = full.rfind('/');
  return EntryFor(full.substr(slash + 1), st);
}

bool IsDirectoryPath(const std::string& path) {
  auto e = StatPath(path);
  return e && e->isDirectory;
}

bool EntryExists(const std::string& path) {
  std::string full = ExpandPath(path);
  if (full.size() > 1 && full.back() == '/') full.pop_back();
  return Exists(full);
}

bool IsReadableDirectory(const std::string& dir) {
  return IsDirectoryPath(dir) && access(ExpandPath(dir).c_str(), R_OK | X_OK) == 0;
}

bool IsWritableDirectory(const std::string& dir) {
  return IsDirectoryPath(dir) && access(ExpandPath(dir).c_str(), W_OK | X_OK) == 0;
}

bool IsWritableFile(const std::string& path) {
  return access(ExpandPath(path).c_str(), W_OK) == 0 && !IsDirectoryPath(path);
}

bool MakeDirectories(const std::string& dir) {
  const std::string full = ExpandPath(dir);
  std::string cur;
  std::size_t i = 1;
  while (i <= full.size()) {
    std::size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    cur = full.substr(0, j);
    if (!cur.empty() && mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    i = j + 1;
  }
  return IsDirectoryPath(full);
}

int DeleteFile(const std::string& path) {
  return unlink(ExpandPath(path).c_str()) == 0 ? 0 : errno;
}

int RenameFile(const std::string& from, const std::string& to) {
  return rename(ExpandPath(from).c_str(), ExpandPath(to).c_str()) == 0 ? 0 : errno;
}

std::optional<std::time_t> FileModifiedTime(const std::string& path) {
  auto e = StatPath(path);
  if (!e) return std::nullopt;
  return e->modified;
}

bool SetFileModifiedTime(const std::string& path, std::time_t when) {
  timeval tv[2]{};
  tv[0].tv_sec = when;
  tv[1].tv_sec = when;
  return utimes(ExpandPath(path).c_str(), tv) == 0;
}

}  // namespace lv::platform
