#pragma once
// Pieces the fuzz harnesses share: a scratch directory per run, a console
// sink that is the real ANSI renderer writing into a string, and a small
// terminal that replays those bytes and fails on anything a BBS terminal
// would act on that the renderer does not mean to send.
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

namespace dialdex::fuzz {

// A broken property: say which, then stop so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const std::string& detail = {});
#define FUZZ_CHECK(cond, ...) \
  do {                        \
    if (!(cond)) ::dialdex::fuzz::Fail(#cond __VA_OPT__(, ) __VA_ARGS__); \
  } while (0)

// A fresh directory under /tmp, removed with its content.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }       // no trailing separator
  std::string Prefix() const { return path_ + "/"; }     // as a directory setting
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Working directory for the life of the object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

void WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);
// Every regular file under dir (relative name -> bytes).
std::map<std::string, std::string> Snapshot(const std::string& dir);

// What a terminal shows after the renderer's bytes: checks every byte as it
// comes. Glyphs are kept as the text the terminal got for them (one raw byte
// in CP437, a UTF-8 sequence otherwise).
class WireTerminal {
 public:
  explicit WireTerminal(platform::Charset charset);
  void Feed(std::string_view bytes);
  // The terminal shows `model` cell for cell and has its cursor where the
  // model has it.
  void ExpectShows(const platform::ScreenState& model) const;

 private:
  struct TermCell {
    std::string glyph = " ";
    std::uint8_t attr = 0x07;
  };
  void Csi(std::string_view params, char final);
  void LineControl(char c);  // CR or LF
  void Glyph(std::string glyph);
  TermCell& At(int column, int row) { return cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)]; }
  const TermCell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }

  platform::Charset charset_;
  TermCell cells_[80 * 25];
  bool cleared_ = false;   // nothing is known before the first CSI 2J
  int column_ = 0, row_ = 0;  // 0: not known (after writing column 80)
  std::uint8_t attr_ = 0x07;
};

// The console sink the door has on a terminal, minus the file descriptor:
// the real renderer's bytes go into a string and through a WireTerminal,
// which is checked against the model at every flush.
class RenderSink : public platform::OutputSink {
 public:
  explicit RenderSink(platform::Charset charset) : renderer_(charset), wire_(charset) {}
  void Present(const platform::ScreenState& state) override;
  void Invalidate() override;
  const std::string& Bytes() const { return bytes_; }
  std::size_t Presents() const { return presents_; }

 private:
  platform::Renderer renderer_;
  WireTerminal wire_;
  std::string bytes_;
  std::size_t presents_ = 0;
  bool invalid_ = false;
};

// A Crt over scripted keys with no sleeping and the render sink.
struct FuzzConsole {
  explicit FuzzConsole(platform::Charset charset, std::string_view keys = {})
      : keys(keys), sink(charset), crt(this->keys, &sink, platform::CrtOptions{[](int) {}}) {}
  platform::ScriptedKeys keys;
  RenderSink sink;
  platform::Crt crt;
};

}  // namespace dialdex::fuzz
