#pragma once
// Where a caller on a line calls from, as the launcher can tell it:
//   - the peer of the socket the drop file names (the door's own line);
//   - else, for a caller on the launcher's stdio, the peer of the connection
//     its parent serves on the parent's stdin: telnetd (or any per-call
//     server inetd or systemd started) runs the node on a pty and keeps the
//     caller's socket as its own descriptor 0. One process cannot ask for
//     another's peer, so the socket's inode (from /proc/<parent>/fd/0) is
//     looked up among the kernel's TCP connections (/proc/net/tcp, tcp6).
// Only addresses come out of it, as text; anything else is "".
#include <sys/types.h>

#include <string>
#include <string_view>

#include "launcher/drop_file.h"

namespace dialdex::launcher {

// The remote address of one line of /proc/net/tcp or /proc/net/tcp6 when the
// line is the socket `inode`'s; "" otherwise.
std::string RemoteAddressOfConnection(std::string_view procNetLine, ino_t inode);

// The peer of the TCP connection whose socket has this inode, from the
// kernel's tables under procNet; "" when none has it.
std::string ConnectionPeer(ino_t inode, const std::string& procNet = "/proc/net");

// The peer of the connection process `pid` has on its descriptor 0; "" when
// that is no TCP socket or may not be looked at.
std::string StdinConnectionPeer(pid_t pid);

// As above, for this launcher and its drop file.
std::string FindCallerAddress(const DropFile& drop);


}  // namespace dialdex::launcher
