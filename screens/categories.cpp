// Categories on the screen: the file's error box, the display list, the field check
// and the editor.
#include "screens/categories.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/category.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreenstate.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/dialog.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/picklist.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::categories {

using namespace lv::tui;

namespace {

constexpr const char* AddEditLine = "<<< Add/Edit Category >>>";

// Positions are 1-based, so position 1 reads CategoryCodes[0]; there is no range check, and
// callers pass only 1 to CategoryCount().
char CodeAt(int position) { return cat::CategoryCodes[static_cast<std::size_t>(position - 1)]; }

// A list of the categories, each with its code as hot key; the Add/Edit line last
// when asked for.
std::unique_ptr<PickList> CategoryList(std::string_view title, bool addEditLine, PickList::HelpProc help) {
  // Picked indexes 1 to n are categories in table order, and n + 1 is the Add/Edit line, which
  // callers detect as picked > CategoryCount().
  const int n = cat::CategoryCount();
  // At most 11 items are shown. For example, 5 categories plus the Add/Edit line give shown = 6,
  // so the fourth argument is 18; 20 categories give 11 and 23.
  const int shown = std::min(addEditLine ? n + 1 : n, 11);
  auto list = CreatePickList(22, 6, 57, shown + 12, title, std::move(help));
  for (int i = 1; i <= n; ++i) {
    list->AddPickItem(std::string(1, CodeAt(i)) + " - " + cat::CategoryDescription(i));
    // The code goes through unsigned char so that a code byte above 127 does not become a negative
    // KeyCode.
    list->SetPickItemKey(static_cast<KeyCode>(static_cast<unsigned char>(CodeAt(i))));
  }
  if (addEditLine) list->AddPickItem(AddEditLine);
  list->SetPickControls(ControlCloseBox);
  return list;
}

// The displayed category follows its code through a change of the table; a code
// that went shows "@".
void FollowDisplayedCategory(char shown) {
  // An empty code (0) or a code no longer in the table (position 0) falls back to position 1.
  const int position = shown ? cat::CategoryPosition(shown) : 0;
  mainscreen::CategoryIndex = position > 0 ? position : 1;
}

// Returns 0 when CategoryIndex is outside 1 to CategoryCount(), which FollowDisplayedCategory then
// treats as no code.
char DisplayedCode() {
  const int i = mainscreen::CategoryIndex;
  return i >= 1 && i <= cat::CategoryCount() ? CodeAt(i) : 0;
}

// Only the first character is upcased and checked. A code neither in the table nor accepted as the
// record's own opens the picker until a category is picked or the list is closed; with describe
// set, the description is written 19 columns right of the field.
bool CheckCategoryField(EntryForm& form, std::string& value, std::string& message, bool describe,
                        char ownCode) {
  if (!value.empty()) value[0] = text::UpCase(value[0]);
  // Position 0 means the field is empty or its code is not in the table.
  int position = value.empty() ? 0 : cat::CategoryPosition(value[0]);
  // A record keeps a valid code the table does not hold; it has no description.
  const bool own = position == 0 && !value.empty() && value[0] == ownCode && value[0] != '?' &&
                   ev::IsCategoryCode(value[0]);
  if (position == 0 && !own) {
    for (;;) {
      auto list = CategoryList("Select Category", true, CategoryFieldHelp);
      list->RunPickList();
      const int picked = PickedIndex;
      // PickedIndex 0 means the list was closed without a pick: the field is emptied and the check
      // fails with the prompt message.
      if (picked == 0) {
        list->DonePickList();
        if (describe) {
          GotoXY(form.FieldColumn() + 19, form.FieldRow());
          ClearToEndOfLine();
        }
        value.clear();
        message = "*** Enter Category or ? for list ***";
        return false;
      }
      // The Add/Edit line was picked. The editor may add or remove categories, so the list is
      // rebuilt on the next pass rather than reused.
      if (picked > cat::CategoryCount()) {
        // The list opens again with the changed table.
        EditCategories();
        list->DonePickList();
        continue;
      }
      value = std::string(1, CodeAt(picked));
      position = picked;
      list->DonePickList();
      break;
    }
  }
  // Extra typed characters are dropped: "ab" was upcased to "Ab" above and keeps only "A".
  if (value.size() > 1) value.resize(1);
  if (describe) {
    GotoXY(form.FieldColumn() + 19, form.FieldRow());
    WriteFieldText(cat::CategoryDescription(position));
    ClearToEndOfLine();
  }
  return true;
}

}  // namespace

