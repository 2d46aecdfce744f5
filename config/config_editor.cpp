#include "config/config_editor.h"

#include "config/kill_access_field.h"
#include "platform/pc/halt.h"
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

}  // namespace

void EditDoorConfig(platform::Crt& crt, toolkit::DoorConfig& config) {
  config = toolkit::DoorConfig{};
  if (toolkit::FileExists(kConfigFileName)) {
    if (int err = toolkit::ReadDoorConfig(kConfigFileName, config)) platform::RunError(err, "read", kConfigFileName);
  }

  toolkit::WriteCentredDirect(crt, 2, 15, 0, kTitle);
  toolkit::WriteCentredDirect(crt, 3, 11, 0, kSubtitle);

  DrawBox(crt);

  // Each label appears only as its field is reached, so the screen fills from
  // the top as the sysop goes.
  for (const ConfigField& field : kConfigFields) {
    crt.GotoXY(field.labelColumn, field.labelRow);
    crt.TextColor(kLabelColour);
    crt.Write(field.label);
    std::string& value = config.*field.value;
    const std::string initial = value;
    do {
      toolkit::EditText(crt, field.maxLength, value, initial, toolkit::FieldStyle{kBarForeground, kBarBackground},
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
    if (int err = toolkit::WriteDoorConfig(name, config)) platform::RunError(err, "write", name);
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
