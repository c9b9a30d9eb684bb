#include "board/predicates/reach/ChecksProbe.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/checks/CheckingMoves.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsCoveredWithKingLifted(TChessboard& b, int square)
{
    board_scratch::TLiftedMan king(b, b.BlackKingSquare());
    return IsSquareCoveredByWhite(b, SquareFile(square), SquareRank(square));
}

} // namespace

bool IsCheckAnswered(TChessboard& child, int t)
{
    const int K = child.BlackKingSquare();
    if (SquareDistance(t, K) == 1 && !IsCoveredWithKingLifted(child, t))
        return true;
    uint8_t found[2];
    if (child.FindBlackPieceReachingSquare(SquareFile(t), SquareRank(t), found))
        return true;
    return CanBlackTakeEnPassantOn(child, t);
}

namespace {

uint8_t ProbeBlackToMove(TChessboard& node, int plies)
{
    // Black's legal moves square by square, a pass last where Black may pass.
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.GenerateBlackMoves(moves);
    TLegalBlackReplies walk(node, moves, n);
    while (walk.Next())
        if (TryBlackMovesAgainstMate(walk.Child(), plies - 1) != 0)
            return 1;
    if (walk.Refuted())
        return 1;
    if (walk.AnyMade())
        return 0;
    return node.m_blackKingChecker == NO_CHECK ? 1 : 0;
}

// A check made on `child` by the White move to `t` that Black cannot meet by
// a capture (flights and interpositions are not looked at).  False for a
// move that gives no check.
bool IsCheckDecisive(TChessboard& child, int t)
{
    const int h = child.m_blackKingChecker;
    const int K = child.BlackKingSquare();
    if (h == NO_CHECK)
        return false;
    if (h == t)
        return !IsCheckAnswered(child, t);
    if (h == DOUBLE_CHECK)
        return SquareDistance(t, K) != 1 || IsSquareAttackedByWhite(child, SquareFile(t), SquareRank(t));
    // A discovered check: the checker taken, or the moved man taken by the
    // king.
    if (SquareDistance(h, K) == 1 && !IsCoveredWithKingLifted(child, h))
        return false;
    uint8_t found[2];
    if (child.FindBlackPieceReachingSquare(SquareFile(h), SquareRank(h), found))
        return false;
    return !(SquareDistance(t, K) == 1 && !IsCoveredWithKingLifted(child, t));
}

uint8_t ProbeWhiteToMove(TChessboard& node, int plies)
{
    if (plies <= 1)
        return node.m_pContext && CanWhiteGiveSafeCheck(node, node.m_pContext->RepetitionHorizon(node)) ? 0 : 1;
    TMove checks[MOVE_LIST_SIZE];
    const int n = GenerateWhiteCheckingMoves(node, checks);
    for (TLegalWhiteMoves walk(node, checks, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const TMove& move = walk.Move();
        if (child.m_blackKingChecker == NO_CHECK) {
            if (TryBlackMovesAgainstMate(child, plies - 1) == 0)
                return 0;
        } else if (IsCheckDecisive(child, move.m_to)) {
            return 0;
        }
    }
    return 1;
}

} // namespace

uint8_t TryBlackMovesAgainstMate(TChessboard& node, int plies)
{
    return node.IsWhiteToMove() ? ProbeWhiteToMove(node, plies) : ProbeBlackToMove(node, plies);
}
