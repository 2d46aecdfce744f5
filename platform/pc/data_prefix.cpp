/*
 * Tests a prefix on disk to decide its final slash.
 */
#include "platform/pc/data_prefix.h"

#include <sys/stat.h>

namespace dialdex::platform {

std::string DataPrefix(std::string given) {
  if (given.empty() || given.back() == '/') return given;
  struct stat st {};
  // stat follows links, so a link to a directory counts.
  if (stat(given.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) given += '/';
  return given;
}

}  // namespace dialdex::platform
