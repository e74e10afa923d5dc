// Another program wrote the event file while the list was open: its changes are
// merged at the save (and on coming back from the shell), none of either side lost.
#include "core/filemerge.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>

#include "core/enginereset.hpp"
#include "core/eventfile.hpp"
#include "core/eventlist.hpp"
#include "core/history.hpp"
#include "core/recordline.hpp"
#include "fakelistui.hpp"
#include "platform/clock.hpp"
#include "testutil.hpp"

namespace lv::evfile {

using ev::EventRecord;
using evlist::List;
using testing::FakeListUI;
using testing::ScratchDir;

class FileMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(1992, 6, 15);
    core::ResetRunState();
    hist::History.HistoryFileName = dir / "LORVETER.HST";
  }
  void TearDown() override {
    core::ResetRunState();
    platform::SetClock(nullptr);
  }
  std::string Name() const { return dir / "LORVETER.DAT"; }

  // What lorvet does at start: load, bring up to date, sort, remember the forms.
  void Open(const std::string& contents) {
    testing::WriteFile(Name(), contents);
    evlist::ReleaseList(false);
    LoadEventFile(Name(), ui);
    evlist::BringUpToDate(ui, useHistory);
    evlist::SortEvents(ui);
    RememberUpdatedForms();
    List.ListChanged = false;
  }
  // Another program rewrites the file (a new file renamed over it, as lorvupd does).
  void OtherWrites(const std::string& contents) {
    testing::WriteFile(Name() + ".other", contents);
    ASSERT_EQ(std::rename((Name() + ".other").c_str(), Name().c_str()), 0);
  }
  EventRecord* Find(const std::string& text) {
    for (EventRecord* r = List.First; r; r = r->Next)
      if (r->Text == text) return r;
    return nullptr;
  }
  void Add(const std::string& line) {
    EventRecord* r = evlist::AppendRecord();
    ASSERT_FALSE(rec::ParseRecordLine(line, *r).Failed);
    ++List.EventCount;
    List.ListChanged = true;
  }
  std::string SaveAndRead(SaveOutcome* out = nullptr) {
    const SaveOutcome outcome = SaveEventFile(Name(), false, ui, &useHistory);
    EXPECT_TRUE(outcome.File.Ok());
    if (out) *out = outcome;
    return testing::ReadFile(Name());
  }

  ScratchDir dir;
  FakeListUI ui;
  bool useHistory = true;
};

// Every kind of change on both sides at once; each event ends up in the file once,
// the user's form edit and the other program's change of the same event both.
TEST_F(FileMergeTest, ChangesOfBothSidesAreAllSaved) {
  Open(
      "06/20/1992 O 0 Alpha\r\n"
      "06/21/1992 O 0 Bravo\r\n"
      "06/22/1992 O 0 Charlie\r\n"
      "06/23/1992 O 0 Delta\r\n"
      "06/01/1992 W 0 Gym\r\n.Cat:H\r\n"
      "06/24/1992 O 0 Echo\r\n");
  // This run: Alpha edited with the form, Delta deleted, an event added.
  EventRecord* alpha = Find("Alpha");
  ASSERT_NE(alpha, nullptr);
  alpha->Text = "Alpha mine";
  alpha->EditedInRun = true;
  evlist::RemoveRecord(Find("Delta"));
  Add("06/30/1992 O 0 Mine");
  // The other program: Alpha and Bravo changed, Charlie removed, Gym brought up
  // to date as this run did, two events and a line that does not load added.
  OtherWrites(
      "06/20/1992 O 0 Alpha theirs\r\n"
      "06/21/1992 O 0 Bravo changed\r\n"
      "06/23/1992 O 0 Delta\r\n"
      "06/15/1992 W       0000  Gym\r\n.Cat:H\r\n"
      "06/24/1992 O 0 Echo\r\n"
      "06/01/1992 O 0 Past new\r\n"
      "06/25/1992 O 0 Foxtrot\r\n"
      "13/45/1992 O 0 Bad date\r\n");
  SaveOutcome outcome;
  EXPECT_EQ(SaveAndRead(&outcome),
            "06/15/1992 W       0000  Gym\r\n.Cat:H\r\n"
            "06/20/1992 O       0000  Alpha mine\r\n"
            "06/20/1992 O       0000  Alpha theirs\r\n"
            "06/21/1992 O       0000  Bravo changed\r\n"
            "06/24/1992 O       0000  Echo\r\n"
            "06/25/1992 O       0000  Foxtrot\r\n"
            "06/30/1992 O       0000  Mine\r\n"
            "13/45/1992 O 0 Bad date\r\n");
  EXPECT_TRUE(outcome.Merge.Changed);
  EXPECT_EQ(outcome.Merge.Added, 4);    // Alpha theirs, Bravo changed, Past new, Foxtrot
  EXPECT_EQ(outcome.Merge.Removed, 2);  // Bravo, Charlie
  EXPECT_EQ(outcome.Merge.Kept, 1);     // Alpha mine
  EXPECT_EQ(outcome.File.Saved, 7);
  // The merged event that had passed leaves its history like a loaded one.
  EXPECT_EQ(outcome.HistoryAdded, 3);
  EXPECT_EQ(testing::ReadFile(dir / "LORVETER.HST"),
            "06/01/1992 W    0000 Gym\r\n.Cat:H\r\n"
            "06/08/1992 W    0000 Gym\r\n.Cat:H\r\n"
            "06/01/1992 O    0000 Past new\r\n");
  EXPECT_NE(std::find(ui.Messages.begin(), ui.Messages.end(),
                      " 6 events merged from changes made by another program."),
            ui.Messages.end());
}

