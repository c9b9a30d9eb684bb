#include "board/nodetests/FlightSquares.h"

#include <bit>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/KingNeighbours.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TSquareOverride;
using king_neighbours::AnyNeighbour;
using king_neighbours::CountNeighbours;
using king_neighbours::IsFreeForBlackKing;
using king_neighbours::IsFreeForWhiteKing;

namespace {

int Abs(int v)
{
    return v < 0 ? -v : v;
}

// A walk from (f, r) one step at a time along (df, dr): 1 on reaching a
// square that `arrived` accepts, 0 at the first occupied square before it
// or at the edge.
template <class F>
bool WalkReaches(const TPieceCode* sq, int f, int r, int df, int dr, F&& arrived)
{
    for (f += df, r += dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        if (arrived(f, r))
            return true;
        if (sq[f + 8 * r])
            return false;
    }
    return false;
}

} // namespace

uint8_t CountWhiteKingFreeSquares(const TChessboard& node)
{
    return static_cast<uint8_t>(
        CountNeighbours(node.m_whiteKingFile, node.m_whiteKingRank, [&](int f, int r) { return IsFreeForWhiteKing(node, f, r); }));
}

bool HasWhiteKingSafeSquare(const TChessboard& node)
{
    return AnyNeighbour(node.m_whiteKingFile, node.m_whiteKingRank, [&](int f, int r) { return IsFreeForWhiteKing(node, f, r); });
}

bool HasKingFlightSquare(TChessboard& node, int kf, int kr)
{
    TSquareOverride lifted(node, kf + 8 * kr, EMPTY);
    return king_neighbours::BlackKingFreeNeighbours(node, kf, kr) != 0;
}

uint8_t CountBlackKingFlightSquaresAround(TChessboard& node, int sf, int sr)
{
    TSquareOverride lifted(node, node.BlackKingSquare(), EMPTY);
    return static_cast<uint8_t>(geometry::CountBits(king_neighbours::BlackKingFreeNeighbours(node, sf, sr)));
}

bool DoesPieceBearOnBlackKing(const TChessboard& node, int f, int r)
{
    TPieceCode code = node.m_squares[f + 8 * r];
    int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    int t = Abs(f - kf), m = Abs(r - kr);
    if (code == WHITE_PAWN)
        return r <= kr && kr <= r + 2 && t <= 2;
    if (code == WHITE_KNIGHT)
        return t <= 3 && m <= 3 && t + m <= 5;
    if (code & KIND_ROOK) {
        if (t <= 1) {
            if (m <= 1)
                return true;
            if (WalkReaches(node.m_squares, f, r, 0, Sign(kr - r), [&](int, int u) { return Abs(u - kr) <= 1; }))
                return true;
        } else if (m <= 1) {
            if (WalkReaches(node.m_squares, f, r, Sign(kf - f), 0, [&](int x, int) { return Abs(x - kf) <= 1; }))
                return true;
        }
        if (!(code & KIND_BISHOP))
            return false;
    }
    if (code & KIND_BISHOP) {
        if (f == kf)
            return m <= 2;
        if (r == kr)
            return t <= 2;
        if (Abs(t - m) > 2)
            return false;
        if (t <= 2 && m <= 2)
            return true;
        return WalkReaches(node.m_squares, f, r, Sign(kf - f), Sign(kr - r),
                           [&](int x, int u) { return Abs(x - kf) <= 1 && Abs(u - kr) <= 1; });
    }
    return false;
}

uint8_t RateRookSquareAgainstBlackKing(const TChessboard& node, int square)
{
    int f = square & 7, r = square >> 3;
    int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    if (Abs(f - kf) <= 1) {
        if (r == kr)
            return 2;
        if (WalkReaches(node.m_squares, f, r, 0, Sign(kr - r), [&](int, int u) { return Abs(u - kr) <= 1; }))
            return 1;
    }
    if (Abs(r - kr) > 1)
        return 0;
    if (f == kf)
        return 2;
    return WalkReaches(node.m_squares, f, r, Sign(kf - f), 0, [&](int x, int) { return Abs(x - kf) <= 1; }) ? 1 : 0;
}

bool DoesWhiteRookConfineBlackKing(TChessboard& node)
{
    if (node.m_nWhiteRooks == 0)
        return false;
    uint8_t rooks[16];
    int nRooks = 0;
    if (node.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i)
            rooks[nRooks++] = node.m_whiteRookSquares[i];
    } else {
        for (int s = 0; s < 64 && nRooks < 16; ++s)
            if (node.m_squares[s] == WHITE_ROOK)
                rooks[nRooks++] = static_cast<uint8_t>(s);
    }
    int king = node.BlackKingSquare(), kf = king & 7, kr = king >> 3;
    for (int i = 0; i < nRooks; ++i) {
        int rook = rooks[i], f = rook & 7, r = rook >> 3;
        if (SquareDistance(rook, king) == 1) {
            if (!node.IsWhiteToMove()) {
                bool covered;
                {
                    TSquareOverride lifted(node, king, EMPTY);
                    covered = IsSquareCoveredByWhite(node, f, r);
                }
                if (!covered)
                    continue;
                uint8_t taker;
                if ((node.m_blackKingChecker < 0 || node.m_blackKingChecker == rook) && node.FindBlackPieceAttackingSquare(f, r, &taker))
                    continue;
            }
            if (f == kf || r == kr)
                return true;
        }
        if (Abs(f - kf) == 1 && r != kr) {
            int s = Sign(kr - r), h = kr + s < 0 || kr + s > 7 ? kr : kr + s;
            if (WalkReaches(node.m_squares, f, r, 0, s, [&](int, int u) { return u == h; }))
                return true;
        }
        if (Abs(r - kr) == 1 && f != kf) {
            int s = Sign(kf - f), h = kf + s < 0 || kf + s > 7 ? kf : kf + s;
            if (WalkReaches(node.m_squares, f, r, s, 0, [&](int x, int) { return x == h; }))
                return true;
        }
    }
    return false;
}
