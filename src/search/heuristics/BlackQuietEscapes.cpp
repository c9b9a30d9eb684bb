#include "search/heuristics/BlackQuietEscapes.h"

#include "board/NodeStack.h"
#include "board/predicates/CapturePredicates.h"
#include "search/heuristics/AdditionalMovesSearch.h"
#include "search/short/ShortSolvers.h"

bool HasBlackPieceQuietEscape(TChessboard& node, int square, bool bCapturesOnly)
{
    TMove moves[32];
    const uint8_t n = node.GenerateBlackMovesFromSquare(square, moves);
    for (int i = 0; i < n; ++i) {
        const int to = moves[i].m_to;
        const bool bEnPassant = node.m_squares[square] == BLACK_PAWN && SquareFile(to) != SquareFile(square);
        if (bCapturesOnly && node.m_squares[to] == EMPTY && !bEnPassant)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = moves[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUTES)
            return true;
        if (made == BLACK_MOVE_MADE && !DoesLastMovedPieceHang(child) && !IsSingleBlackQueenOnLastMoveDiagonal(child) &&
            !FindMateInOne(child))
            return true;
    }
    return false;
}