// Identical events count one by one: one copy removed or added there is one
// copy removed or added here.
TEST_F(FileMergeTest, IdenticalRecordsCountOneByOne) {
  const struct {
    const char* other;
    int twins;
  } cases[] = {
      {"06/20/1992 O 0 Twin\r\n", 1},
      {"06/20/1992 O 0 Twin\r\n06/20/1992 O 0 Twin\r\n06/20/1992 O 0 Twin\r\n06/21/1992 O 0 x\r\n", 3},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other);
    Open("06/20/1992 O 0 Twin\r\n06/20/1992 O 0 Twin\r\n");
    List.ListChanged = true;
    OtherWrites(c.other);
    const std::string saved = SaveAndRead();
    std::size_t twins = 0;
    for (std::size_t at = 0; (at = saved.find("Twin", at)) != std::string::npos; ++at) ++twins;
    EXPECT_EQ(twins, static_cast<std::size_t>(c.twins)) << saved;
  }
}

// A file that is as it was loaded is simply written; one that was touched only
// (same lines, continuation lines and lines that did not load included) merges
// nothing and says nothing.
TEST_F(FileMergeTest, UnchangedOrOnlyTouchedFileMergesNothing) {
  Open("06/20/1992 O 0 Alpha\r\n.Cat:B\r\n.Bad:x\r\n06/21/1992 M  0 Beta\r\n");
  platform::File file;
  ASSERT_EQ(platform::OpenFile(Name(), file), platform::FileStatus::Ok);
  EXPECT_FALSE(MergeIfChanged(file, ui, &useHistory).Changed);
  const utimbuf times{1000, 1000};
  ASSERT_EQ(utime(Name().c_str(), &times), 0);
  ui.Messages.clear();
  const MergeResult m = MergeIfChanged(file, ui, &useHistory);
  EXPECT_TRUE(m.Changed);
  EXPECT_EQ(m.Merged(), 0);
  EXPECT_TRUE(ui.Messages.empty() || ui.Messages.back().empty());
  EXPECT_EQ(List.EventCount, 2);
}

