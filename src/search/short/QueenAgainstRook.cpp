// The queen against the rook defence: checks and mate threats until the
// rook falls to a queen that Black cannot take back, or Black is mated.

#include "search/short/QueenAgainstRook.h"

#include "board/BoardGeometry.h"
#include "board/BoardScratch.h"
#include "board/predicates/CapturePredicates.h"
#include "board/predicates/MoveScoring.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/NodeTests.h"
#include "search/short/QueenMateDefences.h"
#include "search/short/QuietMateThreats.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"

bool CanWhiteCaptureOnSquare(const TChessboard& node, int s)
{
    const int wk = node.WhiteKingSquare();
    if (geometry::IsAdjacent(wk, s)) {
        TChessboard lifted = node;
        lifted.m_squares[wk] = EMPTY;
        if (!lifted.IsSquareAttackedByBlack(s & 7, s >> 3))
            return true;
    }
    if (node.m_whiteKingChecker >= 0 && node.m_whiteKingChecker != s)
        return false; // another capture leaves the king in check
    uint8_t takers[40];
    const int n = node.ListWhitePiecesAbleToCapture(s & 7, s >> 3, takers);
    for (int i = 0; i < n; ++i)
        if ((takers[i] & 0x3F) != wk)
            return true;
    return false;
}

bool DoAllRepliesLoseAgainstQueen(TChessboard& node, uint16_t n)
{
    TMove replies[MOVE_LIST_SIZE];
    const int count = GenerateBlackMovesBySquare(node, replies);
    // With two moves or fewer left a reply that plainly refutes (Part 5.119)
    // ends the step unsearched.  (The list reduction of longer searches by
    // a defence test is not built: every reply is searched.)
    return short_solvers::AllRepliesAllow<false>(node, replies, count, [n](TChessboard& g) {
        return (n > 2 || !IsGoodBlackDefence(g)) && CanQueenWinAgainstRook(g, static_cast<uint16_t>(n - 1));
    });
}

bool CanWhiteWinPieceAfterEveryReply(TChessboard& node, int square)
{
    TMove replies[MOVE_LIST_SIZE];
    const int count = GenerateBlackMovesBySquare(node, replies);
    bool bMade = false;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove reply = replies[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES)
            return false;
        bMade = true;
        const int followed = replies[i].m_from == square ? replies[i].m_to : square;
        if (!TestWhiteKingNeighbourhoodForSquare(child, followed))
            return false;
    }
    return bMade || node.m_blackKingChecker >= 0;
}

bool CanQueenWinAgainstRook(TChessboard& node, uint16_t n)
{
    if (node.m_nWhiteQueens == 0 || n == 0 || !node.m_pContext)
        return false;
    if (node.m_pProblem && node.m_pProblem->CommandAppliesTo(SolveStateOf(node).m_nWorkerId))
        return false;
    if (n == 1) {
        if (node.m_nBlackQueens || node.m_nBlackRooks > 1)
            return false;
        if (node.m_nBlackRooks == 0)
            return true;
        int rook = 0;
        while (node.m_squares[rook] != BLACK_ROOK)
            ++rook;
        return CanWhiteCaptureOnSquare(node, rook) || FindMateInOne(node);
    }
    TMove moves[MOVE_LIST_SIZE];
    int count = GenerateWhiteMovesBySquare(node, moves);
    if (n > 3)
        count = ScoreWhiteMovesAgainstRookDefence(node, moves, static_cast<uint8_t>(count));
    for (int i = 0; i < count; ++i) {
        const TMove w = moves[i];
        const bool bTakesRook = node.m_squares[w.m_to] == BLACK_ROOK;
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove made = w;
        if (!child.MakeWhiteMove(made))
            continue;
        if (bTakesRook) {
            if (child.m_nWhiteQueens >= 2)
                return true;
            int queen = 0;
            while (queen < 64 && child.m_squares[queen] != WHITE_QUEEN)
                ++queen;
            if (queen < 64 && !CanBlackCaptureOn(child, queen))
                return true;
        }
        if ((child.m_blackKingChecker >= 0 || IsMateInOneAfterBlackPass(child)) && DoAllRepliesLoseAgainstQueen(child, n))
            return true;
    }
    return false;
}
