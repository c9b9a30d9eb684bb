// The queen against the rook defence: checks and mate threats until the
// rook falls to a queen that Black cannot take back, or Black is mated.

#include "search/short/QueenAgainstRook.h"

#include "board/nodetests/SquareReach.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/reach/MoveScoring.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/BlackReplyProbes.h"
#include "search/short/NodeTests.h"
#include "search/short/QueenMateDefences.h"
#include "search/short/QuietMateThreats.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/reach/BlackTakesWithout.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

bool CanWhiteTakeBlackManOn(const TChessboard& node, int s)
{
    const int wk = node.WhiteKingSquare();
    if (geometry::IsAdjacent(wk, s)) {
        TChessboard lifted = node;
        lifted.m_squares[wk] = EMPTY;
        if (!IsSquareAttackedByBlack(lifted, s & 7, s >> 3))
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
    int count = GenerateBlackMovesBySquare(node, replies);
    // With more than two moves left the replies are first scored and sorted
    // by the defence test (the replies the maker refuses last, not counted):
    // a plain refutation ends the step; with two or fewer each made reply is
    // asked the same on its own.
    if (n > 2) {
        const uint8_t kept = ScoreAndSortBlackDefences(node, static_cast<uint8_t>(count), replies);
        if (kept == 255)
            return false;
        count = kept;
        if (count == 0)
            return node.m_blackKingChecker >= 0;
    }
    return short_solvers::AllRepliesAllow<false>(node, replies, count, [n](TChessboard& g) {
        return (n > 2 || !IsGoodBlackDefence(g)) && CanQueenWinAgainstRook(g, static_cast<uint16_t>(n - 1));
    });
}

bool CanWhiteWinPieceAfterEveryReply(TChessboard& node, int square)
{
    TMove replies[MOVE_LIST_SIZE];
    const int count = GenerateBlackMovesBySquare(node, replies);
    TLegalBlackReplies walk(node, replies, count);
    while (walk.Next()) {
        const int followed = walk.Reply().m_from == square ? walk.Reply().m_to : square;
        if (!TestWhiteKingNeighbourhoodForSquare(walk.Child(), followed))
            return false;
    }
    return !walk.Refuted() && (walk.AnyMade() || node.m_blackKingChecker >= 0);
}

namespace {

bool QueenWins(TChessboard& node, uint16_t n, TMove* pWinning);

} // namespace

bool CanQueenWinAgainstRook(TChessboard& node, uint16_t n)
{
    return QueenWins(node, n, nullptr);
}

uint16_t FindShortestWinningDepth(TChessboard& node, TMove* pOut, uint16_t n)
{
    if (!node.m_pContext)
        return 0;
    TMove& found = node.m_pContext->Fields().m_foundMove;
    for (uint16_t i = 1; i <= n; ++i) {
        if (QueenWins(node, i, &found)) {
            // A win at the first depth is the rook falling or a mate now,
            // with no move of its own: the stored move is still an earlier
            // line's and names nothing here.
            if (i > 1)
                *pOut = found;
            return i;
        }
    }
    return 0;
}

namespace {

bool QueenWins(TChessboard& node, uint16_t n, TMove* pWinning)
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
        return CanWhiteTakeBlackManOn(node, rook) || FindMateInOne(node);
    }
    TMove moves[MOVE_LIST_SIZE];
    int count = GenerateWhiteMovesBySquare(node, moves);
    if (n > 3)
        count = ScoreWhiteMovesAgainstRookDefence(node, moves, static_cast<uint8_t>(count));
    for (TLegalWhiteMoves walk(node, moves, count); walk.Next();) {
        const TMove w = moves[walk.Index()];
        const bool bTakesRook = node.m_squares[w.m_to] == BLACK_ROOK;
        TChessboard& child = walk.Child();
        bool bWins = false;
        if (bTakesRook) {
            int queen = 0;
            while (queen < 64 && child.m_squares[queen] != WHITE_QUEEN)
                ++queen;
            bWins = child.m_nWhiteQueens >= 2 || (queen < 64 && !CanBlackCaptureOn(child, queen));
        }
        if (!bWins)
            bWins = (child.m_blackKingChecker >= 0 || IsMateInOneAfterBlackPass(child)) && DoAllRepliesLoseAgainstQueen(child, n);
        if (bWins) {
            if (pWinning)
                *pWinning = w;
            return true;
        }
    }
    return false;
}

} // namespace

