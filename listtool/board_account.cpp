/*
 * Refuses to work on a board directory that another account owns, and gives the command that
 * repeats the same call as the owner. ForeignBoardRefusal compares the directory's owner with the
 * effective user, and RunAsCommand joins the words, quoted by ShellWord, into one shell line.
 */
#include "listtool/board_account.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/pc/strict_modes.h"

namespace dialdex::listtool {
namespace {

std::string ShellWord(std::string_view word) {
  if (!word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                              "_-./=:@%+,") == std::string_view::npos)
    return std::string(word);
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped one
  // and reopens it: it's becomes 'it'\''s'. An empty word becomes '' and so stays an argument.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The program as the command is to name it: its own path, so the command
// runs this very program whatever the other account's PATH holds.
std::string SelfPath(const char* argv0) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : self.string();
}

}  // namespace

std::string RunAsCommand(std::string_view account, bool asRoot, const std::vector<std::string>& args) {
  std::string command = asRoot ? "runuser -u " + ShellWord(account) + " --" : "sudo -u " + ShellWord(account);
  for (const std::string& a : args) command += " " + ShellWord(a);
  return command;
}

std::string ForeignBoardRefusal(const std::string& boardDir, bool strict, int argc, char** argv) {
  struct stat st {};
  if (boardDir.empty() || ::stat(boardDir.c_str(), &st) != 0) return "";
  const uid_t me = ::geteuid();
  // User 1000 on a board of user 1001 passes here unless strict is set; root does not pass in
  // either case.
  if (st.st_uid == me || st.st_uid == 0 || (me != 0 && !strict)) return "";
  std::vector<std::string> args = {SelfPath(argc > 0 ? argv[0] : "dialdex-list")};
  for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
  const std::string owner = platform::AccountNameOf(st.st_uid);
  return boardDir + ": the board of " + owner + " (uid " + std::to_string(st.st_uid) +
         "), whose files only " + owner + " may change: run it as " + owner + ": " +
         RunAsCommand(owner, me == 0, args);
}

}  // namespace dialdex::listtool
