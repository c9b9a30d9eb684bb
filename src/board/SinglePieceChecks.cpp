#include "board/AttackerScan.h"
#include "board/BoardScratch.h"
#include "board/MoveWriting.h"

using namespace geometry;
using attacker_scan::IsPinnedFor;
using attacker_scan::OnLineThrough;
using board_scratch::IsSliderFor;
using board_scratch::TSquareOverride;

namespace {

// a and b share a line of the given kind (diagonal or not) and every square
// strictly between is empty, `vacated` counting as empty.
bool OpenLineOfKind(const TPieceCode* sq, int a, int b, bool diagonal, int vacated)
{
    int d = g_Direction[a][b];
    return d != DIR_NONE && IsDiagonal(d) == diagonal && IsOpenLineBetween(sq, a, b, vacated);
}

// The queen on `square` has a legal move to a square from which it attacks
// the enemy king along an empty line.
template <bool kWhite>
bool QueenCanCheckFrom(const TChessboard& b, int square)
{
    constexpr TPieceCode own = kWhite ? COLOR_WHITE : COLOR_BLACK;
    const TPieceCode* sq = b.m_squares;
    int king = kWhite ? b.BlackKingSquare() : b.WhiteKingSquare();
    int qf = square & 7, qr = square >> 3;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            for (int f = qf + df, r = qr + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                int s = f + 8 * r;
                TPieceCode code = sq[s];
                if (code & own)
                    break;
                if (s == king)
                    break;
                if (IsOpenLineBetween(sq, s, king, square) && !IsPinnedFor<kWhite>(b, square, s))
                    return true;
                if (code)
                    break;
            }
        }
    return false;
}

// The squares where the lines of a slider on `from` cross those of the king
// (a rook: its rank at the king's file and its file at the king's rank; a
// bishop: where its diagonals cross the king's, when both stand on squares
// of one colour).  Returns the number written.
int CrossingSquares(int from, int king, bool diagonal, int* out)
{
    int pf = from & 7, pr = from >> 3, kf = king & 7, kr = king >> 3, n = 0;
    auto put = [&](int f, int r) {
        if (f >= 0 && f < 8 && r >= 0 && r < 8 && f + 8 * r != from && f + 8 * r != king)
            out[n++] = f + 8 * r;
    };
    if (!diagonal) {
        put(kf, pr);
        put(pf, kr);
        return n;
    }
    if (((pf + pr) & 1) != ((kf + kr) & 1))
        return 0;
    put((pf - pr + kf + kr) / 2, (kf + kr - pf + pr) / 2);
    put((pf + pr + kf - kr) / 2, (pf + pr - kf + kr) / 2);
    return n;
}

} // namespace

bool TChessboard::CanWhiteQueenCheckFromSquare(int square) const
{
    return QueenCanCheckFrom<true>(*this, square);
}

bool TChessboard::CanBlackQueenCheckFromSquare(int square) const
{
    return QueenCanCheckFrom<false>(*this, square);
}

bool TChessboard::CanBlackPieceGiveCheck() const
{
    if (m_nBlackKnights + m_nBlackBishops + m_nBlackRooks + m_nBlackQueens == 0)
        return false;
    const TPieceCode* sq = m_squares;
    int king = WhiteKingSquare();
    for (int s = 0; s < 64; ++s) {
        TPieceCode code = sq[s];
        if (code == BLACK_BISHOP || code == BLACK_ROOK) {
            bool diagonal = code == BLACK_BISHOP;
            int d = g_Direction[s][king];
            if (d != DIR_NONE && IsDiagonal(d) == diagonal) {
                int between = -1, count = 0;
                for (int t = s + kDirStep[d]; t != king; t += kDirStep[d])
                    if (sq[t]) {
                        between = t;
                        ++count;
                    }
                if (count == 1 && (sq[between] & COLOR_WHITE) && !IsPinnedFor<false>(*this, s, between))
                    return true;
                continue;
            }
            int crossing[2];
            int n = CrossingSquares(s, king, diagonal, crossing);
            for (int i = 0; i < n; ++i) {
                int x = crossing[i];
                if ((sq[x] & COLOR_BLACK) || !OpenLineOfKind(sq, s, x, diagonal, -1) || !OpenLineOfKind(sq, x, king, diagonal, s))
                    continue;
                if (!IsPinnedFor<false>(*this, s, x))
                    return true;
            }
        } else if (code == BLACK_QUEEN) {
            if (CanBlackQueenCheckFromSquare(s))
                return true;
        } else if (code == BLACK_KNIGHT) {
            const TKnightTargets& jumps = g_KnightTargets[s];
            for (int i = 0; i < jumps.m_nTargets; ++i) {
                int x = jumps.m_targets[i];
                if (IsKnightJump(x, king) && !(sq[x] & COLOR_BLACK) && !IsPinnedFor<false>(*this, s, x))
                    return true;
            }
        }
    }
    return false;
}

