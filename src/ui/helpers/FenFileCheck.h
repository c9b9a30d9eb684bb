#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

// Finding FEN placements in any text and the lines whose placements are not
// among the collection's start positions.
namespace ui {

// The placements standing in a line: eight ranks of men and digits with one
// king of each colour, starting after a blank (or at the line's start) and
// ending at a blank or the line's end.
std::vector<std::string> FindFenPlacements(const std::string& line);

// The text as the check reads it: line by line, a line longer than 2046
// characters in pieces of that size; each piece keeps the line break it
// ends with, and a last line without one stays without.
std::vector<std::string> SplitFenFileText(const std::string& text);

struct TFenFileCheck {
    size_t nFound = 0;                 // valid placements met, every occurrence
    std::vector<std::string> missing;  // the line of every placement not known, once per placement
};
// Adds to check as it goes: when a fault stops the scan, what was counted
// before it stays for the report.
void CheckFenLines(const std::vector<std::string>& lines, const std::function<bool(const std::string&)>& isKnown,
                   TFenFileCheck& check);

} // namespace ui
