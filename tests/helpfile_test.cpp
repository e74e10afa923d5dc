// The shipped help file: its format, the topics the screens ask for, and the limits
// of the help viewer that shows it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lv::help {
namespace {

// The help window of an 80-column screen leaves 66 columns for the text.
constexpr std::size_t MaxTextWidth = 66;
// The viewer reads at most 101 lines of a topic and lists at most 101 topics and
// headings; whatever lies beyond is silently lost.
constexpr int MaxTopicLines = 101;
constexpr int MaxListEntries = 101;
// The topic list shows a title in 40 columns before cutting it.
constexpr std::size_t MaxTitleWidth = 40;

struct Topic {
  std::string name;
  std::string title;
  int line = 0;                   // 1-based line number of the topic line
  std::vector<std::string> text;  // the text lines, headings left out
};

struct HelpFile {
  std::string bytes;
  std::vector<std::string> lines;  // without their line ends
  std::vector<Topic> topics;
  int headings = 0;
  std::vector<int> strayLines;  // non-empty text before the first topic
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string FirstWord(const std::string& s) {
  const auto begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find(' ', begin) - begin);
}

std::string Trim(const std::string& s) {
  const auto begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// Splits the file into lines and topics the way the viewer reads it: "." starts a
// topic (name up to the first blank, then the title), ":" is a heading of the topic
// list, anything else is text of the topic above.
HelpFile ReadHelpFile() {
  HelpFile f;
  std::ifstream in(LORVET_HELP_FILE, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  f.bytes = s.str();

  std::string::size_type start = 0;
  while (start < f.bytes.size()) {
    auto end = f.bytes.find('\n', start);
    if (end == std::string::npos) end = f.bytes.size();
    std::string line = f.bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f.lines.push_back(line);
    start = end + 1;
  }

  for (std::size_t i = 1; i < f.lines.size(); ++i) {
    const std::string& line = f.lines[i];
    const int number = static_cast<int>(i) + 1;
    if (!line.empty() && line[0] == '.') {
      Topic t;
      const std::string rest = line.substr(1);
      t.name = rest.substr(0, rest.find(' '));
      t.title = rest.find(' ') == std::string::npos ? "" : Trim(rest.substr(rest.find(' ')));
      t.line = number;
      f.topics.push_back(t);
    } else if (!line.empty() && line[0] == ':') {
      ++f.headings;
    } else if (!f.topics.empty()) {
      f.topics.back().text.push_back(line);
    } else if (!Trim(line).empty()) {
      f.strayLines.push_back(number);
    }
  }
  return f;
}

const HelpFile& File() {
  static const HelpFile file = ReadHelpFile();
  return file;
}

// The viewer drops blank lines at the end of a topic.
int ShownLines(const Topic& t) {
  int n = static_cast<int>(t.text.size());
  while (n > 0 && Trim(t.text[n - 1]).empty()) --n;
  return n;
}

TEST(HelpFile, StartsWithTheHelpFileMarker) {
  ASSERT_FALSE(File().lines.empty()) << "cannot read " << LORVET_HELP_FILE;
  EXPECT_EQ(FirstWord(File().lines[0]), "\\\\HELPFILE//");
}

TEST(HelpFile, IsPlainAsciiWithCrLfLineEnds) {
  const std::string& b = File().bytes;
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.substr(b.size() - 2), "\r\n") << "the last line has no CR LF";
  int line = 1;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == '\r') {
      EXPECT_TRUE(i + 1 < b.size() && b[i + 1] == '\n') << "CR without LF on line " << line;
    } else if (c == '\n') {
      EXPECT_TRUE(i > 0 && b[i - 1] == '\r') << "LF without CR on line " << line;
      ++line;
    } else {
      EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "byte " << int(c) << " on line " << line;
    }
  }
}

TEST(HelpFile, EveryLineFitsTheHelpWindow) {
  const auto& lines = File().lines;
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_LE(lines[i].size(), MaxTextWidth) << "line " << i + 1 << ": " << lines[i];
}

