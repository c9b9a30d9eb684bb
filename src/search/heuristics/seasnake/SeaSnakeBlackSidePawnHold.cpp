// Whether a black pawn of a sea-snake structure is held: it cannot run to
// promotion or free itself by a capture.  The walk down the pawn's file is
// the file-blockade test; the key figure is the one black man whose replies
// the rook's step onto the promotion square leaves aside.

#include "search/heuristics/seasnake/SeaSnakeBlackSide.h"

#include "board/node/Chessboard.h"
#include "search/heuristics/seasnake/BlockadeBelowSquare.h"

bool IsBlackPawnHeld(TChessboard& b, int a, int pawnRank, const TSquareList& guards, TSquareList& blockers, uint8_t& out,
                     uint8_t key, bool bAfterBlackPass)
{
    const int8_t excluded = key == NO_SQUARE ? int8_t{-1} : static_cast<int8_t>(key);
    return FindBlockadeBelowSquare(b, a, pawnRank, guards, blockers, &out, excluded, bAfterBlackPass);
}
