#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// White's checks whose checking man Black cannot take (the king may not
// take it, no black man reaches it, no en-passant capture), and discovered
// checks except those that leave the black king a free square to take on.
// With Black to move (not in check) the checks after a Black pass.  Returns
// their number; the node is left as found.
uint8_t CollectUncapturableChecks(TChessboard& node, TMove* out);

// White to move has exactly one such check, and after it Black's king
// steps (to squares not holding a white man now) and interpositions number
// at most one in all: the check is written to out, which is left alone on
// false.
bool FindSingleReplyCheck(TChessboard& node, TMove& out);

// With SH_ASSERTBLACKKINGSURROUNDED chosen: makes the switch strict when the
// black king is boxed in tightly, or when a check Black cannot take leaves a
// single defence next to the king.  Never clears the strict flag.
void DecideAssertBKSStrict(TChessboard& node);

// White to move has a double check after which the black king has at most
// two flight squares and keeps at most two after each king move to a square
// that was free and unattacked before the check.  The node is left as found.
bool IsBlackKingBoxedByDoubleCheck(TChessboard& node);
