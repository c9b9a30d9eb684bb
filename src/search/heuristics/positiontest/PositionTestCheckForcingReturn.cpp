// A White check that leaves Black nothing but to take its last move back (or
// to refill the square it left and be mated): Black's move gained nothing.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/ForcedReturns.h"
#include "search/heuristics/positiontest/WhiteChecks.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackDefenceTests.h"

namespace {

// Hands each White check after which every Black reply is harmless to
// take(check), in generation order, until take answers true.  That answer.
template <class TTake>
bool VisitChecksForcingReturn(TChessboard& node, TTake take)
{
    // The move makers ask this in the middle of their own work on these
    // slots: they get them back as they were.
    TChessboard& childSlot = node.m_pContext->Slot(node.m_shPliesLeft);
    TChessboard& grandchildSlot = node.m_pContext->Slot(node.m_shPliesLeft > 0 ? node.m_shPliesLeft - 1u : 0u);
    const TChessboard savedChild = childSlot, savedGrandchild = grandchildSlot;
    const int x = node.m_lastMove.m_from, y = node.m_lastMove.m_to;
    const auto none = [](const TMove&) { return false; };
    const bool bStopped = AnyWhiteCheck(node, [&](TChessboard& child, const TMove& check) {
        const bool bForced = AllBlackRepliesPass(child, none, [&](TChessboard& g, const TMove& reply) {
            if (reply.m_from == y && reply.m_to == x)
                return !RepeatsEarlierPosition(g);
            return reply.m_to == x && g.m_shPliesLeft > 1 && CanBlackAvoidMateAfterReturn(g) == 0;
        });
        return bForced && take(check);
    });
    childSlot = savedChild;
    grandchildSlot = savedGrandchild;
    return bStopped;
}

} // namespace

uint8_t FindCheckForcingReturn(TChessboard& node, TMove* pCheck)
{
    return VisitChecksForcingReturn(node, [&](const TMove& check) {
        *pCheck = check;
        return true;
    }) ? 1 : 0;
}

// SH_KEYWHITEFIGURE stays on after a Black move while a check forces the
// moved man straight back.
uint8_t TSearchContext::CountMoveSequences(TChessboard& node, TMove* buffer)
{
    return FindCheckForcingReturn(node, buffer);
}

uint8_t GenerateChecksForcingReturn(TChessboard& node, TMove* out)
{
    uint8_t n = 0;
    VisitChecksForcingReturn(node, [&](const TMove& check) {
        out[n++] = check;
        return false;
    });
    return n;
}
