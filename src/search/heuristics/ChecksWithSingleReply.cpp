// A mate by a short series of checks, each leaving Black at most one reply
// that avoids a mate in one.

#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "search/heuristics/PositionTest.h"
#include "search/heuristics/WhiteChecks.h"
#include "search/short/ForcingChecks.h"
#include "search/short/ShortSolvers.h"

bool FindMateByChecksWithSingleReply(TChessboard& node, uint16_t depth)
{
    if (FindMateInOne(node))
        return true;
    const int d = depth < node.m_shPliesLeft ? depth : node.m_shPliesLeft;
    if (d <= 1)
        return false;
    return AnyWhiteCheck(node, [&](TChessboard& child, const TMove&) {
        TMove reply{};
        const uint8_t answer = CanBlackAvoidMateInOne(child, &reply, 255);
        if (answer != 1)
            return answer >= 2;
        TChessboard& after = CopyToChildSlot(child);
        return after.MakeBlackMove(reply, false) == BLACK_MOVE_MADE && FindMateByChecksWithSingleReply(after, static_cast<uint16_t>(d - 2));
    });
}
