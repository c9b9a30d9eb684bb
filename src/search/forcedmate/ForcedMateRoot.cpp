#include "search/forcedmate/ForcedMateRoot.h"

#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/forcedmate/ForcedMateVariants.h"

TFFMVariant ChooseFirstFFMVariant(const TChessboard& root, bool bLog)
{
    const TSolveState& st = SolveStateOf(root);
    const uint8_t kind = st.m_nFFMKind;
    // A quicker-mate depth the user set makes the searches take it from the
    // problem (the unlimited group); the default group carries its own.
    const bool bUnlimited = root.m_pProblem && root.m_pProblem->m_shShortMateDepth >= 0;
    const uint16_t depth = bUnlimited ? 0x7fff : kind <= 6 ? 9 : 11;
    return {kind, st.GetVerifyHeuristics(), bLog, true, false, depth};
}

int8_t ProveFirstMoveByForcedMate(TChessboard& root, const TMove& move, TFFMSearchFn search, bool bLog)
{
    TChessboard& child = CopyToChildSlot(root);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return 0;
    if (bLog)
        LogMoveTried(child, made, true);
    // The replies are searched with the largest move bound: the plies left
    // bound every node.
    const auto answer = [search](TChessboard& next) { return search(next, 0x7ffe); };
    return bLog ? ffm_detail::AnswerEveryReply<true>(child, answer) : ffm_detail::AnswerEveryReply<false>(child, answer);
}

int8_t RunFirstFindForcedMate(TChessboard& root, const TMove& move, bool bLog)
{
    const TFFMVariant variant = ChooseFirstFFMVariant(root, bLog);
    if (variant.m_nKind > 9)
        return 0;
    // A kind whose search is not built proves nothing: the move waits for a
    // pass without the forced-mate run, as for any move the run cannot prove.
    const TFFMSearchFn search = FindFFMVariant(variant);
    if (!search)
        return 0;
    return ProveFirstMoveByForcedMate(root, move, search, bLog);
}
