/*
 * Reads cells and rows out of a text screen image and waits for a row to show a text.
 */
#include "e2e/harness/monitor_file.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "e2e/harness/pty_session.h"

namespace dialdex::e2e {

std::pair<char, int> MonitorCell(const std::string& image, int column, int row) {
  // A row is 80 cells of 2 bytes, so column 3 of row 2 is at 160 + 4 = 164.
  std::size_t at = static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
  return {image[at], static_cast<unsigned char>(image[at + 1])};
}

std::string MonitorRow(const std::string& image, int row) {
  std::string s;
  for (int c = 1; c <= 80; ++c) s.push_back(MonitorCell(image, c, row).first);
  return s;
}

bool MonitorRowShows(const std::string& file, int row, const std::string& text, int timeoutMs) {
  const int watch = inotify_init1(IN_CLOEXEC);
  // Watching before the first read means a change made after that read still wakes poll. The
  // directory is watched because a file renamed into place is a new inode, which a watch on the
  // old file would miss.
  inotify_add_watch(watch, std::filesystem::path(file).parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool shows = false;
  for (;;) {
    const std::string image = ReadFile(file);
    if ((shows = image.size() == 4000 && MonitorRow(image, row).find(text) != std::string::npos)) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{watch, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char events[4096];
    (void)!read(watch, events, sizeof events);
  }
  close(watch);
  return shows;
}

}  // namespace dialdex::e2e