TEST(HelpFile, HasATopicForEveryNameTheScreensAskFor) {
  static const char* const kTopics[] = {
      // Main screen and the expire and delete confirmations.
      "MAIN", "Expire", "Delete",
      // Event form.
      "InputMain", "InputDueDate", "InputType", "InputSticky", "InputWarnDays", "InputWarnWeek", "InputText",
      "InputMemo1", "InputMemo2", "InputMemo3", "InputCatList", "InputTo",
      // Event type lists and the every-n form.
      "EVENTTYPELIST1", "EVENTTYPELIST2", "EVENTTYPELIST3", "EVENTTYPELIST4", "NthPeriodMain",
      "NthPeriodCount", "NthPeriodType",
      // Search form.
      "SearchMain", "SearchKeywords", "SearchFromDate", "SearchToDate", "SearchIgnoreCase", "SearchPhonetic",
      "SearchShowAll", "SearchMemos", "SearchFromFirst", "SearchForward",
      // Categories, printing, file selection.
      "EditCategory", "EditCategoryCode", "EditCategoryDesc", "EditCategoryFlag", "CATEGORYDISPLAY", "PRINT",
      "PrintCategory", "FILENAME",
      // Options dialog and colour editor.
      "OptionOverview", "OptAutoSave", "OptConfirmExpire", "OptUseHistory", "OptDefCat", "OptOnceMode",
      "OptQuickMode", "OptColorMonitor", "OptSound", "OptBackup", "OptSoftMouse", "OptStickyDef",
      "OptExpandBox", "OptSepHist", "OptVgaMode", "OptSolidTitle", "OptWarnDays", "OptDateCheckDays",
      "OptWarnWeekday", "OptChangeColors", "OptSaveSettings", "ColorOptFieldList", "ColorOptFgList",
      "ColorOptBgList"};
  std::map<std::string, const Topic*> byName;
  for (const Topic& t : File().topics) byName.emplace(Upper(t.name), &t);
  for (const char* name : kTopics) {
    const auto it = byName.find(Upper(name));
    if (it == byName.end()) {
      ADD_FAILURE() << "no topic " << name;
      continue;
    }
    EXPECT_GT(ShownLines(*it->second), 0) << "topic " << name << " has no text";
  }
}

TEST(HelpFile, TopicNamesAreUnique) {
  // The viewer compares names without regard to case and shows the first one.
  std::map<std::string, int> seen;
  for (const Topic& t : File().topics) {
    const auto [it, inserted] = seen.emplace(Upper(t.name), t.line);
    EXPECT_TRUE(inserted) << "topic " << t.name << " on line " << t.line << " repeats line " << it->second;
  }
}

TEST(HelpFile, FitsTheViewerLimits) {
  const HelpFile& f = File();
  EXPECT_LE(static_cast<int>(f.topics.size()) + f.headings, MaxListEntries)
      << f.topics.size() << " topics and " << f.headings << " headings";
  for (const Topic& t : f.topics)
    EXPECT_LE(ShownLines(t), MaxTopicLines) << "topic " << t.name << " on line " << t.line;
}

TEST(HelpFile, TopicLinesAreWellFormed) {
  // A text line that begins with "." by accident starts a topic of its own: such a
  // "topic" has no proper name, or a title that reads like the middle of a sentence.
  const HelpFile& f = File();
  EXPECT_TRUE(f.strayLines.empty()) << "text before the first topic, line " << f.strayLines.front();
  for (const Topic& t : f.topics) {
    SCOPED_TRACE("topic line " + std::to_string(t.line));
    ASSERT_FALSE(t.name.empty());
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(t.name[0])));
    for (char c : t.name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << t.name;
    ASSERT_FALSE(t.title.empty());
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(t.title[0])) ||
                std::isdigit(static_cast<unsigned char>(t.title[0])))
        << t.title;
    EXPECT_LE(t.title.size(), MaxTitleWidth) << t.title;
  }
}

TEST(HelpFile, ReferencesNameExistingTopicTitles) {
  // Cross-references read: see "Title", see also "Title", "Title" and "Title". The
  // user finds the topic by that title in the topic list.
  std::map<std::string, int> titles;
  for (const Topic& t : File().topics) titles.emplace(t.title, t.line);
  int references = 0;
  for (const Topic& t : File().topics) {
    std::string text;
    for (const std::string& line : t.text) text += Trim(line) + " ";
    for (std::size_t at = 0; (at = text.find("ee ", at)) != std::string::npos; at += 3) {
      if (at == 0 || (text[at - 1] != 's' && text[at - 1] != 'S')) continue;
      if (at >= 2 && std::isalpha(static_cast<unsigned char>(text[at - 2]))) continue;
      std::size_t p = at + 3;
      if (text.compare(p, 5, "also ") == 0) p += 5;
      while (p < text.size() && text[p] == '"') {
        const auto close = text.find('"', p + 1);
        ASSERT_NE(close, std::string::npos) << "topic " << t.name;
        const std::string title = text.substr(p + 1, close - p - 1);
        EXPECT_TRUE(titles.count(title)) << "topic " << t.name << " refers to \"" << title << "\"";
        ++references;
        p = close + 1;
        if (text.compare(p, 2, ", ") == 0)
          p += 2;
        else if (text.compare(p, 5, " and ") == 0)
          p += 5;
        else
          break;
      }
    }
  }
  EXPECT_GT(references, 0);
}

}  // namespace
}  // namespace lv::help
