#include "board/movegen/AttackerScan.h"

using namespace geometry;

namespace {

inline void PutSquare(TAttackerSquare* out, int& n, int s)
{
    out[n].m_file = static_cast<uint8_t>(s & 7);
    out[n].m_rank = static_cast<uint8_t>(s >> 3);
    ++n;
}

// Men of one colour other than the king that can step onto the empty t
// without capturing; with kPinsRespected a man pinned off its line to t is
// left out.  White walks from its tracked squares while they are valid.
template <bool kWhite, bool kPinsRespected>
uint8_t ListInterposers(const TChessboard& b, int f, int r, TAttackerSquare* out)
{
    constexpr TPieceCode color = kWhite ? COLOR_WHITE : COLOR_BLACK;
    constexpr TPieceCode pawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    constexpr TPieceCode knight = kWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
    constexpr int back = kWhite ? -8 : 8;
    const TPieceCode* sq = b.m_squares;
    const bool tracked = kWhite && b.m_bWhitePieceSquaresValid;
    int t = f + 8 * r, n = 0;
    auto put = [&](int s) {
        if constexpr (kPinsRespected) {
            if (attacker_scan::IsPinnedFor<kWhite>(b, s, t))
                return;
        }
        PutSquare(out, n, s);
    };
    if ((kWhite ? r >= 2 : r <= 5) && sq[t + back] == pawn)
        put(t + back);
    else if (r == (kWhite ? 3 : 4) && sq[t + back] == EMPTY && sq[t + 2 * back] == pawn)
        put(t + 2 * back);
    if (kWhite ? b.m_nWhiteKnights : b.m_nBlackKnights) {
        if (tracked) {
            for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i)
                if (IsKnightJump(b.m_whiteKnightSquares[i], t))
                    put(b.m_whiteKnightSquares[i]);
        } else {
            const TKnightJumps& j = g_KnightJumps[t];
            for (int i = 0; i < j.m_nJumps; ++i)
                if (sq[t + j.m_offsets[i]] == knight)
                    put(t + j.m_offsets[i]);
        }
    }
    if (tracked) {
        if (b.m_nWhiteQueens && SlidesTo(sq, b.m_whiteQueenSquare, t, KIND_QUEEN))
            put(b.m_whiteQueenSquare);
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
            if (SlidesTo(sq, b.m_whiteRookSquares[i], t, KIND_ROOK))
                put(b.m_whiteRookSquares[i]);
        for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i)
            if (SlidesTo(sq, b.m_whiteBishopSquares[i], t, KIND_BISHOP))
                put(b.m_whiteBishopSquares[i]);
        return static_cast<uint8_t>(n);
    }
    const bool diagonal = kWhite ? b.m_nWhiteBishops + b.m_nWhiteQueens : b.m_nBlackBishops + b.m_nBlackQueens;
    const bool straight = kWhite ? b.m_nWhiteRooks + b.m_nWhiteQueens : b.m_nBlackRooks + b.m_nBlackQueens;
    if (!diagonal && !straight)
        return static_cast<uint8_t>(n);
    // The rays are looked up in the occupied squares, read once for all of them.
    const uint64_t occupied = OccupiedSquares(sq);
    auto ray = [&](int d, TPieceCode pattern) {
        int p = FirstOnRay(occupied, t, d);
        if (p >= 0 && (sq[p] & pattern) == pattern)
            put(p);
    };
    if (diagonal)
        for (int d : {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT})
            ray(d, color | KIND_BISHOP);
    if (straight)
        for (int d : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT})
            ray(d, color | KIND_ROOK);
    return static_cast<uint8_t>(n);
}

} // namespace

uint8_t TChessboard::ListWhitePiecesForInterposition(int f, int r, TAttackerSquare* out) const
{
    return ListInterposers<true, false>(*this, f, r, out);
}

uint8_t TChessboard::ListBlackPiecesForInterposition(int f, int r, TAttackerSquare* out) const
{
    return ListInterposers<false, false>(*this, f, r, out);
}

uint8_t TChessboard::ListWhitePiecesReachingEmptySquare(int f, int r, TAttackerSquare* out) const
{
    return ListInterposers<true, true>(*this, f, r, out);
}

uint8_t TChessboard::ListBlackPiecesReachingEmptySquare(int f, int r, TAttackerSquare* out) const
{
    return ListInterposers<false, true>(*this, f, r, out);
}
