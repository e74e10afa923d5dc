// What the event list, the loader and the history file ask of the user and show
// on the screen; the screens implement it, core never draws.
#pragma once

#include <string>

#include "core/event.hpp"
#include "platform/file.hpp"

namespace lv::evlist {

// A progress text that changes at every line or step of a long loop, kept as what
// makes it (a count, a date) so that a screen can build it only when it shows it.
// The loop changes it and passes it to ShowProgress at once, and keeps it alive
// until SettleProgress (ProgressShown does both ends).
class ProgressText {
 public:
  virtual void Write(std::string& out) const = 0;

 protected:
  ~ProgressText() = default;
};

class ListUI {
 public:
  virtual ~ListUI() = default;

  // A progress or status text for the message line (an empty text clears it).
  virtual void ShowMessage(const std::string& text) = 0;
  // False when progress texts go nowhere: long loops then skip building them.
  virtual bool ShowsProgress() const { return true; }
  // The text as it stands now, shown as ShowMessage shows it. A screen may defer
  // it while nothing is shown, as long as what it shows, and what it shows before
  // any other call, looks as if every text had been shown at once.
  virtual void ShowProgress(const ProgressText& progress) {
    std::string text;
    progress.Write(text);
    ShowMessage(text);
  }
  // A deferred progress text is shown now; the loop's text object may go.
  virtual void SettleProgress() {}

  // A line of the event file failed to load. shownLine is the line as the dialog
  // shows it (a continuation line without its leading "."), column is 1-based in
  // shownLine, carets is how many "^" mark the fault. True: ignore the line and
  // go on loading; false: stop loading.
  virtual bool AskIgnoreDataError(int lineNumber, const std::string& shownLine, int column, int carets) = 0;

  // No room for another record: "Truncate file at record n?". True keeps what
  // was read so far; false drops the whole list.
  virtual bool AskTruncate(int recordNumber) = 0;

  // word is "expire" or "delete"; true only when the user answers Yes.
  virtual bool ConfirmRemoval(const std::string& word, const ev::EventRecord& record) = 0;

  // The history file could not be opened; history is off for the rest of the run.
  virtual void ReportHistoryOpenError(const std::string& fileName) = 0;
  // Writing history failed (a full disk, a file that takes no more data); history
  // is off for the rest of the run.
  virtual void ReportHistoryWriteError(const std::string& fileName) = 0;

  // The event file exists but cannot be read (locked by lorvupd, no permission,
  // a read error): the list stays empty or partial and will not be saved over it.
  virtual void ReportEventFileError(const std::string& fileName, platform::FileStatus status) = 0;

  // The save has written this many records so far.
  virtual void ShowSaveProgress(int saved) { (void)saved; }
};

// Settles the progress of a loop when it ends, whichever way it ends.
class ProgressShown {
 public:
  explicit ProgressShown(ListUI& ui) : ui_(ui) {}
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;
  ~ProgressShown() { ui_.SettleProgress(); }

 private:
  ListUI& ui_;
};

// Shows nothing and answers every question the cautious way: data errors are
// skipped (the lines are kept for the next save), truncation and removals are
// refused. For programs without a screen.
class SilentListUI : public ListUI {
 public:
  void ShowMessage(const std::string&) override {}
  bool ShowsProgress() const override { return false; }
  bool AskIgnoreDataError(int, const std::string&, int, int) override { return true; }
  bool AskTruncate(int) override { return false; }
  bool ConfirmRemoval(const std::string&, const ev::EventRecord&) override { return false; }
  void ReportHistoryOpenError(const std::string&) override {}
  void ReportHistoryWriteError(const std::string&) override {}
  void ReportEventFileError(const std::string&, platform::FileStatus) override {}
};

}  // namespace lv::evlist
