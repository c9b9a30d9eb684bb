#pragma once
#include <cstdint>

#include "board/node/SquareList.h"
#include "board/predicates/reach/ShiftServices.h"

class TChessboard;

// The piece on t shifted to s is safe: White gets no quick mate after it,
// judged with White's cheapest guard of s that is not excluded.  A king's
// square or one of the piece's own side is never safe: no shift goes there.
bool IsShiftSafe(TChessboard& node, int s, int t, const TSquareList& excluded);

// The same, noting White's guards of s that make the shift unsafe.
bool IsShiftSafeNoting(TChessboard& node, int s, int t, TSquareList& guards);

// Some square on the rank or file through origin is a safe shift for t.
bool HasSafeShiftOnLines(TChessboard& node, int origin, int t, TSquareList& guards);

// The piece on t has no safe shift along its lines nor through its four
// neighbours.  aux holds squares whose black attackers do not count.
bool IsPieceBoxedIn(TChessboard& node, int t, TSquareList& visited, const TSquareList& excluded, TSquareList& guards,
                    TSquareList64& aux);

// The safe shifts of t over rook lines stay on one rank or file and are at
// most two (with t itself) on a line.
bool AreSafeShiftsConfined(TChessboard& node, int t, TSquareList& found, const TSquareList& excluded);

// The white man on (file, rank) is loose: more than one black attacker
// outside the excluded and the auxiliary lists, or no white man but the king
// to guard it other than excluded ones.  The guard found is noted.
bool IsWhitePieceLoose(TChessboard& node, int file, int rank, const TSquareList& excluded, TSquareList& guards,
                       const TSquareList64& aux);
