// The help viewer: finds the help file, reads a topic, pages through it and offers the
// list of all topics; every problem with the file ends in a small error box.
#include "screens/help.hpp"

#include <algorithm>
#include <cmath>

#include "core/paths.hpp"
#include "platform/file.hpp"
#include "text/text.hpp"
#include "tui/buttonbar.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/dialog.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/picklist.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::help {

using namespace lv::tui;  // the toolkit's names read as the viewer's own

namespace {

// The file opened for reading with deny-none sharing.
// Opens a help file and reads its first line, which must carry the marker; the reader
// then stands on the second line.
HelpFileStatus OpenHelpFile(const std::string& path, platform::File& file, platform::LineReader& reader) {
  {
    // The open mode applies only inside these braces, so it covers the open call alone and not the
    // reading that follows.
    platform::OpenModeGuard mode(platform::ReadShared);
    if (platform::OpenFile(path, file) != platform::FileStatus::Ok) return HelpFileStatus::OpenFailed;
  }
  std::string line;
  // The first line is cut to MaxTextLength before its first word is compared with HelpFileMarker.
  // An empty file fails Next and so also counts as NotHelpFile.
  if (!reader.Next(line) || text::GetWord(text::Cut(line, text::MaxTextLength), 1) != HelpFileMarker)
    return HelpFileStatus::NotHelpFile;
  return HelpFileStatus::Ok;
}

std::string Quoted(const std::string& path) { return "\"" + paths::ShortenPath(path, 30) + "\""; }

// The state of one ShowHelp call.
struct Viewer {
  // These defaults match the ones ShowHelp puts in for zero coordinates.
  int x1 = 5, y1 = 5, x2 = 75, y2 = 20;
  std::string path;
  std::string topic;  // current topic
  // HelpLines and the page.
  std::vector<std::string> lines;
  int longest = 0;
  int top = 0;
  // ShowHelp sets this to WindowHeight - 1, keeping the bottom row free for the "[More...]" or
  // "[End of Help]" marker.
  int pageSize = 1;
  bool atEnd = false;
  // HelpTopicEntries.
  bool listBuilt = false;
  std::vector<HelpTopicEntry> entries;
  int entriesLongest = 0;
  // This is 1-based and counts headings as well as topics, the same numbering TopicListStart
  // returns.
  int listPosition = 1;
  bool wasVisible = false;
};

}  // namespace

void OpenHelpWaitBox(std::string_view prefix) {
  PushColor();
  SetExactColor(WHITE, LIGHTGREEN);
  // The saved area is given back by the CloseWindow that callers issue once their work is done.
  SaveScreenArea(17, 10, 58, 14);
  DrawFrame(17, 10, 58, 14, "");
  ClearWindow();
  NewLine();
  WriteText(text::CenterText(std::string(prefix) + "Please wait...", WindowWidth - 1));
  PopColor();
}

namespace {

void ShowErrorBox(const Viewer& v, const std::string& message) {
  OpenDialog({.X1 = v.x1,
              .Y1 = v.y1,
              .X2 = v.x2,
              .Y2 = v.y1 + 8,
              .Title = "Error",
              .Colors = {YELLOW, RED},
              .Coloring = DialogColoring::Exact,
              .Clear = false});
  SetAlertColor(YELLOW, RED);
  ClearWindow();
  GotoXY(1, 2);
  WriteText(text::CenterText(message, WindowWidth));
  PromptOk();
  PopColor();
  CloseWindow();
}

void TopicListHelp() {
  PushColor();
  HideMouse();
  PushCursor();
  HideCursor();
  SetAlertColor(WHITE, LIGHTGREEN);
  OpenWindow(20, 8, 55, 16, "Help Topic List Help");
  DrawWindowControls(ControlCloseBox);
  NewLine();
  WriteText(text::CenterText("Select a topic from the list", WindowWidth - 1));
  PromptOk();
  CloseWindow();
  ShowMouse();
  PopCursor();
  PopColor();
}

void DrawPage(Viewer& v) {
  SetNormalColor(WHITE, BLUE);
  ClearWindow();
  // The page is centred on its longest line. For example, WindowWidth 69 and longest 41 give
  // column 14. A line wider than the window is clamped to column 1.
  const int col = std::max((WindowWidth - v.longest) / 2, 1);
  const int count = static_cast<int>(v.lines.size());
  int i = v.top;
  for (int row = 1; row <= v.pageSize && i < count; ++row, ++i)
    PutInWindow(col, row, v.lines[static_cast<std::size_t>(i)]);
  // This is true once the loop has drawn the last line. KeyDown and KeyPgDn do not scroll past
  // that point.
  v.atEnd = i >= count;
  SetReverseColor(LIGHTGREEN, BLUE);
  if (v.atEnd)
    PutInWindow(WindowWidth - 13, WindowHeight, "[End of Help]");
  else
    PutInWindow(WindowWidth - 9, WindowHeight, "[More...]");
  SetNormalColor(WHITE, BLUE);
}

}  // namespace

