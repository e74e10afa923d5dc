// The category table: one-character category codes and their descriptions.
#include "core/category.hpp"

#include <utility>

#include "core/paths.hpp"
#include "platform/file.hpp"
#include "platform/fs.hpp"
#include "text/text.hpp"

namespace lv::cat {

// "@" and "*" hold positions 1 and 2 from the start, matching the two described entries below;
// ResetCategoryTable restores this same state.
std::string CategoryCodes = "@*";
std::array<std::string, MaxCategories> CategoryDescriptions = {"Uncategorized", "All Categories"};
std::string CategoryFileName;
// Lines the load refused, which CategoryFileLines writes back after the table so that a save keeps
// them.
std::vector<std::string> UnloadedLines;
// Once set, SaveCategoryFile refuses every save until LoadCategoryFile or ResetCategoryTable
// clears it.
bool CategoryFileUnreadable = false;

namespace {

// Why the file could not be read, for the refusal of a save.
std::string g_unreadableMessage;

constexpr const char* OpenError = "Error opening category file";
constexpr const char* ReadError = "Error reading category file";
constexpr const char* WriteError = "Error writing category file";
constexpr const char* TooMany = "Too many categories specified";

}  // namespace

// Every description is cleared first, so entries beyond position 2 are empty again; clearing the
// flag and its message lets a later save go ahead.
void ResetCategoryTable() {
  CategoryCodes = std::string{UncategorizedCode, AllCategoriesCode};
  for (auto& d : CategoryDescriptions) d.clear();
  CategoryDescriptions[0] = "Uncategorized";
  CategoryDescriptions[1] = "All Categories";
  UnloadedLines.clear();
  CategoryFileUnreadable = false;
  g_unreadableMessage.clear();
}

int CategoryCount() { return static_cast<int>(CategoryCodes.size()); }

// find returns the first match, so when a code is repeated (the loader and AppendCategory accept
// repeats) only its earlier position is found. With "@*AB", 'B' is at index 3, giving position 4;
// a code that is not there gives 0.
int CategoryPosition(char code) {
  const std::size_t i = CategoryCodes.find(code);
  return i == std::string::npos ? 0 : static_cast<int>(i) + 1;
}

std::string CategoryDescription(int position) {
  if (position < 1 || position > CategoryCount()) return {};
  return CategoryDescriptions[static_cast<std::size_t>(position - 1)];
}

bool SetCategoryDescription(int position, std::string_view description) {
  // Positions 1 and 2 can be described anew here; only removal is kept from them.
  if (position < 1 || position > CategoryCount() || description.size() > MaxDescriptionLength) return false;
  CategoryDescriptions[static_cast<std::size_t>(position - 1)] = std::string(description);
  return true;
}

bool AppendCategory(char code, std::string_view description) {
  // The table is full at 38 entries, that is 36 codes beyond "@" and "*". IsCategoryCode also
  // accepts "@" and "*", so a second copy of a built-in code is not refused here.
  if (CategoryCount() >= MaxCategories || !ev::IsCategoryCode(code) ||
      description.size() > MaxDescriptionLength)
    return false;
  CategoryCodes += code;
  // After the append the new code sits at index size - 1, so its description goes to the matching
  // entry.
  CategoryDescriptions[CategoryCodes.size() - 1] = std::string(description);
  return true;
}

bool AddCategorySorted(char code, std::string_view description) {
  if (!AppendCategory(code, description)) return false;
  // Neighbouring pairs are exchanged until a pass exchanges nothing: a stable order,
  // so repeated codes keep their file order.
  const std::size_t n = CategoryCodes.size();
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    // Starting at index 2 leaves "@" and "*" in place; the unsigned comparison orders by byte
    // value. For "@*BCA" the first pass gives "@*BAC", the second "@*ABC", and the third exchanges
    // nothing.
    for (std::size_t i = 2; i + 1 < n; ++i) {
      if (static_cast<unsigned char>(CategoryCodes[i]) > static_cast<unsigned char>(CategoryCodes[i + 1])) {
        std::swap(CategoryCodes[i], CategoryCodes[i + 1]);
        std::swap(CategoryDescriptions[i], CategoryDescriptions[i + 1]);
        exchanged = true;
      }
    }
  }
  return true;
}

