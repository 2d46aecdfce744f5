/*
 * Builds a test's board directory out of the source and build trees. copy_file throws when the
 * target exists, so each directory can be filled only once.
 */
#include "e2e/harness/demo_board.h"

#include <sys/stat.h>

#include <filesystem>

namespace dialdex::e2e {

namespace fs = std::filesystem;

void CopyDemoBoard(const std::string& dir) {
  for (const char* f : {"DIALDEX.CFG", "DIALDEX.DAT", "dialdex-session.cfg"})
    fs::copy_file(std::string(DIALDEX_SOURCE_DIR "/demo/") + f, dir + "/" + f);
}

void InstallAdapters(const std::string& dir) {
  fs::create_directories(dir);
  for (const char* f : {"PKZIP.EXE", "DSZ.COM"}) {
    const std::string to = dir + "/" + f;
    fs::copy_file(std::string(DIALDEX_SOURCE_DIR "/adapters/") + f, to);
    ::chmod(to.c_str(), 0755);
  }
  // The adapters come from the source tree, but dosadapt is a built program.
  fs::copy_file(DIALDEX_BIN_DIR "/dosadapt", dir + "/dosadapt");
  ::chmod((dir + "/dosadapt").c_str(), 0755);
}

}  // namespace dialdex::e2e
