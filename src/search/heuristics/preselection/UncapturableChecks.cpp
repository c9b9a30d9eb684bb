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
#include "search/runtime/Repetition.h"
#include "search/short/SafeChecks.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/AttackTests.h"

namespace {

// After a checking move, on the child: Black can take the checking man away
// from the king.  A direct check is answered by any capture on the move's
// square; a discovered or double check only by the king taking the
// unmasking man beside it where White does not cover that square.
bool CanBlackTakeCheckingMan(TChessboard& child, int T)
{
    const int checker = child.m_blackKingChecker;
    if (checker == NO_CHECK || checker == T)
        return CanBlackOccupySquare(child, SquareFile(T), SquareRank(T));
    const int king = child.BlackKingSquare();
    if (SquareDistance(T, king) > 1)
        return false;
    board_scratch::TLiftedMan lifted(child, king);
    return !IsSquareCoveredByWhite(child, SquareFile(T), SquareRank(T));
}

} // namespace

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
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(node, checks);
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n; ++i) {
        if (IsWhiteKingStep(node, checks[i]) && !KingStepUncoversCheck(node, checks[i]))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = checks[i];
        if (!child.MakeWhiteMove(move) || RepeatsEarlierPosition(child))
            continue;
        if (!CanBlackTakeCheckingMan(child, checks[i].m_to))
            out[kept++] = checks[i];
    }
    return kept;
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
