// Lines to the black king and line reach counts.

#include "board/predicates/reach/KingLines.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

// The empty squares along the rays of `dirs` from the square up to the
// first man, and that man when it has a bit of `counted`; each first man is
// shown to `onFirstMan`.  Asked for every reply the ordering scores, so that
// each ray is read in the board's bits.
template <class F>
uint8_t CountReachVisiting(const TChessboard& b, int square, int firstDir, TPieceCode counted, int nDirs, F&& onFirstMan)
{
    if (square < 0 || square > 63)
        return 0;
    const uint64_t occupied = OccupiedSquares(b.m_squares);
    int n = 0;
    for (int d = firstDir; d < firstDir + nDirs; ++d) {
        // Steps along a line are its king steps: the squares before the
        // first man number one less than its distance.
        const int first = FirstOnRay(occupied, square, d);
        if (first < 0) {
            n += g_RayLength[square][d];
            continue;
        }
        n += SquareDistance(square, first) - 1 + ((b.m_squares[first] & counted) != 0);
        onFirstMan(first);
    }
    return static_cast<uint8_t>(n);
}

uint8_t CountReach(const TChessboard& b, int square, int firstDir, TPieceCode counted, int nDirs = 4)
{
    return CountReachVisiting(b, square, firstDir, counted, nDirs, [](int) {});
}

constexpr int kDiagonals = DIR_FIRST_DIAGONAL;
constexpr int kLines = DIR_UP;

// The white queens, then rooks: tracked squares when valid, else the board.
template <class F>
bool AnyHeavyPiece(const TChessboard& b, F&& test)
{
    if (b.m_bWhitePieceSquaresValid) {
        if (b.m_nWhiteQueens && test(b.m_whiteQueenSquare))
            return true;
        for (int i = 0; i < std::min<int>(2, b.m_nWhiteRooks); ++i)
            if (test(b.m_whiteRookSquares[i]))
                return true;
        return false;
    }
    for (TPieceCode kind : {WHITE_QUEEN, WHITE_ROOK})
        for (int s = 0; s < 64; ++s)
            if (b.m_squares[s] == kind && test(s))
                return true;
    return false;
}

} // namespace

bool IsSquareScreeningBlackKing(const TChessboard& b, int square)
{
    if (square < 0 || square > 63)
        return false;
    const int f = square & 7, r = square >> 3;
    const int df = b.m_blackKingFile - f, dr = b.m_blackKingRank - r;
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)))
        return false;
    const int sf = Sign(df), sr = Sign(dr);
    for (int x = f + sf, y = r + sr; x != b.m_blackKingFile || y != b.m_blackKingRank; x += sf, y += sr)
        if (b.m_squares[x + 8 * y])
            return false;
    const TPieceCode slider = COLOR_WHITE | (sf && sr ? 0x04 : 0x08);
    for (int x = f - sf, y = r - sr; OnBoard(x, y); x -= sf, y -= sr) {
        const TPieceCode c = b.m_squares[x + 8 * y];
        if (c)
            return (c & slider) == slider;
    }
    return false;
}

uint8_t FindWhitePieceOnDiagonals(const TChessboard& b, int square)
{
    if (square < 0 || square > 63)
        return NO_SQUARE;
    static constexpr int kOrder[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : kOrder)
        for (int f = (square & 7) + d[0], r = (square >> 3) + d[1]; OnBoard(f, r); f += d[0], r += d[1])
            if (IsWhitePiece(b.m_squares[f + 8 * r]))
                return static_cast<uint8_t>(f + 8 * r);
    return NO_SQUARE;
}

uint8_t GetWhiteMajorPieceSquare(const TChessboard& b)
{
    if (b.m_bWhitePieceSquaresValid)
        return b.m_nWhiteQueens ? b.m_whiteQueenSquare : b.m_nWhiteRooks ? b.m_whiteRookSquares[0] : NO_SQUARE;
    const TPieceCode kind = b.m_nWhiteQueens ? WHITE_QUEEN : b.m_nWhiteRooks ? WHITE_ROOK : EMPTY;
    if (kind == EMPTY)
        return NO_SQUARE;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == kind)
            return static_cast<uint8_t>(s);
    return NO_SQUARE;
}

uint8_t CountFreeDiagonalSquares(const TChessboard& b, int s) { return CountReach(b, s, kDiagonals, COLOR_WHITE); }
uint8_t CountFreeLineSquares(const TChessboard& b, int s) { return CountReach(b, s, kLines, COLOR_WHITE); }
uint8_t CountFreeQueenSquares(const TChessboard& b, int s) { return CountReach(b, s, kLines, COLOR_WHITE, DIR_COUNT); }

uint8_t CountFreeLineSquaresSeeingLooseMinor(const TChessboard& b, int s, bool& bLooseMinor)
{
    bLooseMinor = false;
    return CountReachVisiting(b, s, kLines, COLOR_WHITE, 4, [&](int first) {
        const TPieceCode c = b.m_squares[first];
        if (!bLooseMinor && (c == WHITE_BISHOP || c == WHITE_KNIGHT) && !IsSquareAttackedByWhite(b, first & 7, first >> 3))
            bLooseMinor = true;
    });
}
uint8_t CountFreeDiagonalSquaresForWhite(const TChessboard& b, int s) { return CountReach(b, s, kDiagonals, COLOR_BLACK); }
uint8_t CountFreeLineSquaresForWhite(const TChessboard& b, int s) { return CountReach(b, s, kLines, COLOR_BLACK); }

bool CanWhiteHeavyPieceReachKingLineAtTwo(const TChessboard& b)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    // The squares strictly between (from along its line) and the target are empty.
    auto clear = [&](int s, int t) { return s == t || IsLineClear(b.m_squares, s, t); };
    return AnyHeavyPiece(b, [&](int s) {
        const int f = s & 7, r = s >> 3;
        return (std::abs(f - kf) == 2 && (r == kr || clear(s, f + 8 * kr))) ||
               (std::abs(r - kr) == 2 && (f == kf || clear(s, kf + 8 * r)));
    });
}
