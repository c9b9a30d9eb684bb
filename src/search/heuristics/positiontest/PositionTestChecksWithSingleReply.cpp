// Mates by a short series of checks, each leaving Black at most one reply
// that avoids a mate in one; the filtered forms skip checks Black answers by
// simply taking the checking man.

#include "search/heuristics/positiontest/PositionTest.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "search/short/CheckChains.h"
#include "search/short/ForcingChecks.h"
#include "search/short/ShortSolvers.h"

namespace {

uint8_t AvoidsMateInOne(TChessboard& child, TMove* pReply)
{
    return CanBlackAvoidMateInOne(child, pReply, 255);
}

template <TCheckFilter filter>
bool MateByChecks(TChessboard& node, uint16_t depth, bool bMateInOneFirst, bool (*pfnNext)(TChessboard&, uint16_t))
{
    if (bMateInOneFirst && FindMateInOne(node))
        return true;
    const uint16_t d = std::min(depth, node.m_shPliesLeft);
    if (d <= 1)
        return false;
    return RunCheckChain<filter>(node, d, AvoidsMateInOne, pfnNext);
}

} // namespace

bool FindCheckingMateSequenceDeep(TChessboard& node, uint16_t depth)
{
    return MateByChecks<TCheckFilter::Every>(node, depth, true, &FindCheckingMateSequenceDeep);
}

bool FindCheckingMateSequence(TChessboard& node)
{
    // A mate in one is a check the chain finds as well.
    return MateByChecks<TCheckFilter::Every>(node, 5, false, &FindCheckingMateSequenceDeep);
}

bool FindMateByChecksSingleEscape(TChessboard& node, uint16_t depth)
{
    return MateByChecks<TCheckFilter::Filtered>(node, depth, true, &FindMateByChecksSingleEscape);
}

bool FindMateBySafeChecksWithSingleReply(TChessboard& node, uint16_t depth)
{
    return MateByChecks<TCheckFilter::SecondChance>(node, depth, true, &FindMateBySafeChecksWithSingleReply);
}

bool FindMateByChecksSingleEscapeExt(TChessboard& node)
{
    return MateByChecks<TCheckFilter::SecondChance>(node, 7, false, &FindMateBySafeChecksWithSingleReply);
}

bool TestMateByChecksShallow(TChessboard& node, int maxPlies)
{
    if (!node.m_pContext || !node.IsWhiteToMove())
        return false;
    const uint16_t d = static_cast<uint16_t>(std::min<int>(node.m_shPliesLeft, std::min(maxPlies, 7)));
    return d > 1 && RunCheckChain<TCheckFilter::Filtered>(node, d, AvoidsMateInOne, &FindMateByChecksSingleEscape);
}
