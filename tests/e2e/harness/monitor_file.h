#pragma once
// A node's monitor file as tests read it: 80x25 text video memory, a
// character and an attribute byte per cell.
#include <string>
#include <utility>

namespace dialdex::e2e {

// Cell (column, row), 1-based: its character and attribute.
std::pair<char, int> MonitorCell(const std::string& image, int column, int row);
// The 80 characters of a row.
std::string MonitorRow(const std::string& image, int row);
// Waits, on the events of the directory it is in, until the file is a whole
// image whose row holds text; false after timeoutMs.
bool MonitorRowShows(const std::string& file, int row, const std::string& text, int timeoutMs);

}  // namespace dialdex::e2e
