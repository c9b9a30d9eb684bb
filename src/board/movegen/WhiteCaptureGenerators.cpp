#include "board/movegen/AttackerScan.h"
#include "board/node/MoveWriting.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

namespace {

// The first man of each ray, when it is black.
int FirstCaptures(const TPieceCode* sq, int from, const int* directions, int nDirections, TMove* out)
{
    int n = 0;
    for (int i = 0; i < nDirections; ++i) {
        const int p = FirstPieceOnRay(sq, from, directions[i]);
        if (p >= 0 && (sq[p] & COLOR_BLACK))
            Put(out + n++, from, p);
    }
    return n;
}

} // namespace

uint8_t TChessboard::GenerateWhiteRookMovesVariant(int square, TMove* out) const
{
    static constexpr int kDirections[4] = {DIR_UP, DIR_DOWN, DIR_RIGHT, DIR_LEFT};
    return static_cast<uint8_t>(FirstCaptures(m_squares, square, kDirections, 4, out));
}

uint8_t TChessboard::GenerateWhiteBishopMovesVariant(int square, TMove* out) const
{
    static constexpr int kDirections[4] = {DIR_UP_RIGHT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_DOWN_LEFT};
    return static_cast<uint8_t>(FirstCaptures(m_squares, square, kDirections, 4, out));
}

uint8_t TChessboard::GenerateWhiteKnightMovesVariant(int file, int rank, TMove* out) const
{
    const int s = file + 8 * rank;
    const TKnightTargets& t = g_KnightTargets[s];
    int n = 0;
    for (int i = 0; i < t.m_nTargets; ++i)
        if (m_squares[t.m_targets[i]] & COLOR_BLACK)
            Put(out + n++, s, t.m_targets[i]);
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::GenerateWhitePawnCapturesOfChecker(int f, int r, TMove* out) const
{
    const int checker = m_whiteKingChecker;
    if (checker < 0 || checker >= 64 || r > 6)
        return 0;
    const int s = f + 8 * r;
    int n = 0;
    const int cf = checker & 7;
    if ((checker >> 3) == r + 1 && (cf == f - 1 || cf == f + 1) && !attacker_scan::IsPinnedFor<true>(*this, s, checker)) {
        if (r == 6)
            n += PutPromotions(out, s, checker);
        else
            Put(out + n++, s, checker);
    }
    // En passant of a checking pawn that has just made its double step.
    if (r == 4 && (checker >> 3) == 4 && (cf == f - 1 || cf == f + 1) && m_squares[checker] == BLACK_PAWN &&
        IsLastMoveFromTo(*this, checker + 16, checker)) {
        const int to = checker + 8, king = WhiteKingSquare();
        // The pin is judged with the black pawn gone.
        TChessboard lifted = *this;
        lifted.m_squares[checker] = EMPTY;
        bool admitted;
        const int d = g_Direction[king][s];
        const bool onEdge = f == 0 || f == 7 || r == 0 || r == 7;
        const bool edgeFree = onEdge && !((f == m_whiteKingFile && (f == 0 || f == 7)) || (r == m_whiteKingRank && (r == 0 || r == 7)));
        if (d == DIR_NONE || edgeFree || m_whiteKingRank == 4)
            admitted = true;
        else
            admitted = g_Direction[king][to] == d || !IsPinnedToWhiteKing(lifted, f, r);
        if (admitted)
            Put(out + n++, s, to);
    }
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::GenerateCapturesOfWhitePiece(int square, TMove* out) const
{
    const int f = square & 7, r = square >> 3;
    switch (m_squares[square]) {
    case WHITE_KING: return GenerateWhiteKingCaptures(f, r, out);
    case WHITE_PAWN: return GenerateWhitePawnMovesVariant(*this, f, r, out);
    case WHITE_BISHOP: return GenerateWhiteBishopMovesVariant(square, out);
    case WHITE_ROOK: return GenerateWhiteRookMovesVariant(square, out);
    case WHITE_QUEEN: {
        const uint8_t n = GenerateWhiteRookMovesVariant(square, out);
        return static_cast<uint8_t>(n + GenerateWhiteBishopMovesVariant(square, out + n));
    }
    case WHITE_KNIGHT: return GenerateWhiteKnightMovesVariant(f, r, out);
    default: return 0;
    }
}
