// The windows the event list, its loader and the history file open on the
// screen: data errors, the memory question, the removal confirmation and the
// file errors.
#pragma once

#include <string>

#include "core/listui.hpp"

namespace lv::listdialogs {

// The help viewer in its standard box (5, 5)-(ScreenCols - 5, ScreenRows - 5)
// on LORVETER.HLP; every screen's help goes through here.
void ShowHelpTopic(const std::string& topic);

// The screen side of the event list: messages go to the message line, questions
// and errors open their windows.
class ScreenListUI : public evlist::ListUI {
 public:
  void ShowMessage(const std::string& text) override;
  // The text is built and put on the message line only when the screen is due
  // to be shown (every ProgressIntervalMs), and before anything else is shown.
  void ShowProgress(const evlist::ProgressText& progress) override;
  void SettleProgress() override;
  bool AskIgnoreDataError(int lineNumber, const std::string& shownLine, int column, int carets) override;
  bool AskTruncate(int recordNumber) override;
  bool ConfirmRemoval(const std::string& word, const ev::EventRecord& record) override;
  void ReportHistoryOpenError(const std::string& fileName) override;
  void ReportHistoryWriteError(const std::string& fileName) override;
  void ReportEventFileError(const std::string& fileName, platform::FileStatus status) override;
  // Writes the count at SaveCountColumn of the cursor's row while it is above 0.
  void ShowSaveProgress(int saved) override;

  int SaveCountColumn = 0;

 private:
  const evlist::ProgressText* pending_ = nullptr;
  // Progress comes once a line or a step: the clock is read at the first after a
  // showing and then at every 32nd, far more often than a flush is due.
  unsigned progressCalls_ = 0;
  std::string progressText_;  // keeps its room from one showing to the next
};

// The one instance the program uses.
ScreenListUI& ScreenUI();

// What the "Error" window says about an event file that cannot be read.
std::string EventFileErrorReason(platform::FileStatus status);

}  // namespace lv::listdialogs
