// The help viewer: a topic of the help file in a scrolling window, and the topic list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lv::help {

// The help file every screen asks for.
inline constexpr std::string_view HelpFileName = "LORVETER.HLP";
// The first word of a help file's first line.
inline constexpr std::string_view HelpFileMarker = "\\\\HELPFILE//";
// Lines read per topic, and topic and heading lines listed, at most.
inline constexpr int MaxHelpLines = 101;
inline constexpr int MaxHelpEntries = 101;
// Topic text lines and list entries are kept cut to this width.
inline constexpr std::size_t HelpLineWidth = 70;

// Finds the help file along the search path and shows the topic (any case) in the window
// with these outer corners (a 0 takes a default: x1 5, y1 5, x2 x1 + 70, y2 y1 + 15).
// The user pages with the cursor keys, opens the topic list with Enter or T, and leaves
// with Esc. Problems with the file are shown in an error box. Cursor, colours and the
// pointer are as before afterwards, and no key is left in LastKey.
void ShowHelp(std::string_view helpFile, std::string_view topic, int x1, int y1, int x2, int y2);
// The usual call: LORVETER.HLP in the window (5, 5)-(ScreenCols - 5, ScreenRows - 5).
void ShowHelpTopic(std::string_view topic);
// Help procedure for the button bars of the expire and delete confirmations
// (ButtonBar::SetButtonHelp): topic "Delete" when the argument is not 0, else "Expire".
void ConfirmHelpHook(std::uint8_t isDelete);

// The box shown while the file is read: prefix + "Please wait..." in (17, 10)-(58, 14); it
// stays until the caller's CloseWindow.
void OpenHelpWaitBox(std::string_view prefix);

// Reading the help file.
enum class HelpFileStatus { Ok, OpenFailed, NotHelpFile };

struct HelpTopicText {
  HelpFileStatus status = HelpFileStatus::Ok;
  bool found = false;
  // "No Help" when the topic is not in the file.
  std::string title;
  // At most MaxHelpLines lines, each cut to HelpLineWidth, without blank lines at the end.
  std::vector<std::string> lines;
  // The longest line as read, before cutting.
  int longest = 0;
};
HelpTopicText FindHelpTopic(const std::string& path, std::string_view topic);

struct HelpTopicEntry {
  std::string text;  // the line without its first character, trimmed, cut to 70
  bool heading = false;
};
// Where the topic list opens (1-based, headings counted): on the given topic, else on
// the first topic line, never on a heading.
int TopicListStart(const std::vector<HelpTopicEntry>& entries, std::string_view topic);
struct HelpTopicScan {
  HelpFileStatus status = HelpFileStatus::Ok;
  std::vector<HelpTopicEntry> entries;  // at most MaxHelpEntries, in file order
  int longest = 0;
};
HelpTopicScan ScanHelpTopics(const std::string& path);

}  // namespace lv::help