// Returns the 1-based position of the first non-heading entry whose first word matches the topic
// in any case. With no match it returns the first non-heading entry, or 1 if there is none. For
// example, entries [heading, "DELETE ...", "EXPIRE ..."] with topic "expire" give 3.
int TopicListStart(const std::vector<HelpTopicEntry>& entries, std::string_view topic) {
  const std::string wanted = text::UpperCase(std::string(topic));
  int first = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].heading) continue;
    if (first == 0) first = static_cast<int>(i) + 1;
    if (text::UpperCase(text::GetWord(entries[i].text, 1)) == wanted) return static_cast<int>(i) + 1;
  }
  return first == 0 ? 1 : first;
}

namespace {

// The topic list; true when a topic was picked (it is then the current topic).
bool RunTopicList(Viewer& v) {
  // The file is scanned only once per ShowHelp call. Later openings reuse the entries and the
  // position left by the last pick.
  if (!v.listBuilt) {
    OpenHelpWaitBox("Scanning topics - ");
    HelpTopicScan scan = ScanHelpTopics(v.path);
    CloseWindow();
    if (scan.status != HelpFileStatus::Ok) {
      // The file went away while the user read it: say so and go on with the topic shown.
      ShowErrorBox(v, "Error opening " + Quoted(v.path));
      return false;
    }
    v.entries = std::move(scan.entries);
    v.entriesLongest = scan.longest;
    v.listBuilt = true;
    v.listPosition = TopicListStart(v.entries, v.topic);
  }

  int left = 15, right = 60;
  int top = v.y1 - 1, bottom = v.y2 + 1;
  const int h = bottom - top;
  const int n = static_cast<int>(v.entries.size());
  // With few entries the list is shrunk around its middle. For example, y1 5 and y2 20 give top 4,
  // bottom 21 and h 17. With n = 5, the value (17-6-5)/2 = 3 moves top to 7 and bottom to 18. For
  // an odd difference such as 7, top gains 3 and bottom loses lround(3.5) = 4.
  if (n < h - 7) {
    top += (h - 6 - n) / 2;
    bottom -= static_cast<int>(std::lround((h - 6 - n) / 2.0));
  }
  // The list is widened evenly for long entries, measured up to 60 characters. For example,
  // longest 50 moves left to 10 and right to 65.
  const int longest = std::min(v.entriesLongest, 60);
  if (longest > 40) {
    left -= (longest - 40) / 2;
    right += (longest - 40) / 2;
  }

  auto list = CreatePickList(left, top, right, bottom, "Help Topics", TopicListHelp);
  const std::size_t titleWidth = static_cast<std::size_t>(std::max(right - left - 5, 0));
  for (const HelpTopicEntry& e : v.entries) {
    if (e.heading) {
      list->AddPickHeading(e.text);
    } else {
      // The line shows the title (words 2 onward), cut to fit. The first word, the topic name, is
      // kept as the item's data.
      list->AddPickItem(text::Cut(text::GetWords(e.text, 2, 0), titleWidth));
      list->SetPickItemData(text::GetWord(e.text, 1));
    }
  }
  list->PickListGoTo(v.listPosition);
  list->SetPickControls(ControlCloseBox);
  list->RunPickList();
  list->DonePickList();
  if (PickedIndex == 0) return false;
  v.topic = PickedData;
  // PickedIndex counts items only. Adding PickedHeadings turns it into a position among all lines,
  // which is what PickListGoTo receives next time.
  v.listPosition = PickedIndex + PickedHeadings;
  return true;
}

// Pages through the topic until Esc (false) or a topic is picked from the list (true).
bool ViewTopic(Viewer& v) {
  bool draw = true;
  for (;;) {
    if (draw) DrawPage(v);
    draw = false;
    // This waits until an input event is actually reported.
    do GetKey(true);
    while (InputEvent == InputNone);
    const int count = static_cast<int>(v.lines.size());
    switch (LastKey) {
      case KeyHome:
        if (v.top != 0) {
          v.top = 0;
          draw = true;
        }
        break;
      case KeyUp:
        if (v.top > 0) {
          --v.top;
          draw = true;
        }
        break;
      case KeyPgUp:
        if (v.top > 0) {
          v.top = std::max(v.top - v.pageSize, 0);
          draw = true;
        }
        break;
      case KeyDown:
        if (!v.atEnd && v.top + 1 < count) {
          ++v.top;
          draw = true;
        }
        break;
      case KeyPgDn:
        if (!v.atEnd) {
          // PgDn stops with the last line at the top of the page rather than beyond it.
          v.top = std::min(v.top + v.pageSize, count - 1);
          draw = true;
        }
        break;
      case KeyEnter:
      case 'T':
      case 't':
        if (RunTopicList(v)) {
          LastKey = KeyEnter;
          return true;
        }
        // After a cancelled list, the key that opened it is not left in LastKey.
        LastKey = 0;
        break;
      case KeyEsc:
        return false;
      default:
        break;
    }
  }
}

// Every way out: the cursor as it was, the pointer shown again if it was, no key pending.
void Leave(const Viewer& v) {
  PopCursor();
  if (v.wasVisible) ShowMouse();
  LastKey = 0;
  InputEvent = InputNone;
}

}  // namespace

