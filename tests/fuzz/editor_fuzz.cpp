// The field editor and the command bar on arbitrary key streams.
//
// Properties, field editor: the text handed back is upper case, no longer
// than the larger of maxLength and the starting text, and holds only accepted
// characters besides those of the starting text; while the bar fits its row,
// nothing outside the bar and the cell after it changes; when the keys run out
// before Enter the value is left alone.
// Command bar (and the Yes/No question): Run answers 1..itemCount; while the
// bar fits its row, nothing outside the bar's row and its description row
// changes. Everything drawn goes through the real renderer and its checks.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/pc/halt.h"
#include "toolkit/command_bar.h"
#include "toolkit/field_editor.h"

using namespace dialdex;

namespace {

// Every cell gets a mark no drawing uses, so any write shows.
void Mark(platform::Crt& crt) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) crt.PokeCell(c, r, 0xB0, 0x5A);
}

// Cells outside the allowed rectangle that lost their mark.
void ExpectMarkedOutside(const platform::Crt& crt, int fromColumn, int toColumn, int fromRow, int toRow,
                         const char* what) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      if (r >= fromRow && r <= toRow && c >= fromColumn && c <= toColumn) continue;
      const platform::Cell& cell = crt.Screen().At(c, r);
      FUZZ_CHECK(cell.ch == 0xB0 && cell.attr == 0x5A,
                 std::string(what) + " wrote cell " + std::to_string(c) + "," + std::to_string(r));
    }
}

bool TextAccepts(char c) { return c >= 0x20 && c <= 0x7E; }
bool DigitsAccept(char c) { return c == ' ' || (c >= '0' && c <= '9'); }

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void Editor(FuzzedDataProvider& in, fuzz::FuzzConsole& con) {
  const bool digits = in.ConsumeBool();
  const int maxLength = in.ConsumeIntegralInRange(0, 255);
  const int column = in.ConsumeIntegralInRange(1, 80);
  const int row = in.ConsumeIntegralInRange(1, 24);
  const int fg = in.ConsumeIntegralInRange(0, 15), bg = in.ConsumeIntegralInRange(0, 7);
  const std::string initial = in.ConsumeRandomLengthString(300);
  const bool sameString = in.ConsumeBool();  // callers often pass value as initial
  con.keys.Type(in.ConsumeRemainingBytesAsString());

  platform::Crt& crt = con.crt;
  crt.Window(1, 1, 80, 24);
  Mark(crt);
  const std::string before = "UNCHANGED";
  std::string value = sameString ? initial : before;
  const std::string start = Upper(initial.substr(0, 255));
  bool ended = false;
  try {
    if (sameString) {
      if (digits) toolkit::EditDigits(crt, maxLength, value, value, toolkit::FieldStyle{fg, bg}, column, row);
      else toolkit::EditText(crt, maxLength, value, value, toolkit::FieldStyle{fg, bg}, column, row);
    } else {
      if (digits) toolkit::EditDigits(crt, maxLength, value, initial, toolkit::FieldStyle{fg, bg}, column, row);
      else toolkit::EditText(crt, maxLength, value, initial, toolkit::FieldStyle{fg, bg}, column, row);
    }
    ended = true;
  } catch (const platform::HaltSignal&) {
    FUZZ_CHECK(value == (sameString ? initial : before), "an unfinished edit changed the value");
  }
  crt.Flush();

  const int longest = std::max(maxLength, static_cast<int>(start.size()));
  if (ended) {
    FUZZ_CHECK(static_cast<int>(value.size()) <= longest, "value longer than the field");
    FUZZ_CHECK(Upper(value) == value, "value not upper case");
    for (char c : value)
      FUZZ_CHECK((digits ? DigitsAccept(c) : TextAccepts(c)) || start.find(c) != std::string::npos,
                 "a character the field does not accept");
  }
  // The bar, the cell after it and the cell the cursor ends on.
  const int last = column + std::max(maxLength + 2, static_cast<int>(start.size()) + 1);
  if (last + 1 <= 80) ExpectMarkedOutside(crt, column, last, row, row, "the field editor");
}

toolkit::CommandBarSetup Setup(FuzzedDataProvider& in, int& extent) {
  toolkit::CommandBarSetup s;
  s.itemCount = in.ConsumeIntegralInRange(1, toolkit::CommandBar::kMaxItems);
  s.prompt = in.ConsumeRandomLengthString(40);
  extent = static_cast<int>(s.prompt.size());
  int column = static_cast<int>(s.prompt.size()) + 1;
  for (int i = 0; i < s.itemCount; ++i) {
    std::string word = in.ConsumeRandomLengthString(16);
    word.erase(std::remove(word.begin(), word.end(), ' '), word.end());
    if (word.empty()) word = "X";
    if (i > 0) s.commandText += ' ';
    s.commandText += word;
    // Key and name: the padded word, the name part cut to 13 on the screen.
    int shown = 2 + std::min(static_cast<int>(word.size() + 2) - 2, 13);
    extent = std::max(extent, column - 1 + shown);
    column += static_cast<int>(word.size()) + 2;
    std::string d = in.ConsumeRandomLengthString(50);
    d.erase(std::remove(d.begin(), d.end(), ' '), d.end());
    if (i > 0) s.descriptionText += ' ';
    s.descriptionText += d;
  }
  s.normalFg = in.ConsumeIntegralInRange(0, 15);
  s.normalBg = in.ConsumeIntegralInRange(0, 7);
  s.hotFg = in.ConsumeIntegralInRange(0, 15);
  s.selectedFg = in.ConsumeIntegralInRange(0, 15);
  s.selectedBg = in.ConsumeIntegralInRange(0, 7);
  s.row = in.ConsumeIntegralInRange(1, 23);
  return s;
}

void Bar(FuzzedDataProvider& in, fuzz::FuzzConsole& con, bool yesNo) {
  int extent = 0;
  toolkit::CommandBarSetup setup;
  std::string question;
  int row = 23;
  if (yesNo) {
    question = in.ConsumeRandomLengthString(100);
    row = in.ConsumeIntegralInRange(1, 23);
    extent = static_cast<int>(question.size()) + 9;  // " Yes " then " No "
    setup.itemCount = 2;
  } else {
    setup = Setup(in, extent);
    row = setup.row;
  }
  con.keys.Type(in.ConsumeRemainingBytesAsString());
  platform::Crt& crt = con.crt;
  crt.Window(1, 1, 80, 24);
  Mark(crt);
  try {
    int answer = 0;
    if (yesNo) {
      answer = toolkit::AskYesNo(crt, question, row);
    } else {
      toolkit::CommandBar bar(crt, setup);
      answer = bar.Run();
    }
    FUZZ_CHECK(answer >= 1 && answer <= setup.itemCount, "Run answered outside 1..itemCount");
  } catch (const platform::HaltSignal&) {
  }
  crt.Flush();
  if (extent <= 80) ExpectMarkedOutside(crt, 1, 80, row, row + 1, "the command bar");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int mode = in.ConsumeIntegralInRange(0, 3);
  fuzz::FuzzConsole con(in.ConsumeBool() ? platform::Charset::kUtf8 : platform::Charset::kCp437);
  switch (mode) {
    case 0:
    case 1: Editor(in, con); break;
    case 2: Bar(in, con, false); break;
    default: Bar(in, con, true); break;
  }
  return 0;
}
