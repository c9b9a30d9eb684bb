#include "board/predicates/reach/BlackCaptureValue.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/BestCaptureValue.h"
#include "board/checks/NodeSafeChecks.h"

namespace {

bool CanBlackTake(TChessboard& b, int q)
{
    uint8_t taker;
    return CanBlackKingTake(b, q) || b.FindBlackPieceReachingSquare(SquareFile(q), SquareRank(q), &taker) ||
           CanBlackTakeEnPassantOn(b, q);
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
