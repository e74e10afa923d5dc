// Choosing an event file: the sorted directory listing, the resolution of a
// typed name (lists for blanks, patterns and directories; completion of bare
// names; refusals), and the "New File" dialog.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "screens/fileselection.hpp"
#include "tui/form.hpp"

namespace lv::filesel {

// One entry found by ListDirectory.
struct DirectoryEntry {
  std::string FullName;  // the pattern's directory followed by the name found
  std::string Ext;       // without its dot, at most 3 characters, upper case
  bool IsDirectory = false;
  bool IsFile = false;
  std::time_t Modified = 0;
  std::int64_t Size = 0;
};

// The entries of the last listing, in the order found until sorted.
inline std::vector<DirectoryEntry> DirectoryList;

void ResetDirectoryList();
// Fills the list with the regular files and directories (hidden and system
// entries left out) that match the pattern's last component. A file is listed
// only when its own name is one an event file may have.
void ListDirectory(const std::string& pattern);
// By full name, in plain byte order.
void SortDirectoryList();
// Entry n (1-based); empty when out of range.
std::string DirectoryEntryName(int n);
void ClearDirectoryList();

// The name rule of event files: a name and extension the PC rules accept, not
// the extension ".HST".
bool IsAcceptableEventFileName(const std::string& name);

// Check routine of the file-name field: turns the text into a full, valid event
// file name (true), or puts the entered text back (false), with a message of its
// own for an empty list or a cancelled one.
bool ResolveFileName(std::string& text, std::string& message);
bool ResolveFileNameCheck(tui::EntryForm& form, std::string& text, std::string& message);

// The "New File" dialog: RequestedFileName is the chosen file, or empty.
void NewFileDialog();

void ShowFileNameHelp();

}  // namespace lv::filesel
