#include "search/heuristics/preselection/UncapturableChecks.h"

#include "board/BoardGeometry.h"
#include "board/Chessboard.h"
#include "board/BoardScratch.h"
#include "board/NodeStack.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "search/heuristics/preselection/FirstPass.h"
#include "search/heuristics/preselection/FirstPassReach.h"
#include "search/runtime/Repetition.h"
#include "search/short/ShortSolvers.h"

using geometry::DIR_NONE;
using geometry::g_Direction;
using geometry::IsLineClear;
using geometry::kDirStep;
using geometry::SliderBit;

namespace {

// A one-step king move that opens a white line piece's line onto the black
// king.
bool KingStepUncoversCheck(const TChessboard& node, const TMove& move)
{
    const int bk = node.BlackKingSquare();
    const int d = g_Direction[bk][move.m_from];
    if (d == DIR_NONE || !IsLineClear(node.m_squares, bk, move.m_from) || g_Direction[bk][move.m_to] == d)
        return false;
    const int step = kDirStep[d];
    int sq = move.m_from;
    for (;;) {
        const int next = sq + step;
        if (next < 0 || next > 63 || SquareDistance(sq, next) != 1)
            return false;
        sq = next;
        const TPieceCode code = node.m_squares[sq];
        if (code != EMPTY)
            return IsWhitePiece(code) && (code & SliderBit(d)) && PieceKind(code) != KIND_KING;
    }
}

bool IsKingStep(const TChessboard& node, const TMove& move)
{
    return node.m_squares[move.m_from] == WHITE_KING && SquareDistance(move.m_from, move.m_to) == 1;
}

// After the move on the child: a check whose checking man Black cannot take.
bool ChecksUncapturably(TChessboard& child, const TMove& move)
{
    return child.m_blackKingChecker != NO_CHECK && !CanBlackOccupySquare(child, SquareFile(move.m_to), SquareRank(move.m_to));
}

} // namespace

bool HasUncapturableCheck(TChessboard& node, const TMove* moves, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) {
        if (moves[i].IsPass() || (IsKingStep(node, moves[i]) && !KingStepUncoversCheck(node, moves[i])))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (child.MakeWhiteMove(move) && ChecksUncapturably(child, moves[i]))
            return true;
    }
    return false;
}

uint8_t GenerateUncapturableChecks(TChessboard& node, TMove* out)
{
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateWhiteCheckingMoves(checks);
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n; ++i) {
        if (IsKingStep(node, checks[i]) && !KingStepUncoversCheck(node, checks[i]))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = checks[i];
        if (!child.MakeWhiteMove(move) || RepeatsEarlierPosition(child))
            continue;
        if (!CanBlackOccupySquare(child, SquareFile(checks[i].m_to), SquareRank(checks[i].m_to)))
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
        return node.ProbeBlackReplies(255, 0) != 0;
    TMove candidates[MOVE_LIST_SIZE];
    const uint8_t nCandidates = GenerateUncapturableChecks(node, candidates);
    for (uint8_t i = 0; i < nCandidates; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = candidates[i];
        if (!child.MakeWhiteMove(move))
            continue;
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
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& probe = CopyToChildSlot(after);
        TMove move = moves[i];
        if (probe.MakeWhiteMove(move))
            return true;
    }
    return false;
}

uint8_t CountUncapturableWhiteChecks(TChessboard& node)
{
    if (!node.IsWhiteToMove()) {
        // No pass is possible in check, and asking after one would ask this
        // node again.
        if (node.m_blackKingChecker != NO_CHECK)
            return 0;
        return CountUncapturableWhiteChecks(board_scratch::MakePassChild(node, node.BlackKingSquare()));
    }
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = node.FilterLegalWhiteMoves(checks, node.GenerateWhiteCheckingMoves(checks));
    uint8_t count = 0;
    for (uint8_t i = 0; i < n; ++i) {
        const TMove& m = checks[i];
        if (IsKingStep(node, m) && !KingStepUncoversCheck(node, m))
            continue;
        if (!CanBlackCaptureMovingPiece(node, SquareFile(m.m_to), SquareRank(m.m_to), m.m_from))
            ++count;
    }
    return count;
}
