#pragma once
// Pieces the fuzz harnesses share: file helpers, and a console sink that is
// the real ANSI renderer writing into a string, replayed into the strict BBS
// terminal the unit and end-to-end tests check with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/terminal/crt.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal.h"
#include "support/bbs_terminal_model.h"
#include "support/scoped_cwd.h"
#include "support/scripted_keys.h"
#include "support/temp_dir.h"

namespace dialdex::fuzz {

// A broken property: say which, then stop so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const std::string& detail = {});
#define FUZZ_CHECK(cond, ...) \
  do {                        \
    if (!(cond)) ::dialdex::fuzz::Fail(#cond __VA_OPT__(, ) __VA_ARGS__); \
  } while (0)

void WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);
// Every regular file under dir (relative name -> bytes).
std::map<std::string, std::string> Snapshot(const std::string& dir);

// The console sink the door has on a terminal, minus the file descriptor:
// the real renderer's bytes go into a string and through the strict terminal,
// once as it comes and once behind a host that turns LF into CR LF, both
// checked against the model at every flush.
class RenderSink : public platform::OutputSink {
 public:
  explicit RenderSink(platform::Charset charset)
      : renderer_(charset), wire_(charset), hostWire_(charset, {}, test_support::BbsTerminalModel::LineFeed::kCarriageReturnToo) {}
  void Present(const platform::ScreenState& state) override;
  void Invalidate() override;
  const std::string& Bytes() const { return bytes_; }
  std::size_t Presents() const { return presents_; }

 private:
  platform::Renderer renderer_;
  test_support::BbsTerminalModel wire_;
  test_support::BbsTerminalModel hostWire_;
  std::string bytes_;
  std::size_t presents_ = 0;
  bool invalid_ = false;
};

// A Crt over scripted keys with no sleeping and the render sink.
struct FuzzConsole {
  explicit FuzzConsole(platform::Charset charset, std::string_view keys = {})
      : keys(keys), sink(charset), crt(this->keys, &sink, platform::CrtOptions{[](int) {}}) {}
  test_support::ScriptedKeys keys;
  RenderSink sink;
  platform::Crt crt;
};

}  // namespace dialdex::fuzz
