// The category table: one-character category codes and their descriptions.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/event.hpp"

namespace lv::cat {

inline constexpr int MaxCategories = 38;
inline constexpr std::size_t MaxDescriptionLength = 15;
using ev::UncategorizedCode;
inline constexpr char AllCategoriesCode = '*';

// Character i - 1 is the code of category i. Positions 1 and 2 always hold "@"
// and "*"; they may be described anew but never removed.
extern std::string CategoryCodes;
// Entry i - 1 describes category i; entries beyond the last category are empty.
extern std::array<std::string, MaxCategories> CategoryDescriptions;
// The category file in use (found when the file is loaded).
extern std::string CategoryFileName;

// Only the two built-in categories, with their standard descriptions.
void ResetCategoryTable();

int CategoryCount();
// 1-based position of the code in the table; 0 when it is not there.
int CategoryPosition(char code);
// Empty for a position outside the table.
std::string CategoryDescription(int position);
// Describes an existing category; false when the position is outside the table.
bool SetCategoryDescription(int position, std::string_view description);
// Appends a category; false when the table is full, the code is invalid or the
// description is too long.
bool AppendCategory(char code, std::string_view description);

// Editor changes. A new code is appended and positions 3 and above are then put in
// ascending code order, each description moving with its code; false when the table
// is full or the code or description is invalid.
bool AddCategorySorted(char code, std::string_view description);
// Removes the category at the position (never "@" or "*"); those behind move up.
bool RemoveCategory(int position);

// The category file.
inline constexpr const char* CategoryFileBaseName = "LORVETER.CAT";

// One problem found while loading or saving, as the error box shows it.
struct CategoryFileProblem {
  std::string line;  // the refused line; empty when the problem is not one line's
  std::string message;
};

// File lines the table did not take (format errors, lines beyond its room), kept
// to be written back unchanged after the table, so that saving loses nothing.
extern std::vector<std::string> UnloadedLines;
// The file was found but could not be opened or read in full: writing the table
// over it would lose categories.
extern bool CategoryFileUnreadable;

// Reads the lines of a category file into the table in file order. A refused line
// is kept in UnloadedLines and loading goes on; the problems come back in order.
std::vector<CategoryFileProblem> ReadCategoryLines(const std::vector<std::string>& lines);
// Splits file contents into lines: LF or CR LF ends a line; a byte 26 with only
// line ends after it marks the end of the text.
std::vector<std::string> SplitCategoryText(std::string_view bytes);

// Where the category file is: found along the search path (a per-user copy wins over
// one that cannot be written), else beside the event file as located along the
// search path, else the program's directory (where the first save creates it).
std::string FindCategoryFile(const std::string& eventFileName);
// Sets CategoryFileName and reads the file into the table. No file: no problem.
std::vector<CategoryFileProblem> LoadCategoryFile(const std::string& eventFileName);

// The lines the file gets: the table (code, blank, description), then UnloadedLines.
std::vector<std::string> CategoryFileLines();
// Where a save goes: CategoryFileName, or the per-user directory when that file
// (or, for a new file, its directory) cannot be written.
std::string CategorySaveTarget();
// Rewrites the file as a whole; an empty message when it worked (CategoryFileName
// then names the file written). Refused when the file could not be read.
CategoryFileProblem SaveCategoryFile();

}  // namespace lv::cat
