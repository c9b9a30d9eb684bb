#include "board/predicates/pawns/PawnFreeRunner.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SquareList.h"
#include "board/predicates/pawns/PawnRaceSearches.h"
#include "board/predicates/scans/BlackKingRegion.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsBlackPawnOn(const TChessboard& b, int file, int rank)
{
    return OnBoard(file, rank) && b.m_squares[MakeSquare(file, rank)] == BLACK_PAWN;
}

// The moves the black bishop needs to the target, by the bishop spread from
// the target (255 when it cannot get there safely).
int BishopMovesToTarget(TChessboard& b, int bishop, int target)
{
    int8_t distance[64];
    std::fill(std::begin(distance), std::end(distance), int8_t{-1});
    distance[target] = 0;
    TSquareList64 frontier;
    frontier.m_squares[0] = static_cast<uint8_t>(target);
    frontier.m_nCount = 1;
    SpreadBlackBishopDistances(b, distance, frontier, bishop);
    return static_cast<uint8_t>(distance[bishop]);
}

bool IsFreeDiagonal(const TChessboard& b, int from, int to)
{
    const int df = SquareFile(to) - SquareFile(from), dr = SquareRank(to) - SquareRank(from);
    if (df == 0 || std::abs(df) != std::abs(dr))
        return false;
    const int sf = df > 0 ? 1 : -1, sr = dr > 0 ? 1 : -1;
    for (int f = SquareFile(from) + sf, r = SquareRank(from) + sr; f != SquareFile(to); f += sf, r += sr)
        if (b.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    return true;
}

int BlackOfficerCount(const TChessboard& b)
{
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}

} // namespace

bool IsWhitePawnWayAheadFree(const TChessboard& b, int file, int rank)
{
    for (int r = rank + 1; r <= 7; ++r) {
        const TPieceCode code = b.m_squares[MakeSquare(file, r)];
        if (IsBlackPiece(code) || code == WHITE_PAWN || IsBlackPawnOn(b, file - 1, r) || IsBlackPawnOn(b, file + 1, r))
            return false;
    }
    return true;
}

bool CanBlackBishopStopPawn(TChessboard& b, int bishop, int f, int r)
{
    const int promotion = MakeSquare(f, 7);
    if (b.IsWhiteToMove()) {
        for (int df : {-1, 1}) {
            const int cf = f + df;
            if (!OnBoard(cf, r + 1) || !IsBlackPiece(b.m_squares[MakeSquare(cf, r + 1)]))
                continue;
            if (IsPinFreeWhiteMove(b, MakeSquare(f, r), MakeSquare(cf, r + 1)) && !IsSquareAttackedByBlack(b, cf, r + 1))
                return false;
        }
        if (r == 6) {
            if (b.m_squares[promotion] != EMPTY || IsSquareAttackedByBlack(b, f, 7))
                return true;
            return IsFreeDiagonal(b, bishop, promotion) && IsPinFreeBlackMove(b, bishop, promotion);
        }
        if (r == 5) {
            if (b.m_squares[promotion] != EMPTY || b.m_squares[MakeSquare(f, 6)] != EMPTY || b.BlackKingSquare() == promotion ||
                IsSquareAttackedByBlackExceptKing(b, f, 7))
                return true;
            if (SquareDistance(b.BlackKingSquare(), promotion) == 1 && !IsSquareAttackedByWhite(b, f, 7))
                return true;
            return TestSquareCoverage(b, f, 7);
        }
    }
    if (SquareFile(bishop) == f && SquareRank(bishop) > r)
        return true;
    const int c = SquareColor(bishop) == SquareColor(promotion) ? 1 : 0;
    const int target = MakeSquare(f, 6 + c);
    const int n = bishop == target ? 0 : BishopMovesToTarget(b, bishop, target);
    return b.IsWhiteToMove() ? n <= 6 + c - r : n <= 7 + c - r;
}

bool IsWhitePawnFreeRunner(TChessboard& b, int f, int r)
{
    if (BlackOfficerCount(b) > 0) {
        if (BlackOfficerCount(b) != 1 || b.m_nBlackBishops != 1)
            return false;
        if (CanBlackBishopStopPawn(b, endgame_material::FirstSquareHolding(b, BLACK_BISHOP), f, r))
            return false;
    }
    const int d = SquareDistance(b.BlackKingSquare(), MakeSquare(f, 7));
    if (d <= 7 - r) {
        if (std::abs(b.m_blackKingFile - f) <= 1)
            return false;
        TSquareList64 region;
        GetBlackKingRegion(b, region);
        for (int i = 0; i < region.m_nCount && i < 64; ++i)
            if (SquareFile(region.m_squares[i]) == f)
                return false;
    }
    return IsWhitePawnWayAheadFree(b, f, r);
}

bool CanWhitePawnPromoteInTime(TChessboard& b)
{
    if (b.m_nWhitePawns == 0)
        return false;
    for (int s = 8; s < 56; ++s) {
        const int r = SquareRank(s);
        if (b.m_squares[s] == WHITE_PAWN && b.m_shPliesLeft / 2 + 1 >= 7 - r && IsWhitePawnFreeRunner(b, SquareFile(s), r))
            return true;
    }
    return false;
}

bool CanWhitePawnPromoteInTimeWithout(TChessboard& b, int square)
{
    board_scratch::TLiftedMan lifted(b, square);
    return CanWhitePawnPromoteInTime(b);
}
