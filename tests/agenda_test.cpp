// lorvet --agenda: the same events and columns as the main list's Active Events
// view, the --days selection, the JSON objects, the argument words, and whole
// runs of the program with their exit codes (writing nothing).
#include "app/agenda.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include <nlohmann/json.hpp>

#include "core/category.hpp"
#include "core/eventfile.hpp"
#include "core/eventline.hpp"
#include "core/recordline.hpp"
#include "core/recurrence.hpp"
#include "screens/listdialogs.hpp"
#include "text/cp437.hpp"
#include "platform/clock.hpp"
#include "tests/mainscreen_fixture.hpp"
#include "text/text.hpp"

namespace lv::app {
namespace {

using testing::WriteFile;

class Agenda : public lv::testing::MainScreenTest {
 protected:
  // On Friday 15 March 2024: due today, inside and outside warning periods, a
  // missed sticky event, categories, a memo, an event in the past.
  static std::vector<std::string> Sample() {
    return {"03/15/2024 O 0 Due today",
            "03/18/2024 M 5 Warned since the 13th\x1CMemo one\x1C\x1CMemo three",
            "03/20/2024 W 2 Not yet warned",
            "03/01/2024 M+ 0 Missed sticky bill",
            ".Cat:B",
            "03/16/2024 2W 3W Weekday warning",
            ".Cat:*",
            "04/15/2024 Y 10 A category of its own",
            ".Cat:B",
            "03/10/2024 O 0 Gone"};
  }
  std::vector<std::string> AgendaLines(char category, int days = -1) {
    const auto events = AgendaEvents(evlist::List, cal::Today(), category, days);
    std::vector<std::string> lines;
    std::string all = AgendaText(events, cal::Today(), false), line;
    for (char c : all) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }
};

// For each category the main list can show, the agenda lists the rows of the
// Active Events view in the same order, each line the row's columns 2 to 79.
TEST_F(Agenda, SameEventsAndColumnsAsTheActiveEventsView) {
  Show(Sample());
  cat::AppendCategory('B', "Bills");
  for (const char code : {'@', '*', 'B'}) {
    mainscreen::CategoryIndex = cat::CategoryPosition(code);
    mainscreen::RefreshMainScreen();
    const std::vector<std::string> lines = AgendaLines(code);
    int rows = 0;
    while (rows < mainscreen::ListPageSize && !text::Trim(ListRow(rows + 1)).empty()) ++rows;
    ASSERT_EQ(static_cast<int>(lines.size()), rows) << "category " << code;
    for (int r = 1; r <= rows; ++r) {
      std::string shown = Text(mainscreen::ListTop + r - 1, 2, 79);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      EXPECT_EQ(lines[static_cast<std::size_t>(r - 1)].rfind(shown, 0), 0u)
          << "category " << code << " row " << r << ": " << lines[static_cast<std::size_t>(r - 1)];
    }
  }
  // What the view holds on this day, by text.
  mainscreen::CategoryIndex = cat::CategoryPosition('*');
  const std::vector<std::string> all = AgendaLines('*');
  ASSERT_EQ(all.size(), 4u);
  EXPECT_NE(all[0].find("Missed sticky bill"), std::string::npos);
  EXPECT_NE(all[1].find("Due today"), std::string::npos);
  EXPECT_NE(all[2].find("Weekday warning"), std::string::npos);
  EXPECT_NE(all[3].find("Warned since the 13th"), std::string::npos);
}

TEST_F(Agenda, NothingActiveListsNothing) {
  Show({"06/15/2024 M 5 Far away", "03/20/2024 O 1 Not yet"});
  EXPECT_TRUE(AgendaLines('*').empty());
  EXPECT_EQ(AgendaLines('*', 5).size(), 1u);
}

TEST_F(Agenda, DaysIgnoreWarningPeriods) {
  Load(Sample());
  struct Case {
    int days;
    std::size_t count;
  };
  // Today: the missed sticky bill and the event due today; +1: the weekday warning
  // (16th); +3: the 18th; +5: the 20th; +31: the yearly one.
  for (const Case c : {Case{0, 2}, Case{1, 3}, Case{3, 4}, Case{5, 5}, Case{30, 5}, Case{31, 6}})
    EXPECT_EQ(AgendaLines('*', c.days).size(), c.count) << c.days << " days";
  EXPECT_EQ(AgendaLines('B', 31).size(), 3u);  // two bills and the "*" event
}

TEST_F(Agenda, MemoLinesStandUnderTheText) {
  Load(Sample());
  const auto events = AgendaEvents(evlist::List, cal::Today(), '*', 3);
  const std::string out = AgendaText(events, cal::Today(), true);
  EXPECT_NE(out.find("Warned since the 13th\n" + std::string(26, ' ') + "Memo one\n" + std::string(26, ' ') +
                     "Memo three\n"),
            std::string::npos)
      << out;
}

TEST_F(Agenda, JsonObjects) {
  Load(Sample());
  cat::AppendCategory('B', "Bills \x84");  // a code page 437 letter becomes UTF-8
  const auto events = AgendaEvents(evlist::List, cal::Today(), '*', 3);
  const nlohmann::json j = nlohmann::json::parse(AgendaJson(events, cal::Today()));
  ASSERT_TRUE(j.is_array());
  ASSERT_EQ(j.size(), 4u);
  for (const auto& o : j) {
    for (const char* key :
         {"date", "due", "weekday", "frequency", "text", "category", "category_description"})
      EXPECT_TRUE(o.at(key).is_string()) << key;
    for (const char* key : {"days_left", "warning_days"}) EXPECT_TRUE(o.at(key).is_number_integer()) << key;
    for (const char* key : {"sticky", "missed", "warning_in_weekdays"})
      EXPECT_TRUE(o.at(key).is_boolean()) << key;
    EXPECT_TRUE(o.at("memos").is_array());
    EXPECT_TRUE(o.at("end").is_null());
  }
  const auto& missed = j[0];
  EXPECT_EQ(missed["text"], "Missed sticky bill");
  EXPECT_EQ(missed["date"], "2024-03-01");
  EXPECT_EQ(missed["due"], "2024-03-15");
  EXPECT_EQ(missed["days_left"], -14);
  EXPECT_EQ(missed["frequency"], "M");
  EXPECT_EQ(missed["sticky"], true);
  EXPECT_EQ(missed["missed"], true);
  EXPECT_EQ(missed["category"], "B");
  EXPECT_EQ(missed["category_description"], "Bills \xC3\xA4");
  const auto& weekday = j[2];
  EXPECT_EQ(weekday["frequency"], "2W");
  EXPECT_EQ(weekday["warning_in_weekdays"], true);
  EXPECT_EQ(weekday["weekday"], "Saturday");
  EXPECT_EQ(weekday["days_left"], 1);
  const auto& memo = j[3];
  EXPECT_EQ(memo["memos"], nlohmann::json::array({"Memo one", "Memo three"}));
  EXPECT_EQ(memo["missed"], false);
  EXPECT_EQ(nlohmann::json::parse(AgendaJson({}, cal::Today())), nlohmann::json::array());
}

// Event texts go to terminals: every control byte a file may hold (an escape
// sequence added by any script) is written as the glyph the full screen shows;
// the JSON keeps the bytes, escaped as JSON escapes them.
TEST_F(Agenda, ControlBytesShowAsTheirGlyphs) {
  std::string controls;
  for (int c = 1; c < 0x20; ++c)
    if (c != '\n' && c != '\r' && c != 0x1C) controls += static_cast<char>(c);  // line ends, memo mark
  controls += '\x7F';
  Load({"03/15/2024 O 0 Pay \x1B[2J\x1B]0;x\x07\x1B[31mRED\x1CMemo " + controls.substr(0, 20),
        "03/15/2024 O 0 " + controls.substr(20)});
  const auto events = AgendaEvents(evlist::List, cal::Today(), '*', -1);
  ASSERT_EQ(events.size(), 2u);
  const std::string out = AgendaText(events, cal::Today(), true);
  for (char c : out)
    EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) << static_cast<int>(c);
  EXPECT_NE(out.find("Pay \u2190[2J\u2190]0;x\u2022\u2190[31mRED"), std::string::npos) << out;
  for (char c : controls) EXPECT_NE(out.find(text::GlyphUtf8(static_cast<unsigned char>(c))), std::string::npos) << int(c);
  const nlohmann::json j = nlohmann::json::parse(AgendaJson(events, cal::Today()));
  EXPECT_EQ(j[1]["text"], "Pay \x1B[2J\x1B]0;x\x07\x1B[31mRED");  // the controls sort first
}

// An every-n-days event restarts from the day of the run that moves it on. Run on
// 30 days in a row without saving, the agenda lists every day what opening and
// saving the file each day would have given; the full screen's own rule stays.
TEST_F(Agenda, ThirtyDaysWithoutSavingGiveTheDatesOfDailySaves) {
  // Written on 1 March 2024; one every-3-days date already lay before that day.
  const std::vector<std::string> file{
      "03/01/2024 2D 0 Every two days",   "02/20/2024 3D 1 Every three, older", "03/02/2024 5D 2 Every five",
      "03/01/2024 D 0 Daily",             "03/01/2024 W 1 Weekly",              "02/27/2024 2D+ 0 Sticky two",
      "03/04/2024 7D 3 Every seven",      "03/10/2024 O 0 Once",                "03/01/2024 2Tu 0 Floating"};
  const cal::DayNumber written = cal::DayNumberOf(3, 1, 2024);
  std::vector<std::string> saved = file;  // the file as daily saves leave it
  const auto agendaOf = [](const evlist::EventList& list) {
    return AgendaText(AgendaEvents(list, cal::Today(), '*', 40), cal::Today(), false) + "active " +
           std::to_string(list.AnyActive);
  };
  for (int day = 1; day <= 30; ++day) {
    SetDate(2024, 3, day);
    cal::InitToday();
    evlist::ListUI& ui = listdialogs::ScreenUI();
    // The full screen, opened and saved today.
    Load(saved);
    const std::string screen = agendaOf(evlist::List);
    saved.clear();
    for (const ev::EventRecord* e = evlist::List.First; e; e = e->Next)
      if (!e->Deleted) saved.push_back(rec::FormatRecordLine(*e));
    // The agenda on the file as it was written.
    evlist::ReleaseList(false);
    WriteFile(FileName(), Lines(file));
    evfile::LoadEventFile(FileName(), ui);
    for (ev::EventRecord* e = evlist::List.First; e; e = e->Next) rec::CatchUpAsDailyRuns(*e, written, cal::Today());
    bool useHistory = false;
    evlist::BringUpToDate(ui, useHistory);
    EXPECT_EQ(agendaOf(evlist::List), screen) << "03/" << day << "/2024";
  }
  // Without the catch-up, the agenda would restart the every-two-days event today.
  SetDate(2024, 3, 20);
  cal::InitToday();
  ev::EventRecord r;
  ASSERT_FALSE(rec::ParseRecordLine("03/01/2024 2D 0 x", r).Failed);
  rec::CatchUpAsDailyRuns(r, written, cal::Today());
  EXPECT_EQ(r.DueDate, (cal::CalendarDate{3, 21, 2024}));  // 1st, 3rd, ... 19th, 21st
  ASSERT_FALSE(rec::ParseRecordLine("02/20/2024 3D 0 x", r).Failed);
  rec::CatchUpAsDailyRuns(r, written, cal::Today());
  EXPECT_EQ(r.DueDate, (cal::CalendarDate{3, 21, 2024}));  // restarted on the 1st: 3rd, 6th, ... 21st
}

TEST(AgendaWords, ReadOutputRequest) {
  OutputRequest r;
  EXPECT_FALSE(ReadOutputRequest("/NQ WORK.DAT", r));
  ASSERT_TRUE(ReadOutputRequest("/DEFCAT:B --agenda --days 7 --category b --json --memos WORK.DAT", r));
  EXPECT_TRUE(r.Error.empty());
  EXPECT_TRUE(r.Agenda && r.Json && r.Memos && !r.Export);
  EXPECT_EQ(r.Days, 7);
  EXPECT_EQ(r.Category, 'B');
  EXPECT_EQ(r.OptionText, "/DEFCAT:B WORK.DAT");
  ASSERT_TRUE(ReadOutputRequest("--export-ics /tmp/out.ics /NQ", r));
  EXPECT_TRUE(r.Export && r.Error.empty());
  EXPECT_EQ(r.IcsFile, "/tmp/out.ics");
  EXPECT_EQ(r.OptionText, "/NQ");
  ASSERT_TRUE(ReadOutputRequest("--export-ics /NQ", r));
  EXPECT_EQ(r.IcsFile, "");
  EXPECT_EQ(r.OptionText, "/NQ");
  for (const char* bad :
       {"--agenda --days", "--agenda --days x", "--agenda --category ab", "--agenda --category !",
        "--agenda --bogus", "--agenda --export-ics", "--export-ics --json"}) {
    ASSERT_TRUE(ReadOutputRequest(bad, r)) << bad;
    EXPECT_FALSE(r.Error.empty()) << bad;
  }
}

// Whole runs of the program on today's real date, in a scratch directory.
class AgendaRun : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClock(nullptr);
    cal::InitToday();
  }
  // Runs lorvet with the arguments; returns standard output, and standard error in err.
  std::string Run(const std::string& args, int& code, std::string* err = nullptr) {
    const std::string errFile = dir / "stderr.txt";
    const std::string cmd = "cd '" + dir.Path() + "' && env -u LORVET DPATH= XDG_CONFIG_HOME='" + dir.Path() +
                            "/config' " + LORVET_PATH + " " + args + " 2>'" + errFile + "' </dev/null";
    int st = 0;
    const std::string out = testing::CommandOutput(cmd, st);
    code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (err) *err = testing::ReadFile(errFile);
    std::remove(errFile.c_str());
    return out;
  }
  static std::string InDays(int n) {
    cal::CalendarDate d = cal::TodayDate();
    for (int i = 0; i < n; ++i) rec_NextDay(d);
    return cal::DateText(d);
  }
  static void rec_NextDay(cal::CalendarDate& d) {
    if (++d.Day > cal::DaysInMonth(d.Month, d.Year)) {
      d.Day = 1;
      if (++d.Month > 12) {
        d.Month = 1;
        ++d.Year;
      }
    }
  }
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    FILE* p = popen(("ls -a '" + dir.Path() + "'").c_str(), "r");
    char buf[512];
    while (fgets(buf, sizeof buf, p)) names.push_back(buf);
    pclose(p);
    return names;
  }
  testing::ScratchDir dir;
};

