#include "board/predicates/figures/BlackCounterplay.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/NodeStack.h"
#include "board/movegen/AttackTests.h"

namespace {


// The man that left the square stands on m in the node after the move: it
// contests the square when Black defends m, or when the black king guards it
// against a single white attacker.  Under a discovered check it counts only
// next to the white king and out of Black's reach there.
bool MovedManHolds(TChessboard& child, int m)
{
    const int wk = child.WhiteKingSquare();
    if (child.m_whiteKingChecker != NO_CHECK && child.m_whiteKingChecker != m) {
        if (SquareDistance(m, wk) != 1)
            return false;
        const TPieceCode king = child.m_squares[wk];
        child.m_squares[wk] = EMPTY;
        const bool bAttacked = IsSquareAttackedByBlack(child, m & 7, m >> 3);
        child.m_squares[wk] = king;
        return !bAttacked;
    }
    uint8_t men[64];
    const int n = ListWhitePiecesReachingSquareExt(child, m & 7, m >> 3, men);
    const int a = SquareDistance(m, wk);
    if (n == 0 && a != 1)
        return false;
    if (ListBlackPiecesReachingSquareExt(child, m & 7, m >> 3, men) != 0)
        return true;
    return SquareDistance(child.BlackKingSquare(), m) == 1 && n + (a == 1 ? 1 : 0) <= 1;
}

} // namespace

bool CanBlackContestSquare(TChessboard& node, int square)
{
    TMove moves[MOVE_LIST_SIZE + 1];
    int count = 0;
    if (node.m_blackKingChecker != NO_CHECK) {
        count = node.GenerateBlackMovesOutOfCheck(moves);
    } else {
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] & COLOR_BLACK)
                count += node.GenerateBlackMovesFromSquare(s, moves + count);
        if (node.m_moveFlags & MF_ONE_COLOR_MASK) {
            const int king = node.BlackKingSquare();
            moves[count++] = TMove{static_cast<uint8_t>(king), static_cast<uint8_t>(king), 0, 0};
        }
    }
    uint8_t men[64];
    TLegalBlackReplies walk(node, moves, count);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        const TMove& reply = walk.Reply();
        if (reply.m_from == square ? MovedManHolds(child, reply.m_to)
                                   : child.ListBlackPiecesAttackingSquare(square & 7, square >> 3, men) != 0)
            return true;
    }
    return walk.Refuted();
}

bool HasBlackSafePawnMove(TChessboard& node)
{
    const TPieceCode* sq = node.m_squares;
    for (int s = 8; s < 64; ++s) {
        if (sq[s] != BLACK_PAWN)
            continue;
        const int f = s & 7, below = s - 8;
        if (sq[below] == EMPTY && !attacker_scan::IsPinnedFor<false>(node, s, below)) {
            board_scratch::TLiftedMan lifted(node, s);
            if (!IsSquareCoveredByWhite(node, f, below >> 3) || IsSquareAttackedByBlack(node, f, below >> 3))
                return true;
        }
        for (int t : {below - 1, below + 1})
            if (((t & 7) == f - 1 || (t & 7) == f + 1) && (sq[t] & COLOR_WHITE) && !attacker_scan::IsPinnedFor<false>(node, s, t))
                return true;
    }
    return false;
}