HelpTopicText FindHelpTopic(const std::string& path, std::string_view topic) {
  HelpTopicText result;
  platform::File file;
  platform::LineReader reader(file);
  result.status = OpenHelpFile(path, file, reader);
  if (result.status != HelpFileStatus::Ok) return result;
  std::string line;

  const std::string wanted = text::UpperCase(topic);
  // A topic starts on a line beginning with "."; its first word is the topic name and the
  // remaining words are the title.
  while (reader.Next(line)) {
    line = text::Cut(line, text::MaxTextLength);
    if (line.empty() || line[0] != '.') continue;
    const std::string rest = line.substr(1);
    if (text::UpperCase(text::GetWord(rest, 1)) == wanted) {
      result.found = true;
      result.title = text::Trim(text::GetWords(rest, 2, 0));
      break;
    }
  }

  if (!result.found) {
    result.title = "No Help";
    const std::string message = "No help found on topic \"" + std::string(topic) + "\"";
    // A missing topic still returns status Ok, so the viewer shows this two-line page titled "No
    // Help" instead of an error box.
    result.lines = {"", text::Cut(message, HelpLineWidth)};
    result.longest = static_cast<int>(message.size());
    return result;
  }

  // Text is gathered up to the next "." line or MaxHelpLines lines. ":" lines are skipped, because
  // they are headings of the topic list.
  while (static_cast<int>(result.lines.size()) < MaxHelpLines && reader.Next(line)) {
    line = text::Cut(line, text::MaxTextLength);
    if (!line.empty() && line[0] == '.') break;
    if (!line.empty() && line[0] == ':') continue;
    // The length is measured before the cut to HelpLineWidth, so longest can exceed the width
    // shown; DrawPage clamps the column in that case.
    result.longest = std::max(result.longest, static_cast<int>(line.size()));
    result.lines.push_back(text::Cut(line, HelpLineWidth));
  }
  while (!result.lines.empty() && text::Trim(result.lines.back()).empty()) result.lines.pop_back();
  return result;
}

