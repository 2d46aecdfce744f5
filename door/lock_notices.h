#pragma once
// What a caller sees while the door waits for another node's lock.
#include <string>

#include "list/lock_file.h"
#include "platform/terminal/crt.h"

namespace dialdex::door {

// The message on the message row while a wait lasts; the row is put back
// afterwards.
list::LockWaitNotice RowMessageNotice(platform::Crt& crt, std::string text);

// "Another caller is saving the list.  Please wait.." on row 24.
list::LockWaitNotice SavingNotice(platform::Crt& crt);

}  // namespace dialdex::door
