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

}  // namespace
}  // namespace dialdex::door
