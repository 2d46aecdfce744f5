#include "toolkit/door_config.h"

#include "platform/pc/dos_file.h"

namespace dialdex::toolkit {

platform::DosResult ReadDoorConfig(std::string_view dosName, DoorConfig& config, std::string_view* failedStep) {
  auto failed = [failedStep](std::string_view step, platform::DosResult e) {
    if (failedStep != nullptr) *failedStep = step;
    return e;
  };
  platform::TextReader reader;
  if (platform::DosResult e = reader.Open(dosName); e != 0) return failed("open", e);
  // Read into a copy so that a failed read leaves the caller's values alone.
  DoorConfig read;
  for (std::string* value : read.Lines()) {
    if (!reader.ReadLine(*value)) {
      value->clear();
      if (reader.Error() != 0) break;
    }
  }
  if (int e = reader.Error(); e != 0) {
    reader.Close();  // the read error is the one to report
    return failed("read", e);
  }
  if (int e = reader.Close(); e != 0) return failed("close", e);
  config = std::move(read);
  return 0;
}

platform::DosResult WriteDoorConfig(std::string_view dosName, const DoorConfig& config) {
  std::string bytes;
  DoorConfig values = config;  // Lines() hands out pointers, so walk a copy
  for (const std::string* value : values.Lines()) {
    bytes += *value;
    bytes += "\r\n";
  }
  // Replaced whole, so a failed save leaves the old settings as they were.
  return platform::ReplaceFile(dosName, bytes);
}

}  // namespace dialdex::toolkit
