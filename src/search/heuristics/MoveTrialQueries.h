#pragma once
#include <cstdint>

#include "board/predicates/PromotionValues.h"

class TChessboard;

// Move-trial services the heuristic decisions ask for their answers only.

// A short sub-search from the man on the square succeeds.
bool TrySubsearchAtNode(TChessboard& node, int square, int mode);
// White's men with a useful move after a Black pass.
uint8_t CountWhiteMobileFiguresAfterBlackPass(TChessboard& node, uint8_t a, uint8_t b);
// The black man on the square has a reply after which White has no mate in one.
bool HasPieceReplyNotMatedInOne(TChessboard& node, int square);
// A lone black knight on the rim has no safe jump.
bool IsBlackKnightWithoutSafeJump(TChessboard& node);
// Black to move (after White's move): 0 no single saving reply, 1 exactly
// one (written to *pReply), 2 every reply loses within the short horizon.
uint8_t FindSingleSavingReply(TChessboard& node, struct TMove* pReply);
// The same for Black in check.
uint8_t FindSingleDefence(TChessboard& node, struct TMove* pReply);
// Takes the black knight farthest from the black king out of the list.
uint8_t RemoveFarthestBlackKnight(TChessboard& node, uint8_t* squares, uint8_t count);