// Back from the shell: the list shows what was done there; the user's own
// changes flag stays as it was, automatic updates of the new events are reported.
TEST_F(FileMergeTest, ComingBackFromTheShellMergesIntoTheList) {
  Open("06/20/1992 O 0 Alpha\r\n");
  OtherWrites("06/20/1992 O 0 Alpha\r\n06/01/1992 M 0 Rent\r\n.Cat:B\r\n");
  const MergeResult m = MergeChangedFile(Name(), ui, &useHistory);
  EXPECT_EQ(m.Added, 1);
  EXPECT_TRUE(m.Automatic);  // Rent moved to 07/01
  EXPECT_FALSE(List.ListChanged);
  ASSERT_NE(Find("Rent"), nullptr);
  EXPECT_EQ(Find("Rent")->DueDate, (cal::CalendarDate{7, 1, 1992}));
  EXPECT_EQ(Find("Rent")->Category, 'B');
  EXPECT_EQ(List.EventCount, 2);
  // The merged file is now the one the list holds: the same check finds nothing.
  EXPECT_FALSE(MergeChangedFile(Name(), ui, &useHistory).Changed);
  // The next change is measured against it: Rent removed there goes here too.
  OtherWrites("06/20/1992 O 0 Alpha\r\n");
  EXPECT_EQ(MergeChangedFile(Name(), ui, &useHistory).Removed, 1);
  EXPECT_EQ(Find("Rent"), nullptr);
  // A list that does not hold the whole file is never merged into.
  List.Incomplete = true;
  OtherWrites("06/20/1992 O 0 Alpha\r\n06/21/1992 O 0 New\r\n");
  EXPECT_FALSE(MergeChangedFile(Name(), ui, &useHistory).Changed);
}

// A list with no room left keeps what another program added as lines, written back
// unchanged: the merge never drops an event for want of room.
TEST_F(FileMergeTest, AFullListKeepsTheAddedEventsAsLines) {
  setenv("LORVET_CAPACITY", "2", 1);
  Open("06/20/1992 O 0 Alpha\r\n06/21/1992 O 0 Beta\r\n");
  OtherWrites("06/20/1992 O 0 Alpha\r\n06/21/1992 O 0 Beta\r\n07/04/1992 Y 0 Picnic\r\n.Cat:B\r\n");
  Find("Beta")->Text = "Beta moved";
  Find("Beta moved")->EditedInRun = true;
  List.ListChanged = true;
  SaveOutcome outcome;
  const std::string saved = SaveAndRead(&outcome);
  unsetenv("LORVET_CAPACITY");
  EXPECT_TRUE(outcome.Merge.Changed);
  EXPECT_EQ(outcome.Merge.Added, 0);
  EXPECT_NE(saved.find("Alpha"), std::string::npos);
  EXPECT_NE(saved.find("Beta moved"), std::string::npos);
  EXPECT_NE(saved.find("07/04/1992 Y 0 Picnic\r\n.Cat:B\r\n"), std::string::npos) << saved;
}

// A save that fails after merging leaves the other program's file as it was and the
// merged list in memory, so that the next save writes both sides.
TEST_F(FileMergeTest, AFailedSaveAfterAMergeKeepsBothSides) {
  useHistory = false;
  Open("06/20/1992 O 0 Alpha\r\n");
  const std::string theirs = "06/20/1992 O 0 Alpha\r\n06/22/1992 O 0 Theirs\r\n";
  OtherWrites(theirs);
  Add("06/23/1992 O 0 Mine");
  // A file-size limit below the merged file: the new file cannot be written.
  SaveOutcome failed;
  {
    const testing::FileSizeLimit limit(40);
    ASSERT_TRUE(limit.Active());
    failed = SaveEventFile(Name(), false, ui, &useHistory);
  }
  EXPECT_FALSE(failed.File.Ok());
  EXPECT_TRUE(failed.Merge.Changed);
  EXPECT_EQ(failed.Merge.Added, 1);
  EXPECT_EQ(testing::ReadFile(Name()), theirs);
  ASSERT_NE(Find("Theirs"), nullptr);
  ASSERT_NE(Find("Mine"), nullptr);
  EXPECT_TRUE(List.ListChanged);

  const std::string saved = SaveAndRead();
  for (const char* text : {"Alpha", "Theirs", "Mine"}) EXPECT_NE(saved.find(text), std::string::npos) << text;
}

// The writer and the recorded form agree, continuation lines that did not load included.
TEST_F(FileMergeTest, RecordFormIsWhatTheSaveWrites) {
  Open("06/20/1992 M+ 3w Rent\r\n.Cat:b To:12/31/1992\r\n.Bad:x\r\n");
  ASSERT_NE(List.First, nullptr);
  EXPECT_EQ(RecordForm(*List.First), "06/20/1992 M+      0003W Rent\n.To:12/31/1992 Cat:B\n.Bad:x");
  List.ListChanged = true;
  EXPECT_EQ(SaveAndRead(), "06/20/1992 M+      0003W Rent\r\n.To:12/31/1992 Cat:B\r\n.Bad:x\r\n");
}

}  // namespace lv::evfile
