#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "search/heuristics/positiontest/PositionTest.h"

class TChessboard;

// With SH_ASSERTBLACKKINGSURROUNDED chosen: makes the switch strict when the
// black king is boxed in tightly, or when a check Black cannot take leaves a
// single defence next to the king.  Never clears the strict flag.
void DecideAssertBKSStrict(TChessboard& node);

// White to move has a double check after which the black king has at most
// two flight squares and keeps at most two after each king move to a square
// that was free and unattacked before the check.  The node is left as found.
bool IsBlackKingBoxedByDoubleCheck(TChessboard& node);
