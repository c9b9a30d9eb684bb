#include "search/short/BlackQuietEscapes.h"

#include "board/predicates/reach/CapturePredicates.h"
#include "search/short/BlackReplyProbes.h"

bool HasBlackPieceQuietEscape(TChessboard& node, int square, bool bCapturesOnly)
{
    return HasBlackPieceReplyEscaping(node, square, bCapturesOnly, [](TChessboard& child) {
        return !child.DoesLastMoveHangPiece() && !IsSingleBlackQueenOnLastMoveDiagonal(child);
    });
}
