// The one command-line reading every program shares: its own options with
// and without values, where they may stand, and what is refused.
#include "toolkit/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialdex::toolkit {
namespace {

// Each option entry gives the long name, whether a value must follow, and a one-letter form if
// there is one: level and format need a value, quiet takes none.
const CommandLineSpec kSpec{"prog", "prog [--level N] [--quiet] [-f FORMAT] FILE", "", true, false,
                            {{"level", true}, {"quiet"}, {"format", true, 'f'}}};

// Builds argv as main would get it: the program's name first, and a null pointer last that the
// count leaves out. The name has to go in before the pointers are taken, since inserting moves the
// strings. The words are gone once this returns, so the result must hold its own text.
ScannedCommandLine Scan(std::vector<std::string> words, const CommandLineSpec& spec = kSpec) {
  words.insert(words.begin(), "prog");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return ScanCommandLine(spec, static_cast<int>(words.size()), argv.data());
}

TEST(CommandLineScan, OptionsAndValuesInEveryWrittenForm) {
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> operands;
    std::string level, format;
    bool quiet;
  } cases[] = {
      {{"a"}, {"a"}, "", "", false},
      {{"--level", "3", "a"}, {"a"}, "3", "", false},
      {{"a", "--level=4", "--quiet"}, {"a"}, "4", "", true},
      {{"--level", "1", "--level", "2", "a"}, {"a"}, "2", "", false},  // the last one counts
      {{"-f", "json", "a", "b"}, {"a", "b"}, "", "json", false},
      {{"-fcsv", "a"}, {"a"}, "", "csv", false},
      {{"--format", "", "a"}, {"a"}, "", "", false},           // an empty value is a value
      {{"--", "--quiet", "-f"}, {"--quiet", "-f"}, "", "", false},  // -- ends the options
      {{"-", "--qui"}, {"-"}, "", "", true},                   // "-" is a word; a long option may be cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const ScannedCommandLine s = Scan(c.words);
    ASSERT_EQ(s.ask, ScannedCommandLine::Ask::kRun) << s.error;
    EXPECT_EQ(s.line.operands, c.operands);
    // With value_or a missing option looks the same as an empty value; the two checks after the
    // loop tell them apart.
    EXPECT_EQ(s.line.Value("level").value_or(""), c.level);
    EXPECT_EQ(s.line.Value("format").value_or(""), c.format);
    EXPECT_EQ(s.line.Has("quiet"), c.quiet);
  }
  EXPECT_FALSE(Scan({"a"}).line.Value("format").has_value());
  EXPECT_TRUE(Scan({"--format", "", "a"}).line.Value("format").has_value());
}

TEST(CommandLineScan, WhatIsRefusedAndHowItIsNamed) {
  // The message names the option as it was written and without its value: -f rather than --format,
  // and only the first letter of -qx, since quiet has no short form. A value given to quiet makes
  // it an unknown option. The settings option is not in kSpec, yet it is known and needs a value.
  const struct {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{"--bogus", "a"}, "unknown option --bogus"},
      {{"--bogus=1", "a"}, "unknown option --bogus"},
      {{"-qx", "a"}, "unknown option -q"},
      {{"--quiet=yes"}, "unknown option --quiet"},
      {{"a", "--level"}, "option --level needs a value"},
      {{"a", "-f"}, "option -f needs a value"},
      {{"--settings"}, "option --settings needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const ScannedCommandLine s = Scan(c.words);
    EXPECT_EQ(s.ask, ScannedCommandLine::Ask::kUsageError);
    EXPECT_EQ(s.error, c.error);
  }
}

TEST(CommandLineScan, HelpAndVersionWinWhereverTheyStand) {
  // Words are taken from left to right and the first that settles the outcome counts: an unknown
  // option ahead of --help is an error, one behind it is not reported.
  EXPECT_EQ(Scan({"a", "--bogus-later", "--help"}).ask, ScannedCommandLine::Ask::kUsageError);
  EXPECT_EQ(Scan({"a", "--help", "--bogus"}).ask, ScannedCommandLine::Ask::kHelp);
  EXPECT_EQ(Scan({"-V", "a"}).ask, ScannedCommandLine::Ask::kVersion);
}

TEST(CommandLineScan, OptionsOnlyBeforeTheFirstWordWhenTheProgramSaysSo) {
  CommandLineSpec tails = kSpec;
  tails.optionsOnlyFirst = true;
  // Under kSpec as it stands, --level 9 would be taken as an option. Here pkzip ends the options,
  // so the words after it reach the operands unchanged.
  const ScannedCommandLine s = Scan({"--quiet", "pkzip", "-ex", "--level", "9"}, tails);
  ASSERT_EQ(s.ask, ScannedCommandLine::Ask::kRun) << s.error;
  EXPECT_TRUE(s.line.Has("quiet"));
  EXPECT_EQ(s.line.operands, (std::vector<std::string>{"pkzip", "-ex", "--level", "9"}));
}

}  // namespace
}  // namespace dialdex::toolkit
