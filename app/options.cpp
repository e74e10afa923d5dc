// Start-up options: tokeniser, option words, the three sources and the option file.
#include "app/options.hpp"

#include <array>
#include <optional>

#include "app/rundefaults.hpp"
#include "core/category.hpp"
#include "core/paths.hpp"
#include "platform/env.hpp"
#include "platform/file.hpp"
#include "platform/fs.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/dialog.hpp"
#include "tui/mouse.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::app {

std::string OptionFileEventWord;

namespace {

constexpr const char* OptionFileBaseName = "LORVETER.OPT";

std::string gStartupOptionText;

bool Contains(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

bool IsRootDirectory(const std::string& dir) { return platform::ExpandPath(dir) == "/"; }

// A word that names an existing file or directory, or a new name in an existing
// directory other than the root, is a path rather than option words.
// A new name never holds a blank: blanks are taken only inside directories.
bool IsPathWord(const std::string& word) {
  if (!Contains(word, '/')) return false;
  if (word.size() > platform::MaxPathLength) return false;
  // The root itself is never a file name: a lone slash is an empty option.
  if (IsRootDirectory(word)) return false;
  if (platform::StatPath(word)) return true;
  const std::size_t last = word.rfind('/');
  if (Contains(std::string_view(word).substr(last + 1), ' ')) return false;
  const std::string dir = word.substr(0, last);
  if (dir.empty() || IsRootDirectory(dir)) return false;
  return platform::IsDirectoryPath(dir);
}

void SplitWord(std::string_view word, OptionTokens& out) {
  const std::size_t slash = word.find('/');
  if (slash != 0) out.ParameterWord.emplace_back(word.substr(0, slash));
  if (slash == std::string_view::npos) return;
  std::size_t p = slash;
  while (p != std::string_view::npos) {
    const std::size_t next = word.find('/', p + 1);
    const std::size_t end = next == std::string_view::npos ? word.size() : next;
    out.OptionToken.push_back(text::UpperCase(word.substr(p + 1, end - p - 1)));
    p = next;
  }
}

struct FlagWord {
  const char* on;
  const char* off;
  bool* flag;
};

// The on/off words in the order they are tested.
std::array<FlagWord, 15> FlagWords() {
  SettingsRecord& s = Settings;
  return {{{"A", "NA", &s.AutoSave},
           {"B", "NB", &s.Backup},
           {"CE", "NCE", &s.ConfirmExpire},
           {"H", "NH", &s.UseHistory},
           {"O", "NO", &s.OnceMode},
           {"Q", "NQ", &s.QuickMode},
           {"S", "NS", &s.Sound},
           {"SD", "NSD", &s.StickyDef},
           {"SH", "NSH", &s.SepHist},
           {"SMR", "NSMR", &s.SoftMouse},
           {"STL", "NSTL", &s.SolidTitle},
           {"X", "NX", &s.ExpandingBoxes},
           {"V", "NV", &s.VgaMode},
           {"COLOR", "MONO", &s.ColorDisplay},
           {"WARNDEF:WEEK", "WARNDEF:CAL", &s.WarnWeekday}}};
}

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Characters from 1-based position `from`, at most n of them, trimmed.
std::string ValuePart(const std::string& token, std::size_t from, std::size_t n) {
  if (token.size() < from) return {};
  return text::Trim(std::string_view(token).substr(from - 1, n));
}

// Each returns the detail text of an invalid value; nullopt when it was applied.
using Detail = std::optional<std::string>;

Detail ApplyDateCheck(const std::string& token) {
  if (token == "ND") {
    Settings.DateCheckDays = 0;
    return std::nullopt;
  }
  // Only "D:" carries a value; "ND" followed by anything is no option.
  const std::string value = ValuePart(token, 3, 7);
  if (token.compare(0, 2, "D:") != 0 || value.empty() || value.size() > 3 || !AllDigits(value))
    return "Date-check value is invalid";
  Settings.DateCheckDays = static_cast<std::int16_t>(text::TextToInt(value));
  return std::nullopt;
}

Detail ApplyWarnDays(const std::string& token) {
  const std::string value = ValuePart(token, 6, 10);
  if (value.empty() || value.size() > 4 || !AllDigits(value)) return "Warning day default is invalid";
  Settings.WarnDays = value;
  return std::nullopt;
}

Detail ApplyDefaultCategory(const std::string& token) {
  const std::string value = text::UpperCase(ValuePart(token, 8, 10));
  if (value.size() != 1 || !ev::IsCategoryCode(value[0])) return "Default category is invalid";
  Settings.DefCat = value[0];
  return std::nullopt;
}

int ColorNumber(const std::string& name, int count) {
  for (int i = 0; i < count; ++i)
    if (name == tui::ColorNames[static_cast<std::size_t>(i)]) return i;
  return -1;
}

Detail ApplyColor(std::string token) {
  for (char& c : token)
    if (c == ',' || c == ':') c = ' ';
  const std::string element = text::Trim(text::GetWord(token, 2)).substr(0, 7);
  if (element == "DEFAULT") {
    tui::SetDefaultColors();
    return std::nullopt;
  }
  int index = -1;
  for (int i = 0; i < tui::ColorElementCount; ++i)
    if (element == tui::ColorElementNames[static_cast<std::size_t>(i)]) index = i;
  if (index < 0) return "\"" + element + "\" is not a valid color field name";
  const std::string fgName = text::Trim(text::GetWord(token, 3)).substr(0, 12);
  const int fg = ColorNumber(fgName, 16);
  if (fg < 0) return "\"" + fgName + "\" is not a valid foreground color";
  const std::string bgName = text::Trim(text::GetWord(token, 4)).substr(0, 12);
  const int bg = ColorNumber(bgName, 8);
  if (bg < 0) return "\"" + bgName + "\" is not a valid background color";
  const tui::ColorPair pair{static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
  tui::ColorTable[static_cast<std::size_t>(index)] = pair;
  // The selection bar's three variants follow the bar itself.
  if (index == tui::CURSOR)
    tui::ColorTable[tui::CURSORP] = tui::ColorTable[tui::CURSORT] = tui::ColorTable[tui::CURSORF] = pair;
  return std::nullopt;
}

// nullopt: applied. Otherwise the token is invalid, with a detail text or none.
std::optional<std::string> ApplyToken(const std::string& token) {
  const auto starts = [&](std::string_view prefix) { return token.compare(0, prefix.size(), prefix) == 0; };
  if (starts("D:") || starts("ND")) return ApplyDateCheck(token);
  if (starts("WARN:")) return ApplyWarnDays(token);
  if (starts("COLOR:")) return ApplyColor(token);
  if (starts("DEFCAT:")) return ApplyDefaultCategory(token);
  for (const FlagWord& w : FlagWords()) {
    if (token == w.on) {
      *w.flag = true;
      return std::nullopt;
    }
    if (token == w.off) {
      *w.flag = false;
      return std::nullopt;
    }
  }
  return std::string();
}

std::string SourceText(OptionSource source) {
  switch (source) {
    case OptionSource::Environment:
      return "in environment variable";
    case OptionSource::OptionFile:
      return "in option file " + Settings.OptionFileName;
    case OptionSource::CommandLine:
      break;
  }
  return "on command-line";
}

std::string Capitalized(std::string_view name) {
  std::string s = text::LowerCase(name);
  if (!s.empty()) s[0] = text::UpCase(s[0]);
  return s;
}

// After a start-up error; false when the run is to end.
bool ContinueAnyway() {
  if (OptionErrorsContinue) return true;
  // The question's bell follows the sound setting as far as it has been read.
  tui::SoundEnabled = Settings.Sound;
  return tui::AnswerContinueAnyway();
}

}  // namespace

OptionTokens TokeniseOptionText(std::string_view input, bool blanksInPaths) {
  std::string s(input);
  for (char& c : s)
    if (c == '\t') c = ' ';
  s = text::Trim(s);

  // Word boundaries, so that runs of words keep their own spacing. On the command line an
  // argument that holds a blank comes in double quotes: it is one word.
  struct Word {
    std::size_t first, end;
    bool quoted;
  };
  std::vector<Word> words;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    if (blanksInPaths && s[i] == '"') {
      std::size_t close = s.find("\" ", i + 1);
      if (close == std::string::npos && s.back() == '"' && s.size() > i + 1) close = s.size() - 1;
      if (close != std::string::npos) {
        words.push_back({i + 1, close, true});
        i = close + 1;
        continue;
      }
    }
    std::size_t j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    words.push_back({i, j, false});
    i = j;
  }

  const auto textOf = [&s, &words](std::size_t first, std::size_t last) {
    return s.substr(words[first].first, words[last].end - words[first].first);
  };
  OptionTokens out;
  std::size_t w = 0;
  while (w < words.size()) {
    if (words[w].quoted) {
      // One argument, blanks and all: a name, unless it is option words after all.
      const std::string arg = textOf(w, w);
      if (!Contains(arg, '/') || IsPathWord(arg)) {
        out.ParameterWord.push_back(arg);
      } else {
        const OptionTokens inner = TokeniseOptionText(arg, false);
        out.ParameterWord.insert(out.ParameterWord.end(), inner.ParameterWord.begin(),
                                 inner.ParameterWord.end());
        out.OptionToken.insert(out.OptionToken.end(), inner.OptionToken.begin(), inner.OptionToken.end());
      }
      ++w;
      continue;
    }
    // The longest run of plain words from here that is a path; a single word is a run.
    std::size_t last = w;
    if (blanksInPaths)
      while (last + 1 < words.size() && !words[last + 1].quoted) ++last;
    while (last > w && !IsPathWord(textOf(w, last))) --last;
    const std::string run = textOf(w, last);
    if (last > w || IsPathWord(run))
      out.ParameterWord.push_back(run);
    else
      SplitWord(run, out);
    w = last + 1;
  }
  return out;
}

// Kept whole: a name longer than a path may be is refused with a message, never cut.
void CaptureCommandTail(std::string_view tail) { gStartupOptionText = std::string(tail); }

const std::string& StartupOptionText() { return gStartupOptionText; }

bool ApplyOptionText(OptionSource source, std::string_view optionText) {
  const OptionTokens tokens = TokeniseOptionText(optionText, source == OptionSource::CommandLine);
  if (!tokens.ParameterWord.empty() && source == OptionSource::OptionFile)
    OptionFileEventWord = tokens.ParameterWord.front();
  if (!tokens.ParameterWord.empty()) {
    // Only the first plain word counts. A name too long to handle is refused, never cut.
    const std::string name = paths::LocateFile(tokens.ParameterWord.front());
    if (name.size() > platform::MaxPathLength) {
      tui::WriteLine("Event file name is longer than " + text::IntToText(platform::MaxPathLength) +
                     " characters");
      if (!ContinueAnyway()) return false;
    } else {
      Settings.EventFileName = name;
      Settings.EventFileDir = paths::IsDirectory(name) ? name : paths::DirOf(name);
    }
  }
  for (const std::string& token : tokens.OptionToken) {
    if (source == OptionSource::OptionFile && (token == "COLOR" || token == "MONO"))
      OptionFileColorWord = true;
    const std::optional<std::string> detail = ApplyToken(token);
    if (!detail) continue;
    if (!detail->empty()) tui::WriteLine(*detail);
    tui::WriteLine("Invalid start-up option: \"/" + token + "\" " + SourceText(source));
    if (!ContinueAnyway()) return false;
  }
  return true;
}

bool ReadStartupOptions() {
  ColorDisplayChanged = false;
  OptionFileColorWord = false;
  ColorsChanged = false;
  Settings.EventFileName = "LORVETER.DAT";
  const std::string commandLine = gStartupOptionText;

  // Kept as given, so that a path in it names its file exactly.
  const std::string environment = platform::GetEnv("LORVET");
  if (!text::Trim(environment).empty() && !ApplyOptionText(OptionSource::Environment, environment))
    return false;

  OptionFileEventWord.clear();
  Settings.OptionFileName = paths::LocateFile(OptionFileBaseName);
  // A copy that cannot be written was saved to the per-user directory: that one
  // holds the changes.
  if (paths::IsPlainFile(Settings.OptionFileName) && !platform::IsWritableFile(Settings.OptionFileName)) {
    const std::string own = paths::JoinPath(paths::UserDirectory(), OptionFileBaseName);
    if (paths::IsPlainFile(own)) Settings.OptionFileName = platform::ExpandPath(own);
  }
  platform::File file;
  platform::FileStatus status;
  {
    platform::OpenModeGuard mode(platform::ReadShared);
    status = platform::OpenFile(Settings.OptionFileName, file);
  }
  if (status == platform::FileStatus::Ok) {
    platform::LineReader reader(file);
    std::string line;
    while (reader.Next(line)) {
      if (line.size() > text::MaxTextLength) line.resize(text::MaxTextLength);
      if (!ApplyOptionText(OptionSource::OptionFile, line)) return false;
    }
    const bool failed = reader.Failed();
    file.Close();
    if (failed) {
      tui::WriteLine("Error reading option file");
      if (!ContinueAnyway()) return false;
    }
  }

  if (!ApplyOptionText(OptionSource::CommandLine, commandLine)) return false;

  QuickModeActive = Settings.QuickMode;
  ApplyToolkitSettings();
  return true;
}

std::vector<std::string> OptionFileLines() {
  const SettingsRecord& s = Settings;
  std::string line1;
  const auto item = [&line1](bool on, const char* onWord, const char* offWord) {
    line1 += " /";
    line1 += on ? onWord : offWord;
  };
  item(s.AutoSave, "A", "NA");
  item(s.Backup, "B", "NB");
  item(s.ConfirmExpire, "CE", "NCE");
  item(s.UseHistory, "H", "NH");
  if (KeepOnceMode) item(s.OnceMode, "O", "NO");
  if (KeepQuickMode) item(s.QuickMode, "Q", "NQ");
  item(s.Sound, "S", "NS");
  item(s.StickyDef, "SD", "NSD");
  item(s.SepHist, "SH", "NSH");
  item(s.SoftMouse, "SMR", "NSMR");
  item(s.SolidTitle, "STL", "NSTL");
  item(s.VgaMode, "V", "NV");
  item(s.ExpandingBoxes, "X", "NX");

  std::string line2 = s.WarnWeekday ? " /WarnDef:Week" : " /WarnDef:Cal";
  line2 += " /DefCat:" + std::string(1, s.DefCat);
  line2 += " /Warn:" + s.WarnDays;
  line2 += s.DateCheckDays == 0 ? " /ND" : " /D:" + text::IntToText(s.DateCheckDays);
  if (ColorDisplayChanged || OptionFileColorWord) line2 += s.ColorDisplay ? " /Color" : " /Mono";

  std::vector<std::string> lines{line1.substr(1), line2.substr(1)};
  for (std::size_t i = 0; i < tui::ColorElementCount; ++i) {
    const tui::ColorPair pair = tui::ColorTable[i];
    lines.push_back("/Color:" + Capitalized(tui::ColorElementNames[i]) + ":" +
                    Capitalized(tui::ColorNames[pair.fg]) + "," + Capitalized(tui::ColorNames[pair.bg]));
  }
  if (!OptionFileEventWord.empty()) lines.push_back(OptionFileEventWord);
  return lines;
}

std::string OptionFileTarget() {
  const std::string& name = Settings.OptionFileName;
  const std::string dir = paths::DirOf(name);
  const bool writable = !name.empty() && platform::IsWritableDirectory(dir.empty() ? "." : dir) &&
                        (!paths::IsPlainFile(name) || platform::IsWritableFile(name));
  if (writable) return name;
  return platform::ExpandPath(paths::JoinPath(paths::UserDirectory(), OptionFileBaseName));
}

bool WriteOptionFile() {
  const std::string target = OptionFileTarget();
  if (target != Settings.OptionFileName) {
    const std::string dir = paths::DirOf(target);
    if (!dir.empty() && !platform::IsDirectoryPath(dir)) platform::MakeDirectories(dir);
    Settings.OptionFileName = target;
  }
  const std::string& name = Settings.OptionFileName;
  // The old file stays locked against other writers until the new one is in place.
  platform::File original;
  platform::FileStatus status;
  {
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    status = platform::OpenFile(name, original);
  }
  if (status != platform::FileStatus::Ok && status != platform::FileStatus::NotFound) {
    ShowOptionFileError("opening");
    return false;
  }
  platform::Rewrite out;
  if (out.Begin(name) != platform::FileStatus::Ok) {
    ShowOptionFileError("opening");
    return false;
  }
  for (const std::string& line : OptionFileLines()) out.WriteLine(line);
  if (out.Commit() != platform::FileStatus::Ok) {
    ShowOptionFileError("writing");
    return false;
  }
  return true;
}

void ShowOptionFileError(std::string_view action) {
  tui::OpenDialog({.X1 = 10,
                   .Y1 = 10,
                   .X2 = 70,
                   .Y2 = 20,
                   .Title = "Error",
                   .Colors = {tui::WHITE, tui::RED},
                   .Coloring = tui::DialogColoring::Alert,
                   .Clear = false});
  tui::WriteLine();
  tui::WriteText(text::CenterText(
      "Error " + std::string(action) + " option file " + paths::ShortenPath(Settings.OptionFileName, 30),
      tui::WindowWidth));
  tui::PromptOk();
  tui::CloseDialog();
}

}  // namespace lv::app
