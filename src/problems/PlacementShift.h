#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Shifts of a FEN placement (eight ranks, not checked) by one square; lost
// receives the number of pieces pushed off the board.  A text without "/"
// gives an empty result for the vertical shifts.
std::string ShiftPlacementUp(std::string_view placement, uint8_t& lost);
std::string ShiftPlacementDown(std::string_view placement, uint8_t& lost);
std::string ShiftPlacementRight(std::string_view placement, uint8_t& lost); // towards h
std::string ShiftPlacementLeft(std::string_view placement, uint8_t& lost);  // towards a

// The word after the first ":" (from the start when there is none).
std::string ExtractWordAfterColon(std::string_view text);

// The id of a problem in an outside database named by a source line: "P" and
// digits (PDB), "Y" and digits (YACPDB, from a last word of digits alone), or
// "M" and the word after the colon (Meson, when a FEN follows a "(");
// empty when none.
std::string ExtractProblemDatabaseKey(std::string_view text);
