#pragma once
#include <cstdint>

class TChessboard;

// After a capture in the last two plies of a simplified position: when White
// has no pawn left that can promote (or step to the seventh rank and leave
// Black without a move) unhindered, marks the node and so its whole subtree
// (NF_PRESELECTED), so that the test is not made again below it.
void SettlePromotionResourceAfterCapture(TChessboard& node);
// Who may take back a capture-promotion and still be met by a second pawn
// retaking on the square: the black king only (the analysis after a
// capture), or any black man (the position test's rules).
enum class TPromotionRetake { AfterKingOnly, AfterAnyTaker };
// White, to move, has a pawn Black cannot stop: a seventh-rank pawn that
// promotes where Black cannot take back (in check only by taking the
// checking man), in check a pawn no black man stops, out of check a
// sixth-rank pawn with a way on (HasSixthRankResource, never with a single
// ply left).  Pawns are lifted and put back; the scratch plies are written.
bool HasPromotionResource(TChessboard& node, TPromotionRetake retake);
// The white pawn on the sixth rank at p has a way on Black cannot stop: it
// reaches the seventh with both squares ahead held beside the black king,
// or its step to the seventh leaves Black without a move.
bool HasSixthRankResource(TChessboard& node, int p);
// The white pawn on p moving to q would leave a pin against its king.
bool IsWhitePawnStepPinned(const TChessboard& node, int p, int q);
// White promotes next move, or has a move (a sixth-rank pawn's first, then
// quiet moves) after which every Black reply allows a promotion.
uint8_t CanWhiteForcePromotion(TChessboard& b);
