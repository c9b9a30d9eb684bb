// The position test's steps that run whatever the mask holds: the main gate
// (White checkmated) and the material end tests (endings in which White
// cannot mate, or is judged not to mate, in the moves left).

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/KingSurroundCounts.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/nodetests/NodePawnTests.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

using endgame_material::IsCorner;

// Black's king's flight squares, the king lifted.
int FlightCount(TChessboard& node)
{
    return CountBlackKingFlightSquaresAround(node, node.m_blackKingFile, node.m_blackKingRank);
}

// A white pawn on one of the m ranks just below the eighth.
bool HasWhitePawnNearPromotion(const TChessboard& node, int m)
{
    for (int s = 56 - 8 * m < 8 ? 8 : 56 - 8 * m; s < 56; ++s)
        if (node.m_squares[s] == WHITE_PAWN)
            return true;
    return false;
}

bool SharesLine(int a, int b)
{
    const int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

struct TVerdict {
    int8_t m_nResult;
    int32_t m_nReason;
};
constexpr TVerdict kNone{PT_CONTINUE, 0};

// White with at most pawns and minor pieces (no queen, no rook).
TVerdict TestMinorPieceEndings(TChessboard& node, int m, int d, int e)
{
    const int minors = node.m_nWhiteBishops + node.m_nWhiteKnights;
    const bool bPawnNearPromotion = HasWhitePawnNearPromotion(node, m);
    if (minors == 1 && node.m_shPliesLeft > 1 && !(node.m_nWhitePawns && !TestWhitePawnSquareRule(node))) {
        // A lone minor piece mates only a king hemmed in by its own men.
        if (!node.m_nBlackPawns || CountBlackPawnsNearBlackKing(node, node.m_shPliesLeft / 2) == 0) {
            if (endgame_material::BlackOfficers(node) == 0 || CountBlackOfficersNextToKing(node) == 0)
                return {PT_IMPOSSIBLE, -3};
        }
        if (e != 0 && FlightCount(node) > (d == 3 ? 5 : 4))
            return {PT_REJECTED, -4};
        if (endgame_material::BlackOfficers(node) && !AreBlackOfficersImmobile(node) && !IsCorner(node.BlackKingSquare()) &&
            FlightCount(node) > 2)
            return {PT_REJECTED, -5};
    }
    if (node.m_nWhiteBishops <= 2 && node.m_nWhiteKnights <= 1 && m <= e && !HasBlackPieceNearBlackKing(node, m) &&
        CountWhitePawnsNearBlackKing(node, m + 1) == 0 && !bPawnNearPromotion)
        return {PT_IMPOSSIBLE, -6};
    // Two knights with the white king far away: a judgement only, since
    // they mate at once a king that its one neighbour hems in
    // (k2K4/1b1N4/2N5/8/8/8/8/8: Nb6 mates).
    if (node.m_nWhiteKnights == 2 && node.m_nWhiteBishops == 0 && CountWhitePawnsNearBlackKing(node, m + 1) == 0 &&
        !bPawnNearPromotion && CountBlackPiecesNextToKing(node) + CountBlackPawnsNearBlackKing(node) <= 1 && d > m + 1)
        return {PT_OUT_OF_REACH, -9};
    return kNone;
}

// White with pieces only (no pawn, no rook).
TVerdict TestPieceEndings(TChessboard& node, int m, int d, int e)
{
    const int minors = node.m_nWhiteBishops + node.m_nWhiteKnights;
    if (!node.m_nWhiteQueens) {
        if (node.m_nWhiteKnights == 1 && node.m_nWhiteBishops == 1 && e != 0 && CountBlackPiecesNextToKing(node) <= 1 && m < d + e)
            return {PT_IMPOSSIBLE, -10};
        if (node.m_nWhiteBishops == 2 && node.m_nWhiteKnights == 0 && node.m_nBlackPawns <= 1 && m <= e)
            return {PT_REJECTED, -11};
        if (minors == 2 && node.m_nBlackRooks && e != 0 && node.m_nBlackPawns <= 1 && CountBlackPiecesNextToKing(node) == 0 &&
            IsBlackRookSafe(node))
            return {PT_REJECTED, -12};
        return kNone;
    }
    if (node.m_nWhiteQueens != 1 || minors || !node.m_nBlackQueens || d <= 3)
        return kNone;
    int q = 0;
    while (q < 64 && node.m_squares[q] != BLACK_QUEEN)
        ++q;
    if (q == 64)
        return kNone;
    const int bk = node.BlackKingSquare();
    const int n = FlightCount(node);
    const bool bApplies = SquareDistance(q, bk) == 1 ? n > 2 : n > 3 && !SharesLine(q, bk);
    if (bApplies && !IsBlackQueenWithoutSafeLineSquare(node, q) && !IsSquareAttackedByWhite(node, q & 7, q >> 3))
        return {PT_REJECTED, -13};
    return kNone;
}

TVerdict RunEndTests(TChessboard& node)
{
    const int m = (node.m_shPliesLeft + 1) / 2;
    const int d = SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare());
    const int e = node.BlackKingEdgeDistance();
    const bool bOnlyRookAndPawns = node.m_nWhiteRooks <= 1 && !node.m_nWhiteQueens && !node.m_nWhiteBishops && !node.m_nWhiteKnights;
    bool bMinorTests = !node.m_nWhiteQueens && !node.m_nWhiteRooks;
    if (bOnlyRookAndPawns) {
        if (HasWhitePawnNearPromotion(node, m)) {
            bMinorTests = !node.m_nWhiteRooks;
        } else {
            if (!HasBlackPieceNearBlackKing(node, m) && CountWhitePawnsNearBlackKing(node, m + 1) <= 1 && d + 2 * (e - 1) > m)
                return {PT_IMPOSSIBLE, -2};
            bMinorTests = false;
        }
    }
    if (bMinorTests) {
        const TVerdict v = TestMinorPieceEndings(node, m, d, e);
        if (v.m_nResult != PT_CONTINUE)
            return v;
    }
    if (!node.m_nWhitePawns && !node.m_nWhiteRooks)
        return TestPieceEndings(node, m, d, e);
    return kNone;
}

} // namespace

bool CanWhiteParryCheck(TChessboard& node)
{
    {
        // Lifted, so that a square behind the king on the checking line counts as attacked.
        board_scratch::TSquareOverride lifted(node, node.WhiteKingSquare(), EMPTY);
        if (HasWhiteKingSafeSquare(node))
            return true;
    }
    TMove moves[256];
    const uint8_t n = node.GenerateWhiteMovesOutOfCheck(moves);
    return FilterLegalWhiteMoves(node, moves, n);
}

// White in check with no legal move is mated: no mate can follow.
int8_t TestPositionMainGate(TChessboard& node, TMove*, bool&)
{
    if (node.m_whiteKingChecker == NO_CHECK)
        return PT_CONTINUE;
    return CanWhiteParryCheck(node) ? PT_CONTINUE : PT_IMPOSSIBLE;
}

int8_t RunPositionEndTests(TChessboard& node, int32_t* pReason)
{
    const TVerdict v = RunEndTests(node);
    if (v.m_nResult != PT_CONTINUE && pReason)
        *pReason = v.m_nReason;
    return v.m_nResult;
}
