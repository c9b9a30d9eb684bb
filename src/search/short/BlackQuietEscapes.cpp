#include "search/short/BlackQuietEscapes.h"

#include "board/predicates/CapturePredicates.h"
#include "board/predicates/TrialPredicates.h"
#include "search/short/BlackReplyProbes.h"

bool HasBlackPieceQuietEscape(TChessboard& node, int square, bool bCapturesOnly)
{
    return HasBlackPieceReplyEscaping(node, square, bCapturesOnly, [](TChessboard& child) {
        return !IsLastMovedPieceHanging(child) && !IsSingleBlackQueenOnLastMoveDiagonal(child);
    });
}
