#pragma once
// A message over one whole row of the screen while something lasts (a lock
// wait, an idle warning), and the row put back as it was when it goes: on
// both screens where a resident host keeps a caller's screen apart.
#include <cstdint>
#include <string_view>

#include "platform/terminal/crt.h"
#include "platform/terminal/screen.h"

namespace dialdex::platform {

class RowMessage {
 public:
  RowMessage(Crt& crt, int row) : crt_(crt), row_(row) {}

  // `text`, blank-padded to the row's end, in `attr`; the row as it was is
  // kept from the first Show until TakeAway. The caller flushes.
  void Show(std::string_view text, std::uint8_t attr);
  // Puts the row back; nothing when no message is shown. The caller flushes.
  void TakeAway();
  bool Showing() const { return showing_; }

 private:
  Crt& crt_;
  int row_;
  bool showing_ = false;
  ScreenGrid local_, caller_;  // the screens as they were
};

}  // namespace dialdex::platform
