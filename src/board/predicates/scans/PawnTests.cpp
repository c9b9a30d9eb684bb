#include "board/predicates/scans/PawnTests.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

namespace {

using namespace geometry;

bool PawnStepReaches(const TPieceCode* squares, int a, int b, int c, bool bCountOwn)
{
    if (bCountOwn && c == a + 8 * b)
        return true;
    const int cf = c & 7, cr = c >> 3;
    if (cr <= b)
        return false;
    if (cr == b + 1 && std::abs(cf - a) == 1)
        return true;
    const int below = c - 8;
    if ((squares[below] == EMPTY || squares[below] == BLACK_PAWN) && PawnStepReaches(squares, a, b, below, true))
        return true;
    if (cf > 0 && IsWhitePiece(squares[below - 1]) && PawnStepReaches(squares, a, b, below - 1, true))
        return true;
    if (cf == 7)
        return false;
    return IsWhitePiece(squares[below + 1]) && PawnStepReaches(squares, a, b, below + 1, true);
}

bool IsPromotionLegalAndSafe(TChessboard& node, int a, int b, int c, int d, bool bChecks)
{
    if (!OnBoard(a, b) || !OnBoard(c, d))
        return false;
    const int from = a + 8 * b, to = c + 8 * d, wk = node.WhiteKingSquare();
    const int checker = node.m_whiteKingChecker;
    if (checker != NO_CHECK && checker != to) {
        if (checker == DOUBLE_CHECK)
            return false;
        const int dir = g_Direction[checker][wk];
        if (dir == DIR_NONE || g_Direction[checker][to] != dir || SquareDistance(checker, to) >= SquareDistance(checker, wk))
            return false;
        // Interposing helps only when the checker may not take the new piece.
        if (!attacker_scan::IsPinnedFor<false>(node, checker, to))
            return false;
    }
    if (attacker_scan::IsPinnedFor<true>(node, from, to))
        return false;
    board_scratch::TSquareOverride lifted(node, from, EMPTY);
    if (bChecks) {
        const int bk = node.BlackKingSquare();
        if (g_Direction[to][bk] == DIR_NONE || !IsLineClear(node.m_squares, to, bk))
            return false;
    }
    uint8_t found[2];
    if (node.FindBlackPieceReachingSquare(c, d, found))
        return false;
    return SquareDistance(node.BlackKingSquare(), to) > 1 || IsSquareAttackedByWhite(node, c, d);
}

} // namespace

bool IsWhitePawnPassedWithoutPiece(TChessboard& node, int pawn, int lifted)
{
    if (pawn < 0 || pawn > 63 || lifted < 0 || lifted > 63)
        return false;
    board_scratch::TLiftedMan out(node, lifted);
    const int pf = pawn & 7, pr = pawn >> 3;
    for (int r = pr + 1; r <= 6; ++r) {
        const TPieceCode code = node.m_squares[pf + 8 * r];
        if (PieceKind(code) == KIND_PAWN)
            return false;
        for (const int side : {-1, 1})
            if (OnBoard(pf + side, r) && IsBlackPawnCode(node.m_squares[pf + side + 8 * r]))
                return false;
    }
    return true;
}

bool IsWhitePromotionSafe(TChessboard& node, int a, int b, int c, int d)
{
    return IsPromotionLegalAndSafe(node, a, b, c, d, false);
}

bool IsWhitePromotionSafeCheck(TChessboard& node, int a, int b, int c, int d)
{
    return IsPromotionLegalAndSafe(node, a, b, c, d, true);
}

bool CanBlackPawnReachSquare(const TPieceCode* squares, int file, int rank, int pawn)
{
    if (!OnBoard(file, rank) || pawn < 0 || pawn > 63)
        return false;
    return PawnStepReaches(squares, file, rank, pawn, false);
}

bool CanBlackPawnReachSquare(const TChessboard& node, int file, int rank, int pawn)
{
    return CanBlackPawnReachSquare(node.m_squares, file, rank, pawn);
}

bool CanBlackPawnReachSquareFrom(const TChessboard& node, int file, int rank, int square)
{
    if (!OnBoard(file, rank) || square < 0 || square > 63)
        return false;
    return PawnStepReaches(node.m_squares, file, rank, square, true);
}
