// The SH_3MOVESTOMATE block of the position test: with few moves left and
// White's force thin, a black king with too much room is not expected to be
// mated in time.  The node is only read (the black king is lifted for a
// moment by the flight counts).

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/predicates/scans/KingZone.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/scans/KingSurroundCounts.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/runtime/SearchContext.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/NodePawnTests.h"

namespace {

int FlightCount(TChessboard& node)
{
    return CountBlackKingFlightSquaresAround(node, node.m_blackKingFile, node.m_blackKingRank);
}

bool HasBlackPawnAboveKingOnItsFile(const TChessboard& node)
{
    for (int r = node.m_blackKingRank + 1; r <= 6; ++r)
        if (node.m_squares[node.m_blackKingFile + 8 * r] == BLACK_PAWN)
            return true;
    return false;
}

int AllPieceCounts(const TChessboard& node)
{
    return node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks + node.m_nWhiteBishops +
           node.m_nBlackBishops + node.m_nWhiteKnights + node.m_nBlackKnights + node.m_nWhitePawns + node.m_nBlackPawns;
}

// Five plies left: the king's room now and before Black's last move against
// the force White has.  A node without a parent never fires.
bool IsKingTooFreeForFivePlies(TChessboard& node, int heavy, int d)
{
    if (node.m_shPliesLeft != 5 || !node.m_bWhitePieceSquaresValid || heavy > 1)
        return false;
    for (int s = 32; s < 56; ++s)
        if (node.m_squares[s] == WHITE_PAWN)
            return false;
    int fMin, pMin;
    if (d == 0 || (heavy == 1 && d == 1 && node.m_nWhiteQueens))
        return false;
    if (heavy == 0)
        fMin = d == 1 ? 6 : 5, pMin = 5;
    else
        fMin = d == 1 ? 7 : 6, pMin = 6;
    return FlightCount(node) >= fMin && node.m_pParent && FlightCount(*node.m_pParent) >= pMin;
}

} // namespace

int8_t TestThreeMovesToMate(TChessboard& node, TMove*, bool&)
{
    const int heavy = node.m_nWhiteQueens + node.m_nWhiteRooks;
    const int minors = node.m_nWhiteBishops + node.m_nWhiteKnights;
    const int d = node.BlackKingEdgeDistance();
    if (IsKingTooFreeForFivePlies(node, heavy, d))
        return PT_REJECTED;
    if (heavy > 1 || node.m_shPliesLeft >= 15)
        return PT_CONTINUE;

    const int n = (node.m_shPliesLeft + 1) / 2;
    const int kings = SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare());
    // The pawns' distance to promotion is asked on a few ways out only.
    auto promotion = [&node] { return static_cast<int>(GetMinWhitePawnPromotionDistance(node)); };
    // The node where the outermost quicker-mate look-up started, through its parent.
    const TChessboard* pRoot = SolveStateOf(node).m_pQuickerMateRoot;
    const TChessboard* x = pRoot ? pRoot->m_pParent : nullptr;

    if ((heavy == 0 && minors <= 2) || minors == 0) {
        if (x && x->m_shPliesLeft + 5 >= x->m_shPliesAtRoot && AllPieceCounts(node) < 6)
            return PT_CONTINUE;
        if (d == 0) {
            if (minors + heavy > 1 || kings < n + 2 || (x && x->m_shPliesLeft + 7 >= x->m_shPliesAtRoot) ||
                CountBlackPiecesNearBlackKing(node) != 0 || HasBlackPawnAboveKingOnItsFile(node) ||
                CountWhitePawnsInWideBox(node) != 0)
                return PT_CONTINUE;
            return !node.m_nWhitePawns || promotion() > n + 1 ? PT_REJECTED : PT_CONTINUE;
        }
        // The cheap tests first: the ring two squares out is counted last.
        if (n > kings + d - 2 || CountBlackPiecesNextToKing(node) > 1 || CountWhitePawnsNearBlackKing(node) > 1 ||
            FlightCount(node) < 5)
            return PT_CONTINUE;
        int outer;
        {
            board_scratch::TSquareOverride lifted(node, node.BlackKingSquare(), EMPTY);
            outer = CountFreeSquaresTwoFromBlackKing(node);
        }
        if (outer < 12)
            return PT_CONTINUE;
        return !node.m_nWhitePawns || n < promotion() + 3 ? PT_REJECTED : PT_CONTINUE;
    }
    // One heavy piece and one minor piece.
    if (minors != 1 || node.m_shPliesLeft >= 9 || kings - 2 < n || d < n || CountBlackPiecesNextToKing(node) != 0 ||
        promotion() < n)
        return PT_CONTINUE;
    // The black men in the box two squares round the king, the king not
    // counted (the count takes it off itself).
    return CountBlackPiecesNearBlackKing(node) <= 1 ? PT_REJECTED : PT_CONTINUE;
}
