// Choosing an event file: directory listing, name resolution and the "New File" dialog.
#include "screens/fileselect.hpp"

#include <algorithm>

#include "core/paths.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/settingsrecord.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/dialog.hpp"
#include "tui/keyboard.hpp"
#include "tui/picklist.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::filesel {

using namespace lv::tui;

namespace {

constexpr const char* NoFilesText = "No files matching specification";
constexpr const char* CancelledText = "Enter new filename or blank name for list";
constexpr const char* InvalidNameText = "*** Invalid or illegal file name ***";
constexpr const char* UnreadableText = "Directory cannot be read";
constexpr const char* TooLongText = "*** File name longer than 255 characters ***";
constexpr std::size_t MaxName = platform::MaxPathLength;

// The full name last taken from a file list: it is used as it stands, never
// completed with the default name or extension.
std::string g_pickedName;
// The name the field's check resolved last. The field shows names by their characters in
// code page 437 ("?" for those it lacks), so the shown text leads back to this name.
std::string g_resolvedName;

// A name as the screen shows it.
std::string Shown(const std::string& name) { return text::Utf8ToCp437(name); }

// The file a field text names: the name resolved last when the field still shows it, else
// the typed characters as the system spells them.
std::string NameOfFieldText(const std::string& fieldText) {
  if (!g_resolvedName.empty() && Shown(g_resolvedName) == fieldText) return g_resolvedName;
  return text::Cp437ToUtf8(fieldText);
}

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of the last component, with its dot, upper-cased; empty when none.
std::string ExtensionOf(const std::string& path) {
  const std::string name = LastComponent(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : text::UpperCase(name.substr(dot));
}

// "~/..." names a place in the home directory.
std::string HomeExpanded(const std::string& name) {
  if (name.rfind("~/", 0) != 0) return name;
  const std::string home = platform::GetEnv("HOME");
  return home.empty() ? name : paths::JoinPath(home, name.substr(2));
}

// The directory that bare names and blank entries refer to.
std::string EventDirectory() {
  const std::string& dir = settings::Settings.EventFileDir;
  return dir.empty() ? platform::CurrentDirectory() : dir;
}

void OpenObtainingBox() {
  PushCursor();
  HideCursor();
  OpenDialog({.X1 = 20,
              .Y1 = 9,
              .X2 = 60,
              .Y2 = 15,
              .Title = "Obtaining directory",
              .Colors = ColorTable[ADDUPD],
              .Controls = 0});
  GotoXY((WindowWidth - 14) / 2, WindowHeight / 2);
  WriteText("Please Wait...");
  FlushProgress();
}

void CloseObtainingBox() {
  CloseDialog();
  PopCursor();
}

bool IsProgramFile(const DirectoryEntry& e) { return e.Ext == "EXE" || e.Ext == "COM" || e.Ext == "BAT"; }

enum class ListOutcome { Taken, Empty, Unreadable, Cancelled };

// Lists the pattern (a directory: its files) until a file is taken; picking a
// directory lists it in turn. text becomes the file's full name when taken.
ListOutcome RunFileList(std::string& text) {
  // Every round lists another directory; the bound only guards against a loop.
  for (int round = 0; round < 1000; ++round) {
    if (paths::IsDirectory(text)) text = paths::JoinPath(text, "*.*");
    const std::string expanded = platform::ExpandPath(text);
    OpenObtainingBox();
    ListDirectory(expanded);
    SortDirectoryList();
    CloseObtainingBox();

    if (DirectoryList.empty()) {
      const std::size_t slash = expanded.rfind('/');
      const std::string dir = slash == std::string::npos ? "." : expanded.substr(0, slash + 1);
      // A folder that is there but may not be listed is no empty folder.
      return platform::IsDirectoryPath(dir) && !platform::IsReadableDirectory(dir) ? ListOutcome::Unreadable
                                                                                   : ListOutcome::Empty;
    }
    if (DirectoryList.size() == 1) {
      text = DirectoryList.front().FullName;
      ClearDirectoryList();
      if (paths::IsDirectory(text)) continue;
      g_pickedName = text;
      return ListOutcome::Taken;
    }

    auto list = CreatePickList(0, 0, 0, 0, paths::ShortenPath(expanded, 40), ShowFileNameHelp);
    // Directories are shown with their full path, files with their name only; each line
    // carries the full name it stands for. The folder's own name is found once, not
    // once for each of its files.
    const std::string folder = paths::DirOf(expanded);
    for (const DirectoryEntry& e : DirectoryList) {
      if (e.IsDirectory) {
        const std::string full = platform::ExpandPath(e.FullName);
        list->AddPickItem(Shown(full));
        list->SetPickItemData(full);
      } else if (!IsProgramFile(e)) {
        list->AddPickItem(Shown(LastComponent(e.FullName)));
        list->SetPickItemData(folder + LastComponent(e.FullName));
      }
    }
    ClearDirectoryList();
    list->SetPickControls(ControlCloseBox);
    list->RunPickList();
    const bool picked = PickedIndex != 0;
    const std::string choice = PickedData;
    list->DonePickList();
    if (!picked) return ListOutcome::Cancelled;
    text = choice;
    if (!paths::IsDirectory(text)) {
      g_pickedName = text;
      return ListOutcome::Taken;
    }
  }
  return ListOutcome::Empty;
}

// A bare name goes to the event file directory; a name without a file part gets
// LORVETER, one without an extension ".DAT".
std::string Completed(std::string text) {
  if (text.find('/') == std::string::npos) text = paths::JoinPath(EventDirectory(), text);
  text = platform::ExpandPath(text);
  if (LastComponent(text).empty()) text += "LORVETER";
  if (LastComponent(text).find('.') == std::string::npos) text += ".DAT";
  // The completed name in the spelling it has on disk.
  return platform::ExpandPath(text);
}

// The name may be loaded and saved: its directory exists, and what is there
// already is a regular file (a FIFO, socket or device would block).
bool IsUsableEventFileName(const std::string& name) {
  if (name.size() > MaxName || !IsAcceptableEventFileName(name)) return false;
  const std::string dir = paths::DirOf(name);
  if (dir.empty() || !platform::IsDirectoryPath(dir)) return false;
  return !platform::EntryExists(name) || paths::IsPlainFile(name);
}

}  // namespace

void ResetDirectoryList() { ClearDirectoryList(); }

void ListDirectory(const std::string& pattern) {
  ClearDirectoryList();
  const std::size_t slash = pattern.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  for (platform::DirEntry& e : platform::FindEntries(dir.empty() ? "." : dir, name)) {
    if (e.hidden || e.system) continue;
    if (e.isFile && !IsAcceptableEventFileName(e.name)) continue;
    DirectoryEntry entry;
    entry.FullName = dir + e.name;
    const std::string ext = ExtensionOf(e.name);
    entry.Ext = ext.empty() ? std::string() : ext.substr(1, 3);
    entry.IsDirectory = e.isDirectory;
    entry.IsFile = e.isFile;
    entry.Modified = e.modified;
    entry.Size = e.size;
    DirectoryList.push_back(std::move(entry));
  }
}

void SortDirectoryList() {
  std::stable_sort(DirectoryList.begin(), DirectoryList.end(),
                   [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.FullName < b.FullName; });
}

std::string DirectoryEntryName(int n) {
  if (n < 1 || n > static_cast<int>(DirectoryList.size())) return {};
  return DirectoryList[static_cast<std::size_t>(n - 1)].FullName;
}

void ClearDirectoryList() {
  DirectoryList.clear();
  DirectoryList.shrink_to_fit();
}

bool IsAcceptableEventFileName(const std::string& name) {
  // Any name the system allows (blanks, accents, long names); a history file is no
  // event file.
  const std::string file = LastComponent(name);
  return !file.empty() && file != "." && file != ".." && ExtensionOf(name) != ".HST";
}

bool ResolveFileName(std::string& text, std::string& message) {
  text = text::Trim(text);
  const std::string entered = text::Limit(text);
  text = HomeExpanded(text);
  if (text.empty()) text = paths::JoinPath(EventDirectory(), "*.*");

  bool taken = false;
  if (HasWildcards(text) || paths::IsDirectory(text)) {
    LastFileEntry = text::Limit(text);
    switch (RunFileList(text)) {
      case ListOutcome::Empty:
        text = LastFileEntry;
        message = NoFilesText;
        return false;
      case ListOutcome::Unreadable:
        text = LastFileEntry;
        message = UnreadableText;
        return false;
      case ListOutcome::Cancelled:
        text = LastFileEntry;
        message = CancelledText;
        return false;
      case ListOutcome::Taken:
        taken = true;
        break;
    }
  } else {
    // The final check of the form sees the name a list gave it once more.
    taken = !g_pickedName.empty() && text == g_pickedName;
  }
  if (!taken) text = Completed(text);
  if (IsUsableEventFileName(text)) return true;
  if (text.size() > MaxName) message = TooLongText;  // refused, never cut
  text = entered;
  return false;
}

bool ResolveFileNameCheck(EntryForm&, std::string& text, std::string& message) {
  std::string name = NameOfFieldText(text);
  const bool ok = ResolveFileName(name, message);
  if (ok) g_resolvedName = name;
  text = Shown(name);
  return ok;
}

void ShowFileNameHelp() { listdialogs::ShowHelpTopic("FILENAME"); }

void NewFileDialog() {
  std::string& requested = mainscreen::RequestedFileName;
  requested.clear();
  g_pickedName.clear();
  g_resolvedName.clear();
  const ColorPair colors = ColorTable[ADDUPD];
  OpenDialog({.X1 = 5, .Y1 = 7, .X2 = ScreenCols - 5, .Y2 = 19, .Title = "New File", .Colors = colors});

  const auto help = [](int) { ShowFileNameHelp(); };
  auto form = CreateForm(1, 0, help, colors.fg, colors.bg);
  form->AddFormField({.Col = 10,
                      .Row = 4,
                      .Width = 64,
                      .Value = LastFileEntry,
                      .LabelCol = 10,
                      .LabelRow = 2,
                      .Label = "Name of new lorveter file:",
                      .MessageCol = 10,
                      .MessageRow = 6,
                      .DefaultMessage = InvalidNameText,
                      .Check = ResolveFileNameCheck,
                      .Help = help});
  form->RunForm();
  LastFileEntry = text::Limit(form->GetFieldText(1));
  if (form->Result() == 1) {
    requested = NameOfFieldText(form->GetFieldText(1));
    if (!paths::IsPlainFile(requested)) {
      OpenDialog({.X1 = 9,
                  .Y1 = 8,
                  .X2 = ScreenCols - 9,
                  .Y2 = 18,
                  .Title = "File not found",
                  .Colors = ColorTable[CONFIRM],
                  .Controls = 0});
      WriteLine();
      WriteLine(
          text::CenterText("File " + paths::ShortenPath(requested, 40) + " doesn't exist", WindowWidth - 1));
      WriteLine(text::CenterText("Do you wish to create a new file with this name?", WindowWidth - 1));
      PromptYesNo(2);
      PopColor();
      CloseWindow();
      if (LastKey != 'Y') requested.clear();
    }
  }
  g_pickedName.clear();
  g_resolvedName.clear();
  form->DoneForm();
  CloseDialog();
}

}  // namespace lv::filesel
