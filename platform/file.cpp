// Files on Linux: open(2) with an advisory flock(2) for the sharing mode, text
// lines, and the atomic rewrite (temporary file, fsync, rename).
#include "platform/file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/clock.hpp"
#include "platform/fs.hpp"

namespace lv::platform {

namespace {

OpenMode gDefaultMode;
OpenMode gMode;
std::string gInPlaceCopyDir;

FileStatus StatusOf(int err) {
  switch (err) {
    case 0:
      return FileStatus::Ok;
    case ENOENT:
    case ENOTDIR:
      return FileStatus::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileStatus::Denied;
    case EWOULDBLOCK:
      return FileStatus::Locked;
    case EISDIR:
      return FileStatus::IsDirectory;
    case ENAMETOOLONG:
      return FileStatus::TooLong;
    case ENXIO:  // a FIFO without a reader, a device without its unit
      return FileStatus::NotAFile;
    default:
      return FileStatus::IoError;
  }
}

int AccessFlags(int access) {
  switch (access) {
    case 0:
      return O_RDONLY;
    case 1:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

// Opens path with flags, takes the lock of the current sharing mode without
// waiting, and makes sure the locked file is still the one at the path: a rewrite
// by another process may have renamed a new file over it meanwhile.
FileStatus OpenLocked(const std::string& name, int flags, int& fdOut, std::string& pathOut) {
  const std::string path = ExpandPath(name);
  if (path.size() > MaxPathLength) return FileStatus::TooLong;
  const int lock = (gMode.sharing == 1 ? LOCK_EX : LOCK_SH) | LOCK_NB;
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Without blocking, so that a FIFO or a device cannot hold the program up;
    // only a regular file is kept.
    const int fd = open(path.c_str(), AccessFlags(gMode.access) | flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return StatusOf(errno);
    struct stat held {};
    if (fstat(fd, &held) != 0) {
      const int err = errno;
      close(fd);
      return StatusOf(err);
    }
    if (S_ISDIR(held.st_mode)) {
      close(fd);
      return FileStatus::IsDirectory;
    }
    if (!S_ISREG(held.st_mode)) {
      close(fd);
      return FileStatus::NotAFile;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (flock(fd, lock) != 0) {
      const int err = errno;
      close(fd);
      return StatusOf(err);
    }
    struct stat now {};
    if (stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      fdOut = fd;
      pathOut = path;
      return FileStatus::Ok;
    }
    close(fd);  // replaced under us: open the new one
  }
  return FileStatus::Locked;
}

// Gives fd the permissions of st, its group (a member may set a group of his own)
// and its owner when the system allows it.
void KeepOwnership(int fd, const struct stat& st) {
  fchmod(fd, st.st_mode & 07777);
  if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    // Neither allowed: the file stays ours and in our group.
  }
  fchmod(fd, st.st_mode & 07777);  // a change of owner may have cleared set-id bits
}

// Copies a file byte for byte, with the original's permissions and group (for a
// backup where a hard link is impossible). True when the copy is whole on disk.
bool CopyFileBytes(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st {};
  bool ok = fstat(in, &st) == 0 && S_ISREG(st.st_mode);
  const int out = ok ? open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  ok = out >= 0;
  if (ok) {
    char buf[65536];
    ssize_t r;
    while (ok && (r = read(in, buf, sizeof buf)) != 0) {
      if (r < 0) {
        ok = errno == EINTR;
        continue;
      }
      ok = write(out, buf, static_cast<std::size_t>(r)) == r;
    }
    KeepOwnership(out, st);
    ok = fsync(out) == 0 && ok;
    close(out);
  }
  close(in);
  return ok;
}

// The temporary name of a rewrite of path: "." + its name + "." + 6 characters.
bool IsTempNameOf(const std::string& entry, const std::string& base) {
  return entry.size() == base.size() + 8 && entry[0] == '.' && entry.compare(1, base.size(), base) == 0 &&
         entry[base.size() + 1] == '.';
}

// Removes what interrupted rewrites of path left behind. A temporary file still
// being written is locked by its writer and stays.
void RemoveStaleTemps(const std::string& dir, const std::string& base, const std::string& keep) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (!IsTempNameOf(name, base)) continue;
    const std::string full = dir + (dir == "/" ? "" : "/") + name;
    if (full == keep) continue;
    const int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(full.c_str());
    close(fd);
  }
  closedir(d);
}

}  // namespace

void SetInPlaceCopyDirectory(const std::string& dir) { gInPlaceCopyDir = dir; }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::uint64_t HashBytes(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

ContentId IdentifyFile(const std::string& path) {
  ContentId id;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return id;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    id.Exists = true;
    id.Hash = HashSeed;
    char buf[65536];
    for (;;) {
      const ssize_t r = read(fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      id.Size += r;
      id.Hash = HashBytes(id.Hash, std::string_view(buf, static_cast<std::size_t>(r)));
    }
  }
  close(fd);
  return id;
}

void RememberOpenMode() { gDefaultMode = gMode; }
void SetOpenMode(int access, int sharing) { gMode = OpenMode{access, sharing}; }
void RestoreOpenMode() { gMode = gDefaultMode; }
OpenMode CurrentOpenMode() { return gMode; }

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

FileStatus File::Read(char* buf, std::size_t n, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t r = read(fd_, buf, n);
    if (r >= 0) {
      got = static_cast<std::size_t>(r);
      return FileStatus::Ok;
    }
    if (errno != EINTR) return StatusOf(errno);
  }
}

FileStatus File::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t w = write(fd_, bytes.data(), bytes.size());
    if (w < 0) {
      if (errno == EINTR) continue;
      return StatusOf(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(w));
  }
  return FileStatus::Ok;
}

