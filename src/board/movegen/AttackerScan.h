#pragma once
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

// The shared walk of the attacker queries: which men of one colour could
// capture on a square, in the fixed scan order own king, pawns (file - 1
// first), knights, diagonals, lines.  The members differ only in the options
// below.
namespace attacker_scan {

using namespace geometry;

// What a query does with a man pinned against its own king for the target.
enum class TPinned : uint8_t {
    Ignore, // pins play no part
    Skip,   // the man is not reported
    Flag,   // reported with TChessboard::ATTACKER_PINNED added
};

// t lies on the line through a and s (cross product of the differences).
inline bool OnLineThrough(int a, int s, int t)
{
    int sf = s & 7, sr = s >> 3;
    return (sr - (a >> 3)) * (sf - (t & 7)) == (sr - (t >> 3)) * (sf - (a & 7));
}

// A man on the board's edge can be pinned only along that edge.
inline bool MayBePinnedFromEdge(int s, int king)
{
    int f = s & 7, r = s >> 3;
    if (f != 0 && f != 7 && r != 0 && r != 7)
        return true;
    int kf = king & 7, kr = king >> 3;
    return (f == kf && (f == 0 || f == 7)) || (r == kr && (r == 0 || r == 7));
}

// The man of the colour on s may not go to t: it is pinned against its own
// king and the move leaves the pin line.
template <bool kWhite>
inline bool IsPinnedFor(const TChessboard& b, int s, int t)
{
    int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    if (s == king || g_Direction[king][s] == DIR_NONE || !MayBePinnedFromEdge(s, king) || OnLineThrough(king, s, t))
        return false;
    return kWhite ? IsPinnedToWhiteKing(b, s & 7, s >> 3) : IsPinnedToBlackKing(b, s & 7, s >> 3);
}

template <bool kWhite, bool kKing, TPinned kPinned, bool kBatteries, bool kFirstOnly>
int Scan(const TChessboard& b, int f, int r, uint8_t* out)
{
    constexpr TPieceCode color = kWhite ? COLOR_WHITE : COLOR_BLACK;
    constexpr TPieceCode pawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    constexpr TPieceCode knight = kWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
    constexpr TPieceCode diagonal = color | KIND_BISHOP;
    constexpr TPieceCode straight = color | KIND_ROOK;
    const TPieceCode* sq = b.m_squares;
    const int t = f + 8 * r;
    int n = 0;

    // Writes an entry for the man on s (base flags given); false when the
    // man is left out as pinned.
    auto entry = [&](int s, uint8_t flags) {
        if constexpr (kPinned != TPinned::Ignore) {
            if (IsPinnedFor<kWhite>(b, s, t)) {
                if constexpr (kPinned == TPinned::Skip)
                    return false;
                flags |= TChessboard::ATTACKER_PINNED;
            }
        }
        out[n++] = static_cast<uint8_t>(s | flags);
        return true;
    };

    if constexpr (kKing) {
        int kf = kWhite ? b.m_whiteKingFile : b.m_blackKingFile;
        int kr = kWhite ? b.m_whiteKingRank : b.m_blackKingRank;
        if (kf - f <= 1 && f - kf <= 1 && kr - r <= 1 && r - kr <= 1) {
            out[n++] = static_cast<uint8_t>(kf + 8 * kr);
            if constexpr (kFirstOnly)
                return n;
        }
    }

    const bool anyDiagonal = (kWhite ? b.m_nWhiteBishops + b.m_nWhiteQueens : b.m_nBlackBishops + b.m_nBlackQueens) > 0;
    const bool anyStraight = (kWhite ? b.m_nWhiteRooks + b.m_nWhiteQueens : b.m_nBlackRooks + b.m_nBlackQueens) > 0;

    // Movers behind a man along direction d, away from the target.
    auto behind = [&](int from, int d, TPieceCode pattern) {
        int s = from, step = kDirStep[d];
        for (int k = g_RayLength[from][d]; k > 0; --k) {
            s += step;
            TPieceCode code = sq[s];
            if (!code)
                continue;
            if ((code & pattern) != pattern)
                return;
            entry(s, TChessboard::ATTACKER_BEHIND);
        }
    };

    // Pawns.
    if ((kWhite ? b.m_nWhitePawns : b.m_nBlackPawns) && (kWhite ? r > 1 : r < 6)) {
        constexpr int dr = kWhite ? -1 : 1;
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7)
                continue;
            int s = t + df + 8 * dr;
            if (sq[s] != pawn)
                continue;
            if (entry(s, 0) && kFirstOnly)
                return n;
            if constexpr (kBatteries) {
                if (anyDiagonal)
                    behind(s, g_Direction[t][s], diagonal);
            }
        }
    }

    // Knights.
    if (kWhite ? b.m_nWhiteKnights : b.m_nBlackKnights) {
        if (kWhite && b.m_bWhitePieceSquaresValid) {
            for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i) {
                int s = b.m_whiteKnightSquares[i];
                if (IsKnightJump(s, t) && entry(s, 0) && kFirstOnly)
                    return n;
            }
        } else {
            const TKnightJumps& j = g_KnightJumps[t];
            for (int i = 0; i < j.m_nJumps; ++i) {
                int s = t + j.m_offsets[i];
                if (sq[s] == knight && entry(s, 0) && kFirstOnly)
                    return n;
            }
        }
    }

    // Sliders: the first man of a ray, and with batteries the movers behind it.
    auto ray = [&](int d, TPieceCode pattern) {
        int s = t, step = kDirStep[d];
        uint8_t flags = 0;
        for (int k = g_RayLength[t][d]; k > 0; --k) {
            s += step;
            TPieceCode code = sq[s];
            if (!code)
                continue;
            if ((code & pattern) != pattern)
                return false;
            bool listed = entry(s, flags);
            if (kFirstOnly && listed)
                return true;
            if (!kBatteries)
                return false;
            flags = TChessboard::ATTACKER_BEHIND;
        }
        return false;
    };
    if (anyDiagonal) {
        static constexpr int kOrder[4] = {kWhite ? DIR_UP_RIGHT : DIR_UP_RIGHT, kWhite ? DIR_DOWN_RIGHT : DIR_UP_LEFT,
                                          kWhite ? DIR_UP_LEFT : DIR_DOWN_RIGHT, DIR_DOWN_LEFT};
        for (int d : kOrder)
            if (ray(d, diagonal))
                return n;
    }
    if (anyStraight) {
        for (int d : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT})
            if (ray(d, straight))
                return n;
    }
    return n;
}

} // namespace attacker_scan
