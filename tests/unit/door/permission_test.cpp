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
      {"john smith", "OTHER", "JOHN SMITH", false, true},    // letter case never counts
      {"OTHER", "jane doe", "JANE DOE", false, true},        // the sysop in small letters
      {"OTHER", "JANE DOE", "Jane Doe", false, true},        // a host's mixed-case name
      {"Jane Doe", "OTHER", "Jane Doe", false, true},        // stored as that host gave it
      {"JANE DOE", "OTHER", "  Jane Doe ", false, true},     // blanks around a name are none of it
      {"OTHER", "ANOTHER", "STRANGER", true, true},
      {"OTHER", "ANOTHER", "STRANGER", false, false},
      {"JOHN SMITH", "JOHN SMITH", "JOHN", false, false},    // whole names only
      {"JOHN", "JOHN", "JOHN SMITH", false, false},
      {"JANE  DOE", "OTHER", "JANE DOE", false, false},      // blanks inside a name are part of it
      // A name longer than the field is compared as it was stored: its first 25.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "OTHER", "abcdefghijklmnopqrstuvwxyz", false, true},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "OTHER", "ABCDEFGHIJKLMNOPQRSTUVWXY", false, true},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "OTHER", "ABCDEFGHIJKLMNOPQRSTUVWX", false, false},
      // What anonymous callers entered is nobody's, a caller named GUEST included.
      {"GUEST", "OTHER", "GUEST", false, false},
      {"GUEST", "OTHER", "Guest", false, false},
      {"OTHER", "GUEST", "GUEST", false, false},
      {"GUEST", "OTHER", "GUEST", true, true},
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

TEST(PermissionTest, AnonymousCallersAreStoredUnderTheSharedName) {
  host::CallerSession caller;
  caller.SetUserName("Visitor of the twenty-sixth");
  EXPECT_EQ(EntererName(caller), "Visitor of the twenty-six") << "cut to the field, in the host's case";
  caller.info.anonymous = true;
  EXPECT_EQ(EntererName(caller), "GUEST");
}

}  // namespace
}  // namespace dialdex::door
