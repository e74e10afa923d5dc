// Files on Linux: open(2) with an advisory flock(2) for the sharing mode, text
// lines, and the atomic rewrite (temporary file, fsync, rename).
#include "platform/file.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.hpp"

namespace lv::platform {

namespace {

OpenMode gDefaultMode;
OpenMode gMode;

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
    const int fd = open(path.c_str(), AccessFlags(gMode.access) | flags | O_CLOEXEC, 0666);
    if (fd < 0) return StatusOf(errno);
    struct stat held{};
    if (fstat(fd, &held) != 0) {
      const int err = errno;
      close(fd);
      return StatusOf(err);
    }
    if (S_ISDIR(held.st_mode)) {
      close(fd);
      return FileStatus::IsDirectory;
    }
    if (flock(fd, lock) != 0) {
      const int err = errno;
      close(fd);
      return StatusOf(err);
    }
    struct stat now{};
    if (stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      fdOut = fd;
      pathOut = path;
      return FileStatus::Ok;
    }
    close(fd);  // replaced under us: open the new one
  }
  return FileStatus::Locked;
}

// Copies a file byte for byte (for a backup where a hard link is impossible).
void CopyFileBytes(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out >= 0) {
    char buf[65536];
    ssize_t r;
    while ((r = read(in, buf, sizeof buf)) > 0)
      if (write(out, buf, static_cast<std::size_t>(r)) != r) break;
    fsync(out);
    close(out);
  }
  close(in);
}

}  // namespace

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
  struct stat st{};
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

FileStatus CreateOrEmpty(const std::string& name, File& file) {
  FileStatus s = OpenOrCreate(name, file);
  if (s != FileStatus::Ok) return s;
  s = file.Truncate(0);
  if (s != FileStatus::Ok) file.Close();
  return s;
}

bool LineReader::Fill() {
  if (eof_ || failed_) return false;
  if (pos_ > 0) {
    buf_.erase(0, pos_);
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

bool LineReader::Next(std::string& line) {
  for (;;) {
    // Two vectorised scans beat one scan for either byte.
    const char* base = buf_.data();
    const char* nl = static_cast<const char*>(std::memchr(base + pos_, '\n', buf_.size() - pos_));
    const char* limit = nl ? nl : base + buf_.size();
    const char* eofMark = static_cast<const char*>(std::memchr(base + pos_, '\x1A', limit - (base + pos_)));
    const std::size_t stop = eofMark ? eofMark - base : nl ? nl - base : std::string::npos;
    if (stop != std::string::npos) {
      std::size_t end = stop;
      if (end > pos_ && buf_[end - 1] == '\r') --end;
      line.assign(buf_, pos_, end - pos_);
      if (buf_[stop] == '\x1A') {
        // The end-of-file mark: nothing after it is text.
        eof_ = true;
        buf_.clear();
        pos_ = 0;
        return !line.empty() || stop > 0;
      }
      pos_ = stop + 1;
      return true;
    }
    if (!Fill()) {
      if (pos_ < buf_.size()) {
        std::size_t end = buf_.size();
        if (buf_[end - 1] == '\r') --end;
        line.assign(buf_, pos_, end - pos_);
        buf_.clear();
        pos_ = 0;
        return true;
      }
      return false;
    }
  }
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
  if (!pending_.empty() && !failed_ && file_.IsOpen())
    failed_ = file_.Write(pending_) != FileStatus::Ok;
  pending_.clear();
  return !failed_;
}

FileStatus Rewrite::Begin(const std::string& name) {
  Abort();
  std::string path = ExpandPath(name);
  if (path.size() > MaxPathLength) return FileStatus::TooLong;
  // A symbolic link is followed: the file it names is the one replaced.
  char real[PATH_MAX];
  if (realpath(path.c_str(), real)) path = real;
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  std::string tmpl = dir + (dir == "/" ? "" : "/") + "." + path.substr(slash + 1) + ".XXXXXX";
  const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return StatusOf(errno);
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      close(fd);
      unlink(tmpl.c_str());
      return FileStatus::IsDirectory;
    }
    fchmod(fd, st.st_mode & 07777);
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not the owner: the new file stays ours, with the same permissions.
    }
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
  return FileStatus::Ok;
}

FileStatus Rewrite::Commit(const std::string& backupName) {
  if (tempPath_.empty()) return FileStatus::IoError;
  bool ok = writer_.Flush() && temp_.Sync() == FileStatus::Ok;
  if (ok && !backupName.empty()) {
    const std::string backup = ExpandPath(backupName);
    struct stat st{};
    if (stat(target_.c_str(), &st) == 0) {
      unlink(backup.c_str());
      if (link(target_.c_str(), backup.c_str()) != 0) CopyFileBytes(target_, backup);
    }
  }
  if (ok) ok = rename(tempPath_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    Abort();
    return FileStatus::IoError;
  }
  temp_.Close();
  tempPath_.clear();
  const std::size_t slash = target_.rfind('/');
  const int dfd = open(slash == 0 ? "/" : target_.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return FileStatus::Ok;
}

void Rewrite::Abort() {
  temp_.Close();
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
  tempPath_.clear();
}

}  // namespace lv::platform
