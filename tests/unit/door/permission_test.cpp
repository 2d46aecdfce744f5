#include <gtest/gtest.h>

#include "door/permission.h"

namespace dialdex::door {
namespace {

TEST(PermissionTest, EntererSysopOrSufficientAccess) {
  struct Case {
    const char* enteredBy;
    const char* sysop;
    const char* callerName;
    bool sufficientAccess;
    bool permitted;
  } cases[] = {
      {"JOHN SMITH", "OTHER", "JOHN SMITH", false, true},    // the enterer
      {"john smith", "OTHER", "JOHN SMITH", false, true},    // stored names are upper-cased
      {"OTHER", "jane doe", "JANE DOE", false, true},        // the sysop in small letters
      {"OTHER", "JANE DOE", "Jane Doe", false, false},       // the caller's name is taken as it is
      {"Jane Doe", "jane doe", "Jane Doe", false, false},    // even against the same spelling
      {"OTHER", "JANE DOE", "Jane Doe", true, true},         // only the access level helps then
      {"OTHER", "ANOTHER", "STRANGER", true, true},
      {"OTHER", "ANOTHER", "STRANGER", false, false},
      {"JOHN SMITH", "JOHN SMITH", "JOHN", false, false},    // whole names only
      {"JOHN", "JOHN", "JOHN SMITH", false, false},
  };
  for (const Case& c : cases) {
    list::BbsRecord r;
    r.enteredBy.Assign(c.enteredBy);
    r.sysop.Assign(c.sysop);
    host::CallerSession caller;
    caller.callerName = c.callerName;
    caller.sufficientAccess = c.sufficientAccess;
    EXPECT_EQ(MayChange(r, caller), c.permitted)
        << c.enteredBy << " / " << c.sysop << " by " << c.callerName << (c.sufficientAccess ? " (access)" : "");
  }
}

}  // namespace
}  // namespace dialdex::door
