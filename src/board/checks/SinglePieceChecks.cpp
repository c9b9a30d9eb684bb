#include "board/checks/SinglePieceChecks.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/checks/UncapturableCheck.h"
#include "board/node/MoveWriting.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace geometry;
using attacker_scan::IsPinnedFor;
using attacker_scan::OnLineThrough;
using board_scratch::TSquareOverride;

namespace {

// The white queen on `square` has a legal move to a square from which it
// attacks the black king along an empty line.
bool QueenCanCheckFrom(const TChessboard& b, int square)
{
    const TPieceCode* sq = b.m_squares;
    int king = b.BlackKingSquare();
    int qf = square & 7, qr = square >> 3;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            for (int f = qf + df, r = qr + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                int s = f + 8 * r;
                TPieceCode code = sq[s];
                if (code & COLOR_WHITE)
                    break;
                if (s == king)
                    break;
                if (IsOpenLineBetween(sq, s, king, square) && !IsPinnedFor<true>(b, square, s))
                    return true;
                if (code)
                    break;
            }
        }
    return false;
}

} // namespace

bool CanWhiteQueenCheckFromSquare(const TChessboard& node, int square)
{
    return QueenCanCheckFrom(node, square);
}

bool TChessboard::CanWhiteQueenGiveCheck()
{
    for (int s = 0; s < 64; ++s) {
        if (m_squares[s] != WHITE_QUEEN)
            continue;
        if (!IsWhiteToMove() && (m_blackKingChecker == s || m_blackKingChecker == DOUBLE_CHECK))
            continue;
        if (CanPieceGiveUncapturableCheck(*this, s))
            return true;
    }
    return false;
}

bool HasSafeContactCheckFromSquare(TChessboard& node, int square)
{
    const TPieceCode* sq = node.m_squares;
    TPieceCode code = sq[square];
    int bk = node.BlackKingSquare();
    TMove moves[MOVE_LIST_SIZE];
    int n = 0;
    auto add = [&](const TMove& m) {
        for (int i = 0; i < n; ++i)
            if (moves[i] == m)
                return;
        moves[n++] = m;
    };

    // Direct checks.
    TMove own[40];
    int k = 0;
    switch (code) {
    case WHITE_KNIGHT:
        k = GenerateWhiteKnightMoves(node, square & 7, square >> 3, own);
        for (int i = 0; i < k; ++i)
            if (IsKnightJump(own[i].m_to, bk))
                add(own[i]);
        break;
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN:
        k = node.GenerateWhiteMovesFromSquare(square, own);
        for (int i = 0; i < k; ++i) {
            int d = g_Direction[own[i].m_to][bk];
            if (d != DIR_NONE && (code & SliderBit(d)) && IsOpenLineBetween(sq, own[i].m_to, bk, square))
                add(own[i]);
        }
        break;
    case WHITE_PAWN:
        k = GenerateWhitePawnMoves(node, square & 7, square >> 3, own);
        for (int i = 0; i < k; ++i) {
            const TMove& m = own[i];
            int to = m.m_to, kind = m.m_flags & MOVE_PROMOTION_MASK;
            bool checks;
            if (kind == KIND_KNIGHT) {
                checks = IsKnightJump(to, bk);
            } else if (kind) {
                int d = g_Direction[to][bk];
                checks = d != DIR_NONE && (kind & SliderBit(d)) && IsOpenLineBetween(sq, to, bk, square);
            } else {
                checks = (bk == to + 7 && (to & 7) != 0) || (bk == to + 9 && (to & 7) != 7);
                if (!checks && ((m.m_from ^ to) & 7) && sq[to] == EMPTY)
                    checks = node.DoesWhiteEnPassantDiscoverCheck(m);
            }
            if (checks)
                add(m);
        }
        break;
    case WHITE_KING:
        k = node.GenerateWhiteKingMoves(square & 7, square >> 3, own);
        for (int i = 0; i < k; ++i) {
            const TMove& m = own[i];
            if (m.m_from != 4 || (m.m_to != 6 && m.m_to != 2))
                continue;
            int rookTo = m.m_to == 6 ? 5 : 3;
            if ((bk & 7) == (rookTo & 7) && IsOpenLineBetween(sq, rookTo, bk))
                add(m);
        }
        break;
    default:
        return false;
    }

    // Discovered checks: the moves that leave a line of a white slider onto
    // the black king.  A queen adds none.
    int d = g_Direction[bk][square];
    if (code != WHITE_QUEEN && d != DIR_NONE && (code & SliderBit(d)) == 0 &&
        board_scratch::IsLineBehindOpenTo(sq, bk, square, COLOR_WHITE)) {
        k = node.GenerateWhiteMovesFromSquare(square, own);
        for (int i = 0; i < k; ++i)
            if (!OnLineThrough(bk, square, own[i].m_to))
                add(own[i]);
    }

    n = FilterLegalWhiteMoves(node, moves, static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i) {
        int to = moves[i].m_to;
        if (SquareDistance(to, bk) != 1)
            continue;
        TSquareOverride emptied(node, square, EMPTY);
        uint8_t taker;
        if (IsSquareCoveredByWhite(node, to & 7, to >> 3) && !node.FindBlackPieceReachingSquare(to & 7, to >> 3, &taker))
            return true;
    }
    return false;
}

bool CanWhiteQueenGiveSafeContactCheck(TChessboard& node)
{
    if (node.m_nWhiteQueens == 0)
        return false;
    if (node.m_bWhitePieceSquaresValid)
        return HasSafeContactCheckFromSquare(node, node.m_whiteQueenSquare);
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_QUEEN && HasSafeContactCheckFromSquare(node, s))
            return true;
    return false;
}
