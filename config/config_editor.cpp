#include "config/config_editor.h"

#include "config/kill_access_field.h"
#include "platform/pc/halt.h"
#include "platform/pc/strict_modes.h"
#include "toolkit/command_bar.h"
#include "toolkit/field_editor.h"
#include "toolkit/screen_helpers.h"
#include "toolkit/text.h"

namespace dialdex::config {

namespace {

constexpr int kBoxInnerWidth = 73;

void DrawBox(platform::Crt& crt) {
  crt.TextColor(15);
  crt.GotoXY(1, 5);
  crt.WriteLn(" \xD5" + std::string(kBoxInnerWidth, '\xCD') + "\xB8");
  for (int row = 6; row <= 22; ++row) crt.WriteLn(" \xB3" + std::string(kBoxInnerWidth, ' ') + "\xB3");
  crt.WriteLn(" \xD4" + std::string(kBoxInnerWidth, '\xCD') + "\xBE");
}

// The directory the file is saved into is trusted as the working directory
// is: under strict modes nobody else may write there or to the file, and
// the file has one spelling there. 0, or the refusal's exit code, reported.
int CheckSaveDirectory(platform::Crt& crt, const std::string& hostPath) {
  const platform::TrustedPath dir = platform::TrustedPrefixDirectory(hostPath);
  if (dir.path.empty()) return 0;  // a drive that maps nowhere: the write says so
  // The refusal's line goes out below the picture as it stands.
  crt.Flush();
  if (const int refused = platform::EnforceStrictModes({dir}); refused != 0) return refused;
  return platform::CheckSettingsFile(dir.path, kConfigFileName);
}

}  // namespace

void EditDoorConfig(platform::Crt& crt, toolkit::DoorConfig& config) {
  config = toolkit::DoorConfig{};
  if (toolkit::FileExists(kConfigFileName)) {
    if (auto err = toolkit::ReadDoorConfig(kConfigFileName, config)) platform::RunError(err, "read", kConfigFileName);
  }

  toolkit::WriteCentredDirect(crt, 2, 15, 0, kTitle);
  toolkit::WriteCentredDirect(crt, 3, 11, 0, kSubtitle);

  DrawBox(crt);

  // Each label appears only as its field is reached, so the screen fills from
  // the top as the sysop goes.
  for (const ConfigField& field : kConfigFields) {
    crt.GotoXY(field.labelColumn, field.labelRow);
    crt.TextColor(toolkit::kConfigLabel);
    crt.Write(field.label);
    std::string& value = config.*field.value;
    const std::string initial = value;
    do {
      toolkit::EditText(crt, field.maxLength, value, initial, toolkit::FieldStyle{},
                        field.fieldColumn, field.fieldRow);
    } while (!FieldMayStand(crt, field, value));
  }
}

int RunConfigProgram(platform::Crt& crt) {
  crt.GotoXY(1, 1);
  toolkit::ResetColours(crt);
  crt.ClrScr();

  toolkit::DoorConfig config;
  EditDoorConfig(crt, config);

  if (toolkit::AskYesNo(crt, kSaveQuestion, kQuestionRow) == 1) {
    crt.GotoXY(1, 1);
    toolkit::ResetColours(crt);
    // Plain concatenation: hostPath carries its own trailing backslash.
    const std::string name = config.hostPath + std::string(kConfigFileName);
    if (const int refused = CheckSaveDirectory(crt, config.hostPath); refused != 0) return refused;
    if (auto err = toolkit::WriteDoorConfig(name, config)) platform::RunError(err, "write", name);
    crt.GotoXY(1, 1);
    toolkit::ResetColours(crt);
    crt.ClrScr();
    crt.Write(kSavedMessage);
  } else {
    crt.GotoXY(1, 1);
    toolkit::ResetColours(crt);
    crt.ClrScr();
    crt.GotoXY(1, 1);
    crt.Write(kNotSavedMessage);
  }
  return 0;
}

}  // namespace dialdex::config
