#include "board/predicates/scans/KingZoneCounts.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TSquareOverride;

uint8_t CountBlackPiecesNearBlackKing(const TChessboard& b)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int n = geometry::CountSquaresInBox(kf - 2, kf + 2, kr - 2, kr + 2,
                                              [&](int s) { return (b.m_squares[s] & COLOR_BLACK) != 0; });
    return static_cast<uint8_t>(n - 1);
}

uint8_t CountWhiteKingFlightSquares(TChessboard& b)
{
    TSquareOverride lifted(b, b.WhiteKingSquare(), EMPTY);
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_whiteKingFile + df, r = b.m_whiteKingRank + dr;
            if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && !IsWhitePiece(b.m_squares[MakeSquare(f, r)]) &&
                !IsSquareAttackedByBlack(b, f, r))
                ++n;
        }
    return static_cast<uint8_t>(n);
}

uint8_t ListBlackKnightChecks(const TChessboard& b, int file, int rank, TMove* out)
{
    const int wf = b.m_whiteKingFile, wr = b.m_whiteKingRank;
    const int reach = std::abs(file - wf) + std::abs(rank - wr);
    if ((reach & 1) || reach > 6)
        return 0;
    static constexpr int kSteps[8][2] = {{-1, -2}, {-1, 2}, {-2, -1}, {-2, 1}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    int n = 0;
    for (const auto& step : kSteps) {
        const int f = file + step[0], r = rank + step[1];
        if (!OnBoard(f, r) || IsBlackPiece(b.m_squares[MakeSquare(f, r)]))
            continue;
        if (std::abs(f - wf) * std::abs(r - wr) == 2)
            out[n++] = PackMove(static_cast<uint8_t>(MakeSquare(file, rank)), static_cast<uint8_t>(MakeSquare(f, r)));
    }
    return static_cast<uint8_t>(n);
}

bool CanWhiteReachFirstRankSquare(TChessboard& b, int file, int ignored)
{
    board_scratch::TLiftedMan lifted(b, ignored);
    const int8_t checker = b.m_whiteKingChecker;
    b.m_whiteKingChecker = NO_CHECK;
    const int target = MakeSquare(file, 0);
    bool bReached = false;
    if (SquareDistance(b.WhiteKingSquare(), target) <= 1) {
        TSquareOverride king(b, b.WhiteKingSquare(), EMPTY);
        bReached = !IsSquareAttackedByBlack(b, file, 0);
    }
    if (!bReached) {
        uint8_t men[32];
        bReached = b.ListWhitePiecesAttackingSquareDirect(file, 0, men) > 0;
    }
    b.m_whiteKingChecker = checker;
    return bReached;
}

namespace {

// A white pawn with a black man straight ahead and none on its forward
// diagonals.
bool IsBlockedWhitePawn(const TChessboard& b, int s)
{
    if (b.m_squares[s] != WHITE_PAWN || SquareRank(s) == 7 || !IsBlackPiece(b.m_squares[s + 8]))
        return false;
    for (int df : {-1, 1}) {
        const int f = SquareFile(s) + df;
        if (f >= 0 && f < 8 && IsBlackPiece(b.m_squares[s + 8 + df]))
            return false;
    }
    return true;
}

} // namespace

uint8_t CountObstaclesOnLine(const TChessboard& b, int ff, int fr, int tf, int tr)
{
    const int df = Sign(tf - ff), dr = Sign(tr - fr);
    int cost = 0;
    for (int f = ff + df, r = fr + dr; (f != tf || r != tr) && f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        const int s = MakeSquare(f, r);
        const TPieceCode code = b.m_squares[s];
        if (code == EMPTY)
            continue;
        const bool bHeavy = (IsBlackPiece(code) && IsSquareAttackedByBlack(b, f, r)) || IsBlockedWhitePawn(b, s);
        cost += bHeavy ? 8 : 1;
    }
    return static_cast<uint8_t>(std::min(cost, 255));
}

uint8_t GetBlackKingPathCost(const TChessboard& b, int file, int rank)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (std::max(std::abs(file - kf), std::abs(rank - kr)) <= 2)
        return 0;
    if (std::abs(file - kf) <= 1)
        return CountObstaclesOnLine(b, file, kr + 2 * Sign(rank - kr), file, rank);
    return CountObstaclesOnLine(b, kf + 2 * Sign(file - kf), rank, file, rank);
}

bool IsSquareInBlackKingReach(const TChessboard& b, int file, int rank)
{
    const int df = std::abs(file - b.m_blackKingFile), dr = std::abs(rank - b.m_blackKingRank);
    if (df > 1 && dr > 1)
        return false;
    return std::max(df, dr) < 4 || GetBlackKingPathCost(b, file, rank) < 3;
}
