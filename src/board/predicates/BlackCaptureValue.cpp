#include "board/predicates/BlackCaptureValue.h"

#include <algorithm>

#include "board/BoardScratch.h"
#include "board/Chessboard.h"

namespace {

using board_scratch::IsNextTo;
using board_scratch::PieceValueOf;
using board_scratch::TLiftedMan;

bool CanBlackKingTake(TChessboard& b, int q)
{
    if (!IsNextTo(b.BlackKingSquare(), q))
        return false;
    TLiftedMan king(b, b.BlackKingSquare());
    return !b.IsSquareCoveredByWhite(SquareFile(q), SquareRank(q));
}

// A white pawn that has just made its double step to q, taken en passant by
// a black pawn beside it without uncovering the black king.
bool CanBlackTakeEnPassant(TChessboard& b, int q)
{
    const TMove& last = b.m_lastMove;
    if (b.m_squares[q] != WHITE_PAWN || SquareRank(q) != 3 || last.m_to != q || last.m_from + 16 != q)
        return false;
    for (int df : {-1, 1}) {
        const int f = SquareFile(q) + df;
        if (f < 0 || f > 7 || b.m_squares[q + df] != BLACK_PAWN)
            continue;
        if (!b.IsBlackEnPassantIllegal(MakeMove(static_cast<uint8_t>(q + df), static_cast<uint8_t>(q - 8))))
            return true;
    }
    return false;
}

bool CanBlackTake(TChessboard& b, int q)
{
    uint8_t taker;
    return CanBlackKingTake(b, q) || b.FindBlackPieceReachingSquare(SquareFile(q), SquareRank(q), &taker) ||
           CanBlackTakeEnPassant(b, q);
}

} // namespace

uint8_t GetBestBlackCaptureValue(TChessboard& node)
{
    const int checker = node.m_blackKingChecker;
    int best = 0;
    if (!node.IsWhiteToMove() && checker != NO_CHECK) {
        const int king = node.BlackKingSquare();
        {
            TLiftedMan lifted(node, king);
            for (int s = 0; s < 64; ++s)
                if (IsNextTo(king, s) && IsWhitePiece(node.m_squares[s]) &&
                    !node.IsSquareAttackedByWhite(SquareFile(s), SquareRank(s)))
                    best = std::max(best, PieceValueOf(node.m_squares[s]));
        }
        if (checker == DOUBLE_CHECK)
            return static_cast<uint8_t>(best);
        const int checkerValue = PieceValueOf(node.m_squares[checker]);
        if (best >= checkerValue)
            return static_cast<uint8_t>(best);
        return static_cast<uint8_t>(CanBlackTake(node, checker) ? checkerValue : best);
    }
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        const int kind = code & KIND_MASK;
        if (!IsWhitePiece(code) || kind == KIND_KING || kind == KIND_PAWN)
            continue;
        const bool bOnlyKing = checker != NO_CHECK && checker != s;
        if (bOnlyKing ? CanBlackKingTake(node, s) : CanBlackTake(node, s))
            best = std::max(best, PieceValueOf(code));
    }
    return static_cast<uint8_t>(best);
}
