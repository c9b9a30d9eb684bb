// One-colour play: whether a black bishop and the pawns can be left out of
// the search because White's mating force lives on the other colour.

#include "board/predicates/figures/OneColourPlay.h"

#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/movegen/AttackTests.h"

namespace {

int Colour(int s) { return ((s & 7) + (s >> 3)) & 1; }

// The knights of the node: the tracked squares when they are valid,
// otherwise the board in square order.
template <class F>
bool AllKnights(const TChessboard& b, F&& pass)
{
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i)
            if (!pass(b.m_whiteKnightSquares[i]))
                return false;
        return true;
    }
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_KNIGHT && !pass(s))
            return false;
    return true;
}

} // namespace

bool IsSquareHarmlessNextToBlackKing(const TChessboard& b, int s)
{
    const int bk = b.BlackKingSquare();
    if (s < 0 || s > 63 || SquareDistance(s, bk) > 1)
        return true;
    if (b.m_pContext && b.m_shPliesAtRoot >= b.m_shPliesLeft + 3) {
        const TChessboard& P = b.m_pContext->Slot(b.m_shPliesLeft + 2);
        const TChessboard& G = b.m_pContext->Slot(b.m_shPliesLeft + 3);
        if (P.m_lastMove.m_to == s && G.m_squares[s] == EMPTY)
            return true;
        const TChessboard* grand = b.m_pParent ? b.m_pParent->m_pParent : nullptr;
        if (grand && grand->m_squares[grand->m_lastMove.m_to] == BLACK_KING && grand->m_pParent &&
            grand->m_pParent->m_blackKingChecker == NO_CHECK)
            return true;
    }
    return IsSquareAttackedByWhite(b, s & 7, s >> 3) && Colour(s) != Colour(bk);
}

uint64_t GetKnightApproachSquares(int knight, int blackKing)
{
    const int bf = blackKing & 7, br = blackKing >> 3;
    const int df = (knight & 7) - bf, dr = (knight >> 3) - br;
    const int adf = std::abs(df), adr = std::abs(dr), sum = adf + adr;
    const int sf = Sign(df), sr = Sign(dr);
    int sq[2][2];
    int n = 0;
    auto add = [&](int f, int r) { sq[n][0] = f, sq[n][1] = r, ++n; };
    if (adf <= 3 && adr <= 3) {
        switch (sum) {
        case 1:
            if (dr == 0)
                add(bf - sf, br - 1), add(bf - sf, br + 1);
            else
                add(bf - 1, br - sr), add(bf + 1, br - sr);
            break;
        case 2:
            if (df == 0)
                add(bf - 1, br), add(bf + 1, br);
            else if (dr == 0)
                add(bf, br - 1), add(bf, br + 1);
            else
                add(bf, br - dr), add(bf - df, br);
            break;
        case 3:
            if (df != 0)
                add(bf + sf, br - 1), add(bf + sf, br + 1);
            else
                add(bf - 1, br + sr), add(bf + 1, br + sr);
            break;
        case 4:
            if (adf == 2 && adr == 2)
                add(bf, br + sr), add(bf + sf, br);
            else if (adf == 1)
                add(bf, br + sr);
            else if (adr == 1)
                add(bf + sf, br);
            break;
        case 5: add(bf + sf, br + sr); break;
        default: break;
        }
    }
    uint64_t packed = 0;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (!OnBoard(sq[i][0], sq[i][1]))
            continue;
        packed |= uint64_t(sq[i][0]) << (16 + 16 * kept) | uint64_t(sq[i][1]) << (24 + 16 * kept);
        ++kept;
    }
    return packed | uint64_t(kept);
}

bool CanEveryWhiteKnightApproachBlackKing(const TChessboard& b)
{
    if (!b.m_bWhitePieceSquaresValid)
        return false;
    const int bk = b.BlackKingSquare();
    return AllKnights(b, [&](int knight) {
        const uint64_t packed = GetKnightApproachSquares(knight, bk);
        const int n = packed & 0xFF;
        for (int i = 0; i < n; ++i) {
            const int f = (packed >> (16 + 16 * i)) & 0xFF, r = (packed >> (24 + 16 * i)) & 0xFF;
            const TPieceCode c = b.m_squares[f + 8 * r];
            uint8_t reaching[32];
            if ((IsBlackPiece(c) && c != BLACK_BISHOP) || GetWhitePiecesReachingSquare(b, f, r, reaching) > 1)
                continue;
            return true;
        }
        return false;
    });
}

