/*
 * Ends the run on a broken property, moves whole files in and out as raw bytes, and checks console
 * output against a terminal model. Each flush leaves the renderer as one string, joins the byte
 * log and is then fed to two models that take LF differently. The renderer and both models keep
 * their state between flushes, so a flush is judged on top of all that came before it.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace dialdex::fuzz {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  std::fflush(stderr);
  std::abort();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open lands here too, since writing to a stream that did not open sets its fail state.
  if (!out) Fail("writing a fixture file", path);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec))
      files[std::filesystem::relative(it->path(), dir).string()] = ReadFileBytes(it->path().string());
  }
  return files;
}

// --- RenderSink -------------------------------------------------------------

void RenderSink::Present(const platform::ScreenState& state) {
  std::string out = renderer_.Render(state);
  if (invalid_) {
    FUZZ_CHECK(out.find("\x1b[2J") != std::string::npos, "no full repaint after the terminal was given away");
    invalid_ = false;
  }
  bytes_ += out;
  ++presents_;
  for (test_support::BbsTerminalModel* wire : {&wire_, &hostWire_}) {
    wire->Feed(out);
    FUZZ_CHECK(wire->Faults().empty(), wire->FaultText());
    FUZZ_CHECK(!wire->MidSequence(), "a sequence left unfinished at the end of a flush");
    const std::string differences = wire->Differences(state);
    FUZZ_CHECK(differences.empty(), differences);
  }
}

void RenderSink::Invalidate() {
  renderer_.Invalidate();
  invalid_ = true;
}

}  // namespace dialdex::fuzz