TEST_F(AgendaRun, ExitCodesOutputAndNothingWritten) {
  // A yearly event from twenty years ago moves to 50 days from today.
  cal::CalendarDate old = cal::SplitDateText(InDays(50));
  old.Year = static_cast<std::int16_t>(old.Year - 20);
  if (old.Month == 2 && old.Day == 29) old.Day = 28;
  const std::string events = cal::DateText(old) + " Y 0 Old yearly\r\n" + InDays(0) +
                             " O 0 Due today\r\nnot a record\r\n" + InDays(10) + " O 2 Later\r\n";
  WriteFile(dir / "LORVETER.DAT", events);
  const auto before = Listing();
  int code = -1;
  std::string err;
  const std::string out = Run("--agenda", code, &err);
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("Due today"), std::string::npos) << out;
  EXPECT_EQ(out.find("Later"), std::string::npos);
  EXPECT_EQ(out.find("\x1b"), std::string::npos);  // no terminal codes
  // One warning for the bad line, nothing else.
  EXPECT_NE(err.find("line 3 skipped"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Nothing written: no run file, no history, the event file as it was.
  EXPECT_EQ(Listing(), before);
  EXPECT_EQ(testing::ReadFile(dir / "LORVETER.DAT"), events);

  EXPECT_EQ(nlohmann::json::parse(Run("--agenda --days 10 --json", code)).size(), 2u);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(nlohmann::json::parse(Run("--agenda --days 50 --json", code)).size(), 3u);

  WriteFile(dir / "OTHER.DAT", InDays(20) + " O 2 Later\r\n");
  EXPECT_EQ(Run("--agenda OTHER.DAT", code), "");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Run("--agenda --json OTHER.DAT", code), "[]\n");
  EXPECT_EQ(code, 1);

  // The export: to a file (nothing on standard output) or to standard output.
  EXPECT_EQ(Run("--export-ics out.ics", code), "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testing::ReadFile(dir / "out.ics").rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  EXPECT_EQ(Run("--export-ics -", code).rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  EXPECT_NE(Run("--export-ics", code).find("SUMMARY:Due today\r\n"), std::string::npos);
  // A FILE that is not a calendar, such as the event file, is never written over.
  for (const char* target : {"LORVETER.DAT", "OTHER.DAT"}) {
    const std::string before = testing::ReadFile(dir / target);
    EXPECT_EQ(Run(std::string("--export-ics ") + target, code, &err), "");
    EXPECT_EQ(code, 2) << target;
    EXPECT_NE(err.find("not an iCalendar file"), std::string::npos) << err;
    EXPECT_EQ(testing::ReadFile(dir / target), before) << target;
  }
  mkdir((dir / "ADIR").c_str(), 0700);
  Run("--export-ics ADIR", code, &err);
  EXPECT_EQ(code, 2) << err;
  std::remove((dir / "out.ics").c_str());
  rmdir((dir / "ADIR").c_str());

  // Errors: no such file, not a regular file, wrong words; one line each.
  for (const char* args :
       {"--agenda MISSING.DAT", "--agenda FIFO.DAT", "--agenda --days", "--agenda --what"}) {
    mkfifo((dir / "FIFO.DAT").c_str(), 0600);
    EXPECT_EQ(Run(args, code, &err), "") << args;
    EXPECT_EQ(code, 2) << args;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << ": " << err;
  }
}

// The program takes the day the event file was last written from the file: an
// every-three-days event due 12 days before, in a file written then, came due
// again today for someone who opened the file every day (not in two days).
TEST_F(AgendaRun, EveryNDaysFromTheDayTheFileWasWritten) {
  const std::int64_t today = cal::GregorianDay(cal::TodayDate());
  const cal::CalendarDate then = cal::GregorianDate(today - 12);
  WriteFile(dir / "LORVETER.DAT", cal::DateText(then) + " 3D 0 Every three\r\n");
  std::tm noon{};
  noon.tm_year = then.Year - 1900;
  noon.tm_mon = then.Month - 1;
  noon.tm_mday = then.Day;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const std::time_t written = std::mktime(&noon);
  const struct utimbuf times{written, written};
  ASSERT_EQ(utime((dir / "LORVETER.DAT").c_str(), &times), 0);
  int code = -1;
  const nlohmann::json j = nlohmann::json::parse(Run("--agenda --days 5 --json", code));
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["days_left"], 0);
}

