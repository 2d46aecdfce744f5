/*
 * Edits one line of text in place on the screen. Edit builds a FieldEdit and calls Open,
 * ReadUntilEnter and Close in that order: Open copies the starting text and draws the field, the
 * loop applies keys, and Close hands the result back. The caller's value is written only in Close,
 * and no key cancels the edit. buffer_ and cursor_ hold the state of the edit, so a key that
 * changes them must also bring the screen into line.
 */
#include "toolkit/field_editor.h"

#include <algorithm>
#include <cstdint>

#include "platform/pc/ascii_case.h"
#include "platform/terminal/keys.h"

namespace dialdex::toolkit {

namespace {

constexpr std::size_t kMaxText = 255;

bool IsPrintable(std::uint8_t key) { return key >= 0x20 && key <= 0x7E; }
bool IsDigitOrBlank(std::uint8_t key) { return key == ' ' || (key >= '0' && key <= '9'); }

// One edit. Every screen position is computed from the column the cursor
// really took at the start (start_), on the cursor's current row.
class FieldEdit {
 public:
  FieldEdit(platform::Crt& crt, int maxLength, bool (*accepts)(std::uint8_t))
      : crt_(crt), limit_(static_cast<std::size_t>(std::clamp(maxLength, 0, 255))), accepts_(accepts) {}

  void Open(std::string_view initial, FieldStyle style, int column, int row);
  void ReadUntilEnter();
  // The field's text into value, the cursor past the field's end.
  void Close(std::string& value);

 private:
  void PlaceAt(int x) { crt_.GotoXY(x, crt_.WhereY()); }
  // A blank stands at start_ itself, so the text begins one column later: with start_ 10, index 0
  // is column 11.
  int ColumnOf(std::size_t index) const { return start_ + static_cast<int>(index) + 1; }
  void Backspace();
  void ExtendedKey(std::uint8_t scan);
  void DeleteUnderCursor();
  void Type(char ch);

  platform::Crt& crt_;
  const std::size_t limit_;
  // Tests typed keys only, after upper-casing; the starting text is not filtered through it.
  bool (*accepts_)(std::uint8_t);
  int start_ = 0;
  std::string buffer_;
  std::size_t cursor_ = 0;
  bool insertMode_ = true;
};

void FieldEdit::Open(std::string_view initial, FieldStyle style, int column, int row) {
  crt_.GotoXY(column, row);
  start_ = crt_.WhereX();
  // initial may view the value itself: take a copy before anything is written.
  buffer_ = platform::UpperCase(initial.substr(0, std::min(initial.size(), kMaxText)));
  cursor_ = buffer_.size();

  crt_.TextColor(style.foreground);
  crt_.TextBackground(style.background);
  crt_.Write(" ");
  crt_.WriteData(buffer_);
  // The field spans limit_ + 2 columns, a blank on each side: limit 5 with "AB" pads 4 blanks.
  // Text longer than the limit is kept whole and gets no padding, since the unsigned subtraction
  // could wrap.
  if (buffer_.size() <= limit_) crt_.Write(std::string(limit_ - buffer_.size() + 1, ' '));
  // From the column asked for, not the one taken, as the field always has.
  PlaceAt(column + static_cast<int>(cursor_) + 1);
}

void FieldEdit::ReadUntilEnter() {
  for (;;) {
    const auto key = static_cast<std::uint8_t>(platform::UpperCase(static_cast<char>(crt_.ReadKey())));
    if (key == platform::key::kEnter) return;
    if (key == platform::key::kBackspace) {
      Backspace();
    } else if (key == platform::key::kNul) {
      // An extended key takes two reads; the second is a scan code and is neither upper-cased nor
      // offered to accepts_.
      ExtendedKey(crt_.ReadKey());
    } else if (accepts_(key)) {
      Type(static_cast<char>(key));
    }
  }
}

void FieldEdit::Close(std::string& value) {
  value = buffer_;
  // First column past the field: start_ 10 and limit 5 fill columns 10 to 16, so this is 17.
  PlaceAt(start_ + static_cast<int>(limit_) + 2);
  crt_.TextBackground(0);
  crt_.Write(" \b ");
}

void FieldEdit::Backspace() {
  if (cursor_ == 0) return;
  --cursor_;
  buffer_.erase(cursor_, 1);
  PlaceAt(ColumnOf(cursor_));
  // Rewriting the tail shifts it left by one, and the extra blank wipes the old last character:
  // "ABC" with the cursor on C becomes "AC".
  crt_.WriteData(std::string_view(buffer_).substr(cursor_));
  crt_.Write(" ");
  PlaceAt(ColumnOf(cursor_));
}

void FieldEdit::ExtendedKey(std::uint8_t scan) {
  switch (scan) {
    case platform::scan::kLeft:
      if (cursor_ >= 1) {
        --cursor_;
        PlaceAt(crt_.WhereX() - 1);
      }
      break;
    case platform::scan::kRight:
      if (cursor_ < buffer_.size()) {
        ++cursor_;
        PlaceAt(crt_.WhereX() + 1);
      }
      break;
    case platform::scan::kHome:
      cursor_ = 0;
      PlaceAt(ColumnOf(0));
      break;
    case platform::scan::kEnd:
      cursor_ = buffer_.size();
      PlaceAt(ColumnOf(buffer_.size()));
      break;
    case platform::scan::kIns:
      insertMode_ = !insertMode_;
      crt_.TextColor(kInsertField.text);
      crt_.TextBackground(kInsertField.background);
      break;
    case platform::scan::kDel: DeleteUnderCursor(); break;
    default: break;
  }
}

void FieldEdit::DeleteUnderCursor() {
  // At the end of the text there is nothing to erase; the redraw below still runs.
  if (cursor_ < buffer_.size()) buffer_.erase(cursor_, 1);
  PlaceAt(ColumnOf(0));
  crt_.WriteData(buffer_);
  crt_.Write(" ");
  PlaceAt(ColumnOf(cursor_));
}

void FieldEdit::Type(char ch) {
  // The limit comes first: a full field takes nothing, not even a
  // character that would only overwrite one in the middle.
  if (buffer_.size() >= limit_) return;
  if (!insertMode_) {
    if (cursor_ < buffer_.size()) {
      buffer_[cursor_] = ch;
    } else {
      buffer_.push_back(ch);
    }
    ++cursor_;
    crt_.WriteData(std::string_view(&ch, 1));
    return;
  }
  buffer_.insert(cursor_, 1, ch);
  ++cursor_;
  if (cursor_ == buffer_.size()) {
    crt_.WriteData(std::string_view(&ch, 1));
  } else {
    // Inserting shifts what follows, so the whole text is drawn again: B typed at index 1 of "AC"
    // gives "ABC" with cursor_ 2.
    PlaceAt(ColumnOf(0));
    crt_.WriteData(buffer_);
    PlaceAt(ColumnOf(cursor_));
  }
}

void Edit(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, FieldStyle style,
          int column, int row, bool (*accepts)(std::uint8_t)) {
  FieldEdit edit(crt, maxLength, accepts);
  edit.Open(initial, style, column, row);
  edit.ReadUntilEnter();
  edit.Close(value);
}

}  // namespace

void EditText(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, FieldStyle style,
              int column, int row) {
  Edit(crt, maxLength, value, initial, style, column, row, IsPrintable);
}

void EditDigits(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, FieldStyle style,
                int column, int row) {
  Edit(crt, maxLength, value, initial, style, column, row, IsDigitOrBlank);
}

}  // namespace dialdex::toolkit
