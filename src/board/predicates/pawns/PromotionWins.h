#pragma once

class TChessboard;

// Whether White wins by promoting a pawn, judged statically: a promotion
// counts only on a square Black cannot take back, by a pawn its pin lets go.

// Some white pawn of the seventh rank promotes safely: on a square Black
// cannot take back, its pin letting it go.
bool HasSafeSeventhRankPromotion(TChessboard& b);
// The white pawn on the seventh-rank square promotes safely by the same rule.
bool IsSeventhRankPromotionSafe(TChessboard& b, int pawn);
// The same, true at once with a queen promoted on this line.
bool CanWhitePromoteSafely(TChessboard& b);
// The same, true at once when the last White move promoted to a queen.
bool CanWhitePromoteSafelyAfterQueening(TChessboard& b);
// The promotion win of the side to move: with White to move a safe
// promotion, a sixth-rank advance that promotes next, or in check a pawn no
// black man stops; with Black to move, every reply leaves White a forced
// promotion.
bool IsPromotionWin(TChessboard& b);
// The same with the man on the square taken off.
bool IsPromotionWinWithoutPiece(TChessboard& b, int square);
// After each White capture of the checker on the square.
bool IsPromotionWinAfterCapturingChecker(TChessboard& b, int square);