FileStatus File::Seek(std::int64_t offset) {
  return lseek(fd_, offset, SEEK_SET) < 0 ? StatusOf(errno) : FileStatus::Ok;
}

FileStatus File::SeekEnd() { return lseek(fd_, 0, SEEK_END) < 0 ? StatusOf(errno) : FileStatus::Ok; }

FileStatus File::Truncate(std::int64_t size) {
  return ftruncate(fd_, size) != 0 ? StatusOf(errno) : FileStatus::Ok;
}

std::int64_t File::Size() const {
  struct stat st {};
  return fstat(fd_, &st) == 0 ? st.st_size : -1;
}

FileStatus File::Sync() { return fsync(fd_) != 0 ? StatusOf(errno) : FileStatus::Ok; }

void File::Close() {
  if (fd_ >= 0) close(fd_);  // closing releases the flock as well
  fd_ = -1;
}

FileStatus OpenFile(const std::string& name, File& file) {
  file.Close();
  return OpenLocked(name, 0, file.fd_, file.path_);
}

FileStatus OpenOrCreate(const std::string& name, File& file) {
  file.Close();
  return OpenLocked(name, O_CREAT, file.fd_, file.path_);
}

FileStatus OpenFileWaitingForLock(const std::string& name, File& file, int waitMs, bool create) {
  const std::int64_t until = SteadyMilliseconds() + std::max(0, waitMs);
  for (int attempt = 0;; ++attempt) {
    const FileStatus s = create ? OpenOrCreate(name, file) : OpenFile(name, file);
    if (s != FileStatus::Locked || SteadyMilliseconds() >= until) return s;
    // 2 to 20 ms, varied by process and attempt so that waiters do not move in step.
    const long pause = 2 + static_cast<long>((static_cast<unsigned>(getpid()) * 7u + attempt * 13u) % 19u);
    timespec ts{};
    ts.tv_nsec = pause * 1000000L;
    nanosleep(&ts, nullptr);
  }
}

namespace {

FileIdentity IdentityOfStat(const struct stat& st) {
  FileIdentity id;
  id.Exists = true;
  id.Device = static_cast<std::uint64_t>(st.st_dev);
  id.Inode = static_cast<std::uint64_t>(st.st_ino);
  id.Size = st.st_size;
  id.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return id;
}

}  // namespace

FileIdentity IdentityOf(const File& file) {
  struct stat st {};
  if (!file.IsOpen() || fstat(file.Descriptor(), &st) != 0) return {};
  return IdentityOfStat(st);
}

FileIdentity IdentityOfPath(const std::string& path) {
  struct stat st {};
  if (stat(ExpandPath(path).c_str(), &st) != 0) return {};
  return IdentityOfStat(st);
}

FileStatus CreateOrEmpty(const std::string& name, File& file) {
  FileStatus s = OpenOrCreate(name, file);
  if (s != FileStatus::Ok) return s;
  s = file.Truncate(0);
  if (s != FileStatus::Ok) file.Close();
  return s;
}

LineReader::LineReader(File& file) : file_(file) {
  const off_t at = file.IsOpen() ? lseek(file.Descriptor(), 0, SEEK_CUR) : 0;
  bufStart_ = at > 0 ? at : 0;
}

