#include "search/forcedmate/ForcedMateThreats.h"

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/LegalReplies.h"
#include "search/short/ExhaustiveMateSearch.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"

namespace {

// Black to move after a White check: Black has at most two legal replies and
// each allows a mate in one (none at all: Black is mated).
bool LeavesAtMostTwoMatedReplies(TChessboard& child)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(child, replies);
    TLegalBlackReplies walk(child, replies, n);
    int made = 0;
    while (walk.Next()) {
        if (++made > 2 || !FindMateInOne(walk.Child()))
            return false;
    }
    return !walk.Refuted();
}

// White to move with at least three plies left: a check after which Black
// keeps at most two legal replies, each allowing a mate in one.
bool HasCheckLeavingTwoMatedReplies(TChessboard& node)
{
    if (node.m_shPliesLeft < 3)
        return false;
    TMove checks[MOVE_LIST_SIZE];
    uint8_t n = node.GenerateWhiteCheckingMoves(checks);
    n = n > MAX_MOVES ? MAX_MOVES : n;
    if (n > 0)
        n = node.FilterLegalWhiteMoves(checks, n);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove move = checks[i];
        if (!child.MakeWhiteMove(move) || child.m_blackKingChecker == NO_CHECK)
            continue;
        if (LeavesAtMostTwoMatedReplies(child))
            return true;
    }
    return false;
}

// The node after White's move, Black to move and not in check: the child
// after a Black pass, or null when the test does not apply.
TChessboard* PassChild(TChessboard& node)
{
    if (!node.m_pContext || node.IsWhiteToMove() || node.m_blackKingChecker != NO_CHECK || node.m_shPliesLeft == 0)
        return nullptr;
    return &board_scratch::MakePassChild(node, node.BlackKingSquare());
}

} // namespace

bool HoldsTwoPlusTest(TChessboard& node)
{
    if (node.m_shPliesLeft < 3)
        return FindMateInOne(node);
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = GenerateBlackMovesBySquare(child, replies);
        // A stalemate fails: AllRepliesAllow admits a side without replies
        // only when it is in check.
        if (short_solvers::AllRepliesAllow<false>(child, replies, nReplies, [](TChessboard& g) {
                return FindMateInOne(g) || HasCheckLeavingTwoMatedReplies(g);
            }))
            return true;
    }
    return false;
}

bool ThreatensMateKind6(TChessboard& node)
{
    TChessboard* const passed = PassChild(node);
    if (!passed)
        return false;
    if (FindMateInOne(*passed))
        return true;
    const uint16_t r = passed->m_shPliesLeft;
    if (r < 3)
        return false;
    if (r == 3)
        return FindMateInTwo(*passed);
    return HoldsTwoPlusTest(*passed);
}

bool ThreatensMateInMoves(TChessboard& node, int moves)
{
    TChessboard* const passed = PassChild(node);
    if (!passed || moves < 1)
        return false;
    return MatesWithinPlies(*passed, static_cast<uint16_t>(2 * moves - 1));
}

bool ThreatensMateForKind(TChessboard& node, uint8_t kind)
{
    if (kind == 6)
        return ThreatensMateKind6(node);
    if (kind >= 7 && kind <= 9)
        return ThreatensMateInMoves(node, kind - 4);
    return false;
}
