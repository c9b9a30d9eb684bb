#include "board/predicates/scans/PreselectionPredicates.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

bool Report(int s, uint8_t* out)
{
    out[0] = static_cast<uint8_t>(s & 7);
    out[1] = static_cast<uint8_t>(s >> 3);
    return true;
}

// The first square in square order holding the code, or -1.
int FirstSquareOf(const TPieceCode* sq, TPieceCode code)
{
    for (int s = 0; s < 64; ++s)
        if (sq[s] == code)
            return s;
    return -1;
}

// Every square strictly between a and b is empty on the board with the
// squares x and y counting as empty.
bool IsLineClearWithout(const TPieceCode* sq, int a, int b, int x, int y)
{
    const int step = kDirStep[g_Direction[a][b]];
    for (int s = a + step; s != b; s += step)
        if (sq[s] && s != x && s != y)
            return false;
    return true;
}

} // namespace

bool FindWhiteOfficerAttackingSquare(const TChessboard& node, int file, int rank, uint8_t* out)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return false;
    const TPieceCode* sq = node.m_squares;
    const int t = file + 8 * rank;
    const bool bTracked = node.m_bWhitePieceSquaresValid;
    if (node.m_nWhiteKnights) {
        if (bTracked) {
            for (int i = 0; i < node.m_nWhiteKnights && i < 2; ++i)
                if (IsKnightJump(node.m_whiteKnightSquares[i], t))
                    return Report(node.m_whiteKnightSquares[i], out);
        } else {
            const TKnightJumps& jumps = g_KnightJumps[t];
            for (int i = 0; i < jumps.m_nJumps; ++i)
                if (sq[t + jumps.m_offsets[i]] == WHITE_KNIGHT)
                    return Report(t + jumps.m_offsets[i], out);
        }
    }
    if (bTracked) {
        if (node.m_nWhiteQueens && SlidesTo(sq, node.m_whiteQueenSquare, t, KIND_QUEEN))
            return Report(node.m_whiteQueenSquare, out);
        for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i)
            if (SlidesTo(sq, node.m_whiteRookSquares[i], t, KIND_ROOK))
                return Report(node.m_whiteRookSquares[i], out);
        for (int i = 0; i < node.m_nWhiteBishops && i < 2; ++i)
            if (SlidesTo(sq, node.m_whiteBishopSquares[i], t, KIND_BISHOP))
                return Report(node.m_whiteBishopSquares[i], out);
        return false;
    }
    auto walk = [&](std::initializer_list<int> directions, TPieceCode bits) {
        for (int d : directions) {
            const int p = FirstPieceOnRay(sq, t, d);
            if (p >= 0 && (sq[p] & (COLOR_WHITE | bits)) == (COLOR_WHITE | bits))
                return p;
        }
        return -1;
    };
    int p = -1;
    if (node.m_nWhiteBishops + node.m_nWhiteQueens)
        p = walk({DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT}, KIND_BISHOP);
    if (p < 0 && node.m_nWhiteRooks + node.m_nWhiteQueens)
        p = walk({DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT}, KIND_ROOK);
    return p >= 0 && Report(p, out);
}

uint8_t CountWhiteRooksCuttingOffBlackKing(const TChessboard& node)
{
    const TPieceCode* sq = node.m_squares;
    // One minor piece of each side is looked through: it can step aside.
    // White's is its first tracked one; a stale tracked square would name a
    // square the piece has left, so without valid tracking the board tells.
    int whiteMinor = -1;
    if (node.m_nWhiteBishops)
        whiteMinor = node.m_bWhitePieceSquaresValid ? node.m_whiteBishopSquares[0] : FirstSquareOf(sq, WHITE_BISHOP);
    else if (node.m_nWhiteKnights)
        whiteMinor = node.m_bWhitePieceSquaresValid ? node.m_whiteKnightSquares[0] : FirstSquareOf(sq, WHITE_KNIGHT);
    int blackMinor = FirstSquareOf(sq, BLACK_BISHOP);
    if (blackMinor < 0)
        blackMinor = FirstSquareOf(sq, BLACK_KNIGHT);
    const int king = node.BlackKingSquare(), kf = king & 7, kr = king >> 3;
    int count = 0;
    for (int r = 0; r < 64; ++r) {
        if (sq[r] != WHITE_ROOK)
            continue;
        const int rf = r & 7, rr = r >> 3;
        auto safe = [&] {
            return !IsSquareAttackedByBlackExceptKing(node, rf, rr) && (!IsAdjacent(r, king) || IsSquareAttackedByWhite(node, rf, rr));
        };
        // Along its own file up to the king's rank, or along its own rank up
        // to the king's file; no walk when it already stands on that line.
        auto clearTo = [&](int end) { return end == r || IsLineClearWithout(sq, r, end, whiteMinor, blackMinor); };
        if (std::abs(rf - kf) <= 1 && clearTo(rf + 8 * kr) && safe()) {
            ++count;
            continue;
        }
        if (std::abs(rr - kr) <= 1 && clearTo(kf + 8 * rr) && safe())
            ++count;
    }
    return static_cast<uint8_t>(count);
}

bool HasWhitePawnReadyToPromoteNearBlackKing(const TChessboard& node)
{
    const int kf = node.m_blackKingFile;
    for (int f = kf - 1; f <= kf + 1; ++f)
        if (f >= 0 && f < 8 && node.m_squares[48 + f] == WHITE_PAWN && node.m_squares[56 + f] == EMPTY)
            return true;
    return false;
}

uint8_t FindBlackPiecePinnedByWhitePiece(const TChessboard& node, int square)
{
    if (square < 0 || square > 63)
        return 0;
    const TPieceCode* sq = node.m_squares;
    const int king = node.BlackKingSquare();
    const int d = g_Direction[square][king];
    if (d == DIR_NONE)
        return 0;
    const TPieceCode bits = SliderBit(d);
    if ((sq[square] & (COLOR_WHITE | bits)) != (COLOR_WHITE | bits))
        return 0;
    const int x = FirstPieceOnRay(sq, square, d);
    if (x < 0 || x == king)
        return 0;
    const TPieceCode code = sq[x];
    if (!(code & COLOR_BLACK) || code == BLACK_PAWN || (code & (COLOR_BLACK | bits)) == (COLOR_BLACK | bits))
        return 0;
    return IsLineClear(sq, x, king) ? static_cast<uint8_t>(x) : 0;
}

bool IsLastMoveExposedToBlackQueen(const TChessboard& node)
{
    const TPieceCode* sq = node.m_squares;
    const int from = node.m_lastMove.m_from, to = node.m_lastMove.m_to;
    if (from > 63 || to > 63)
        return false;
    for (int q = 0; q < 64; ++q) {
        if (sq[q] != BLACK_QUEEN)
            continue;
        if (node.CanPieceReach(to, q))
            return true;
        const int d = g_Direction[q][from];
        if (d == DIR_NONE || !IsLineClear(sq, q, from))
            continue;
        const int p = FirstPieceOnRay(sq, from, d);
        const TPieceCode bits = SliderBit(d);
        if (p >= 0 && (sq[p] & (COLOR_WHITE | bits)) == (COLOR_WHITE | bits))
            return true;
    }
    return false;
}
