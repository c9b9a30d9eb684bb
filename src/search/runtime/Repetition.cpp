#include "search/runtime/Repetition.h"

#include "board/movegen/ReversibleMoves.h"
#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "board/checks/NodeSafeChecks.h"

uint16_t RepetitionHorizon(const TChessboard& node)
{
    return node.m_pProblem ? node.m_pProblem->SearchPlies() : node.m_shPliesAtRoot;
}

uint16_t TSearchContext::RepetitionHorizon(const TChessboard& node) const
{
    return ::RepetitionHorizon(node);
}

bool RepeatsEarlierPosition(const TChessboard& node)
{
    return RepeatsEarlierPositionWithin(node, RepetitionHorizon(node));
}

namespace {

// An earlier position x with the node's squares and Black castling rights
// counts as repeated when its plies are neither 0 nor beyond the horizon and
// have the node's parity.
inline bool CountsAsRepeated(const TChessboard& node, const TChessboard& x)
{
    return x.m_shPliesLeft != 0 && x.m_shPliesLeft <= RepetitionHorizon(node) && !((x.m_shPliesLeft ^ node.m_shPliesLeft) & 1);
}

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
    return x && CountsAsRepeated(node, *x) ? x : nullptr;
}

// Final-pass rules near the leaves: no repetition decides a move there.
inline bool MayRepetitionDecide(const TChessboard& node)
{
    return !(node.m_passState >= PASS_FINAL && node.m_shPliesLeft <= 13);
}

// Whether x, the position the child of node repeats (null: none), decides the
// move under the node's rules.
const TChessboard* DecidingRepetition(const TChessboard& node, const TChessboard& child, const TChessboard* x)
{
    if (!x)
        return nullptr;
    const int r = node.m_shPliesLeft;
    const bool bFinalRules = AreFinalPassRulesInForce(node);
    if (bFinalRules && r <= 13)
        return nullptr;
    if (!bFinalRules || r > 15)
        return x;
    if (!SolveStateOf(node).m_bQuickerMateMode && x->m_shPliesLeft - child.m_shPliesLeft == 4)
        return x;
    return FindRepeatedPosition(*x) ? x : nullptr;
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
    // The problem's safe mode is read only once a repetition is found: the
    // problem is seldom in the cache at the leaves, the short walk is.
    if (!MayRepetitionDecide(node))
        return nullptr;
    return DecidingRepetition(node, child, RepeatedPosition(child));
}

TChildRepetitions::TChildRepetitions(const TChessboard& node)
{
    if (!MayRepetitionDecide(node))
        return;
    // The reversible plies above the node, as far up as a child's own walk
    // would go (SEARCH_STACK_SLOTS plies above the child).
    const TChessboard* y = &node;
    int plies = 0;
    while (plies < SEARCH_STACK_SLOTS - 1) {
        const TChessboard* p = y->m_pParent;
        if (!p || reversible_moves::IsIrreversibleMove(*y, *p))
            break;
        y = p;
        if (++plies == 3)
            m_pNearest = y;
    }
    m_nCandidates = plies >= 3 ? (plies - 3) / 2 + 1 : 0;
}

const TChessboard* TChildRepetitions::FindDecidingAmongCandidates(const TChessboard& node, const TChessboard& child) const
{
    uint8_t blackRights = 255; // computed at the first equal squares
    const TChessboard* y = m_pNearest;
    for (int k = 0;;) {
        if (reversible_moves::RepeatsSquaresAndRights(child, *y, blackRights))
            return DecidingRepetition(node, child, CountsAsRepeated(child, *y) ? y : nullptr);
        if (++k == m_nCandidates)
            return nullptr;
        y = y->m_pParent->m_pParent;
    }
}
