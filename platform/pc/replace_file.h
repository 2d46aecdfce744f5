#pragma once
// The one way every program replaces a file whole: the bytes go to a
// temporary file with an unpredictable name in the same directory, made
// exclusively and never through a link, are flushed to disk and renamed over
// the old file, which keeps its permissions; the name is taken under the link
// rule. On any failure the old file stays as it was.
#include <string>
#include <string_view>

#include "platform/pc/dos_error.h"

namespace dialdex::platform {

DosResult ReplaceFile(std::string_view dosName, std::string_view bytes);
// The same for a host path, for the files the programs keep outside DOS names
// (the launcher's host files, the node monitor). A live file, rebuilt whole at
// every call, is still renamed into place (never seen torn) but waits for no
// disk.
enum class Durability { kFlushed, kLive };
DosResult ReplaceHostFile(const std::string& path, std::string_view bytes, Durability durability = Durability::kFlushed);

}  // namespace dialdex::platform
