#pragma once
#include <cstdint>

#include "board/checks/UncapturableCheckCount.h"
#include "board/node/Move.h"

class TChessboard;

// Checks whose checking man Black cannot take at once, and the short mate
// search over them.  White to move unless said otherwise.

// Some move of the list gives such a check.  A one-step king move counts
// only when it opens a line onto the black king.
bool HasUncapturableCheck(TChessboard& node, const TMove* moves, uint8_t count);
// White's checks whose checking man Black cannot take, without moves that
// repeat a position of the line; the count written.
uint8_t GenerateUncapturableChecks(TChessboard& node, TMove* out);
// White mates within n moves giving only such checks (Black's passes
// included where Black may pass).
bool IsMateByUncapturableChecks(TChessboard& node, int n);
// On the position after a White move (Black to move): after the reply, a
// mate in three by such checks.
bool IsMateByChecksAfterReply(TChessboard& child, const TMove& reply);
// On the position after a White move: after the reply, the white man on the
// square still stands there and has a legal move.
bool DoesPieceKeepMoveAfterReply(TChessboard& child, int square, const TMove& reply);
