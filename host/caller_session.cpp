/*
 * Keeps the caller's name and two signed access words in a 256-byte user record image, at fixed
 * offsets. The name is a length byte followed by its characters, and each word is stored low byte
 * first. Getters and setters share the same offsets and byte order, so a level that is set reads
 * back unchanged.
 */
#include "host/caller_session.h"

namespace dialdex::host {

namespace {
constexpr std::size_t kNameOffset = 17;
constexpr std::size_t kAccessOffset = 206;
constexpr std::size_t kSecondLevelOffset = 208;

std::int16_t RecordWord(const std::array<std::uint8_t, 256>& record, std::size_t offset) {
  // Bytes 0x34, 0x12 give 0x1234; the cast back to 16 bits keeps the sign, so 0xFF, 0xFF gives -1.
  return static_cast<std::int16_t>(record[offset] | (record[offset + 1] << 8));
}

void SetRecordWord(std::array<std::uint8_t, 256>& record, std::size_t offset, std::int16_t value) {
  auto v = static_cast<std::uint16_t>(value);
  record[offset] = static_cast<std::uint8_t>(v & 0xFF);
  record[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}
}  // namespace

std::string CallerSession::UserName() const {
  std::size_t length = userRecord[kNameOffset];
  // The image ends at 256 bytes; a length byte cannot reach past it.
  if (kNameOffset + 1 + length > userRecord.size()) length = userRecord.size() - kNameOffset - 1;
  return std::string(reinterpret_cast<const char*>(userRecord.data()) + kNameOffset + 1, length);
}

std::int16_t CallerSession::AccessLevel() const { return RecordWord(userRecord, kAccessOffset); }
std::int16_t CallerSession::SecondLevel() const { return RecordWord(userRecord, kSecondLevelOffset); }

void CallerSession::SetUserName(const std::string& name) {
  std::size_t length = name.size() < 255 ? name.size() : 255;
  if (kNameOffset + 1 + length > userRecord.size()) length = userRecord.size() - kNameOffset - 1;
  userRecord[kNameOffset] = static_cast<std::uint8_t>(length);
  // Bytes after a shorter name keep their old values; UserName stops at the length byte.
  for (std::size_t i = 0; i < length; ++i) userRecord[kNameOffset + 1 + i] = static_cast<std::uint8_t>(name[i]);
}

void CallerSession::SetAccessLevel(std::int16_t level) { SetRecordWord(userRecord, kAccessOffset, level); }

}  // namespace dialdex::host
