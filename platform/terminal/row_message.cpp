/*
 * Copies both screens before writing over one row, then restores that row from the copies.
 */
#include "platform/terminal/row_message.h"

namespace dialdex::platform {

void RowMessage::Show(std::string_view text, std::uint8_t attr) {
  // A second Show skips this, or the copies would hold the first message.
  if (!showing_) {
    local_ = crt_.Screen();
    caller_ = crt_.CallerScreen();
  }
  for (int column = 1; column <= kScreenColumns; ++column) {
    const auto at = static_cast<std::size_t>(column - 1);
    // Text beyond 80 bytes is cut off.
    crt_.PokeCell(column, row_, at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ', attr);
  }
  showing_ = true;
}

void RowMessage::TakeAway() {
  if (!showing_) return;
  crt_.RestoreRow(row_, local_, caller_);
  showing_ = false;
}

}  // namespace dialdex::platform
