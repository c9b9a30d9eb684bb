#include "board/predicates/reach/SafeCheckingMoves.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/checks/CheckingMoves.h"
#include "board/checks/NodeSafeChecks.h"
using board_scratch::MakePassChild;

namespace {

// A king step enters the list only when it gives check, and a king step
// that checks can only uncover one, so making the move and looking at the
// check byte is the whole king rule.  `bCheckOnly`: a move that leaves no
// check is passed over (the filter); otherwise it is judged as a direct
// check (the count, whose generated moves are checks by construction).
template <typename FKeep>
uint8_t WalkSafeChecks(TChessboard& node, const TMove* moves, int count, bool bCheckOnly, FKeep&& keep)
{
    uint8_t n = 0;
    for (TLegalWhiteMoves walk(node, moves, count); walk.Next();) {
        TChessboard& child = walk.Child();
        const int i = walk.Index();
        if (bCheckOnly && child.m_blackKingChecker == NO_CHECK)
            continue;
        if (!CanBlackTakeCheckingMan(child)) {
            keep(moves[i]);
            ++n;
        }
    }
    return n;
}

} // namespace

uint8_t FilterSafeCheckingMoves(TChessboard& node, const TMove* moves, int count, TMove* out)
{
    if (!node.m_pContext || node.m_shPliesLeft < 1)
        return 0;
    if (!node.IsWhiteToMove()) {
        if (node.m_blackKingChecker != NO_CHECK)
            return 0; // no pass out of check
        return FilterSafeCheckingMoves(MakePassChild(node, node.BlackKingSquare()), moves, count, out);
    }
    uint8_t n = 0;
    return WalkSafeChecks(node, moves, count, true, [&](const TMove& m) { out[n++] = m; });
}

uint8_t CountSafeCheckingMoves(TChessboard& node)
{
    if (!node.m_pContext || node.m_shPliesLeft < 1)
        return 0;
    if (!node.IsWhiteToMove()) {
        if (node.m_blackKingChecker != NO_CHECK)
            return 0;
        return CountSafeCheckingMoves(MakePassChild(node, node.BlackKingSquare()));
    }
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteCheckingMoves(node, moves);
    return WalkSafeChecks(node, moves, n, false, [](const TMove&) {});
}
