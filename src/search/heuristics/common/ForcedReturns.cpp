// White moves that force Black's last-moved man straight back, or punish
// every other answer by a quick mate.

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/SideMoves.h"
#include "board/SpecialHeuristics.h"
#include "search/heuristics/common/ForcedReturns.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"

namespace {

// White mates after the reply: in one, in two (a copy capped at three plies
// when more remain), or within four moves.
bool IsReplyMated(TChessboard& g)
{
    const uint16_t r = g.m_shPliesLeft;
    bool bMate;
    if (r <= 1) {
        bMate = FindMateInOne(g);
    } else if (r <= 3) {
        bMate = FindMateInTwo(g);
    } else {
        TChessboard* parent = g.m_pParent;
        TChessboard& capped = board_scratch::CopyToChildSlot(g);
        capped.m_shPliesLeft = 3;
        capped.m_pParent = parent;
        bMate = FindMateInTwo(capped);
    }
    return bMate || FindMateInFour(g);
}

// Every Black reply on the child (after White's move) passes the judge;
// false at once on a reply that cuts the line.  Replies the judge's filter
// skips are not made.
template <class Skip, class Judge>
bool AllRepliesPass(TChessboard& child, Skip&& skip, Judge&& judge)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(child, replies);
    for (uint8_t i = 0; i < n; ++i) {
        if (skip(replies[i]))
            continue;
        TChessboard& g = board_scratch::CopyToChildSlot(child);
        TMove reply = replies[i];
        const TBlackMoveResult made = g.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES || !judge(g, replies[i]))
            return false;
    }
    return true;
}

} // namespace

bool FindMoveForcingReturnOrMate(TChessboard& node, TMove* pMove)
{
    const int x = node.m_lastMove.m_from, y = node.m_lastMove.m_to;
    const bool bSeaSnake = (node.m_specialHeuristics & SH_SEASNAKE) != 0;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        const bool bPasses = AllRepliesPass(child, [](const TMove&) { return false; }, [&](TChessboard& g, const TMove& reply) {
            if (reply.m_from == y && reply.m_to == x)
                return true;
            if (reply.m_to == x && g.m_shPliesLeft > 1 &&
                (bSeaSnake ? CanBlackAvoidMateInTwo(g) : CanBlackAvoidMateInOneAfterPass(g)) == 0)
                return true;
            return IsReplyMated(g);
        });
        if (bPasses) {
            *pMove = moves[i];
            return true;
        }
    }
    return false;
}

bool TestWhiteMoveWithForcedReturns(TChessboard& node, int from, int to, int8_t excluded)
{
    if (from < 0 || from > 63 || to < 0 || to > 63)
        return false;
    TChessboard& child = board_scratch::CopyToChildSlot(node);
    TMove move = MakeMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    if (!child.MakeWhiteMove(move))
        return false;
    const auto skip = [&](const TMove& reply) {
        return child.m_squares[reply.m_from] == BLACK_PAWN || reply.m_from == excluded;
    };
    return AllRepliesPass(child, skip, [&](TChessboard& g, const TMove& reply) {
        if (reply.m_from != reply.m_to && child.m_squares[reply.m_to] != EMPTY)
            return false;
        TMove answer{};
        return FindMoveForcingReturnOrMate(g, &answer);
    });
}
