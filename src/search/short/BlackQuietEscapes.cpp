#include "search/short/BlackQuietEscapes.h"

#include "board/predicates/reach/CapturePredicates.h"
#include "search/short/BlackReplyProbes.h"
#include "board/predicates/reach/LastMoveThreats.h"

bool HasBlackPieceQuietEscape(TChessboard& node, int square, bool bCapturesOnly)
{
    return HasBlackPieceReplyEscaping(node, square, bCapturesOnly, [](TChessboard& child) {
        return !DoesLastMoveHangPiece(child) && !IsSingleBlackQueenOnLastMoveDiagonal(child);
    });
}
