// Quick White wins by a short tree: every Black reply to one White move must
// lose at the next level, or the move promotes to a queen that stays.

#include "search/short/ShortWinTests.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "search/short/QuietMateThreats.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"

namespace {

template <bool (*kNextLevel)(TChessboard&), bool kDeeper = true>
bool IsWhiteWinWithin(TChessboard& node)
{
    if (!node.m_pContext || node.m_shPliesLeft == 0)
        return false;
    if (FindMateInOne(node))
        return true;
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves whiteWalk(node, moves, n); whiteWalk.Next();) {
        TChessboard& child = whiteWalk.Child();
        const TMove& made = whiteWalk.Move();
        if ((made.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN && !CanBlackCaptureOn(child, made.m_to))
            return true;
        if constexpr (!kDeeper)
            continue;
        if (node.m_shPliesLeft < 2)
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const int k = GenerateBlackMovesBySquare(child, replies);
        TLegalBlackReplies walk(child, replies, k);
        bool bAllLose = true;
        while (bAllLose && walk.Next()) {
            TChessboard& reply = walk.Child();
            bAllLose = reply.m_shPliesLeft > 0 && kNextLevel(reply);
        }
        if (!bAllLose || walk.Refuted())
            continue;
        if (walk.AnyMade() || child.m_blackKingChecker >= 0)
            return true;
    }
    return false;
}

} // namespace

bool HasMateOrSafeQueenPromotionInOne(TChessboard& node)
{
    // Without a next level only the mate in one and the safe queen
    // promotions count; the level passed is never asked.
    return IsWhiteWinWithin<FindMateInOne, false>(node);
}

bool HasMateOrSafeQueenPromotionInTwo(TChessboard& node)
{
    return IsWhiteWinWithin<HasMateOrSafeQueenPromotionInOne>(node);
}

bool IsWhiteWinWithinTwo(TChessboard& node)
{
    return IsWhiteWinWithin<HasMateOrSafeQueenPromotionInTwo>(node);
}

bool IsWhiteWinWithinThree(TChessboard& node)
{
    return IsWhiteWinWithin<IsWhiteWinWithinTwo>(node);
}
