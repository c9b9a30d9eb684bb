#pragma once
#include <array>
#include <cstdint>
#include <string>

// Whole-position changes of a diagram's 64 squares (a1 = 0, file + 8 rank).

// Every piece one file (delta -1 towards a, +1 towards h) or one rank (+8 up,
// -8 down); what would leave the board is lost, the vacated line is empty.
std::array<uint8_t, 64> ShiftSquares(const std::array<uint8_t, 64>& squares, int delta);

// The diagram turned 90 degrees clockwise: file f, rank r goes to file r,
// rank 7 - f (a1 to a8, h1 to a1).
std::array<uint8_t, 64> RotateSquares90(const std::array<uint8_t, 64>& squares);

// The description after one more turn: "Rotated 90°: " in front, the angle
// of an existing "Rotated n°: " raised by 90, and the prefix gone after 360.
std::string RotatedDescription(const std::string& description);
