// White moves that force Black's last-moved man straight back, or punish
// every other answer by a quick mate.

#include "search/heuristics/common/ForcedReturns.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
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

} // namespace

uint8_t CanBlackAvoidMateAfterReturn(TChessboard& g)
{
    return (g.m_specialHeuristics & SH_SEASNAKE) ? CanBlackAvoidMateInTwo(g) : CanBlackAvoidMateInOneAfterPass(g);
}

bool FindMoveForcingReturnOrMate(TChessboard& node, TMove* pMove)
{
    const int x = node.m_lastMove.m_from, y = node.m_lastMove.m_to;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        const bool bPasses = AllBlackRepliesPass(child, [](const TMove&) { return false; }, [&](TChessboard& g, const TMove& reply) {
            if (reply.m_from == y && reply.m_to == x)
                return true;
            if (reply.m_to == x && g.m_shPliesLeft > 1 &&
                CanBlackAvoidMateAfterReturn(g) == 0)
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
    TMove move = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    if (!child.MakeWhiteMove(move))
        return false;
    const auto skip = [&](const TMove& reply) {
        return child.m_squares[reply.m_from] == BLACK_PAWN || reply.m_from == excluded;
    };
    return AllBlackRepliesPass(child, skip, [&](TChessboard& g, const TMove& reply) {
        if (reply.m_from != reply.m_to && child.m_squares[reply.m_to] != EMPTY)
            return false;
        TMove answer{};
        return FindMoveForcingReturnOrMate(g, &answer);
    });
}
