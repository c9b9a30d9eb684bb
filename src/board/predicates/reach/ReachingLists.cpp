// The men of one side, the king left out, that can take on a square now:
// pawns from their capturing squares first, then knights and line pieces,
// each line piece only where nothing stands between, and a man pinned
// against its own king only along the line of its pin.

#include "board/predicates/reach/ReachingLists.h"

#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"

uint8_t ListBlackPiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out)
{
    return b.ListBlackPiecesAttackingSquareDirect(file, rank, out);
}

uint8_t ListWhitePiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out)
{
    return b.ListWhitePiecesAttackingSquareDirect(file, rank, out);
}
