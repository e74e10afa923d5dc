// The event list: records, counters, bringing events up to date and the sort.
#include "core/eventlist.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/history.hpp"
#include "core/recurrence.hpp"
#include "platform/env.hpp"
#include "platform/process.hpp"
#include "text/poison.hpp"
#include "text/text.hpp"

namespace lv::evlist {

namespace {

// The records' memory: blocks of many records, handed out in order and taken
// back onto a free list, so that a large file costs one allocation per block
// instead of one per record (and no allocator header per record), and the
// records of a file lie side by side. Blocks are kept for the rest of the run.
constexpr std::size_t kRecordsPerBlock = 512;

struct alignas(EventRecord) RecordSlot {
  unsigned char Bytes[sizeof(EventRecord)];
};

struct RecordBlock {
  RecordBlock* Older = nullptr;
  RecordSlot Slots[kRecordsPerBlock];
};

struct RecordPool {
  RecordBlock* Newest = nullptr;
  std::size_t UsedInNewest = 0;  // slots of the newest block handed out
  void* FreeHead = nullptr;      // a free slot holds the next free one

  void* Take() {
    if (FreeHead) {
      void* slot = FreeHead;
      LORVET_UNPOISON(slot, sizeof(RecordSlot));
      FreeHead = *static_cast<void**>(slot);
      return slot;
    }
    if (!Newest || UsedInNewest == kRecordsPerBlock) {
      RecordBlock* block = new (std::nothrow) RecordBlock;
      if (!block) return nullptr;
      platform::TouchNewMemory(block, sizeof *block);
      block->Older = Newest;
      Newest = block;
      UsedInNewest = 0;
      LORVET_POISON(block->Slots, sizeof block->Slots);
    }
    void* slot = &Newest->Slots[UsedInNewest++];
    LORVET_UNPOISON(slot, sizeof(RecordSlot));
    return slot;
  }

