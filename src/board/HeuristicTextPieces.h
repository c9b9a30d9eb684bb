#pragma once
#include <cstdint>
#include <set>
#include <string>

// A square as the heuristic texts write it: upper-case file and rank digit
// ("A1" for square 0); for 64 or more textIfNone, or "" when that is null.
std::string SquareToText(uint8_t square, const char* textIfNone = nullptr);

// Clears set and inserts each single bit of mask, so the set runs in
// ascending order of value with 0x80000000 last.
void CollectSpecialHeuristicBits(uint32_t mask, std::set<uint32_t>& set);
