#pragma once
// What is wrong with a list file, found without the door's reading rules
// getting in the way (a torn tail or a long file is reported, not fatal).
#include <string>
#include <string_view>
#include <vector>

namespace dialdex::listtool {

// One line per problem, each starting with `fileName`: a size that is not
// whole records, no records, more than 120, a length byte past its field, a
// control byte in a text, a name or phone that an earlier record has (an
// empty one too). Empty when the file is sound.
std::vector<std::string> CheckListBytes(std::string_view bytes, std::string_view fileName);

// Reads prefix + DIALDEX.DAT without changing it (a file error ends the
// program with its run-time error) and checks it.
std::vector<std::string> CheckListFile(const std::string& dataDir);

}  // namespace dialdex::listtool
