#include "board/predicates/reach/BlackCaptureValue.h"

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/predicates/reach/BestCaptureValue.h"

using board_scratch::IsNextTo;
using board_scratch::TLiftedMan;

bool CanBlackKingTake(TChessboard& b, int q)
{
    if (!IsNextTo(b.BlackKingSquare(), q))
        return false;
    TLiftedMan king(b, b.BlackKingSquare());
    return !b.IsSquareCoveredByWhite(SquareFile(q), SquareRank(q));
}

bool CanBlackTakeMovedMan(TChessboard& b, int t)
{
    if (CanBlackKingTake(b, t))
        return true;
    // In a discovered or double check Black must answer the other man.
    if (b.m_blackKingChecker != NO_CHECK && b.m_blackKingChecker != t)
        return false;
    uint8_t taker;
    return b.FindBlackPieceAttackingSquare(SquareFile(t), SquareRank(t), &taker) || b.CanBlackTakeEnPassantOn(t);
}

namespace {

bool CanBlackTake(TChessboard& b, int q)
{
    uint8_t taker;
    return CanBlackKingTake(b, q) || b.FindBlackPieceReachingSquare(SquareFile(q), SquareRank(q), &taker) ||
           b.CanBlackTakeEnPassantOn(q);
}

} // namespace

uint8_t GetBestBlackCaptureValue(TChessboard& node)
{
    struct TBlackTakes {
        static bool IsToMove(const TChessboard& b) { return !b.IsWhiteToMove(); }
        static int Checker(const TChessboard& b) { return b.m_blackKingChecker; }
        static bool IsVictim(TPieceCode code) { return IsWhitePiece(code); }
        static bool KingTakes(TChessboard& b, int s) { return CanBlackKingTake(b, s); }
        static bool Takes(TChessboard& b, int s) { return CanBlackTake(b, s); }
    };
    return BestCaptureValueFor<TBlackTakes>(node);
}
