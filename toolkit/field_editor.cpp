#include "toolkit/field_editor.h"

#include <algorithm>

#include "platform/terminal/key_source.h"
#include "toolkit/text.h"

namespace dialdex::toolkit {

namespace {

constexpr std::size_t kMaxText = 255;

bool IsPrintable(std::uint8_t key) { return key >= 0x20 && key <= 0x7E; }
bool IsDigitOrBlank(std::uint8_t key) { return key == ' ' || (key >= '0' && key <= '9'); }

std::uint8_t UpperKey(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

// One edit. Every screen position is computed from the column the cursor
// really took at the start, on the cursor's current row.
void Edit(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, int foreground,
          int background, int column, int row, bool (*accepts)(std::uint8_t)) {
  const auto limit = static_cast<std::size_t>(std::clamp(maxLength, 0, 255));
  const int L = static_cast<int>(limit);

  crt.GotoXY(column, row);
  const int S = crt.WhereX();
  auto placeAt = [&](int x) { crt.GotoXY(x, crt.WhereY()); };

  // initial may view value itself: take a copy before anything is written.
  std::string buffer = UpperCase(initial.substr(0, std::min(initial.size(), kMaxText)));
  std::size_t cursor = buffer.size();
  bool insertMode = true;

  crt.TextColor(foreground);
  crt.TextBackground(background);
  crt.Write(" ");
  crt.WriteData(buffer);
  if (buffer.size() <= limit) crt.Write(std::string(limit - buffer.size() + 1, ' '));
  placeAt(column + static_cast<int>(cursor) + 1);

  for (;;) {
    std::uint8_t key = UpperKey(crt.ReadKey());

    if (key == 13) break;

    if (key == 8) {
      if (cursor == 0) continue;
      --cursor;
      buffer.erase(cursor, 1);
      placeAt(S + static_cast<int>(cursor) + 1);
      crt.WriteData(std::string_view(buffer).substr(cursor));
      crt.Write(" ");
      placeAt(S + static_cast<int>(cursor) + 1);
      continue;
    }

    if (key == 0) {
      switch (crt.ReadKey()) {
        case platform::scan::kLeft:
          if (cursor >= 1) {
            --cursor;
            placeAt(crt.WhereX() - 1);
          }
          break;
        case platform::scan::kRight:
          if (cursor < buffer.size()) {
            ++cursor;
            placeAt(crt.WhereX() + 1);
          }
          break;
        case platform::scan::kHome:
          cursor = 0;
          placeAt(S + 1);
          break;
        case platform::scan::kEnd:
          cursor = buffer.size();
          placeAt(S + static_cast<int>(buffer.size()) + 1);
          break;
        case platform::scan::kIns:
          insertMode = !insertMode;
          crt.TextColor(15);
          crt.TextBackground(1);
          break;
        case platform::scan::kDel:
          if (cursor < buffer.size()) buffer.erase(cursor, 1);
          placeAt(S + 1);
          crt.WriteData(buffer);
          crt.Write(" ");
          placeAt(S + static_cast<int>(cursor) + 1);
          break;
        default: break;
      }
      continue;
    }

    if (!accepts(key)) continue;
    // The limit comes first: a full field takes nothing, not even a
    // character that would only overwrite one in the middle.
    if (buffer.size() >= limit) continue;
    const char ch = static_cast<char>(key);
    if (insertMode) {
      buffer.insert(cursor, 1, ch);
      ++cursor;
      if (cursor == buffer.size()) {
        crt.WriteData(std::string_view(&ch, 1));
      } else {
        placeAt(S + 1);
        crt.WriteData(buffer);
        placeAt(S + static_cast<int>(cursor) + 1);
      }
    } else {
      if (cursor < buffer.size()) {
        buffer[cursor] = ch;
      } else {
        buffer.push_back(ch);
      }
      ++cursor;
      crt.WriteData(std::string_view(&ch, 1));
    }
  }

  value = buffer;
  placeAt(S + L + 2);
  crt.TextBackground(0);
  crt.Write(" \b ");
}

}  // namespace

void EditText(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, int foreground,
              int background, int column, int row) {
  Edit(crt, maxLength, value, initial, foreground, background, column, row, IsPrintable);
}

void EditDigits(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, int foreground,
                int background, int column, int row) {
  Edit(crt, maxLength, value, initial, foreground, background, column, row, IsDigitOrBlank);
}

}  // namespace dialdex::toolkit
