#pragma once

#include <cstdint>

class TChessboard;

// Whether a white pawn can no longer be stopped from queening: with White to
// move, a seventh-rank pawn promotes where Black cannot take back, or a
// sixth-rank pawn advances into such a promotion (and Black is left without a
// move); with Black to move, this holds after every Black move.  The loose
// twin drops the condition on Black's moves.  Only the scratch plies are
// written.
bool IsPromotionForced(TChessboard& node);
bool IsPromotionForcedLoose(TChessboard& node);
// The first white pawn from a7 to h7 that the forced-promotion test lets
// promote at once, with White to move; 255 when none.
uint8_t FindPawnPromotingByForce(TChessboard& node);

// With White to move and out of check: a sixth-rank pawn steps to the
// seventh rank where Black cannot take it, nor stop its promotion, nor move
// (never with a single ply left).  Only the scratch plies are written.
bool CanSixthRankPawnForcePromotion(TChessboard& node);

// Black has a legal move (in check: a legal evasion).
bool HasBlackLegalMove(TChessboard& node);
// White, to move, has a legal move.  Only the scratch ply is written.
bool HasWhiteLegalMove(TChessboard& node);
