#include "search/short/SingleDefence.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"
#include "search/short/SingleEscape.h"

namespace {

// The child as a copy in its own child slot with fewer plies, its parent the
// probing node: a short solver asked there looks no deeper than the cap.
TChessboard& CappedCopy(TChessboard& child, uint16_t plies)
{
    TChessboard* parent = child.m_pParent;
    TChessboard& copy = board_scratch::CopyToChildSlot(child);
    copy.m_shPliesLeft = plies;
    copy.m_pParent = parent;
    return copy;
}

} // namespace

bool IsReplyMatedShortly(TChessboard& child)
{
    if (FindMateInOne(child))
        return true;
    const uint16_t r = child.m_shPliesLeft;
    if (r == 1)
        return false;
    if (r <= 3)
        return FindMateInTwo(child);
    if (r <= 5)
        return ProbeNodeWithRegisterB(child) != 0;
    return ProbeNodeWithRegisterB(CappedCopy(child, 5)) != 0;
}

TSingleDefence FindSingleBlackDefence(TChessboard& node, TMove* pReply)
{
    return static_cast<TSingleDefence>(FindSingleEscape(node, pReply, IsReplyMatedShortly));
}
