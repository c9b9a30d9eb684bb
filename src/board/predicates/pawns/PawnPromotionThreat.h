#pragma once
#include <cstdint>

class TChessboard;

// Does White threaten a promotion that Black can neither stop nor punish at
// once?  With White to move: a 7th-rank pawn promotes now, or a 6th-rank pawn
// reaches the 7th safely (strict: and leaves Black without a legal move).
// With Black to move: the same holds after every legal Black move, and Black
// has one.  The node is left as found; its child slot is used as scratch.
bool HasPawnPromotionThreat(TChessboard& node, bool bStrict);

// The first test of the threat alone: a white pawn on the 7th rank promotes
// at once (whichever side is to move on the node).
bool CanSeventhRankPawnPromoteAtOnce(TChessboard& node);

// White pawns in the box of files bkf-3..bkf+3 and ranks lo..bkr+3 around the
// black king (clamped to the board), where lo = max(bkr-3, 0) and a lower
// bound of 2 counts from 1.
uint8_t CountWhitePawnsAroundBlackKing(const TChessboard& node);

// Black can contest the square (file, rank) a white man is about to take:
// the black king next to it with White not covering it once the king has
// left, or a black man (not the king) able to move onto it.  With the black
// king in check from elsewhere, only the king's part counts.
bool IsSquareExposedToBlack(TChessboard& node, int file, int rank);
