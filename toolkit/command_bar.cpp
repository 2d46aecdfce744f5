/*
 * Splits the command text into numbered choices, draws them on one row after the prompt, and lets
 * the user pick one by arrow keys, space, Enter or first letter. The constructor works out each
 * choice's column, key and name once; Run then draws the bar and moves the highlight, with the
 * description of the current choice on the row below. Choices are numbered from 1 in calls and
 * answers, while the arrays behind them start at 0. AskYesNo takes the same path for a two-way
 * question.
 */
#include "toolkit/command_bar.h"

#include <algorithm>

#include "platform/pc/ascii_case.h"
#include "platform/terminal/keys.h"

namespace dialdex::toolkit {

namespace {

constexpr std::size_t kMaxText = 255;
constexpr std::size_t kMaxName = 13;
constexpr std::size_t kMaxDescription = 35;

// Words separated by single blanks ('_' stands for a blank inside a word);
// two blanks in a row give an empty word. At most kMaxItems words.
std::array<std::string, CommandBar::kMaxItems> SplitWords(std::string_view text) {
  std::array<std::string, CommandBar::kMaxItems> words{};
  std::size_t word = 0;
  for (char c : text.substr(0, std::min(text.size(), kMaxText))) {
    if (c == ' ') {
      // Words past the last slot are dropped here, before the index can run off the array.
      if (++word >= words.size()) break;
    } else {
      words[word] += c == '_' ? ' ' : c;
    }
  }
  return words;
}

}  // namespace

CommandBar::CommandBar(platform::Crt& crt, const CommandBarSetup& setup) : crt_(crt) { Init(setup); }

void CommandBar::Init(const CommandBarSetup& setup) {
  normalFg_ = setup.normalFg;
  normalBg_ = setup.normalBg;
  hotFg_ = setup.hotFg;
  selectedFg_ = setup.selectedFg;
  selectedBg_ = setup.selectedBg;
  row_ = setup.row;
  itemCount_ = std::clamp(setup.itemCount, 0, kMaxItems);
  prompt_ = setup.prompt.substr(0, kMaxText);

  auto words = SplitWords(setup.commandText);
  // Screen columns count from 1, so a 5-character prompt puts choice 1 at column 6; "Yes" is 5
  // wide when padded, which puts choice 2 at 11.
  int column = static_cast<int>(prompt_.size()) + 1;
  for (int i = 0; i < itemCount_; ++i) {
    auto index = static_cast<std::size_t>(i);
    std::string padded = " " + words[index] + " ";
    columns_[index] = column;
    // A long word is cut on the screen but keeps its full width here.
    column += static_cast<int>(padded.size());
    // " Yes " becomes key " Y" and name "es ". An empty word still pads to two blanks, so
    // substr(2) stays in range and gives an empty name.
    keys_[index] = padded.substr(0, 2);
    names_[index] = padded.substr(2, kMaxName);
  }

  auto descriptions = SplitWords(setup.descriptionText);
  for (std::size_t i = 0; i < descriptions.size(); ++i) descriptions_[i] = descriptions[i].substr(0, kMaxDescription);
}

void CommandBar::SetColours(int foreground, int background) {
  crt_.TextColor(foreground);
  crt_.TextBackground(background);
}

void CommandBar::DrawItem(int item) {
  crt_.GotoXY(Column(item), row_);
  SetColours(hotFg_, normalBg_);
  crt_.WriteData(Key(item));
  SetColours(normalFg_, normalBg_);
  crt_.WriteData(Name(item));
}

void CommandBar::MoveHighlight(int from, int to) {
  // -1 means nothing is highlighted yet, so there is no old choice to redraw in plain colours.
  if (from != -1) {
    DrawItem(from);
    crt_.GotoXY(1, row_ + 1);
    crt_.ClrEol();
  }
  ShowDescription(to);
  // ShowDescription has moved the cursor and set its own colours, so both must be set again before
  // the choice is drawn.
  crt_.GotoXY(Column(to), row_);
  SetColours(selectedFg_, selectedBg_);
  crt_.WriteData(Key(to));
  crt_.WriteData(Name(to));
}

void CommandBar::ShowDescription(int item) {
  crt_.GotoXY(1, row_ + 1);
  crt_.ClrEol();
  SetColours(hotFg_, normalBg_);
  crt_.WriteData(Description(item));
}

void CommandBar::DrawPrompt(std::string_view text) {
  SetColours(normalFg_, normalBg_);
  crt_.GotoXY(1, row_);
  crt_.WriteData(text);
}

int CommandBar::Run() {
  for (int i = 1; i <= itemCount_; ++i) DrawItem(i);
  DrawPrompt(prompt_);
  MoveHighlight(-1, 1);
  int current = 1;
  // With no choices, 1 comes back without waiting for a key.
  if (itemCount_ < 1) return current;

  for (;;) {
    std::uint8_t key = crt_.ReadKey();
    if (key == platform::key::kNul) {
      // The scan code of an extended key is never taken as a letter.
      std::uint8_t scan = crt_.ReadKey();
      int next = current;
      if (scan == platform::scan::kLeft) next = current == 1 ? itemCount_ : current - 1;
      if (scan == platform::scan::kRight) next = current == itemCount_ ? 1 : current + 1;
      if (next != current) {
        MoveHighlight(current, next);
        current = next;
      }
      continue;
    }

    // Every choice is tested, so of two choices with one first letter the
    // later one wins; the highlight follows each match so that only the
    // chosen one is left highlighted.
    int result = 0;
    // Only the typed key is upper-cased, so a word's first letter must be a capital to match.
    char letter = platform::UpperCase(static_cast<char>(key));
    for (int i = 1; i <= itemCount_; ++i) {
      if (Key(i).size() >= 2 && Key(i)[1] == letter) {
        MoveHighlight(current, i);
        current = i;
        result = i;
      }
    }
    if (result != 0) return result;

    if (key == platform::key::kEnter) return current;
    if (key == ' ') {
      int next = current == itemCount_ ? 1 : current + 1;
      MoveHighlight(current, next);
      current = next;
    }
  }
}

CommandBarSetup MakeBarSetup(std::string commandText, std::string descriptionText, int itemCount,
                             std::string prompt, int row) {
  CommandBarSetup setup;
  setup.commandText = std::move(commandText);
  setup.descriptionText = std::move(descriptionText);
  setup.itemCount = itemCount;
  setup.row = row;
  setup.prompt = std::move(prompt);
  return setup;
}

int AskYesNo(platform::Crt& crt, std::string_view question, int row) {
  CommandBar bar(crt, MakeBarSetup("Yes No", "", 2,
                                   std::string(question.substr(0, std::min(question.size(), kMaxText))), row));
  int answer = bar.Run();
  // Run leaves the highlight's background set, because the highlighted choice is the last thing it
  // draws.
  crt.TextBackground(0);
  return answer;
}

}  // namespace dialdex::toolkit
