#pragma once
// How much of what was written to the caller's line has not left yet.
#include <cstddef>

namespace dialdex::platform {

// Bytes still queued on an output descriptor: the send queue of a socket
// (SIOCOUTQ) or the output queue of a serial terminal (TIOCOUTQ). 0 when the
// descriptor cannot tell (a pipe, a file, and a pty, whose queue Linux
// reports as empty).
std::size_t QueuedOutputBytes(int fd);

// Whether QueuedOutputBytes can ever answer more than 0 for `fd`: a socket or
// a terminal that is not a pty. Asked once, so that a line that cannot tell
// is not asked at every picture.
bool QueueTells(int fd);

}  // namespace dialdex::platform