bool LineReader::Fill() {
  if (eof_ || failed_) return false;
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    bufStart_ += static_cast<std::int64_t>(pos_);
    clean_ = clean_ > pos_ ? clean_ - pos_ : 0;
    pos_ = 0;
  }
  const std::size_t old = buf_.size();
  buf_.resize(old + 65536);
  std::size_t got = 0;
  if (file_.Read(buf_.data() + old, 65536, got) != FileStatus::Ok) {
    failed_ = true;
    buf_.resize(old);
    return false;
  }
  buf_.resize(old + got);
  if (got == 0) eof_ = true;
  return got > 0;
}

bool LineReader::OnlyEndMarksFrom(std::size_t from) {
  for (std::size_t i = from; i < buf_.size(); ++i)
    if (buf_[i] != '\r' && buf_[i] != '\n' && buf_[i] != '\x1A') return false;
  if (eof_) return true;
  // The rest of the file is looked at without keeping it, then read again from
  // where the buffer ends: a long run of line ends costs no memory.
  const std::int64_t resume = bufStart_ + static_cast<std::int64_t>(buf_.size());
  char chunk[65536];
  for (;;) {
    std::size_t got = 0;
    if (file_.Read(chunk, sizeof chunk, got) != FileStatus::Ok) {
      failed_ = true;
      return false;
    }
    if (got == 0) {
      eof_ = true;
      return true;
    }
    for (std::size_t i = 0; i < got; ++i) {
      if (chunk[i] != '\r' && chunk[i] != '\n' && chunk[i] != '\x1A') {
        if (file_.Seek(resume) != FileStatus::Ok) failed_ = true;
        return false;
      }
    }
  }
}

bool LineReader::Rewind(std::int64_t offset) {
  buf_.clear();
  bufStart_ = offset;
  pos_ = clean_ = searched_ = 0;
  midLine_ = eof_ = false;
  if (file_.Seek(offset) != FileStatus::Ok) failed_ = true;
  return !failed_;
}

bool LineReader::Next(std::string& line) {
  std::string_view view;
  if (!Next(view)) return false;
  line.assign(view);
  return true;
}

bool LineReader::Next(std::string_view& line) {
  bool lineEnds = true;
  return NextPart(line, lineEnds, std::string::npos);
}

bool LineReader::NextPart(std::string_view& part, bool& lineEnds, std::size_t maxBytes) {
  maxBytes = std::max<std::size_t>(maxBytes, 2);
  // Where this part stops: at the line feed when the rest of the line fits, else
  // after maxBytes (before a CR, which may begin the line end).
  std::size_t stop = 0;
  bool atLineFeed = false, ends = true;
  for (;;) {
    const std::size_t avail = buf_.size() - pos_;
    const std::size_t reach = avail > maxBytes ? maxBytes + 1 : avail;
    const char* from = buf_.data() + pos_;
    const void* nl = searched_ < reach ? std::memchr(from + searched_, '\n', reach - searched_) : nullptr;
    if (nl) {
      stop = pos_ + static_cast<std::size_t>(static_cast<const char*>(nl) - from);
      atLineFeed = true;
      break;
    }
    searched_ = reach;
    if (avail > maxBytes) {
      stop = pos_ + maxBytes;
      if (buf_[stop - 1] == '\r') --stop;
      ends = false;
      break;
    }
    if (Fill()) continue;
    if (failed_) return false;
    stop = buf_.size();  // the last line has no line end
    break;
  }
  searched_ = 0;
  const char* base = buf_.data();
  // A byte 26 ends the text only when nothing but line ends and more 26s follow.
  // The buffer is searched for one once, not line by line.
  const char* mark = nullptr;
  if (std::max(clean_, pos_) < stop) {
    const std::size_t from = std::max(clean_, pos_);
    mark = static_cast<const char*>(std::memchr(base + from, '\x1A', buf_.size() - from));
    clean_ = mark ? static_cast<std::size_t>(mark - base) : buf_.size();
    if (mark && clean_ >= stop) mark = nullptr;
  }
  while (mark) {
    const std::size_t at = static_cast<std::size_t>(mark - base);
    if (OnlyEndMarksFrom(at)) {
      std::size_t end = at;
      if (end > pos_ && buf_[end - 1] == '\r') --end;
      // A line whose earlier parts were returned still gets its last one.
      const bool any = end > pos_ || midLine_;
      part = std::string_view(buf_).substr(pos_, end - pos_);
      lineEnds = true;
      midLine_ = false;
      // Nothing after the mark is read: the next call ends the text.
      eof_ = true;
      pos_ = buf_.size();
      return any;
    }
    mark = static_cast<const char*>(std::memchr(base + at + 1, '\x1A', stop - at - 1));
    if (!mark) clean_ = stop;
  }
  if (pos_ >= buf_.size()) return false;
  std::size_t end = stop;
  if (ends && end > pos_ && buf_[end - 1] == '\r') --end;
  part = std::string_view(buf_).substr(pos_, end - pos_);
  lineEnds = ends;
  midLine_ = !ends;
  pos_ = atLineFeed ? stop + 1 : stop;
  return true;
}

