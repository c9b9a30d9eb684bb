#include "board/checks/MovingPieceCapture.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/movegen/AttackTests.h"

bool CanBlackCaptureMovingPiece(TChessboard& node, int file, int rank, int from)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return false;
    board_scratch::TLiftedMan lifted(node, from >= 0 && from < 64 ? from : NO_SQUARE);
    const int t = file + 8 * rank, king = node.BlackKingSquare();
    const bool bKingTakes = SquareDistance(t, king) == 1 && !IsAttackedWithSquareVacated(node, file, rank, king);
    const int checker = node.m_blackKingChecker;
    if (checker != NO_CHECK && checker != t)
        return bKingTakes;
    uint8_t found[2];
    return bKingTakes || node.FindBlackPieceReachingSquare(file, rank, found) || CanBlackTakeEnPassantOn(node, t);
}

bool CanBlackKingTake(TChessboard& b, int q)
{
    if (!board_scratch::IsNextTo(b.BlackKingSquare(), q))
        return false;
    board_scratch::TLiftedMan king(b, b.BlackKingSquare());
    return !IsSquareCoveredByWhite(b, SquareFile(q), SquareRank(q));
}

bool CanBlackTakeMovedMan(TChessboard& b, int t)
{
    if (CanBlackKingTake(b, t))
        return true;
    // In a discovered or double check Black must answer the other man.
    if (b.m_blackKingChecker != NO_CHECK && b.m_blackKingChecker != t)
        return false;
    uint8_t taker;
    return b.FindBlackPieceAttackingSquare(SquareFile(t), SquareRank(t), &taker) || CanBlackTakeEnPassantOn(b, t);
}