bool TChessboard::CanWhiteQueenGiveCheck()
{
    for (int s = 0; s < 64; ++s) {
        if (m_squares[s] != WHITE_QUEEN)
            continue;
        if (!IsWhiteToMove() && (m_blackKingChecker == s || m_blackKingChecker == DOUBLE_CHECK))
            continue;
        if (SearchWhiteMovesVariant2(s, 0))
            return true;
    }
    return false;
}

bool TChessboard::HasSafeContactCheckFromSquare(int square)
{
    const TPieceCode* sq = m_squares;
    TPieceCode code = sq[square];
    int bk = BlackKingSquare();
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
        k = GenerateWhiteKnightMoves(square & 7, square >> 3, own);
        for (int i = 0; i < k; ++i)
            if (IsKnightJump(own[i].m_to, bk))
                add(own[i]);
        break;
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN:
        k = GenerateWhiteMovesFromSquare(square, own);
        for (int i = 0; i < k; ++i) {
            int d = g_Direction[own[i].m_to][bk];
            if (d != DIR_NONE && (code & SliderBit(d)) && OpenLineOfKind(sq, own[i].m_to, bk, IsDiagonal(d), square))
                add(own[i]);
        }
        break;
    case WHITE_PAWN:
        k = GenerateWhitePawnMoves(square & 7, square >> 3, own);
        for (int i = 0; i < k; ++i) {
            const TMove& m = own[i];
            int to = m.m_to, kind = m.m_flags & MOVE_PROMOTION_MASK;
            bool checks;
            if (kind == KIND_KNIGHT) {
                checks = IsKnightJump(to, bk);
            } else if (kind) {
                int d = g_Direction[to][bk];
                checks = d != DIR_NONE && (kind & SliderBit(d)) && OpenLineOfKind(sq, to, bk, IsDiagonal(d), square);
            } else {
                checks = (bk == to + 7 && (to & 7) != 0) || (bk == to + 9 && (to & 7) != 7);
                if (!checks && ((m.m_from ^ to) & 7) && sq[to] == EMPTY)
                    checks = DoesWhiteEnPassantDiscoverCheck(m);
            }
            if (checks)
                add(m);
        }
        break;
    case WHITE_KING:
        k = GenerateWhiteKingMoves(square & 7, square >> 3, own);
        for (int i = 0; i < k; ++i) {
            const TMove& m = own[i];
            if (m.m_from != 4 || (m.m_to != 6 && m.m_to != 2))
                continue;
            int rookTo = m.m_to == 6 ? 5 : 3;
            if ((bk & 7) == (rookTo & 7) && OpenLineOfKind(sq, rookTo, bk, false, -1))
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
        k = GenerateWhiteMovesFromSquare(square, own);
        for (int i = 0; i < k; ++i)
            if (!OnLineThrough(bk, square, own[i].m_to))
                add(own[i]);
    }

    n = FilterLegalWhiteMoves(moves, static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i) {
        int to = moves[i].m_to;
        if (SquareDistance(to, bk) != 1)
            continue;
        TSquareOverride emptied(*this, square, EMPTY);
        uint8_t taker;
        if (IsSquareCoveredByWhite(to & 7, to >> 3) && !FindBlackPieceReachingSquare(to & 7, to >> 3, &taker))
            return true;
    }
    return false;
}

bool TChessboard::CanWhiteQueenGiveSafeContactCheck()
{
    if (m_nWhiteQueens == 0)
        return false;
    if (m_bWhitePieceSquaresValid)
        return HasSafeContactCheckFromSquare(m_whiteQueenSquare);
    for (int s = 0; s < 64; ++s)
        if (m_squares[s] == WHITE_QUEEN && HasSafeContactCheckFromSquare(s))
            return true;
    return false;
}
