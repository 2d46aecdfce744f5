/*
 * Makes the callbacks that show and remove a lock wait's message.
 */
#include "door/lock_notices.h"

#include <memory>

#include "door/screen_layout.h"
#include "platform/terminal/row_message.h"

namespace dialdex::door {
namespace {

constexpr std::uint8_t kMessageAttr = kWhite;  // on black

}  // namespace

list::LockWaitNotice RowMessageNotice(platform::Crt& crt, std::string text) {
  // Shared so that copies of the callback work on one RowMessage: the call with false takes away
  // what the call with true showed. crt is held by reference and must outlive the callback.
  auto message = std::make_shared<platform::RowMessage>(crt, kMessageRow);
  return [&crt, text = std::move(text), message](bool waiting) {
    if (waiting) {
      message->Show(text, kMessageAttr);
    } else {
      message->TakeAway();
    }
    crt.Flush();
  };
}

list::LockWaitNotice SavingNotice(platform::Crt& crt) {
  return RowMessageNotice(crt, "Another caller is saving the list.  Please wait..");
}

}  // namespace dialdex::door
