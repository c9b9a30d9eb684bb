#include "search/runtime/Repetition.h"

#include "board/movegen/ReversibleMoves.h"
#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

uint16_t RepetitionHorizon(const TChessboard& node)
{
    return node.m_pProblem ? node.m_pProblem->m_wPlies : node.m_shPliesAtRoot;
}

uint16_t TSearchContext::RepetitionHorizon(const TChessboard& node) const
{
    return ::RepetitionHorizon(node);
}

bool RepeatsEarlierPosition(const TChessboard& node)
{
    return node.RepeatsEarlierPositionWithin(RepetitionHorizon(node));
}

namespace {

// FindRepeatedPosition, inline where it is asked for every child of a White
// node.  The three plies in front of the first candidate are walked here,
// as FindRepeatedAncestor(4, SEARCH_STACK_SLOTS) would: most walks end
// within them, at a pawn move or a capture.
[[gnu::always_inline]] inline const TChessboard* RepeatedPosition(const TChessboard& node)
{
    const TChessboard* y = reversible_moves::ReversibleAncestor(node, 3);
    if (!y)
        return nullptr;
    const TChessboard* x = reversible_moves::FindRepeatedAbove(node, y, 4, 4, SEARCH_STACK_SLOTS, nullptr);
    if (!x || x->m_shPliesLeft == 0 || x->m_shPliesLeft > RepetitionHorizon(node) || ((x->m_shPliesLeft ^ node.m_shPliesLeft) & 1))
        return nullptr;
    return x;
}

} // namespace

const TChessboard* FindRepeatedPosition(const TChessboard& node)
{
    return RepeatedPosition(node);
}

bool AreFinalPassRulesInForce(const TChessboard& node)
{
    return node.m_passState >= PASS_FINAL || (node.m_pProblem && node.m_pProblem->m_bSafeMode);
}

const TChessboard* FindDecidingRepetition(const TChessboard& node, const TChessboard& child)
{
    const int r = node.m_shPliesLeft;
    // The problem's safe mode is read only once a repetition is found: the
    // problem is seldom in the cache at the leaves, the short walk is.
    if (node.m_passState >= PASS_FINAL && r <= 13)
        return nullptr;
    const TChessboard* x = RepeatedPosition(child);
    if (!x)
        return nullptr;
    const bool bFinalRules = AreFinalPassRulesInForce(node);
    if (bFinalRules && r <= 13)
        return nullptr;
    if (!bFinalRules || r > 15)
        return x;
    if (!SolveStateOf(node).m_bQuickerMateMode && x->m_shPliesLeft - child.m_shPliesLeft == 4)
        return x;
    return FindRepeatedPosition(*x) ? x : nullptr;
}