bool CanBlackPawnsStayOnColor(const TChessboard& b, int c)
{
    if (b.m_nBlackPawns == 0 && b.m_nWhitePawns == 0)
        return true;
    for (int s = 8; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_PAWN)
            continue;
        if (Colour(s) == c)
            return false;
        const TPieceCode below = b.m_squares[s - 8];
        if (IsBlackPiece(below))
            continue;
        const int f = s & 7, t = s - 8;
        if (below == EMPTY) {
            if ((f > 0 && IsWhitePiece(b.m_squares[s - 9]) && IsBlackPawnMoveAllowedByPin(b, s, -1)) ||
                (f < 7 && IsWhitePiece(b.m_squares[s - 7]) && IsBlackPawnMoveAllowedByPin(b, s, 1)))
                return false;
            if (!IsBlackPawnMoveAllowedByPin(b, s, 0))
                continue;
            if (!IsSquareAttackedByWhite(b, t & 7, t >> 3))
                return false;
        }
        if (IsSquareAttackedByBlack(b, t & 7, t >> 3))
            return false;
    }
    for (int s = 8; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        if (Colour(s) != c)
            return false;
        if (b.m_squares[s + 8] != BLACK_PAWN && (s < 16 || s > 39))
            return false;
    }
    return true;
}

bool AreWhiteKnightsGuardingBlackKingZone(const TChessboard& b)
{
    const int a = b.m_blackKingFile, bRank = b.m_blackKingRank;
    return AllKnights(b, [&](int knight) {
        const int f = knight & 7, h = knight >> 3;
        const int g = std::abs(a - f), rd = std::abs(bRank - h), D = g > rd ? g : rd;
        if (D > 3 || (g == 3 && rd == 3))
            return false;
        const int l = Sign(bRank - h), n = Sign(a - f);
        int cand[2][2];
        int nc = 0;
        auto add = [&](int cf, int cr) { cand[nc][0] = cf, cand[nc][1] = cr, ++nc; };
        if (f == a) {
            if (f > 0)
                add(f - 1, h + 2 * l);
            if (f < 7)
                add(f + 1, h + 2 * l);
        } else if (h == bRank) {
            if (h > 0)
                add(f + 2 * n, h - 1);
            add(f + 2 * n, h + 1);
        } else if (D == 3) {
            if (g == 3)
                add(f + 2 * n, h + l);
            else
                add(f + n, h + 2 * l);
        } else {
            add(f + n, h + 2 * l);
            add(f + 2 * n, h + l);
        }
        for (int i = 0; i < nc; ++i) {
            if (!OnBoard(cand[i][0], cand[i][1]))
                continue;
            uint8_t reaching[32];
            if (GetWhitePiecesReachingSquare(b, cand[i][0], cand[i][1], reaching) == 1 && (reaching[0] & 0x3F) == knight)
                return true;
        }
        return false;
    });
}

bool IsBishopRegionSealed(const uint8_t* sq, int file, int rank, TBishopRegion& region, int depth)
{
    const int here = file + 8 * rank;
    region.m_path[depth] = static_cast<uint8_t>(here);
    if (!region.m_squares.Holds(here) && region.m_squares.m_nCount < 64)
        region.m_squares.m_squares[region.m_squares.m_nCount++] = static_cast<uint8_t>(here);
    for (int df : {-1, 1})
        for (int dr : {-1, 1}) {
            const int nf = file + df, nr = rank + dr;
            if (!OnBoard(nf, nr))
                continue;
            const int N = nf + 8 * nr;
            bool bOnPath = false;
            for (int i = 0; i <= depth; ++i)
                bOnPath = bOnPath || region.m_path[i] == N;
            if (bOnPath)
                continue;
            const TPieceCode c = sq[N];
            if (c == EMPTY) {
                if ((nf > 0 && sq[N - 1]) || (nf < 7 && sq[N + 1]) || (nr > 0 && sq[N - 8]) || (nr < 7 && sq[N + 8]))
                    return false;
                if (depth + 1 >= 64 || !IsBishopRegionSealed(sq, nf, nr, region, depth + 1))
                    return false;
            } else if (c == BLACK_PAWN && nr > 0 && sq[N - 8] == WHITE_PAWN) {
                if (nf > 0 && (IsWhitePiece(sq[N - 9]) || IsBlackPiece(sq[N - 1])))
                    return false;
                if (nf != 7 && (IsWhitePiece(sq[N - 7]) || IsBlackPiece(sq[N + 1])))
                    return false;
                if (!region.m_pawns.Holds(static_cast<uint8_t>(N))) {
                    if (region.m_pawns.m_nCount >= TSquareList::CAPACITY)
                        return false;
                    region.m_pawns.m_squares[region.m_pawns.m_nCount++] = static_cast<uint8_t>(N);
                }
            } else {
                return false;
            }
        }
    return true;
}
