#pragma once
// The node monitor file: a node's local screen kept as text video memory
// (80 x 25 character and attribute bytes), rewritten whole when it changed,
// so that dialdex-monitor can show it live.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/crt.h"
#include "present_host/live_image_file.h"

namespace dialdex::present_host {

inline constexpr std::size_t kMonitorFileSize = 80 * 25 * 2;

// The local grid as text video memory: for each row, for each column, the
// character byte and then the attribute byte.
std::string VideoMemoryImage(const platform::ScreenGrid& grid);
platform::ScreenGrid GridFromVideoMemory(const std::string& bytes);

// Passes each picture on to the terminal and keeps the node's local screen in
// the monitor file, written after the terminal has its picture (during the
// key wait, a few times a second at most) and when the sink goes. `inner`
// must outlive the sink.
class MonitorSink : public platform::OutputSink {
 public:
  MonitorSink(const platform::Crt& crt, platform::OutputSink* inner, std::string file);
  ~MonitorSink() override;
  MonitorSink(const MonitorSink&) = delete;
  MonitorSink& operator=(const MonitorSink&) = delete;
  void Present(const platform::ScreenState& state) override;
  void PresentBeforeKeyWait(const platform::ScreenState& state) override;
  void Invalidate() override;

 private:
  void WriteMonitorFile();
  void WriteLater();

  const platform::Crt& crt_;
  platform::OutputSink* inner_;
  LiveImageFile file_;
  std::optional<platform::ScreenGrid> written_;
  std::chrono::steady_clock::time_point lastWrite_{};
};

}  // namespace dialdex::present_host
