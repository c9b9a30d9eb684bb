#include "search/short/ForcingChecks.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "search/runtime/Repetition.h"
#include "search/short/CheckChains.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

uint8_t CanBlackAvoidMateInOne(TChessboard& node, TMove* pReply, uint8_t excluded)
{
    const int king = node.BlackKingSquare();
    uint8_t flights;
    {
        board_scratch::TLiftedMan lifted(node, king);
        flights = CountBlackKingFlightSquares(node);
    }
    if (flights > (excluded == 255 ? 1 : 2))
        return 0;
    const bool inCheck = node.m_blackKingChecker != NO_CHECK;
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    int defences = 0;
    bool legal = false;
    for (int i = 0; i < n; ++i) {
        if (replies[i].m_to == excluded)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made != BLACK_MOVE_MADE)
            return 0;
        legal = true;
        const bool defends = !inCheck || replies[i].m_to == node.m_blackKingChecker || replies[i].m_from == king ||
                             !FindMateInOne(child);
        if (!defends)
            continue;
        if (++defences > 1)
            return 0;
        *pReply = replies[i];
    }
    if (defences == 1)
        return 1;
    return inCheck || legal ? 2 : 0;
}

bool CanBlackTakeChecker(TChessboard& child)
{
    return child.m_blackKingChecker != DOUBLE_CHECK && child.m_blackKingChecker != NO_CHECK &&
           CanBlackTakeManOn(child, child.m_blackKingChecker);
}

bool CanBlackKingTakeOn(TChessboard& child, int c)
{
    const int k = child.BlackKingSquare();
    return SquareDistance(c, k) == 1 && !IsAttackedWithSquareVacated(child, c & 7, c >> 3, k);
}

bool CanBlackTakeCheckingMan(TChessboard& child, int to)
{
    const int checker = child.m_blackKingChecker;
    return checker == NO_CHECK || checker == to ? CanBlackTakeManOn(child, to) : CanBlackKingTakeOn(child, to);
}

bool CanBlackTakeManOn(TChessboard& child, int c)
{
    if (CanBlackKingTakeOn(child, c))
        return true;
    uint8_t taker;
    if (child.FindBlackPieceReachingSquare(c & 7, c >> 3, &taker))
        return true;
    const TMove& m = child.m_lastMove;
    if (child.m_squares[c] != WHITE_PAWN || m.m_to != c || m.m_from != c - 16 || (c >> 3) != 3 || child.IsWhiteToMove())
        return false;
    for (int df : {-1, 1}) {
        const int f = (c & 7) + df;
        if (f >= 0 && f < 8 && child.m_squares[f + 24] == BLACK_PAWN &&
            !child.IsBlackEnPassantIllegal(PackMove(static_cast<uint8_t>(f + 24), static_cast<uint8_t>(c - 8))))
            return true;
    }
    return false;
}

bool FindMateByForcingChecks(TChessboard& node, uint8_t excluded)
{
    if (node.m_shPliesLeft <= 1)
        return false;
    // Only checks whose checking man Black cannot take: the filter reads the
    // position after the check.
    const auto answer = [excluded](TChessboard& child, TMove* pReply) -> uint8_t {
        if (child.m_blackKingChecker == NO_CHECK || CanBlackTakeChecker(child))
            return 0;
        return CanBlackAvoidMateInOne(child, pReply, excluded);
    };
    const auto next = [excluded](TChessboard& g, uint16_t) {
        return !RepeatsEarlierPosition(g) && FindMateByForcingChecks(g, excluded);
    };
    return RunCheckChain<TCheckFilter::Every>(node, node.m_shPliesLeft, answer, next);
}
