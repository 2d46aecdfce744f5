#include "present_host/node_monitor.h"

#include "platform/pc/dos_file.h"

namespace dialdex::present_host {

std::string VideoMemoryImage(const platform::ScreenGrid& grid) {
  std::string bytes;
  bytes.reserve(kMonitorFileSize);
  for (const platform::Cell& c : grid.cells) {
    bytes.push_back(static_cast<char>(c.ch));
    bytes.push_back(static_cast<char>(c.attr));
  }
  return bytes;
}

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

void MonitorSink::WriteMonitorFile() {
  const platform::ScreenGrid& local = crt_.Screen();
  if (!written_ || *written_ != local) {
    // A monitor that cannot be written must not end the caller's session.
    if (platform::ReplaceHostFile(file_, VideoMemoryImage(local)) == 0) written_ = local;
  }
}

void MonitorSink::Present(const platform::ScreenState& state) {
  WriteMonitorFile();
  if (inner_) inner_->Present(state);
}

void MonitorSink::PresentBeforeKeyWait(const platform::ScreenState& state) {
  WriteMonitorFile();
  if (inner_) inner_->PresentBeforeKeyWait(state);
}

void MonitorSink::Invalidate() {
  if (inner_) inner_->Invalidate();
}

}  // namespace dialdex::present_host