// Arguments outside the output modes, and output that cannot be written.
TEST_F(AgendaRun, UnknownWordsShortOptionsAndFailedOutput) {
  WriteFile(dir / "LORVETER.DAT", InDays(0) + " O 0 Due today\r\n");
  int code = -1;
  std::string err;
  EXPECT_EQ(Run("-h", code).rfind("Usage: lorvet", 0), 0u);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Run("-V", code).rfind("Lorvet", 0), 0u);
  EXPECT_EQ(code, 0);
  // An unknown --word never names a new event file: the usage, on standard error.
  const auto before = Listing();
  for (const char* args : {"--memos", "--agnda", "/NQ --agenda-all WORK.DAT", "--"}) {
    EXPECT_EQ(Run(args, code, &err), "") << args;
    EXPECT_EQ(code, 2) << args;
    EXPECT_NE(err.find("unknown option"), std::string::npos) << args << ": " << err;
    EXPECT_NE(err.find("Usage: lorvet"), std::string::npos) << args;
  }
  EXPECT_EQ(Listing(), before);
  // A full disk: one line and exit code 2, from both modes.
  for (const char* args : {"--agenda", "--export-ics -", "--export-ics"}) {
    Run(std::string(args) + " >/dev/full", code, &err);
    EXPECT_EQ(code, 2) << args;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << ": " << err;
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  }
  // A reader that has gone (| head -1): no message, the usual exit code.
  const std::string errFile = dir / "stderr.txt", codeFile = dir / "code.txt";
  for (const char* args : {"--agenda", "--export-ics -"}) {
    int st = 0;
    testing::CommandOutput("cd '" + dir.Path() + "' && { env -u LORVET DPATH= XDG_CONFIG_HOME='" + dir.Path() +
                               "/config' " + LORVET_PATH + " " + args + " 2>'" + errFile + "' </dev/null; echo $? >'" +
                               codeFile + "'; } | true",
                           st);
    EXPECT_EQ(testing::ReadFile(codeFile), "0\n") << args;
    EXPECT_EQ(testing::ReadFile(errFile), "") << args;
    std::remove(errFile.c_str());
    std::remove(codeFile.c_str());
  }
}

}  // namespace
}  // namespace lv::app