void BufferedWriter::Write(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= 256 * 1024) Flush();
}

void BufferedWriter::WriteLine(std::string_view line) {
  pending_.append(line);
  pending_.append("\r\n");
  if (pending_.size() >= 256 * 1024) Flush();
}

bool BufferedWriter::Flush() {
  if (!pending_.empty() && !failed_ && file_.IsOpen()) failed_ = file_.Write(pending_) != FileStatus::Ok;
  pending_.clear();
  return !failed_;
}

namespace {

std::string DirPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace

void Rewrite::Write(std::string_view bytes) {
  size_ += static_cast<std::int64_t>(bytes.size());
  if (hashing_) hash_ = HashBytes(hash_, bytes);
  writer_.Write(bytes);
}

void Rewrite::WriteLine(std::string_view line) {
  size_ += static_cast<std::int64_t>(line.size()) + 2;
  if (hashing_) hash_ = HashBytes(HashBytes(hash_, line), "\r\n");
  writer_.WriteLine(line);
}

FileStatus Rewrite::Begin(const std::string& name) {
  Abort();
  std::string path = ExpandPath(name);
  if (path.size() > MaxPathLength) return FileStatus::TooLong;
  // A symbolic link is followed: the file it names is the one replaced.
  char real[PATH_MAX];
  if (realpath(path.c_str(), real)) path = real;
  const std::size_t slash = path.rfind('/');
  const std::string dir = DirPart(path);
  const std::string base = path.substr(slash + 1);
  struct stat st {};
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return FileStatus::IsDirectory;
  if (exists && !S_ISREG(st.st_mode)) return FileStatus::NotAFile;
  std::string tmpl = dir + (dir == "/" ? "" : "/") + "." + base + ".XXXXXX";
  const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    // The directory takes no new file, but the file itself may be writable.
    if ((err == EACCES || err == EPERM || err == EROFS) && exists) return BeginInPlace(path);
    return StatusOf(err);
  }
  // Locked while it is written, so that another rewrite never takes it for the
  // leftover of an interrupted one.
  flock(fd, LOCK_EX | LOCK_NB);
  if (exists) {
    KeepOwnership(fd, st);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  temp_.Close();
  temp_.fd_ = fd;
  temp_.path_ = tmpl;
  writer_.Reset();
  target_ = path;
  tempPath_ = tmpl;
  inPlace_ = false;
  prepared_ = false;
  size_ = 0;
  hash_ = HashSeed;
  RemoveStaleTemps(dir, base, tmpl);
  return FileStatus::Ok;
}

FileStatus Rewrite::BeginInPlace(const std::string& path) {
  if (access(path.c_str(), W_OK) != 0) return StatusOf(errno);
  if (gInPlaceCopyDir.empty()) return FileStatus::Denied;
  // The previous contents are kept safe first, so that an interrupted write in
  // place loses nothing.
  MakeDirectories(gInPlaceCopyDir);
  const std::string dir = gInPlaceCopyDir + (gInPlaceCopyDir.back() == '/' ? "" : "/");
  std::string copy = dir + path.substr(path.rfind('/') + 1) + ".previous";
  if (!CopyFileBytes(path, copy)) return FileStatus::Denied;
  SyncDirectory(DirPart(copy));
  File target;
  target.fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  // The new contents wait in a file without a name, gone by itself when the run
  // ends, so that memory stays small whatever the file holds.
  int spool = target.fd_ < 0 ? -1 : open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (target.fd_ >= 0 && spool < 0) {
    std::string tmpl = dir + ".lorvet-new.XXXXXX";
    spool = mkostemp(tmpl.data(), O_CLOEXEC);
    if (spool >= 0) unlink(tmpl.c_str());
  }
  if (spool < 0) {
    const int err = errno;
    unlink(copy.c_str());
    return StatusOf(err);
  }
  temp_.Close();
  temp_.fd_ = spool;
  temp_.path_.clear();
  inPlaceFile_ = std::move(target);
  inPlaceFile_.path_ = path;
  writer_.Reset();
  target_ = path;
  tempPath_.clear();
  copyPath_ = copy;
  inPlace_ = true;
  prepared_ = false;
  size_ = 0;
  hash_ = HashSeed;
  return FileStatus::Ok;
}

FileStatus Rewrite::Prepare() {
  if (!temp_.IsOpen()) return FileStatus::IoError;
  if (prepared_) return FileStatus::Ok;
  if (inPlace_) {
    // In place the new contents reach the file only at the commit.
    if (!writer_.Flush()) return FileStatus::IoError;
    prepared_ = true;
    return FileStatus::Ok;
  }
  if (!writer_.Flush() || temp_.Sync() != FileStatus::Ok) return FileStatus::IoError;
  prepared_ = true;
  return FileStatus::Ok;
}

FileStatus Rewrite::Commit(const std::string& backupName) {
  if (!temp_.IsOpen()) return FileStatus::IoError;
  if (Prepare() != FileStatus::Ok) {
    Abort();
    return FileStatus::IoError;
  }
  if (!backupName.empty()) {
    const std::string backup = ExpandPath(backupName);
    struct stat st {};
    if (stat(target_.c_str(), &st) == 0) {
      unlink(backup.c_str());
      if (link(target_.c_str(), backup.c_str()) != 0) CopyFileBytes(inPlace_ ? copyPath_ : target_, backup);
    }
  }
  if (inPlace_) {
    // Written over the old contents, which are safe in the copy until the new
    // ones are on disk.
    bool ok = temp_.Seek(0) == FileStatus::Ok && inPlaceFile_.Seek(0) == FileStatus::Ok;
    char buf[65536];
    for (std::size_t got = 0; ok;) {
      ok = temp_.Read(buf, sizeof buf, got) == FileStatus::Ok;
      if (!ok || got == 0) break;
      ok = inPlaceFile_.Write(std::string_view(buf, got)) == FileStatus::Ok;
    }
    ok = ok && inPlaceFile_.Truncate(size_) == FileStatus::Ok && inPlaceFile_.Sync() == FileStatus::Ok;
    committed_ = ok ? IdentityOf(inPlaceFile_) : FileIdentity{};
    temp_.Close();
    inPlaceFile_.Close();
    if (!ok) {
      // Put the previous contents back as far as the system lets us.
      const int fd = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
      const int in = open(copyPath_.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 && in >= 0 && ftruncate(fd, 0) == 0) {
        ssize_t r;
        while ((r = read(in, buf, sizeof buf)) > 0)
          if (write(fd, buf, static_cast<std::size_t>(r)) != r) break;
        fsync(fd);
      }
      if (fd >= 0) close(fd);
      if (in >= 0) close(in);
      copyPath_.clear();
      return FileStatus::IoError;
    }
    unlink(copyPath_.c_str());
    copyPath_.clear();
    return FileStatus::Ok;
  }
  committed_ = IdentityOf(temp_);
  if (rename(tempPath_.c_str(), target_.c_str()) != 0) {
    Abort();
    return FileStatus::IoError;
  }
  temp_.Close();
  tempPath_.clear();
  SyncDirectory(DirPart(target_));
  return FileStatus::Ok;
}

void Rewrite::Abort() {
  temp_.Close();
  inPlaceFile_.Close();
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
  tempPath_.clear();
  if (inPlace_ && !copyPath_.empty()) unlink(copyPath_.c_str());  // the file was not touched
  copyPath_.clear();
  inPlace_ = false;
  writer_.Reset();
}

FileStatus ReadWholeFile(const std::string& name, std::string& out, std::size_t maxBytes, bool& tooLarge) {
  out.clear();
  tooLarge = false;
  File file;
  int fd = STDIN_FILENO;
  if (name != "-") {
    OpenModeGuard mode(ReadShared);
    if (const FileStatus s = OpenFile(name, file); s != FileStatus::Ok) return s;
    fd = file.Descriptor();
  }
  char buf[65536];
  for (;;) {
    const ssize_t r = read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return StatusOf(errno);
    if (r == 0) return FileStatus::Ok;
    if (out.size() + static_cast<std::size_t>(r) > maxBytes) {
      tooLarge = true;
      return FileStatus::Ok;
    }
    out.append(buf, static_cast<std::size_t>(r));
  }
}

}  // namespace lv::platform