HelpTopicScan ScanHelpTopics(const std::string& path) {
  HelpTopicScan scan;
  platform::File file;
  platform::LineReader reader(file);
  scan.status = OpenHelpFile(path, file, reader);
  if (scan.status != HelpFileStatus::Ok) return scan;
  std::string line;
  while (static_cast<int>(scan.entries.size()) < MaxHelpEntries && reader.Next(line)) {
    // Only "." topic lines and ":" heading lines enter the list, up to MaxHelpEntries entries. The
    // marker is stripped and the rest trimmed and cut.
    if (line.empty() || (line[0] != '.' && line[0] != ':')) continue;
    HelpTopicEntry e;
    e.heading = line[0] == ':';
    e.text = text::Cut(text::Trim(text::Cut(line, text::MaxTextLength).substr(1)), HelpLineWidth);
    scan.longest = std::max(scan.longest, static_cast<int>(e.text.size()));
    scan.entries.push_back(std::move(e));
  }
  return scan;
}

void ShowHelp(std::string_view helpFile, std::string_view topic, int x1, int y1, int x2, int y2) {
  Viewer v;
  if (!MouseReady) InitMouse();
  v.wasVisible = MouseVisible();
  while (MouseVisible()) HideMouse();
  // A zero coordinate selects a default: x1 and y1 become 5, x2 becomes x1 + 70 and y2 becomes y1
  // + 15.
  v.x1 = x1 == 0 ? 5 : x1;
  v.y1 = y1 == 0 ? 5 : y1;
  v.x2 = x2 == 0 ? v.x1 + 70 : x2;
  v.y2 = y2 == 0 ? v.y1 + 15 : y2;
  PushCursor();
  HideCursor();

  v.topic = std::string(topic);
  v.path = paths::LocateProgramFile(std::string(helpFile));
  // A missing file is reported before any wait box or dialog opens, so only the error box appears.
  if (!paths::FileExists(v.path)) {
    ShowErrorBox(v, "Help file " + Quoted(v.path) + " not found");
    Leave(v);
    return;
  }

  bool another = true;
  // Each pass reads and shows one topic. ViewTopic returns true when a new topic was picked from
  // the list, and that topic is then read again from the file.
  while (another) {
    OpenHelpWaitBox("Searching help file -");
    HelpTopicText t = FindHelpTopic(v.path, v.topic);
    // The wait box is closed before the error box opens, on both the failure path and the success
    // path.
    if (t.status != HelpFileStatus::Ok) {
      CloseWindow();
      ShowErrorBox(v, t.status == HelpFileStatus::OpenFailed
                          ? "Error opening " + Quoted(v.path)
                          : "File " + Quoted(v.path) + " is not a valid help file");
      Leave(v);
      return;
    }
    CloseWindow();

    OpenDialog({.X1 = v.x1,
                .Y1 = v.y1,
                .X2 = v.x2,
                .Y2 = v.y2,
                .Title = t.title,
                .Colors = {YELLOW, BLUE},
                .Coloring = DialogColoring::Reverse,
                .Controls = ControlCloseBox | ControlAcceptBox | ControlVerticalArrows,
                .Clear = false});
    SetNormalColor(WHITE, BLUE);
    ClearWindow();
    v.lines = std::move(t.lines);
    v.longest = t.longest;
    v.pageSize = WindowHeight - 1;
    v.top = 0;
    ShowMouse();

    another = ViewTopic(v);

    HideMouse();
    v.lines.clear();
    CloseDialog();
  }

  v.entries.clear();
  Leave(v);
}

void ShowHelpTopic(std::string_view topic) {
  ShowHelp(HelpFileName, topic, 5, 5, ScreenCols - 5, ScreenRows - 5);
}

// Any nonzero value shows the "Delete" topic; zero shows "Expire".
void ConfirmHelpHook(std::uint8_t isDelete) { ShowHelpTopic(isDelete != 0 ? "Delete" : "Expire"); }

}  // namespace lv::help