bool IsQueenWinningAgainstRook(TChessboard& node)
{
    if (node.m_nBlackRooks == 0) {
        int queen = -1;
        if (node.m_nWhiteQueens == 1) {
            if (node.m_bWhitePieceSquaresValid && node.m_squares[node.m_whiteQueenSquare] == WHITE_QUEEN)
                queen = node.m_whiteQueenSquare;
            for (int s = 0; s < 64 && queen < 0; ++s)
                if (node.m_squares[s] == WHITE_QUEEN)
                    queen = s;
        }
        const bool bQueenFalls = queen >= 0 && IsBlackMoveLegal(node, queen & 7, queen >> 3, -1);
        if (!bQueenFalls && GetBestBlackPromotionGain(node) == 0)
            return true;
    }
    const int8_t checker = node.m_blackKingChecker;
    if (checker == NO_CHECK)
        return false;
    if (!node.CanBlackEscapeCheck())
        return true;
    const int king = node.BlackKingSquare();
    uint8_t flights;
    {
        board_scratch::TSquareOverride lifted(node, king, EMPTY);
        flights = CountBlackKingFlightSquares(node);
    }
    // Black takes on a square by any legal move there, an en-passant capture
    // of a pawn that has just stepped twice onto it too.
    const bool bCanTakeChecker = checker != DOUBLE_CHECK && IsBlackMoveLegal(node, checker & 7, checker >> 3, -1);
    if (flights > 0) {
        const bool bCorner = (SquareFile(king) == 0 || SquareFile(king) == 7) && (SquareRank(king) == 0 || SquareRank(king) == 7);
        if (bCorner && SquareDistance(king, node.WhiteKingSquare()) == 2 && AreAllBlackMovesRefutable(node))
            return true;
    } else if (!bCanTakeChecker && checker != DOUBLE_CHECK && AreAllBlackMovesHeavyPieceSacrifices(node)) {
        // The capture test takes en passant too, so a checking pawn Black can
        // take that way never reaches the interposition rule.
        return true;
    }
    if (bCanTakeChecker)
        return false;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == BLACK_ROOK)
            return IsSquareAttackedByWhite(node, s & 7, s >> 3) && CanWhiteWinPieceAfterEveryReply(node, s);
    return false;
}

bool CreateChildNode(TChessboard& node)
{
    if (!node.m_pContext || node.m_shPliesLeft < 1)
        return false;
    if (node.IsWhiteToMove())
        return FindMateInOne(node);
    if (node.m_blackKingChecker != NO_CHECK)
        return false;
    TChessboard& child = board_scratch::MakePassChild(node, node.BlackKingSquare());
    child.m_whiteKingChecker = NO_CHECK;
    return FindMateInOne(child);
}

bool AreRepliesAnsweredAtQueenTarget(TChessboard& node, int target)
{
    if (target < 0 || target > 63 || node.m_lastMove.m_to != target || node.m_blackKingChecker != NO_CHECK)
        return false;
    TAllLegalBlackReplies walk(node);
    while (walk.Next()) {
        const TMove& r = walk.Reply();
        const TPieceCode mover = node.m_squares[r.m_from];
        TChessboard& child = walk.Child();
        if (mover == BLACK_PAWN && r.m_from != r.m_to) {
            if (r.m_to == target)
                return false;
            if (SquareRank(r.m_to) == 0 &&
                !TestWhiteKingNeighbourhoodForSquare(child, r.m_to))
                return false;
            continue;
        }
        // The node probe: a mate in one, or a check after which every reply
        // is mated in one.
        if (FindMateInOne(child) || ProbeThreePlies(child))
            continue;
        if (child.m_nBlackRooks != 1 || child.m_nBlackQueens != 0)
            return false;
        int rook = 0;
        while (child.m_squares[rook] != BLACK_ROOK)
            ++rook;
        if (!TestWhiteKingNeighbourhoodForSquare(child, rook))
            return false;
    }
    return !walk.Refuted();
}

bool IsQueenTargetPositionWon(TChessboard& node, int target)
{
    if (node.m_blackKingChecker != NO_CHECK || node.m_nWhiteQueens != 1 || node.m_nBlackRooks != 1 ||
        SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) != 2 || !node.m_bWhitePieceSquaresValid ||
        target < 0 || target > 63 || HasUncapturableBlackCheck(node))
        return false;
    const int queen = node.m_whiteQueenSquare;
    if (IsBlackMoveLegal(node, queen & 7, queen >> 3, -1))
        return false;
    return CanBlackPawnStepToAttack(node, target) && !CreateChildNode(node);
}
