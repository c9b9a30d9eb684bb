#pragma once
#include <cstdint>
#include <set>
#include <string>

class TChessboard;
class TGlobalRegister;

// The longest mates of tables: of another type, and over the types a
// type's captures and promotions lead to (the bound a generation needs).

// The largest value of a type's table, loaded for the question and unloaded
// again when it was not loaded before; 0 without a table.
uint16_t GetMaxMateOfType(const std::string& letters);
// The largest value over the types one promotion (the first "P" to B, R, Q,
// N, the first "p" to b, r, q, n) or one capture away.
uint16_t GetMaxMateOfSubTypes(const std::string& letters);
// The same as GetMaxMateOfType, under the name the precalculation uses.
inline uint16_t LongestMateOfType(const std::string& letters) { return GetMaxMateOfType(letters); }

// The next k-element subset of 0 .. n - 1 in lexicographic order, held
// ascending in c; false after the last.
bool NextCombination(int n, int k, int* c);

// The browse steps over the positions of a table's longest mate: one
// process-wide set of at most 2048 indexes with a cursor, filled on first
// use.  The board gets the position under the cursor; the result is its
// stored value in moves (0 none, an unreadable value 1), or at the end of
// the set 0 (forward) and 65535 (backward).  A filter of squares skips
// positions in which one of them holds no black pawn.
uint16_t NextMaxMatePosition(const TGlobalRegister& reg, TChessboard& board, const std::set<uint8_t>* pFilter,
                             size_t* pSkipped);
uint16_t PreviousMaxMatePosition(const TGlobalRegister& reg, TChessboard& board, const std::set<uint8_t>* pFilter,
                                 size_t* pSkipped);
// Empties the browse set and forgets its table.
void ResetMaxMateBrowse();
// The table the browse set belongs to, the set's size, and the cursor's
// place in it (0 before the first).
const TGlobalRegister* MaxMateBrowseTable();
size_t MaxMateBrowseSize();
size_t MaxMateBrowsePosition();
