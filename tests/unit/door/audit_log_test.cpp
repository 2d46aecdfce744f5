/*
 * Pins down the exact wording of the sysop log's events for adding, editing, killing, refusing and
 * downloading, and how control bytes in them are made visible. The event functions turn a caller,
 * an entry and an address into one string, which is compared whole. Text typed by callers is then
 * followed through SysopLogLine, and the two escaping functions, one for single-byte text and one
 * for UTF-8, are tried on their own.
 */
#include "door/audit_log.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/log_text.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::door {
namespace {

host::CallerSession Caller(const std::string& name, bool anonymous = false) {
  host::CallerSession caller;
  caller.SetUserName(name);
  caller.info.anonymous = anonymous;
  return caller;
}

// Each call gives a fresh record, so a test can change its copy and still compare it with an
// untouched Entry().
list::BbsRecord Entry() {
  list::BbsRecord r;
  r.name.Assign("ALPHA BOARD");
  r.phone.Assign("(555)111-1111");
  r.hours.Assign("NIGHTS");
  return r;
}

TEST(AuditLog, AnEditNamesEachChangedFieldOldToNewInTheFormsOrder) {
  list::BbsRecord after = Entry();
  // Hours are set before the phone, yet the phone is expected first: the order must not depend on
  // which field was changed first.
  after.hours.Assign("24 HOURS");
  after.phone.Assign("(555)222-2222");
  after.comment2.Assign("NEW");
  EXPECT_EQ(EntryChanges(Entry(), after),
            "phone \"(555)111-1111\" -> \"(555)222-2222\", hours \"NIGHTS\" -> \"24 HOURS\", "
            "comment2 \"\" -> \"NEW\"");
  EXPECT_EQ(EntryChanges(Entry(), Entry()), "");
  EXPECT_EQ(EditedEvent(Caller("Ann"), Entry(), Entry(), "", "", ""), "edit \"ALPHA BOARD\" ((555)111-1111) by \"Ann\": nothing changed");
}

TEST(AuditLog, TheCallerIsNamedWithAnonymityAndAddressWhereKnown) {
  EXPECT_EQ(AddedEvent(Caller("GUEST", true), Entry(), "", "192.0.2.7"),
            "add \"ALPHA BOARD\" ((555)111-1111) by \"GUEST\" (anonymous) from 192.0.2.7");
  // An empty address leaves out the " from " part altogether.
  EXPECT_EQ(KilledEvent(Caller("Ann Real"), Entry(), ""), "kill \"ALPHA BOARD\" ((555)111-1111) by \"Ann Real\"");
  EXPECT_EQ(RefusedEvent(Caller("GUEST", true), "edit", Entry(), kNotPermitted, "2001:db8::7"),
            "refused edit of \"ALPHA BOARD\" ((555)111-1111) by \"GUEST\" (anonymous) from 2001:db8::7: " +
                std::string(kNotPermitted));
  EXPECT_EQ(DownloadEvent(Caller("Ann"), "Zmodem", "/srv/BBSLIST.ZIP", 2048, 0, ""),
            "download \"/srv/BBSLIST.ZIP\" (2048 bytes) with Zmodem by \"Ann\": driver exit code 0");
}

// A name made to forge a log line or drive the sysop's terminal stays one
// line of visible text.
TEST(AuditLog, AHostileBoardNameWithEscapeAndNewlineStaysOneVisibleLine) {
  list::BbsRecord hostile = Entry();
  // A control byte is shown as ^ and the byte with bit 0x40 flipped: 0x1B gives ^[, 0x0A gives ^J,
  // 0x7F gives ^?. A typed ^ is doubled, so that it can't be taken for one of these.
  hostile.name.Assign("EVIL\x1b[2J\nnode 1 X^Y\x7f");
  const std::string line = platform::SysopLogLine(AddedEvent(Caller("ME\r\n"), hostile, "", "10.0.0.1\x1b"));
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(line.find('\r'), std::string::npos) << line;
  EXPECT_NE(line.find("add \"EVIL^[[2J^Jnode 1 X^^Y^?\" ((555)111-1111) by \"ME^M^J\" from 10.0.0.1^["), std::string::npos)
      << line;
}

TEST(AuditLog, VisibleTextKeepsPrintableBytesAndShowsEveryControlByte) {
  // The cases are std::string because a plain literal would end at the NUL. "\x9B" is split from
  // "2J" since a hex escape would take the 2 as a further digit. A backslash is doubled only where
  // it would read as a \x escape, so the DOS path stays as it is.
  const struct {
    std::string in, out;
  } cases[] = {{"PLAIN", "PLAIN"},
               {"\t", "^I"},
               {std::string(1, '\0'), "^@"},
               {"^", "^^"},
               {"\xB3\xDB\xFF", "\xB3\xDB\xFF"},  // CP437 glyphs past the 8-bit controls
               {"\x9B" "2J\x85\x82", "\\x9B2J\\x85\\x82"},
               {"\\x9B", "\\\\x9B"},  // typed as text, not the byte
               {"C:\\BBS\\", "C:\\BBS\\"}};
  for (const auto& c : cases) EXPECT_EQ(platform::VisibleText(c.in), c.out);
}

TEST(AuditLog, VisibleUtf8KeepsWellFormedCharactersAndShowsControlsAndStrayBytes) {
  const struct {
    std::string in, out;
  } cases[] = {{"CAF\u00C9 \u2591\u263A", "CAF\u00C9 \u2591\u263A"},  // É is C3 89: kept whole
               {"\x1b]0;title\x07\x1b[31m", "^[]0;title^G^[[31m"},
               {"\xC2\x9B" "2J", "\\xC2\\x9B2J"},                     // U+009B, the 8-bit CSI
               {"\x9B\x90 \xC3", "\\x9B\\x90 \\xC3"},                // stray and cut bytes
               {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},                  // an overlong form
               {"^\\x", "^^\\\\x"}};
  for (const auto& c : cases) EXPECT_EQ(platform::VisibleUtf8(c.in), c.out);
}

}  // namespace
}  // namespace dialdex::door