// The offending line is shown in quotes on the row below the message, and only when it is
// non-empty.
void ShowCategoryFileError(std::string_view word, std::string_view line, std::string_view message) {
  OpenDialog({.X1 = 10,
              .Y1 = 10,
              .X2 = 70,
              .Y2 = 20,
              .Title = std::string(word) + " Category File",
              .Colors = {WHITE, CYAN},
              .Coloring = DialogColoring::Alert,
              .Controls = 0,
              .Clear = false});
  GotoXY(1, 2);
  // The alert colour is pushed and popped around the text so that the dialog's own colours are
  // back before PromptOk draws.
  PushColor();
  SetAlertColor(RED, CYAN);
  WriteText(text::CenterText(message, WindowWidth));
  if (!line.empty()) {
    GotoXY(1, WhereY() + 1);
    WriteText(text::CenterText("\"" + text::Trim(text::PadRight(line, 40)) + "\"", WindowWidth));
  }
  PopColor();
  PromptOk();
  CloseDialog();
}

// Each problem the load reports gets its own dialog, one after another in the order returned.
void LoadCategoryFile(const std::string& eventFileName) {
  for (const cat::CategoryFileProblem& p : cat::LoadCategoryFile(eventFileName))
    ShowCategoryFileError("Loading", p.line, p.message);
}

bool SaveCategoryFile() {
  // An empty message means the save succeeded; otherwise the error is shown and false returned.
  const cat::CategoryFileProblem p = cat::SaveCategoryFile();
  if (p.message.empty()) return true;
  ShowCategoryFileError("Saving", p.line, p.message);
  return false;
}

void SelectCategoryDisplay() {
  auto list = CategoryList("Select Category Display", true, CategoryDisplayHelp);
  // The list opens on the category currently displayed.
  list->PickListGoTo(mainscreen::CategoryIndex);
  list->RunPickList();
  const int picked = PickedIndex;
  // PickedIndex 0 (closed) leaves the display unchanged; the Add/Edit line opens the editor
  // instead.
  if (picked >= 1 && picked <= cat::CategoryCount())
    mainscreen::CategoryIndex = picked;
  else if (picked > cat::CategoryCount())
    EditCategories();
  list->DonePickList();
}

// This check and the quiet one below differ only in whether the description is written beside the
// field.
FieldCheck CategoryFieldCheck(char ownCode) {
  return [ownCode](EntryForm& form, std::string& value, std::string& message) {
    return CheckCategoryField(form, value, message, true, ownCode);
  };
}

FieldCheck CategoryFieldCheckQuiet(char ownCode) {
  return [ownCode](EntryForm& form, std::string& value, std::string& message) {
    return CheckCategoryField(form, value, message, false, ownCode);
  };
}

void CategoryFieldHelp() { listdialogs::ShowHelpTopic("InputCatList"); }
void CategoryDisplayHelp() { listdialogs::ShowHelpTopic("CATEGORYDISPLAY"); }

void CategoryEditorHelp(int field) {
  static const char* const topics[] = {"EditCategory", "EditCategoryCode", "EditCategoryDesc",
                                       "EditCategoryFlag"};
  // Fields 0 to 3 have named topics; any other field number is appended to "EditCatFld", so 5
  // gives "EditCatFld5".
  if (field >= 0 && field <= 3)
    listdialogs::ShowHelpTopic(topics[field]);
  else
    listdialogs::ShowHelpTopic("EditCatFld" + text::IntToText(field));
}

// A blank or invalid code is replaced by a pick from the list (no Add/Edit line). A known code
// fills an empty description field, and an unknown code is accepted as new unless the table
// already holds MaxCategories.
bool ValidateCategoryCode(EntryForm& form, std::string& value, std::string& message) {
  // An earlier "New category" goes.
  GotoXY(form.FieldMessageColumn(), form.FieldMessageRow());
  ClearToEndOfLine();
  GotoXY(form.FieldColumn(), form.FieldRow());
  value = text::UpperCase(text::Trim(value));
  if (value.empty() || !ev::IsCategoryCode(value[0])) {
    auto list = CategoryList("Select Category", false, [] { CategoryEditorHelp(1); });
    list->PickListGoTo(mainscreen::CategoryIndex);
    list->RunPickList();
    const int picked = PickedIndex;
    list->DonePickList();
    if (picked == 0) return false;
    value = std::string(1, CodeAt(picked));
  }
  // The value is non-empty here, so this keeps only the first character.
  value.resize(1);
  if (const int position = cat::CategoryPosition(value[0])) {
    // A description the user already typed is left as it is.
    if (form.GetFieldText(2).empty()) form.SetFieldText(2, cat::CategoryDescription(position));
    return true;
  }
  if (cat::CategoryCount() >= cat::MaxCategories) {
    message = "Category table is full";
    return false;
  }
  GotoXY(form.FieldMessageColumn(), form.FieldMessageRow());
  WriteFieldText("New category");
  GotoXY(form.FieldColumn(), form.FieldRow());
  return true;
}