bool RemoveCategory(int position) {
  // Positions 1 and 2 are the built-in categories and cannot be removed.
  if (position < 3 || position > CategoryCount()) return false;
  const auto i = static_cast<std::size_t>(position - 1);
  CategoryCodes.erase(i, 1);
  // Each description after the removed one moves up an entry; the last entry is then cleared so
  // that entries beyond the count stay empty.
  for (std::size_t k = i; k + 1 < CategoryDescriptions.size(); ++k)
    CategoryDescriptions[k] = std::move(CategoryDescriptions[k + 1]);
  CategoryDescriptions.back().clear();
  return true;
}

std::vector<CategoryFileProblem> ReadCategoryLines(const std::vector<std::string>& lines) {
  std::vector<CategoryFileProblem> problems;
  bool formatReported = false, fullReported = false;
  int number = 0;
  for (const std::string& line : lines) {
    ++number;
    // A blank line is neither loaded nor kept, so a save drops it; it still counts toward the
    // record numbers, which therefore match the file's lines.
    if (line.empty()) continue;
    const std::string code = text::UpperCase(text::GetWord(line, 1));
    const std::string description = text::GetWords(line, 2, 0);
    // Refused lines: fewer than two words, a first word longer than one character, a description
    // over 15 characters, or an invalid code. The code is upper-cased first, so "a Home" loads as
    // 'A'.
    if (text::WordCount(line) < 2 || code.size() != 1 || description.size() > MaxDescriptionLength ||
        !ev::IsCategoryCode(code[0])) {
      UnloadedLines.push_back(line);
      // One box is enough: the first refused line with its record number.
      if (!formatReported)
        problems.push_back({line, "Incorrect category format at record " + text::IntToText(number)});
      formatReported = true;
      continue;
    }
    // Lines for "@" and "*" only describe positions 1 and 2 anew; they are never appended, so they
    // never use up room.
    if (code[0] == UncategorizedCode) {
      CategoryDescriptions[0] = description;
    } else if (code[0] == AllCategoriesCode) {
      CategoryDescriptions[1] = description;
    } else if (!AppendCategory(code[0], description)) {
      UnloadedLines.push_back(line);
      if (!fullReported) problems.push_back({"", TooMany});
      fullReported = true;
    }
  }
  return problems;
}

std::vector<std::string> SplitCategoryText(std::string_view bytes) {
  // A byte 26 ends the text only where nothing but line ends follow it.
  const std::size_t eof = bytes.find('\x1A');
  // "A Home\r\n\x1A" loses its final byte, while "A\x1AB" keeps it because a 'B' follows.
  if (eof != std::string_view::npos && bytes.find_first_not_of("\r\n\x1A", eof) == std::string_view::npos)
    bytes = bytes.substr(0, eof);
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < bytes.size()) {
    std::size_t e = bytes.find('\n', p);
    const bool last = e == std::string_view::npos;
    if (last) e = bytes.size();
    std::string_view line = bytes.substr(p, e - p);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // A final "\n" adds no empty line, because the loop ends once p reaches the end: "a\n" gives
    // just "a".
    p = last ? e : e + 1;
  }
  return lines;
}

std::string FindCategoryFile(const std::string& eventFileName) {
  const std::string found = paths::LocateFile(CategoryFileBaseName);
  if (paths::IsPlainFile(found)) {
    // A copy that cannot be written was saved to the per-user directory: that one
    // holds the changes.
    if (!platform::IsWritableFile(found)) {
      const std::string own = paths::JoinPath(paths::UserDirectory(), CategoryFileBaseName);
      if (paths::IsPlainFile(own)) return platform::ExpandPath(own);
    }
    return found;
  }
  const std::string beside =
      paths::JoinPath(paths::DirOf(paths::LocateFile(eventFileName)), CategoryFileBaseName);
  if (paths::IsPlainFile(beside)) return platform::ExpandPath(beside);
  // The program directory is returned even when no file exists there; LoadCategoryFile then
  // returns no problem.
  return platform::ExpandPath(paths::JoinPath(paths::ProgramDirectory(), CategoryFileBaseName));
}

