#include "search/heuristics/BlackQuietEscapes.h"

#include "board/predicates/CapturePredicates.h"
#include "search/heuristics/AdditionalMovesSearch.h"
#include "search/short/BlackReplyProbes.h"

bool HasBlackPieceQuietEscape(TChessboard& node, int square, bool bCapturesOnly)
{
    return HasBlackPieceReplyEscaping(node, square, bCapturesOnly, [](TChessboard& child) {
        return !DoesLastMovedPieceHang(child) && !IsSingleBlackQueenOnLastMoveDiagonal(child);
    });
}
