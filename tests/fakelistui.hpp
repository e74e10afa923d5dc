// A scripted stand-in for the screens behind the event list: records what it was
// shown and asked, and answers as the test says.
#pragma once

#include <string>
#include <vector>

#include "core/listui.hpp"

namespace lv::testing {

// Holds the arguments of one AskIgnoreDataError call; the defaulted == lets tests compare whole
// vectors.
struct DataErrorShown {
  int Line = 0;
  std::string Shown;
  int Column = 0;
  int Carets = 0;
  bool operator==(const DataErrorShown&) const = default;
};

// The answer flags are returned by the ask and confirm calls. Each report call appends to its own
// vector, so a test can check both what was asked and in what order.
class FakeListUI : public evlist::ListUI {
 public:
  // Answers.
  bool IgnoreDataErrors = true;
  bool Truncate = true;
  bool Confirm = true;

  // What happened.
  std::vector<std::string> Messages;
  std::vector<DataErrorShown> DataErrors;
  std::vector<int> TruncateAsked;
  std::vector<std::string> HistoryErrors;
  std::vector<std::string> HistoryWriteErrors;
  std::vector<std::pair<std::string, platform::FileStatus>> FileErrors;
  int LastSaveProgress = 0;

  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  bool AskIgnoreDataError(int line, const std::string& shown, int column, int carets) override {
    DataErrors.push_back({line, shown, column, carets});
    return IgnoreDataErrors;
  }
  bool AskTruncate(int recordNumber) override {
    TruncateAsked.push_back(recordNumber);
    return Truncate;
  }
  // Answers every removal request the same way, whatever the verb or record.
  bool ConfirmRemoval(const std::string&, const ev::EventRecord&) override { return Confirm; }
  void ReportHistoryOpenError(const std::string& name) override { HistoryErrors.push_back(name); }
  void ReportHistoryWriteError(const std::string& name) override { HistoryWriteErrors.push_back(name); }
  void ReportEventFileError(const std::string& name, platform::FileStatus status) override {
    FileErrors.emplace_back(name, status);
  }
  // Keeps only the latest count.
  void ShowSaveProgress(int saved) override { LastSaveProgress = saved; }

  // The messages that contain the given text.
  std::vector<std::string> MessagesWith(const std::string& part) const {
    // Plain substring search that keeps the messages in the order they were shown.
    std::vector<std::string> out;
    for (const std::string& m : Messages)
      if (m.find(part) != std::string::npos) out.push_back(m);
    return out;
  }
};

}  // namespace lv::testing
