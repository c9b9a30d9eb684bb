#include "board/movegen/AttackTests.h"

#include <bit>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/KingNeighbours.h"
#include "board/movegen/SliderReach.h"

using namespace geometry;
using board_scratch::IsLineBehindOpenTo;
using board_scratch::TSquareOverride;
using king_neighbours::kKingStepSets;

namespace {

// The first piece on the ray matches the slider pattern (0x44, 0x48, 0x84,
// 0x88).  The ray is found in the occupied squares' bits rather than walked
// square by square.
inline bool RayHits(const TPieceCode* sq, uint64_t occupied, int from, int dir, TPieceCode pattern)
{
    int s = FirstOnRay(occupied, from, dir);
    return s >= 0 && (sq[s] & pattern) == pattern;
}

inline bool KingTouches(int kingFile, int kingRank, int f, int r)
{
    int df = kingFile - f, dr = kingRank - r;
    return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// Whether a black man other than the king attacks s = (f, r).  `known`: the
// occupied squares, or 0 to read them from the board (never 0 otherwise, as
// the kings stand on it).
inline bool IsSquareAttackedByBlackMen(const TChessboard& b, int f, int r, uint64_t known)
{
    const TPieceCode* sq = b.m_squares;
    int s = f + 8 * r;
    if (r <= 5) {
        // 0x82 also matches a marked black pawn, which attacks as well.
        if (f > 0 && (sq[s + 7] & 0x82) == 0x82)
            return true;
        if (f < 7 && (sq[s + 9] & 0x82) == 0x82)
            return true;
    }
    if (b.m_nBlackKnights) {
        const TKnightJumps& j = g_KnightJumps[s];
        for (int i = 0; i < 8; ++i)
            if (sq[s + j.m_offsets[i]] == BLACK_KNIGHT)
                return true;
    }
    const bool diagonal = b.m_nBlackBishops + b.m_nBlackQueens > 0, straight = b.m_nBlackRooks + b.m_nBlackQueens > 0;
    if (!diagonal && !straight)
        return false;
    const uint64_t occupied = known ? known : OccupiedSquares(sq);
    if (diagonal) {
        for (int d = DIR_FIRST_DIAGONAL; d < DIR_COUNT; ++d)
            if (RayHits(sq, occupied, s, d, 0x84))
                return true;
    }
    if (straight) {
        for (int d = DIR_UP; d < DIR_FIRST_DIAGONAL; ++d)
            if (RayHits(sq, occupied, s, d, 0x88))
                return true;
    }
    return false;
}

} // namespace

bool IsSquareAttackedByBlack(const TChessboard& node, int f, int r)
{
    return IsSquareAttackedByBlack(node, f, r, 0);
}

bool IsSquareAttackedByBlack(const TChessboard& node, int f, int r, uint64_t occupied)
{
    if (KingTouches(node.m_blackKingFile, node.m_blackKingRank, f, r))
        return true;
    return IsSquareAttackedByBlackMen(node, f, r, occupied);
}

bool IsSquareAttackedByBlackExceptKing(const TChessboard& node, int f, int r)
{
    return IsSquareAttackedByBlackMen(node, f, r, 0);
}

namespace {

// White men other than pawns may stand in the way of an x-ray; a black man
// or a white pawn ends the line.
inline bool IsPassableForXRay(TPieceCode code)
{
    return (code & COLOR_WHITE) && code != WHITE_PAWN;
}

// Whether a white queen, rook or bishop reaches s (see below).  `occupied`
// is read on the plain scan (neither x-ray nor tracked sliders), and by the
// tracked walk without x-ray when it is not 0.
template <bool kXRay, bool kTracked>
inline bool IsReachedByWhiteSlider(const TChessboard& b, int s, uint64_t occupied)
{
    const TPieceCode* sq = b.m_squares;
    if (kTracked && b.m_bWhitePieceSquaresValid) {
        // Walk only towards the tracked sliders.
        auto reaches = [&](int from, uint8_t sliderBits) {
            if constexpr (!kXRay) {
                if (!occupied)
                    return SlidesTo(sq, from, s, sliderBits);
                const int d = g_Direction[from][s];
                return d != DIR_NONE && (SliderBit(d) & sliderBits) && !(occupied & SquaresBetween(from, s, d));
            } else {
                int d = g_Direction[from][s];
                if (d == DIR_NONE || !(SliderBit(d) & sliderBits))
                    return false;
                int passed = 0;
                for (int t = from + kDirStep[d]; t != s; t += kDirStep[d]) {
                    TPieceCode code = sq[t];
                    if (code && (!IsPassableForXRay(code) || ++passed > 1))
                        return false;
                }
                return true;
            }
        };
        if (b.m_nWhiteQueens && reaches(b.m_whiteQueenSquare, KIND_QUEEN))
            return true;
        if (b.m_nWhiteRooks) {
            if (reaches(b.m_whiteRookSquares[0], KIND_ROOK))
                return true;
            if (b.m_nWhiteRooks == 2 && reaches(b.m_whiteRookSquares[1], KIND_ROOK))
                return true;
        }
        if (b.m_nWhiteBishops) {
            if (reaches(b.m_whiteBishopSquares[0], KIND_BISHOP))
                return true;
            if (b.m_nWhiteBishops == 2 && reaches(b.m_whiteBishopSquares[1], KIND_BISHOP))
                return true;
        }
        return false;
    }
    auto scan = [&](int d, TPieceCode pattern) {
        if constexpr (!kXRay) {
            return RayHits(sq, occupied, s, d, pattern);
        } else {
            int t = s, step = kDirStep[d];
            for (int n = g_RayLength[s][d]; n > 0; --n) {
                t += step;
                TPieceCode code = sq[t];
                if (!code)
                    continue;
                if ((code & pattern) == pattern)
                    return true;
                if (!IsPassableForXRay(code))
                    return false;
            }
            return false;
        }
    };
    if (b.m_nWhiteBishops + b.m_nWhiteQueens) {
        for (int d = DIR_FIRST_DIAGONAL; d < DIR_COUNT; ++d)
            if (scan(d, 0x44))
                return true;
    }
    if (b.m_nWhiteRooks + b.m_nWhiteQueens) {
        for (int d = DIR_UP; d < DIR_FIRST_DIAGONAL; ++d)
            if (scan(d, 0x48))
                return true;
    }
    return false;
}

// The squares among `open` that the tracked white sliders reach: for each
// square the answer of the tracked walk of IsReachedByWhiteSlider, found a
// ray at a time for all the squares at once.  Most sliders stand off every
// line through the few squares asked about: they cost one test, and the
// occupied squares are read only for a slider on such a line.
inline uint64_t TrackedSliderReachAmong(const TChessboard& b, uint64_t open)
{
    uint64_t reached = 0, occupied = 0;
    auto reach = [&](int from, bool straight, bool diagonal) {
        const uint64_t lines = (straight ? g_StraightLines[from] : 0) | (diagonal ? g_DiagonalLines[from] : 0);
        if (!(lines & open))
            return;
        if (!occupied)
            occupied = OccupiedSquares(b.m_squares);
        reached |= SliderReachAmong(from, straight ? DIR_UP : DIR_FIRST_DIAGONAL, diagonal ? DIR_COUNT : DIR_FIRST_DIAGONAL, open, occupied);
    };
    if (b.m_nWhiteQueens)
        reach(b.m_whiteQueenSquare, true, true);
    if (b.m_nWhiteRooks) {
        reach(b.m_whiteRookSquares[0], true, false);
        if (b.m_nWhiteRooks == 2)
            reach(b.m_whiteRookSquares[1], true, false);
    }
    if (b.m_nWhiteBishops) {
        reach(b.m_whiteBishopSquares[0], false, true);
        if (b.m_nWhiteBishops == 2)
            reach(b.m_whiteBishopSquares[1], false, true);
    }
    return reached;
}

// Whether White attacks s = (f, r).  With kXRay a slider also attacks through
// White's men other than pawns: at most one of them in the way of a tracked
// slider, any number on the lines scanned when the tracking is off.  Without
// kTracked the tracked white squares are never read.  `known`: the occupied
// squares, or 0 to read them from the board where needed.
template <bool kXRay, bool kTracked = true>
bool IsSquareAttackedByWhiteMen(const TChessboard& b, int f, int r, uint64_t known = 0)
{
    if (KingTouches(b.m_whiteKingFile, b.m_whiteKingRank, f, r))
        return true;
    const TPieceCode* sq = b.m_squares;
    int s = f + 8 * r;
    if (r >= 2) {
        if (f > 0 && sq[s - 9] == WHITE_PAWN)
            return true;
        if (f < 7 && sq[s - 7] == WHITE_PAWN)
            return true;
    }
    if (b.m_nWhiteKnights) {
        if (!known) {
            if (g_KnightJumpSets[s] & SquaresHoldingCode(sq, WHITE_KNIGHT))
                return true;
        } else {
            // Single-byte reads, which do not wait for a maker's stores.
            const TKnightJumps& j = g_KnightJumps[s];
            for (int i = 0; i < 8; ++i)
                if (sq[s + j.m_offsets[i]] == WHITE_KNIGHT)
                    return true;
        }
    }
    if constexpr (kXRay)
        return IsReachedByWhiteSlider<kXRay, kTracked>(b, s, 0);
    const bool bPlainScan = !(kTracked && b.m_bWhitePieceSquaresValid);
    return IsReachedByWhiteSlider<kXRay, kTracked>(b, s, known ? known : bPlainScan ? OccupiedSquares(sq) : 0);
}

} // namespace

bool CanWhiteManTakeOn(const TChessboard& node, int file, int rank)
{
    uint8_t guards[64];
    return node.ListWhitePiecesAbleToCapture(file, rank, guards) != 0;
}

bool IsSquareAttackedByWhite(const TChessboard& node, int f, int r)
{
    return IsSquareAttackedByWhiteMen<false>(node, f, r);
}

bool IsSquareAttackedByWhite(const TChessboard& node, int f, int r, uint64_t occupied)
{
    return IsSquareAttackedByWhiteMen<false>(node, f, r, occupied);
}

namespace {

// The squares of `targets` that a king on (kingFile, kingRank) touches, its
// own square included, as KingTouches answers for each.
uint64_t SquaresTouchedByKing(int kingFile, int kingRank, uint64_t targets)
{
    if (OnBoard(kingFile, kingRank)) {
        const int king = kingFile + 8 * kingRank;
        return targets & (kKingStepSets[king] | uint64_t{1} << king);
    }
    uint64_t touched = 0;
    for (uint64_t t = targets; t; t &= t - 1) {
        const int s = std::countr_zero(t);
        if (KingTouches(kingFile, kingRank, s & 7, s >> 3))
            touched |= uint64_t{1} << s;
    }
    return touched;
}

} // namespace

uint64_t SquaresAttackedByWhiteAmong(const TChessboard& node, uint64_t targets)
{
    // Each square answers as IsSquareAttackedByWhite: the king (its own
    // square too), pawns off the first rank, knights, then the sliders for
    // the squares still open, with the men found once for all of them.
    const TPieceCode* sq = node.m_squares;
    uint64_t attacked = SquaresTouchedByKing(node.m_whiteKingFile, node.m_whiteKingRank, targets);
    constexpr uint64_t kFirstRank = 0xFFull;
    const uint64_t pawns = SquaresHoldingCode(sq, WHITE_PAWN) & ~kFirstRank;
    attacked |= targets & (((pawns & ~kFileH) << 9) | ((pawns & ~kFileA) << 7));
    if (node.m_nWhiteKnights)
        for (uint64_t knights = SquaresHoldingCode(sq, WHITE_KNIGHT); knights; knights &= knights - 1)
            attacked |= targets & g_KnightJumpSets[std::countr_zero(knights)];
    uint64_t open = targets & ~attacked;
    if (!open)
        return attacked;
    if (node.m_bWhitePieceSquaresValid)
        return attacked | TrackedSliderReachAmong(node, open);
    const uint64_t occupied = OccupiedSquares(sq);
    for (; open; open &= open - 1) {
        const int s = std::countr_zero(open);
        if (IsReachedByWhiteSlider<false, true>(node, s, occupied))
            attacked |= uint64_t{1} << s;
    }
    return attacked;
}

uint64_t SquaresAttackedByBlackAmong(const TChessboard& node, uint64_t targets, uint64_t occupied)
{
    // Each square answers as IsSquareAttackedByBlack: the king (its own
    // square too), pawns off the last rank (the marked one too), knights
    // while Black counts some, then the rays of the sliders through the
    // squares still open.  A square on no line of a black slider needs no
    // ray walked.
    const TPieceCode* sq = node.m_squares;
    uint64_t attacked = SquaresTouchedByKing(node.m_blackKingFile, node.m_blackKingRank, targets);
    constexpr uint64_t kLastRank = 0xFF00000000000000ull;
    const uint64_t black = SquaresWithBit(sq, COLOR_BLACK);
    const uint64_t pawns = black & SquaresWithBit(sq, KIND_PAWN) & ~kLastRank;
    attacked |= targets & (((pawns & ~kFileH) >> 7) | ((pawns & ~kFileA) >> 9));
    if (node.m_nBlackKnights)
        for (uint64_t knights = SquaresHoldingCode(sq, BLACK_KNIGHT); knights; knights &= knights - 1)
            attacked |= targets & g_KnightJumpSets[std::countr_zero(knights)];
    const bool diagonal = node.m_nBlackBishops + node.m_nBlackQueens > 0, straight = node.m_nBlackRooks + node.m_nBlackQueens > 0;
    uint64_t open = targets & ~attacked;
    if (!open || (!diagonal && !straight))
        return attacked;
    if (!occupied)
        occupied = OccupiedSquares(sq);
    const uint64_t diagonalMen = diagonal ? black & SquaresWithBit(sq, KIND_BISHOP) : 0;
    const uint64_t straightMen = straight ? black & SquaresWithBit(sq, KIND_ROOK) : 0;
    for (; open; open &= open - 1) {
        const int s = std::countr_zero(open);
        bool hit = false;
        if (g_DiagonalLines[s] & diagonalMen)
            for (int d = DIR_FIRST_DIAGONAL; d < DIR_COUNT && !hit; ++d)
                hit = RayHits(sq, occupied, s, d, 0x84);
        if (!hit && (g_StraightLines[s] & straightMen))
            for (int d = DIR_UP; d < DIR_FIRST_DIAGONAL && !hit; ++d)
                hit = RayHits(sq, occupied, s, d, 0x88);
        if (hit)
            attacked |= uint64_t{1} << s;
    }
    return attacked;
}

bool IsSquareAttackedByWhiteXRay(const TChessboard& node, int f, int r)
{
    return IsSquareAttackedByWhiteMen<true>(node, f, r);
}

// Reads the squares only, never the tracked white squares, so that a man
// lifted for a test no longer covers anything.
bool IsSquareCoveredByWhite(const TChessboard& node, int f, int r)
{
    return IsSquareAttackedByWhiteMen<false, false>(node, f, r);
}

bool IsAttackedWithSquareVacated(TChessboard& node, int f, int r, int square)
{
    TSquareOverride vacated(node, square, EMPTY);
    return IsSquareCoveredByWhite(node, f, r);
}

namespace {

// A slider of the enemy stands behind the square on the line from the king,
// with nothing between the king and the square.
inline bool IsPinnedAgainst(const TChessboard& b, int king, int s, TPieceCode enemy, bool anyStraight, bool anyDiagonal)
{
    int d = g_Direction[king][s];
    if (d == DIR_NONE || !(IsDiagonal(d) ? anyDiagonal : anyStraight))
        return false;
    return IsLineBehindOpenTo(b.m_squares, king, s, enemy);
}

} // namespace

bool IsPinnedToWhiteKing(const TChessboard& node, int f, int r)
{
    return IsPinnedAgainst(node, node.WhiteKingSquare(), f + 8 * r, COLOR_BLACK, node.m_nBlackRooks + node.m_nBlackQueens > 0,
                           node.m_nBlackBishops + node.m_nBlackQueens > 0);
}

bool IsPinnedToBlackKing(const TChessboard& node, int f, int r)
{
    return IsPinnedAgainst(node, node.BlackKingSquare(), f + 8 * r, COLOR_WHITE, node.m_nWhiteRooks + node.m_nWhiteQueens > 0,
                           node.m_nWhiteBishops + node.m_nWhiteQueens > 0);
}

bool IsPinnedOnLineToWhiteKing(const TChessboard& node, int f, int r)
{
    int king = node.WhiteKingSquare(), s = f + 8 * r;
    int d = g_Direction[king][s];
    // A piece that moves along the line keeps its king covered.
    if (d == DIR_NONE || (node.m_squares[s] & SliderBit(d)))
        return false;
    return IsLineBehindOpenTo(node.m_squares, king, s, COLOR_BLACK);
}

bool IsRookLineAttackedFrom(const TPieceCode* squares, int f, int r, int df, int dr)
{
    int s = FirstPieceByStep(squares, f, r, df, dr);
    return s >= 0 && (squares[s] & BLACK_ROOK) == BLACK_ROOK;
}

bool IsBishopLineAttackedFrom(const TPieceCode* squares, int f, int r, int df, int dr)
{
    int s = FirstPieceByStep(squares, f, r, df, dr);
    return s >= 0 && (squares[s] & BLACK_BISHOP) == BLACK_BISHOP;
}

bool HasWhiteKingFlightSquare(TChessboard& node)
{
    int king = node.WhiteKingSquare();
    node.m_squares[king] = EMPTY;
    const TKingTargets& steps = g_KingTargets[king];
    bool found = false;
    for (int i = 0; i < steps.m_nTargets && !found; ++i) {
        int s = steps.m_targets[i];
        found = !(node.m_squares[s] & COLOR_WHITE) && !IsSquareAttackedByBlack(node, s & 7, s >> 3);
    }
    node.m_squares[king] = WHITE_KING;
    return found;
}

uint8_t GetBlackPiecePinnedBy(const TChessboard& node, int s)
{
    int king = node.BlackKingSquare();
    int d = g_Direction[s][king];
    if (d == DIR_NONE)
        return 0;
    TPieceCode pattern = IsDiagonal(d) ? 0x44 : 0x48;
    if ((node.m_squares[s] & pattern) != pattern)
        return 0;
    int p = FirstPieceOnRay(node.m_squares, s, d);
    if (p < 0 || p == king)
        return 0;
    TPieceCode code = node.m_squares[p];
    TPieceCode along = IsDiagonal(d) ? 0x84 : 0x88;
    if (!(code & COLOR_BLACK) || (code & along) == along)
        return 0;
    return IsLineClear(node.m_squares, p, king) ? static_cast<uint8_t>(p) : 0;
}

uint8_t GetWhitePiecesReachingSquare(const TChessboard& node, int f, int r, uint8_t* out)
{
    return static_cast<uint8_t>(attacker_scan::Scan<true, true, attacker_scan::TPinned::Flag, true, false>(node, f, r, out));
}

uint8_t GetWhitePiecesReachingSquare2(const TChessboard& node, int f, int r, uint8_t* out)
{
    return static_cast<uint8_t>(attacker_scan::Scan<true, true, attacker_scan::TPinned::Flag, false, false>(node, f, r, out));
}

bool GetBlackPiecesReachingSquareWithout(TChessboard& node, int f, int r, uint8_t* out, int square)
{
    TSquareOverride vacated(node, square, EMPTY);
    return node.FindBlackPieceReachingSquare(f, r, out);
}

bool FindUnpinnedBlackPieceReachingSquare(const TChessboard& node, int f, int r, uint8_t* out)
{
    const TPieceCode* sq = node.m_squares;
    int s = f + 8 * r;
    auto acceptable = [&](int p) { return !attacker_scan::IsPinnedFor<false>(node, p, s); };
    auto accept = [&](int p) {
        out[0] = static_cast<uint8_t>(p & 7);
        out[1] = static_cast<uint8_t>(p >> 3);
        return true;
    };
    if (r <= 5) {
        int p = -1;
        if (sq[s + 8] == BLACK_PAWN)
            p = s + 8;
        else if (r == 4 && sq[s + 8] == EMPTY && sq[s + 16] == BLACK_PAWN)
            p = s + 16;
        if (p >= 0 && acceptable(p))
            return accept(p);
    }
    if (node.m_nBlackKnights) {
        const TKnightJumps& j = g_KnightJumps[s];
        for (int i = 0; i < j.m_nJumps; ++i) {
            int p = s + j.m_offsets[i];
            if (sq[p] == BLACK_KNIGHT && !IsSquarePinnedToBlackKing(node, p))
                return accept(p);
        }
    }
    const bool diagonal = node.m_nBlackBishops + node.m_nBlackQueens > 0, straight = node.m_nBlackRooks + node.m_nBlackQueens > 0;
    if (!diagonal && !straight)
        return false;
    // The rays are looked up in the occupied squares, read once for all of them.
    const uint64_t occupied = OccupiedSquares(sq);
    auto ray = [&](int d, TPieceCode pattern) {
        int p = FirstOnRay(occupied, s, d);
        return p >= 0 && (sq[p] & pattern) == pattern && acceptable(p) ? p : -1;
    };
    if (diagonal) {
        for (int d : {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT})
            if (int p = ray(d, 0x84); p >= 0)
                return accept(p);
    }
    if (straight) {
        for (int d : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT})
            if (int p = ray(d, 0x88); p >= 0)
                return accept(p);
    }
    return false;
}

bool IsSquarePinnedToBlackKing(const TChessboard& node, int square)
{
    return IsPinnedToBlackKing(node, square & 7, square >> 3);
}
