#pragma once
// What the list tool's tests over a list file share, under short names in
// listtool::testing: the tool run in-process, records made by name and the
// list fixtures, temporary directories.
#include "list/bbs_record.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"
#include "unit/listtool/run_tool.h"

namespace dialdex::listtool::testing {

using door::testing::Named;
using list::BbsRecord;
using test_support::TempDir;

}  // namespace dialdex::listtool::testing
