// Files: opens under the open mode (access and sharing lock), text lines with
// CR LF written and CR LF or LF read, and the atomic rewrite of a whole file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lv::platform {

enum class FileStatus {
  Ok,
  NotFound,     // no such file (or directory on the way)
  Locked,       // another process holds a lock that the sharing mode refuses
  Denied,       // no permission
  TooLong,      // the path is longer than the program handles
  IsDirectory,  // the name is a directory
  IoError,      // reading, writing, flushing or renaming failed
  NotAFile,     // a FIFO, device or socket: only regular files are data files
};

// Access: 0 read only, 1 write only, 2 read and write.
// Sharing: 1 deny all (exclusive lock), 4 deny none (shared lock).
struct OpenMode {
  int access = 2;
  int sharing = 4;
};
// The modes the program opens its files in.
inline constexpr OpenMode ReadShared{0, 4};          // read, others may too
inline constexpr OpenMode WriteExclusive{1, 1};      // write, nobody else
inline constexpr OpenMode ReadWriteExclusive{2, 1};  // read and write, nobody else

// A write over a file-size limit fails with an error instead of ending the program.
void IgnoreFileSizeSignal();

// Remembers the default mode once at start-up; SetOpenMode applies to the opens
// that follow until RestoreOpenMode sets the remembered default again.
void RememberOpenMode();
void SetOpenMode(int access, int sharing);
void RestoreOpenMode();
OpenMode CurrentOpenMode();

// Sets a mode for the lifetime of the guard.
class OpenModeGuard {
 public:
  OpenModeGuard(int access, int sharing) { SetOpenMode(access, sharing); }
  explicit OpenModeGuard(OpenMode mode) { SetOpenMode(mode.access, mode.sharing); }
  ~OpenModeGuard() { RestoreOpenMode(); }
  OpenModeGuard(const OpenModeGuard&) = delete;
  OpenModeGuard& operator=(const OpenModeGuard&) = delete;
};

// An open file descriptor with its lock; closing releases both.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  int Descriptor() const { return fd_; }

  // Reads up to n bytes; got is 0 at end of file.
  FileStatus Read(char* buf, std::size_t n, std::size_t& got);
  FileStatus Write(std::string_view bytes);
  FileStatus Seek(std::int64_t offset);
  FileStatus SeekEnd();
  FileStatus Truncate(std::int64_t size);
  std::int64_t Size() const;
  FileStatus Sync();
  void Close();

 private:
  friend FileStatus OpenFile(const std::string&, File&);
  friend FileStatus CreateOrEmpty(const std::string&, File&);
  friend FileStatus OpenOrCreate(const std::string&, File&);
  friend class Rewrite;
  int fd_ = -1;
  std::string path_;
};

// Opens an existing file with the current open mode. The open never blocks (a FIFO
// or device is refused as NotAFile); the lock is taken at once, without waiting;
// afterwards the file is checked to still be the one at the path.
FileStatus OpenFile(const std::string& name, File& file);
// Opens or creates the file, takes the lock, then truncates it.
FileStatus CreateOrEmpty(const std::string& name, File& file);
// Opens or creates the file and takes the lock; the contents stay.
FileStatus OpenOrCreate(const std::string& name, File& file);

// OpenFile (or OpenOrCreate when create is set) that waits while another process
// holds a lock the current sharing mode refuses: retried every few milliseconds
// for up to waitMs. Any other answer, and Locked after the wait, is returned at once.
// Writers hold the event file's lock for milliseconds, so a short wait lets
// programs started together take turns instead of failing.
FileStatus OpenFileWaitingForLock(const std::string& name, File& file, int waitMs, bool create = false);

// Which file a name refers to and the state it was in: device, inode, size and
// modification time. Another program that replaced or rewrote the file changes it.
struct FileIdentity {
  bool Exists = false;
  std::uint64_t Device = 0, Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const File& file);
FileIdentity IdentityOfPath(const std::string& path);

// Reads text lines: CR LF or LF ends a line. A byte 26 ends the text only when
// nothing but line ends and further bytes 26 follow it; anywhere else it is an
// ordinary character, so no byte of a file is dropped.
class LineReader {
 public:
  explicit LineReader(File& file);
  // The next line without its line end; false at the end of the text or on error.
  bool Next(std::string& line);
  // The same without a copy: the view holds until the next call.
  bool Next(std::string_view& line);
  // The next part of a line, at most maxBytes long (maxBytes >= 2), so that a line
  // of any length passes through in bounded memory: lineEnds is set on the last
  // part of each line. The view holds until the next call.
  bool NextPart(std::string_view& part, bool& lineEnds, std::size_t maxBytes);
  // Where the next line or part begins in the file, and reading again from there.
  std::int64_t Offset() const { return bufStart_ + static_cast<std::int64_t>(pos_); }
  bool Rewind(std::int64_t offset);
  bool Failed() const { return failed_; }