std::vector<CategoryFileProblem> LoadCategoryFile(const std::string& eventFileName) {
  UnloadedLines.clear();
  CategoryFileUnreadable = false;
  CategoryFileName = FindCategoryFile(eventFileName);
  // Without a file, the table is left as it was.
  if (!paths::IsPlainFile(CategoryFileName)) return {};
  platform::File file;
  {
    const platform::OpenModeGuard mode(platform::ReadShared);
    if (platform::OpenFile(CategoryFileName, file) != platform::FileStatus::Ok) {
      // Flagged so that a save cannot overwrite categories that were never read.
      CategoryFileUnreadable = true;
      g_unreadableMessage = OpenError;
      return {{"", OpenError}};
    }
  }
  std::string bytes;
  char buf[8192];
  for (;;) {
    std::size_t got = 0;
    if (file.Read(buf, sizeof buf, got) != platform::FileStatus::Ok) {
      CategoryFileUnreadable = true;
      g_unreadableMessage = ReadError;
      // The whole lines read so far still count.
      const std::size_t end = bytes.rfind('\n');
      // Only bytes up to the last line end are kept: "A Home\nB Wo" becomes "A Home\n".
      bytes.resize(end == std::string::npos ? 0 : end + 1);
      std::vector<CategoryFileProblem> problems = ReadCategoryLines(SplitCategoryText(bytes));
      // The read error comes first, followed by the problems found in the lines that were read.
      problems.insert(problems.begin(), {"", ReadError});
      return problems;
    }
    if (got == 0) break;
    bytes.append(buf, got);
  }
  file.Close();
  return ReadCategoryLines(SplitCategoryText(bytes));
}

std::vector<std::string> CategoryFileLines() {
  std::vector<std::string> lines;
  for (int i = 1; i <= CategoryCount(); ++i)
    lines.push_back(std::string(1, CategoryCodes[static_cast<std::size_t>(i - 1)]) + " " +
                    CategoryDescription(i));
  lines.insert(lines.end(), UnloadedLines.begin(), UnloadedLines.end());
  return lines;
}

std::string CategorySaveTarget() {
  std::string name = CategoryFileName;
  // Before any load the name is empty, so the program directory is used.
  if (name.empty()) name = paths::JoinPath(paths::ProgramDirectory(), CategoryFileBaseName);
  const std::string dir = paths::DirOf(name);
  // An empty directory part means the current directory. A new file needs a writable directory; an
  // existing file must itself be writable as well.
  const bool writable = platform::IsWritableDirectory(dir.empty() ? "." : dir) &&
                        (!paths::IsPlainFile(name) || platform::IsWritableFile(name));
  if (writable) return name;
  // FindCategoryFile takes this per-user copy the next time, when the located file is not
  // writable.
  return paths::JoinPath(paths::UserDirectory(), CategoryFileBaseName);
}

CategoryFileProblem SaveCategoryFile() {
  // The message stored when the open or read failed is returned.
  if (CategoryFileUnreadable) return {"", g_unreadableMessage};
  const std::string target = CategorySaveTarget();
  const std::string dir = paths::DirOf(target);
  // The per-user directory may not exist yet.
  if (!dir.empty() && !platform::IsDirectoryPath(dir)) platform::MakeDirectories(dir);
  platform::Rewrite file;
  if (file.Begin(target) != platform::FileStatus::Ok) return {"", OpenError};
  for (const std::string& line : CategoryFileLines()) file.WriteLine(line);
  if (file.Commit() != platform::FileStatus::Ok) return {"", WriteError};
  // The name changes only after a successful commit, so a failed save leaves it naming the earlier
  // file.
  CategoryFileName = target;
  return {};
}

}  // namespace lv::cat
