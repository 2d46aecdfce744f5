#include "present_host/node_monitor.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace dialdex::present_host {
namespace {

// A few pictures a second are enough for someone watching the node.
constexpr int kMonitorIntervalMs = 250;

// A cell is its character byte, then its attribute byte, as in text video
// memory: the grid's cells are the picture as they lie.
static_assert(sizeof(platform::Cell) == 2 && offsetof(platform::Cell, ch) == 0 && offsetof(platform::Cell, attr) == 1);
static_assert(sizeof(platform::ScreenGrid::cells) == kMonitorFileSize);

std::string_view VideoMemoryView(const platform::ScreenGrid& grid) {
  return {reinterpret_cast<const char*>(grid.cells.data()), sizeof grid.cells};
}

bool SameCells(const platform::ScreenGrid& a, const platform::ScreenGrid& b) {
  return std::memcmp(a.cells.data(), b.cells.data(), sizeof a.cells) == 0;
}

}  // namespace

std::string VideoMemoryImage(const platform::ScreenGrid& grid) { return std::string(VideoMemoryView(grid)); }

platform::ScreenGrid GridFromVideoMemory(const std::string& bytes) {
  platform::ScreenGrid grid;
  for (std::size_t i = 0; i < grid.cells.size() && 2 * i + 1 < bytes.size(); ++i) {
    grid.cells[i].ch = static_cast<std::uint8_t>(bytes[2 * i]);
    grid.cells[i].attr = static_cast<std::uint8_t>(bytes[2 * i + 1]);
  }
  return grid;
}

MonitorSink::MonitorSink(const platform::Crt& crt, platform::OutputSink* inner, std::string file)
    : crt_(crt), inner_(inner), file_(std::move(file)) {}

MonitorSink::~MonitorSink() {
  if (inner_) inner_->Later(nullptr, 0);
  WriteMonitorFile();
}

void MonitorSink::WriteMonitorFile() {
  lastWrite_ = std::chrono::steady_clock::now();
  const platform::ScreenGrid& local = crt_.Screen();
  if (written_ && SameCells(*written_, local)) return;
  // A monitor that cannot be written must not end the caller's session.
  if (file_.Replace(VideoMemoryView(local))) written_ = local;
}

// After the caller's picture, and no sooner than the interval allows: the
// file then shows the screen as it is when it is written.
void MonitorSink::WriteLater() {
  if (!inner_) {
    WriteMonitorFile();
    return;
  }
  const auto since = std::chrono::steady_clock::now() - lastWrite_;
  const auto left = kMonitorIntervalMs - std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  inner_->Later([this] { WriteMonitorFile(); }, static_cast<int>(std::max<long long>(0, left)));
}

void MonitorSink::Present(const platform::ScreenState& state) {
  if (inner_) inner_->Present(state);
  WriteLater();
}

void MonitorSink::PresentBeforeKeyWait(const platform::ScreenState& state) {
  if (inner_) inner_->PresentBeforeKeyWait(state);
  WriteLater();
}

void MonitorSink::Invalidate() {
  if (inner_) inner_->Invalidate();
}

}  // namespace dialdex::present_host
