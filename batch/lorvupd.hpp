// lorvupd: adds an event line to the event file, or replaces the events whose
// text begins with a key, from the command line.
#pragma once

#include <string>

namespace lv::batch {

inline constexpr const char* Banner = "Lorvet Batch Update Program  Version 3.1";
inline constexpr const char* EventFileBaseName = "LORVETER.DAT";

enum class UpdateOutcome { Added, Replaced, NoMemory, ReadError, WriteError };

// The key and the record line of a command tail.
struct Command {
  std::string Key;     // empty: no key ("*")
  std::string Record;  // date, frequency, warning field, text
};
Command SplitCommand(const std::string& tail);

// A record that failed validation: the message, and where the carets go.
struct Validation {
  bool Ok = true;
  std::string Message;
  int Column = 0;
  int Carets = 0;
  std::string Record;  // with a floating date written in
};
Validation ValidateRecord(const std::string& record);

// LORVETER.DAT in the current directory or along DPATH, then the current
// directory or along PATH; the current directory's when found nowhere.
std::string LocateEventFile();

// Progress shown while working: a line per phase with a running count.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void Start(const std::string& label, const std::string& path) = 0;
  virtual void Count(long count) = 0;
  virtual void Finish(long count) = 0;
};

// How long lorvupd waits for the event file's lock before it gives up.
inline constexpr int LockWaitMs = 10000;

// Removes the lines matching the key (with their continuation lines), appends
// the record and rewrites the file in place of the old one. The file's lock is
// waited for up to lockWaitMs; a file that does not exist is created.
UpdateOutcome UpdateEventFile(const std::string& path, const std::string& key, const std::string& record,
                              Progress& progress, int lockWaitMs = LockWaitMs);

std::string OutcomeText(UpdateOutcome outcome);

// Exit statuses: the record was added or replaced; a command-line or validation
// error; the event file could not be read or written.
inline constexpr int ExitDone = 0;
inline constexpr int ExitInvalid = 1;
inline constexpr int ExitFileError = 2;
int ExitStatusOf(UpdateOutcome outcome);

// The text of --help, also shown after the error lines of an empty command line.
extern const char* const UsageLines[];

// The whole program; returns the exit status.
int RunLorvupd(const std::string& commandTail);

}  // namespace lv::batch