  void Give(void* slot) {
    *static_cast<void**>(slot) = FreeHead;
    FreeHead = slot;
    LORVET_POISON(slot, sizeof(RecordSlot));
  }
};

RecordPool& Pool() {
  static RecordPool pool;
  return pool;
}

EventRecord* NewRecord() {
  void* slot = Pool().Take();
  return slot ? new (slot) EventRecord() : nullptr;
}

void FreeRecord(EventRecord* r) {
  r->~EventRecord();
  Pool().Give(r);
}

}  // namespace

int ComputeRecordCapacity() {
  const std::string v = text::Trim(platform::GetEnv("LORVET_CAPACITY"));
  if (v.empty() || v.size() > 5 ||
      !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return DefaultRecordCapacity;
  const int n = std::stoi(v);
  return n >= 1 && n < DefaultRecordCapacity ? n : DefaultRecordCapacity;
}

void ResetList() {
  EventList& l = List;
  l.First = l.Last = nullptr;
  l.EventCount = 0;
  l.AllocatedCount = 0;
  l.AnyActive = false;
  l.ListChanged = false;
  l.FirstUpdate = true;
  l.Incomplete = false;
  l.OrphanLines.clear();
  l.RejectedLines.clear();
  l.RejectedContinuations.clear();
  l.LoadedIdentity = platform::FileIdentity{};
  l.OthersWrote = false;
  l.LoadedLines.clear();
  l.UpdatedForms.clear();
  l.RecordCapacity = ComputeRecordCapacity();
  hist::ResetHistory();
}

void ReleaseList(bool useHistory) {
  EventRecord* r = List.Last;
  while (r) {
    EventRecord* prev = r->Prev;
    FreeRecord(r);
    r = prev;
  }
  List.First = List.Last = nullptr;
  // Whatever the setting says now, records of a run that is not saved never
  // reach the history file.
  (void)useHistory;
  if (hist::History.HistoryOpen) hist::RollBackHistory();
  ResetList();
}

EventRecord* AppendRecord() {
  EventList& l = List;
  if (l.AllocatedCount >= l.RecordCapacity) return nullptr;
  EventRecord* r = NewRecord();
  if (!r) return nullptr;
  r->Prev = l.Last;
  if (l.Last)
    l.Last->Next = r;
  else
    l.First = r;
  l.Last = r;
  ++l.AllocatedCount;
  return r;
}

EventRecord* RemoveRecord(EventRecord* r) {
  if (!r) return nullptr;
  EventList& l = List;
  EventRecord* following = r->Next ? r->Next : r->Prev;
  if (r->Prev)
    r->Prev->Next = r->Next;
  else
    l.First = r->Next;
  if (r->Next)
    r->Next->Prev = r->Prev;
  else
    l.Last = r->Prev;
  --l.AllocatedCount;
  if (!r->Deleted) --l.EventCount;
  l.RejectedContinuations.erase(r);
  FreeRecord(r);
  return following;
}

bool IsActive(const EventRecord& r) {
  const cal::DayNumber today = cal::Today();
  return !r.Deleted && r.WarnStart <= today && today <= r.DueNumber;
}

namespace {

// " Updating event n to MM/DD/YYYY", for the steps of a large update.
class UpdatingProgress final : public ProgressText {
 public:
  void Write(std::string& out) const override {
    static constexpr char kHead[] = " Updating event ";
    static constexpr char kTo[] = " to ";
    char buf[sizeof kHead + 12 + sizeof kTo + 16];
    char* p = std::copy(kHead, kHead + sizeof kHead - 1, buf);
    p = cal::PutZeroPad(p, Event, 0);
    p = std::copy(kTo, kTo + sizeof kTo - 1, p);
    p = cal::PutDateText(p, Date);
    out.append(buf, p);
  }
  // Changed and shown together.
  void Show(ListUI& ui, int event, const cal::CalendarDate& date) {
    Event = event;
    Date = date;
    ui.ShowProgress(*this);
  }
  int Event = 0;
  cal::CalendarDate Date;
};

}  // namespace

namespace {

// A weekly, two-weekly or four-weekly event moved over all its passed steps at
// once, to the first step on or after today: where no history is written the
// steps between need not be visited. False when the event is not such an event
// or has nothing to skip.
bool SkipPassedWeeks(EventRecord& r, const cal::CalendarDate& today) {
  int weeks = 0;
  if (r.Frequency == ev::Weekly) weeks = 1;
  if (r.Frequency == ev::BiWeekly) weeks = 2;
  if (r.Frequency == ev::QuadWeekly) weeks = 4;
  const cal::CalendarDate& d = r.DueDate;
  if (!weeks || r.Deleted || r.EveryN < 1 || d.Month < 1 || d.Month > 12 || d.Day < 1 ||
      d.Day > cal::DaysInMonth(d.Month, d.Year))
    return false;
  const std::int64_t from = cal::GregorianDay(d);
  const std::int64_t to = cal::GregorianDay(today);
  if (from >= to) return false;
  const std::int64_t step = 7 * weeks * r.EveryN;
  r.DueDate = cal::GregorianDate(from + (to - from + step - 1) / step * step);
  r.DueNumber = cal::DayNumberOf(r.DueDate);
  return true;
}

}  // namespace

void BringUpToDate(ListUI& ui, bool& useHistory, EventRecord* from) {
  EventList& l = List;
  const cal::DayNumber today = cal::Today();
  // The record whose occurrences are being left: between its history lines only
  // the dates change.
  const EventRecord* walked = nullptr;
  const rec::HistoryWriter history = [&](const EventRecord& r) {
    hist::WriteHistoryRecord(r, useHistory, ui, &r == walked);
    walked = &r;
  };
  if (!from) l.AnyActive = false;
  hist::BeginHistoryBatch();
  const bool progress = ui.ShowsProgress();
  UpdatingProgress updating;
  const ProgressShown updatingShown(ui);
  const cal::CalendarDate todayDate = cal::DateOfDayNumber(today);
  int n = 0;
  EventRecord* r = from ? from : l.First;
  while (r) {
    ++n;
    walked = nullptr;
    if (r->EndNumber < today) {
      EventRecord* next = r->Next;
      RemoveRecord(r);
      l.ListChanged = true;
      r = next;
      continue;
    }
    // A record that failed to load has no date worth moving.
    if (!r->Deleted && r->Sticky && !r->StickyAcknowledged && r->DueNumber < today) {
      // The missed date stays in StickyDate until the user expires the event.
      r->DueDate = cal::DateOfDayNumber(today);
      r->DueNumber = today;
      l.ListChanged = true;
      if (progress) updating.Show(ui, n, r->DueDate);
    }
    bool moved = false;
    if ((!useHistory || hist::SuppressHistory) && r->DueNumber < today && SkipPassedWeeks(*r, todayDate)) {
      moved = true;
      l.ListChanged = true;
      if (progress) updating.Show(ui, n, r->DueDate);
    }
    // Most events have nothing passed: the walk (and its step callback) is not set up for them.
    rec::PassedResult left;
    if (!r->Deleted && r->DueNumber < today)
      left = rec::LeavePassedOccurrences(*r, today, history, false, [&] {
        l.ListChanged = true;
        if (progress) updating.Show(ui, n, r->DueDate);
      });
    if (left.Removed) --l.EventCount;
    if (moved && !left.Moved) {
      r->StickyDate = r->DueDate;
      r->StickyNumber = r->DueNumber;
      ev::ComputeWarnStart(*r);
    }
    if (r->DueNumber >= today && !r->Deleted && r->WarnStart <= today) l.AnyActive = true;
    r = r->Next;
  }
  hist::EndHistoryBatch(useHistory, ui);
  if (from) return;
  if (l.FirstUpdate) ui.ShowMessage(" Events updated to current date.");
  l.FirstUpdate = false;
}

void StoreEventValues(EventRecord& r, const EventValues& v, ListUI& ui, bool& useHistory) {
  EventList& l = List;
  r.DueDate = v.DueDate;
  r.DueNumber = cal::DayNumberOf(r.DueDate);
  ev::ApplyFrequency(r, v.Rule);
  r.WarningDays = static_cast<std::int16_t>(v.WarningDays);
  r.WarnInWeekdays = v.WarnInWeekdays;
  if (v.EndDate.Year == 0) {
    r.EndDate = cal::CalendarDate{};
    r.EndNumber = cal::NoEndDate;
  } else {
    r.EndDate = v.EndDate;
    r.EndNumber = cal::DayNumberOf(r.EndDate);
  }
  r.Text = v.Text;
  r.Memos.assign(v.Memo1, v.Memo2, v.Memo3);
  r.StickyDate = r.DueDate;
  r.StickyNumber = r.DueNumber;
  ev::ComputeWarnStart(r);
  r.Sticky = v.Sticky;
  r.Deleted = false;
  r.StickyAcknowledged = false;
  r.Category = v.Category;
  l.ListChanged = true;
  l.FirstUpdate = true;
  const bool suppressed = hist::SuppressHistory;
  hist::SuppressHistory = true;
  BringUpToDate(ui, useHistory);
  hist::SuppressHistory = suppressed;
  if (!r.Sticky) {
    r.StickyDate = r.DueDate;
    r.StickyNumber = r.DueNumber;
  }
}

namespace {

cal::DayNumber SortKey(const EventRecord& r) {
  return r.Sticky && !r.StickyAcknowledged ? r.StickyNumber : r.DueNumber;
}

}  // namespace

bool InOrder(const EventRecord& a, const EventRecord& b) { return !Before(OrderKeyOf(b), OrderKeyOf(a)); }

OrderKey OrderKeyOf(const EventRecord& r) {
  OrderKey k;
  k.Date = SortKey(r);
  k.Frequency = r.Frequency;
  const std::string_view text = std::string_view(r.Text).substr(0, sizeof k.Text);
  k.TextLength = static_cast<std::uint8_t>(text.size());
  text.copy(k.Text, text.size());
  k.Record = &r;
  return k;
}

bool Before(const OrderKey& a, const OrderKey& b) {
  if (a.Date != b.Date) return a.Date < b.Date;
  // Character codes as unsigned bytes, as the file's code page orders them.
  const int c = std::string_view(a.Text, a.TextLength).compare(std::string_view(b.Text, b.TextLength));
  if (c != 0) return c < 0;
  return a.Frequency < b.Frequency;
}

std::pair<std::uint64_t, std::uint64_t> TextOrder(const OrderKey& k) {
  // The characters as unsigned bytes, blanks after the text as 0: a text before
  // one it begins has the smaller length, which comes next.
  unsigned char b[16] = {};
  std::memcpy(b, k.Text, k.TextLength);
  b[10] = k.TextLength;
  b[11] = k.Frequency;
  std::uint64_t hi = 0, lo = 0;
  for (int i = 0; i < 8; ++i) {
    hi = hi << 8 | b[i];
    lo = lo << 8 | b[8 + i];
  }
  return {hi, lo};
}

void SortEvents(ListUI& ui) {
  EventList& l = List;
  if (!l.First || l.EventCount == 0) return;
  std::vector<OrderKey> live;
  std::vector<EventRecord*> dead;
  live.reserve(static_cast<std::size_t>(l.EventCount));
  for (EventRecord* r = l.First; r; r = r->Next) {
    if (r->Deleted)
      dead.push_back(r);
    else
      live.push_back(OrderKeyOf(*r));
  }

  // Strictly before: B may not stand before A. Merging keeps equal records in
  // their order, so the result is the one InOrder's exchanges give.
  if (!std::is_sorted(live.begin(), live.end(), Before)) {
    const std::size_t n = live.size();
    int passes = 0, total = 0;
    for (std::size_t w = 1; w < n; w *= 2) ++total;
    std::vector<OrderKey> merged(n);
    for (std::size_t width = 1; width < n; width *= 2) {
      for (std::size_t lo = 0; lo < n; lo += 2 * width) {
        const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
        std::merge(live.begin() + lo, live.begin() + mid, live.begin() + mid, live.begin() + hi,
                   merged.begin() + lo, Before);
      }
      live.swap(merged);
      ++passes;
      ui.ShowMessage(" Sorting lorveter records - " + std::to_string(passes * 100 / total) + "% complete...");
    }
    EventRecord* prev = nullptr;
    const auto link = [&prev](EventRecord* r) {
      r->Prev = prev;
      if (prev) prev->Next = r;
      prev = r;
    };
    // The keys point at this list's own records, which the sort relinks.
    for (const OrderKey& k : live) link(const_cast<EventRecord*>(k.Record));
    for (EventRecord* r : dead) link(r);
    prev->Next = nullptr;
    l.First = const_cast<EventRecord*>(live.front().Record);
    l.Last = prev;
    l.ListChanged = true;
  }
  ui.ShowMessage("");
}

RemovalQuestion RemovalQuestionFor(const std::string& word, const EventRecord& r) {
  RemovalQuestion q;
  q.Title = "Confirm " + word + " request";
  q.Question = "Do you really want to " + word + " this event?";
  q.Quoted.assign(1, '"').append(text::Trim(r.Text)).push_back('"');
  q.HelpTopic = text::UpperCase(word) == "EXPIRE" ? "Expire" : "Delete";
  return q;
}

}  // namespace lv::evlist