 private:
  bool Fill();
  bool NextUpTo(std::string_view& part, bool& lineEnds, std::size_t maxBytes);
  // True when buf_[from..] up to the end of the file holds only CR, LF and 26.
  bool OnlyEndMarksFrom(std::size_t from);
  File& file_;
  std::string buf_;
  std::int64_t bufStart_ = 0;  // the file offset of buf_[0]
  std::size_t pos_ = 0;
  std::size_t clean_ = 0;     // buf_ holds no byte 26 before this
  std::size_t searched_ = 0;  // buf_[pos_..pos_ + searched_] holds no line feed
  bool midLine_ = false;      // a part of the current line was returned
  bool eof_ = false;
  bool failed_ = false;
};

// Collects output and writes it in large blocks.
class BufferedWriter {
 public:
  explicit BufferedWriter(File& file) : file_(file) {}
  ~BufferedWriter() { Flush(); }
  void Write(std::string_view bytes);
  // The line and CR LF.
  void WriteLine(std::string_view line);
  // Writes what is pending; false once any write has failed.
  bool Flush();
  bool Failed() const { return failed_; }
  void Reset() {
    pending_.clear();
    failed_ = false;
  }

 private:
  File& file_;
  std::string pending_;
  bool failed_ = false;
};

// What a file holds, to tell two versions apart: whether it exists, its size and
// a 64-bit hash (FNV-1a) of its bytes.
struct ContentId {
  bool Exists = false;
  std::int64_t Size = 0;
  std::uint64_t Hash = 0;
  bool operator==(const ContentId&) const = default;
};
ContentId IdentifyFile(const std::string& path);
std::uint64_t HashBytes(std::uint64_t hash, std::string_view bytes);
inline constexpr std::uint64_t HashSeed = 1469598103934665603ull;

// Where a file that must be rewritten in place (its directory refuses new files)
// has its previous contents copied first; set at start-up to the per-user directory.
void SetInPlaceCopyDirectory(const std::string& dir);

// Replaces a file as a whole: the new contents go to a temporary file in the
// same directory, are flushed to disk and renamed over the original, so that a
// failed or interrupted write leaves the previous file whole. A symbolic link is
// followed; the permissions, group (and owner when allowed) of the original are
// kept. Temporary files that interrupted rewrites of the same file left behind are
// removed. When the directory refuses new files but the file itself is writable,
// the previous contents are first copied to the in-place copy directory, the new
// ones gathered in a nameless file there, and the file is rewritten from it in
// place under the caller's lock at the commit.
class Rewrite {
 public:
  Rewrite() = default;
  ~Rewrite() { Abort(); }
  Rewrite(const Rewrite&) = delete;
  Rewrite& operator=(const Rewrite&) = delete;

  FileStatus Begin(const std::string& name);
  void Write(std::string_view bytes);
  void WriteLine(std::string_view line);
  // Flushes and syncs the new contents without replacing the file yet.
  FileStatus Prepare();
  // What the file will hold once committed (the hash only while HashContent is on).
  ContentId NewContent() const { return ContentId{true, size_, hash_}; }
  // Whether what is written is hashed for NewContent: a file that nobody compares
  // afterwards (an export) is written without.
  void HashContent(bool on) { hashing_ = on; }
  // Flushes, syncs and renames. When backupName is not empty the original is first
  // linked (or copied) to it, replacing an older backup.
  FileStatus Commit(const std::string& backupName = {});
  // Removes the temporary file; the original stays as it was.
  void Abort();
  const std::string& TargetPath() const { return target_; }
  bool InPlace() const { return inPlace_; }
  // After a successful Commit: the identity of the file as written (a later
  // writer changes it).
  const FileIdentity& CommittedIdentity() const { return committed_; }

 private:
  FileStatus BeginInPlace(const std::string& path);
  File temp_;         // in place: the nameless file of the new contents
  File inPlaceFile_;  // in place: the file itself
  BufferedWriter writer_{temp_};
  std::string target_;
  std::string tempPath_;
  std::string copyPath_;  // in place: the previous contents, removed after the commit
  bool inPlace_ = false;
  bool prepared_ = false;
  FileIdentity committed_;
  std::int64_t size_ = 0;
  std::uint64_t hash_ = HashSeed;
  bool hashing_ = true;
};

// Reads a whole file, or standard input when name is "-", opened read-only with
// sharing. More than maxBytes is refused: tooLarge is set and out is left short.
FileStatus ReadWholeFile(const std::string& name, std::string& out, std::size_t maxBytes, bool& tooLarge);

}  // namespace lv::platform
