#pragma once
// Cursor positioning in as few bytes as an ANSI BBS terminal allows: the
// absolute CSI r;c H, the relative CSI n A/B/C/D, CR, and LF.
//
// LF moves down one row, but what it does to the column depends on the way
// to the caller: BBS terminals keep it, some hosts turn every LF into CR LF.
// So LF goes only where the cursor is at column 1 (after a CR) or where the
// column is told outright after it (CHA), and the moves come out the same
// either way. It is never sent on row 25, where it would scroll.
#include <cstddef>
#include <string>

#include "platform/terminal/terminal_caps.h"

namespace dialdex::platform {

// CSI r;c H, with the parameters a terminal defaults left out.
std::string AbsoluteMove(int column, int row);

// The shortest bytes that take the cursor from (fromColumn, fromRow) to
// (column, row), 1-based. A 0 in either of the first two says the position
// is not known (after writing column 80): only an absolute move will do.
// CSI n G, CSI n d and BS are used too where the terminal has them.
std::string CursorMove(int fromColumn, int fromRow, int column, int row, const TerminalCaps& caps = {});
// How many bytes that move takes.
std::size_t CursorMoveBytes(int fromColumn, int fromRow, int column, int row, const TerminalCaps& caps = {});

}  // namespace dialdex::platform
