// What the address question makes of what a caller types: the field editor
// types capitals, and a bare host is a telnet address.
#include <gtest/gtest.h>

#include "door/address_question.h"

namespace dialdex::door {
namespace {

TEST(AddressAnswer, TypedTextBecomesAnAddressOrItsReason) {
  const struct {
    const char* typed;
    const char* address;
    const char* error;  // a part of the reason, "" for none
  } cases[] = {
      {"TELNET://BBS.EXAMPLE.ORG:2323", "telnet://bbs.example.org:2323", ""},
      {"  BBS.EXAMPLE.ORG  ", "telnet://bbs.example.org", ""},
      {"SSH://10.0.0.1:22", "ssh://10.0.0.1:22", ""},
      {"", "", ""},
      {"    ", "", ""},
      {"BBS.EXAMPLE.ORG:0", "", "port"},
      {"BBS.EXAMPLE.ORG:65536", "", "port"},
      {"FTP://BBS.EXAMPLE.ORG", "", "scheme"},
      {"BAD_HOST", "", "host name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const AddressAnswer a = ReadAddressAnswer(c.typed);
    EXPECT_EQ(a.address, c.address);
    if (*c.error == '\0') EXPECT_EQ(a.error, "");
    else EXPECT_NE(a.error.find(c.error), std::string::npos) << a.error;
  }
}

// A caller gives only addresses a public board can have, where that is known
// without a lookup; a sysop gives any, and the address on file may stay.
TEST(AddressAnswer, OnlyASysopGivesAnAddressNoPublicBoardHas) {
  const struct {
    const char* typed;
    const char* current;
    bool sysop;
    const char* refusal;  // "" for taken
  } cases[] = {
      {"127.0.0.1:2323", "", false, "Not a public address (loopback).  Press Any Key.."},
      {"LOCALHOST:23", "", false, "Not a public address (loopback).  Press Any Key.."},
      {"SSH://[::FFFF:127.0.0.1]", "", false, "Not a public address (loopback).  Press Any Key.."},
      {"10.0.0.1", "", false, "Not a public address (private).  Press Any Key.."},
      {"[FE80::1]:23", "", false, "Not a public address (link-local).  Press Any Key.."},
      {"192.0.2.1", "", false, "Not a public address (documentation).  Press Any Key.."},
      {"127.0.0.1:2323", "", true, ""},
      {"10.0.0.1", "telnet://10.0.0.1", false, ""},  // kept as the sysop gave it
      {"10.0.0.2", "telnet://10.0.0.1", false, "Not a public address (private).  Press Any Key.."},
      {"BBS.EXAMPLE.ORG", "", false, ""},  // a name: the probe judges what it resolves to
      {"8.8.8.8:23", "", false, ""},
      {"BBS.EXAMPLE.ORG:0", "", true, "Not an address: the port is not a number from 1 to 65535.  Press Any Key.."},
      {"HTTP://X", "", true, "Not an address: it must begin telnet://, ssh:// or rlogin://.  Press Any Key.."},
      {"BAD_HOST", "", true, "Not an address: a host name is letters, digits, - and dots.  Press Any Key.."},
      {"300.1.1.1", "", true, "Not an address: the IPv4 address is not one.  Press Any Key.."},
      {"[::1", "", true, "Not an address: the IPv6 address in brackets is not one.  Press Any Key.."},
      {":23", "", true, "Not an address: it names no host.  Press Any Key.."},
      // The longest a caller can type gives no longer a message.
      {"FTP://AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "", true,
       "Not an address: it must begin telnet://, ssh:// or rlogin://.  Press Any Key.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string refusal = AnswerRefusal(ReadAddressAnswer(c.typed), c.current, c.sysop);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_LE(refusal.size(), 79u) << "row 23 would wrap";
  }
}

}  // namespace
}  // namespace dialdex::door