bool ValidateCategoryDescription(EntryForm&, std::string& value, std::string&) {
  value = text::Trim(value);
  return !value.empty();
}

bool ValidateCategoryDelete(EntryForm& form, std::string& value, std::string& message) {
  // Only a ticked box ("Y") needs checking; an unticked one always passes.
  if (value != "Y") return true;
  const std::string code = form.GetFieldText(1);
  if (code == "*" || code == "@") {
    message = "Cannot delete categories \"*\" or \"@\"";
    return false;
  }
  // A code that is not in the table yet has nothing to delete.
  if (code.empty() || cat::CategoryPosition(code[0]) == 0) {
    message = "Category not defined yet";
    return false;
  }
  return true;
}

void EditCategories() {
  // The mouse is hidden while the dialog is drawn and again while it closes.
  HideMouse();
  OpenDialog({.X1 = 5,
              .Y1 = 7,
              .X2 = ScreenCols - 5,
              .Y2 = 19,
              .Title = "Edit Categories",
              .Colors = ColorTable[ADDUPD]});
  ShowMouse();

  auto form = CreateForm(3, 0, CategoryEditorHelp, ColorTable[ADDUPD].fg, ColorTable[ADDUPD].bg);
  const auto fieldHelp = [](int n) { CategoryEditorHelp(n); };
  form->AddFormField({.Col = 24,
                      .Row = 3,
                      .Width = 1,
                      .LabelCol = 8,
                      .LabelRow = 3,
                      .Label = "Category Code:",
                      .MessageCol = 10,
                      .MessageRow = 7,
                      .DefaultMessage = "*** Invalid category code ***",
                      .Check = ValidateCategoryCode,
                      .Help = fieldHelp});
  form->AddFormField({.Col = 44,
                      .Row = 3,
                      .Width = 15,
                      .LabelCol = 30,
                      .LabelRow = 3,
                      .Label = "Description:",
                      .MessageCol = 10,
                      .MessageRow = 7,
                      .DefaultMessage = "*** Please enter a description ***",
                      .Check = ValidateCategoryDescription,
                      .Help = fieldHelp});
  form->AddFormField({.Col = 23,
                      .Row = 5,
                      .Width = 1,
                      .Flags = FieldCheckBox,
                      .LabelCol = 15,
                      .LabelRow = 5,
                      .Label = "Delete:",
                      .MessageCol = 10,
                      .MessageRow = 7,
                      .Check = ValidateCategoryDelete,
                      .Help = fieldHelp});
  form->RunForm();
  // The table changes only when Result() is 1; otherwise the form is closed with nothing applied.
  if (form->Result() == 1) {
    const std::string code = form->GetFieldText(1);
    // The description is cut to MaxDescriptionLength characters before it is stored.
    const std::string description = form->GetFieldText(2).substr(0, cat::MaxDescriptionLength);
    const bool remove = form->GetFieldText(3) == "Y";
    // The displayed code is taken before the change, because adding or removing shifts positions;
    // FollowDisplayedCategory then finds the same code at its new index.
    const char shown = DisplayedCode();
    bool changed = false;
    if (!code.empty()) {
      if (const int position = cat::CategoryPosition(code[0])) {
        changed = remove ? cat::RemoveCategory(position) : cat::SetCategoryDescription(position, description);
      } else if (!remove) {
        changed = cat::AddCategorySorted(code[0], description);
      }
    }
    FollowDisplayedCategory(shown);
    // The file is written only when the table operation reports a change.
    if (changed) SaveCategoryFile();
  }
  form->DoneForm();
  HideMouse();
  CloseDialog();
  ShowMouse();
}

}  // namespace lv::categories
