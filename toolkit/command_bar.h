#pragma once
// The one-line lightbar menu through which every command is chosen.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/crt.h"
#include "toolkit/colour_roles.h"

namespace dialdex::toolkit {

struct CommandBarSetup {
  std::string commandText;      // words separated by single blanks, '_' = blank
  std::string descriptionText;  // one per choice, the same way
  int itemCount = 0;
  int normalFg = kBarWord.text, normalBg = kBarWord.background, hotFg = kBarHotLetter;
  int selectedFg = kBarChosen.text, selectedBg = kBarChosen.background;
  int row = 23;
  std::string prompt;
};

// A bar in the colours every bar of the programs uses (the defaults above).
CommandBarSetup MakeBarSetup(std::string commandText, std::string descriptionText, int itemCount,
                             std::string prompt, int row = 23);

class CommandBar {
 public:
  static constexpr int kMaxItems = 15;

  CommandBar(platform::Crt& crt, const CommandBarSetup& setup);  // Init
  virtual ~CommandBar() = default;

  virtual int Run();
  virtual void DrawPrompt(std::string_view text);
  virtual void ShowDescription(int item);

  void SetColours(int foreground, int background);
  void DrawItem(int item);
  void MoveHighlight(int from, int to);

  int Column(int item) const { return columns_[static_cast<std::size_t>(item - 1)]; }
  const std::string& Key(int item) const { return keys_[static_cast<std::size_t>(item - 1)]; }
  const std::string& Name(int item) const { return names_[static_cast<std::size_t>(item - 1)]; }
  const std::string& Description(int item) const { return descriptions_[static_cast<std::size_t>(item - 1)]; }
  int ItemCount() const { return itemCount_; }

 protected:
  platform::Crt& crt_;

 private:
  void Init(const CommandBarSetup& setup);
  std::array<std::string, kMaxItems> keys_{};
  std::array<std::string, kMaxItems> names_{};
  std::array<int, kMaxItems> columns_{};
  std::array<std::string, kMaxItems> descriptions_{};
  int normalFg_ = 0, normalBg_ = 0, hotFg_ = 0, selectedFg_ = 0, selectedBg_ = 0, row_ = 0;
  int itemCount_ = 0;
  std::string prompt_;
};

// The Yes/No question: 1 Yes, 2 No. Row 23 in the door, 24 in dialdex-config.
int AskYesNo(platform::Crt& crt, std::string_view question, int row = 23);

}  // namespace dialdex::toolkit
