/*
 * Finds the caller's remote address as text, the direct way first: the socket the drop file names,
 * then descriptor 0, and last the parent process. That last path takes the inode of the parent's
 * descriptor 0, scans the kernel's TCP tables for the row with the same inode and decodes the
 * row's hexadecimal remote address. An empty string means no address at every step.
 */
#include "launcher/caller_address.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "launcher/caller_socket.h"
#include "platform/pc/caller_address.h"

namespace dialdex::launcher {
namespace {

// The fields are views into the given line, so they are good only as long as its text lives.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    // Blanks at the end of the line leave start at the end too; without this test they would add
    // an empty last field.
    if (at > start) fields.push_back(line.substr(start, at - start));
  }
  return fields;
}

// Eight hex digits: one 32-bit word as the kernel holds it (it prints the
// word's value, so the bytes come back in memory order by value).
bool Word(std::string_view hex, std::uint32_t* word) {
  if (hex.size() != 8) return false;
  std::uint32_t v = 0;
  for (char c : hex) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  *word = v;
  return true;
}

bool Decimal(std::string_view text, unsigned long long* value) {
  // Nineteen digits stay below 10^19, which 64 unsigned bits still hold, so the loop cannot
  // overflow.
  if (text.empty() || text.size() > 19) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  *value = v;
  return true;
}

}  // namespace

std::string RemoteAddressOfConnection(std::string_view procNetLine, ino_t inode) {
  // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ..."
  const std::vector<std::string_view> f = Fields(procNetLine);
  unsigned long long lineInode = 0;
  // The inode is the tenth field. Inode 0 is refused because rows without an owning socket, such
  // as those in TIME_WAIT, show 0 and would match.
  if (f.size() < 10 || !Decimal(f[9], &lineInode) || lineInode != inode || inode == 0) return {};
  const std::string_view remote = f[2].substr(0, f[2].find(':'));
  if (remote.size() == 8) {
    std::uint32_t w = 0;
    if (!Word(remote, &w)) return {};
    in_addr v4{};
    // Copying the value restores the kernel's byte order: on a little-endian machine "0100007F"
    // becomes the bytes 7F 00 00 01, which is 127.0.0.1.
    std::memcpy(&v4, &w, sizeof v4);
    // A listening socket shows an all-zero remote address, which is no peer.
    return v4.s_addr == 0 ? std::string() : platform::AddressText(v4);
  }
  if (remote.size() == 32) {
    in6_addr v6{};
    for (std::size_t i = 0; i < 4; ++i) {
      std::uint32_t w = 0;
      if (!Word(remote.substr(i * 8, 8), &w)) return {};
      std::memcpy(v6.s6_addr + i * 4, &w, sizeof w);
    }
    return IN6_IS_ADDR_UNSPECIFIED(&v6) ? std::string() : platform::AddressText(v6);
  }
  return {};
}

std::string ConnectionPeer(ino_t inode, const std::string& procNet) {
  for (const char* table : {"/tcp", "/tcp6"}) {
    std::ifstream in(procNet + table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line))
      if (std::string a = RemoteAddressOfConnection(line, inode); !a.empty()) return a;
  }
  return {};
}

std::string StdinConnectionPeer(pid_t pid) {
  struct stat st {};
  const std::string fd0 = "/proc/" + std::to_string(pid) + "/fd/0";
  // Process 1 or 0 is no serving parent: a launcher whose parent has ended is handed to another
  // process, usually 1. stat follows the /proc link, so st_ino is the socket's own inode.
  if (pid <= 1 || ::stat(fd0.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  return ConnectionPeer(st.st_ino);
}

std::string FindCallerAddress(const DropFile& drop) {
  // A socket named by the drop file settles the matter: even an empty answer is returned without
  // trying stdin or the parent.
  if (const int fd = CallerSocket(drop); fd >= 0) return platform::PeerAddress(fd);
  if (!drop.OnLine()) return {};
  // Our own stdin a socket: the door finds its peer itself.
  if (std::string a = platform::PeerAddress(0); !a.empty()) return a;
  return StdinConnectionPeer(::getppid());
}

}  // namespace dialdex::launcher
