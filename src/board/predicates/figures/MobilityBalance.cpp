// The mobility balance behind the choice of aggressive settings.

#include "board/predicates/figures/MobilityBalance.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/KingZone.h"

using namespace geometry;

namespace {

uint16_t ScoreLines(const TChessboard& b, int file, int rank, int firstDir, TPieceCode own)
{
    const int from = file + 8 * rank, bk = b.BlackKingSquare();
    uint16_t sum = 0;
    for (int d = firstDir; d < firstDir + 4; ++d) {
        int s = from;
        for (int left = g_RayLength[from][d]; left > 0; --left) {
            s += kDirStep[d];
            sum += ((b.m_squares[s] & 0xC0) != own) + (SquareDistance(s, bk) == 1);
            if (b.m_squares[s])
                break;
        }
    }
    return sum;
}

uint16_t ScoreKnight(const TChessboard& b, int s, TPieceCode own)
{
    const int bk = b.BlackKingSquare();
    uint16_t sum = 0;
    for (int t = 0; t < 64; ++t)
        if (IsKnightJump(s, t))
            sum += ((b.m_squares[t] & 0xC0) != own) + (SquareDistance(t, bk) == 1);
    return sum;
}

} // namespace

uint16_t ScoreWhiteStraightLines(const TChessboard& b, int f, int r) { return ScoreLines(b, f, r, 0, COLOR_WHITE); }
uint16_t ScoreWhiteDiagonals(const TChessboard& b, int f, int r) { return ScoreLines(b, f, r, 4, COLOR_WHITE); }
uint16_t ScoreBlackStraightLines(const TChessboard& b, int f, int r) { return ScoreLines(b, f, r, 0, COLOR_BLACK); }
uint16_t ScoreBlackDiagonals(const TChessboard& b, int f, int r) { return ScoreLines(b, f, r, 4, COLOR_BLACK); }

uint16_t ScoreWhiteMobility(const TChessboard& b)
{
    uint16_t sum = CountWhitePawnsNearBlackKing(b);
    for (int s = 0; s < 64; ++s) {
        const int f = s & 7, r = s >> 3;
        switch (b.m_squares[s]) {
        case WHITE_KING: sum += 7 - SquareDistance(s, b.BlackKingSquare()); break;
        case WHITE_QUEEN: sum += ScoreWhiteDiagonals(b, f, r) + ScoreWhiteStraightLines(b, f, r); break;
        case WHITE_ROOK: sum += ScoreWhiteStraightLines(b, f, r); break;
        case WHITE_BISHOP: sum += ScoreWhiteDiagonals(b, f, r); break;
        case WHITE_KNIGHT: sum += ScoreKnight(b, s, COLOR_WHITE); break;
        default: break;
        }
    }
    return sum;
}

uint16_t ScoreBlackMobility(const TChessboard& b)
{
    uint16_t sum = 0;
    for (int s = 0; s < 64; ++s) {
        const int f = s & 7, r = s >> 3;
        switch (b.m_squares[s]) {
        case BLACK_KING:
            if (!(r == 7 && b.m_squares[s - 8] == WHITE_PAWN))
                sum += CountBlackKingFlightSquaresAround(const_cast<TChessboard&>(b), f, r);
            break;
        case BLACK_QUEEN: sum += ScoreBlackDiagonals(b, f, r) + ScoreBlackStraightLines(b, f, r); break;
        case BLACK_ROOK: sum += ScoreBlackStraightLines(b, f, r); break;
        case BLACK_BISHOP: sum += ScoreBlackDiagonals(b, f, r); break;
        case BLACK_KNIGHT: sum += ScoreKnight(b, s, COLOR_BLACK); break;
        default: break;
        }
    }
    return sum;
}

bool IsWhiteDominant(const TChessboard& b)
{
    const int heavy = b.m_nWhiteQueens + b.m_nWhiteRooks;
    const bool bBlackLight = b.m_nBlackQueens + b.m_nBlackRooks == 0;
    if (heavy >= 3 && bBlackLight)
        return true;
    const int W = ScoreWhiteMobility(b), B = ScoreBlackMobility(b);
    const bool bEdgeCase = W >= 4 * B && heavy >= 2 && bBlackLight && b.BlackKingEdgeDistance() == 0;
    if (!bEdgeCase && W < 5 * B)
        return false;
    return W > 20 && heavy + b.m_nWhiteBishops + b.m_nWhiteKnights > 2;
}
