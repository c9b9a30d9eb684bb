#include "search/heuristics/preselection/UncapturableChecks.h"

#include "board/movegen/BoardScratch.h"
#include "board/checks/UncapturableCheckCount.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "search/heuristics/preselection/FirstPass.h"
#include "search/heuristics/preselection/FirstPassReach.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/Repetition.h"
#include "search/short/ForcingChecks.h"
#include "search/short/SafeChecks.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/AttackTests.h"

bool HasUncapturableCheck(TChessboard& node, const TMove* moves, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) {
        if (moves[i].IsPass() || (IsWhiteKingStep(node, moves[i]) && !KingStepUncoversCheck(node, moves[i])))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (child.MakeWhiteMove(move) && child.m_blackKingChecker != NO_CHECK && !CanBlackTakeCheckingMan(child, moves[i].m_to))
            return true;
    }
    return false;
}

uint8_t GenerateUncapturableChecks(TChessboard& node, TMove* out)
{
    // The heuristics' collector with this search's two differences: a
    // castling stands as a check of its own, and a check back into a
    // position of the line is no candidate.
    return CollectUncapturableChecks(node, out, UC_CASTLING | UC_NO_REPEATS);
}

bool IsMateByUncapturableChecks(TChessboard& node, int n)
{
    if (n <= 0)
        return false;
    if (n < 3 && FindMateInOne(node))
        return true;
    if (n == 1)
        return CanWhiteGiveSafeCheck(node);
    TMove candidates[MOVE_LIST_SIZE];
    const uint8_t nCandidates = GenerateUncapturableChecks(node, candidates);
    for (TLegalWhiteMoves walk(node, candidates, nCandidates); walk.Next();) {
        TChessboard& child = walk.Child();
        const bool bInCheck = child.m_blackKingChecker != NO_CHECK;
        TMove replies[MOVE_LIST_SIZE];
        bool bPass = false;
        const int nReplies = ListBlackRepliesSquareBySquare(child, replies, bPass);
        if (nReplies == 0 && !bPass) {
            if (bInCheck)
                return true;
            continue;
        }
        bool bFailed = false, bMade = false;
        for (int j = 0; j < nReplies + (bPass ? 1 : 0) && !bFailed; ++j) {
            TChessboard* pGrandchild = nullptr;
            const TBlackMoveResult answer = MakeListedReply(child, replies, nReplies, j, pGrandchild);
            if (answer == BLACK_MOVE_REFUSED)
                continue;
            bMade = true;
            TChessboard& grandchild = *pGrandchild;
            bFailed = answer == BLACK_MOVE_REFUTES || RepeatsEarlierPosition(grandchild) ||
                      !IsMateByUncapturableChecks(grandchild, n - 1);
        }
        if (!bFailed && (bMade || bInCheck))
            return true;
    }
    return false;
}

bool IsMateByChecksAfterReply(TChessboard& child, const TMove& reply)
{
    TChessboard& after = CopyToChildSlot(child);
    TMove made = reply;
    if (after.MakeBlackMove(made, true) != BLACK_MOVE_MADE)
        return false;
    return IsMateByUncapturableChecks(after, 3);
}

bool DoesPieceKeepMoveAfterReply(TChessboard& child, int square, const TMove& reply)
{
    TChessboard& after = CopyToChildSlot(child);
    TMove made = reply;
    if (after.MakeBlackMove(made, true) != BLACK_MOVE_MADE || !IsWhitePiece(after.m_squares[square]))
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = after.GenerateWhiteMovesFromSquare(square, moves);
    TLegalWhiteMoves walk(after, moves, n);
    return walk.Next();
}
