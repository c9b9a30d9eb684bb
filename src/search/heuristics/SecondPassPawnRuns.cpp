#include "search/heuristics/SecondPassPawnRuns.h"

#include <algorithm>
#include <cstdlib>

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/EndgameMaterial.h"
#include "board/predicates/PawnScans.h"
#include "search/heuristics/BlackKingFreedom.h"

namespace {

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

bool IsBlackPawnOn(const TChessboard& b, int file, int rank)
{
    return OnBoard(file, rank) && b.m_squares[MakeSquare(file, rank)] == BLACK_PAWN;
}

// No black man or white pawn on the pawn's file ahead of it, no black pawn
// beside that way.
bool IsWayAheadFree(const TChessboard& b, int file, int rank)
{
    for (int r = rank + 1; r <= 7; ++r) {
        const TPieceCode code = b.m_squares[MakeSquare(file, r)];
        if (IsBlackPiece(code) || code == WHITE_PAWN || IsBlackPawnOn(b, file - 1, r) || IsBlackPawnOn(b, file + 1, r))
            return false;
    }
    return true;
}

// Bishop moves from each square of the map, flooded out from the target:
// the map gives the moves a bishop needs from a square to the target.
int BishopMovesToTarget(const TChessboard& b, int bishop, int target)
{
    uint8_t distance[64];
    std::fill(std::begin(distance), std::end(distance), uint8_t{255});
    distance[target] = 0;
    int frontier[64], next[64], nFrontier = 1;
    frontier[0] = target;
    for (int step = 1; nFrontier > 0 && step < 16; ++step) {
        int nNext = 0;
        for (int i = 0; i < nFrontier; ++i)
            for (int df : {-1, 1})
                for (int dr : {-1, 1})
                    for (int f = SquareFile(frontier[i]) + df, r = SquareRank(frontier[i]) + dr; OnBoard(f, r); f += df, r += dr) {
                        const int s = MakeSquare(f, r);
                        if (s == bishop && distance[s] == 255) {
                            distance[s] = static_cast<uint8_t>(step);
                            return step;
                        }
                        if (b.m_squares[s] != EMPTY)
                            break;
                        if (distance[s] == 255) {
                            distance[s] = static_cast<uint8_t>(step);
                            next[nNext++] = s;
                        }
                    }
        std::copy(next, next + nNext, frontier);
        nFrontier = nNext;
    }
    return distance[bishop];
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

bool CanBlackBishopStopPawn(TChessboard& b, int bishop, int f, int r)
{
    const int promotion = MakeSquare(f, 7);
    if (b.IsWhiteToMove()) {
        for (int df : {-1, 1}) {
            const int cf = f + df;
            if (!OnBoard(cf, r + 1) || !IsBlackPiece(b.m_squares[MakeSquare(cf, r + 1)]))
                continue;
            if (IsPinFreeWhiteMove(b, MakeSquare(f, r), MakeSquare(cf, r + 1)) && !b.IsSquareAttackedByBlack(cf, r + 1))
                return false;
        }
        if (r == 6) {
            if (b.m_squares[promotion] != EMPTY || b.IsSquareAttackedByBlack(f, 7))
                return true;
            return IsFreeDiagonal(b, bishop, promotion) && IsPinFreeBlackMove(b, bishop, promotion);
        }
        if (r == 5) {
            if (b.m_squares[promotion] != EMPTY || b.m_squares[MakeSquare(f, 6)] != EMPTY || b.BlackKingSquare() == promotion ||
                b.IsSquareAttackedByBlackExceptKing(f, 7))
                return true;
            if (SquareDistance(b.BlackKingSquare(), promotion) == 1 && !b.IsSquareAttackedByWhite(f, 7))
                return true;
            return b.TestSquareCoverage(f, 7);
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
    return IsWayAheadFree(b, f, r);
}

bool CanPawnRunToPromotion(TChessboard& b, int fromRank, int toFile, int toRank)
{
    const int e = toRank - fromRank > 1 ? fromRank + 1 : fromRank;
    const int g = 7 - e;
    const int n = BlackOfficerCount(b);
    if (n > 0 && n == b.m_nBlackKnights) {
        if (toRank < 7 && b.m_squares[MakeSquare(toFile, toRank + 1)] != EMPTY)
            return false;
        for (int s = 0; s < 64; ++s)
            if (b.m_squares[s] == BLACK_KNIGHT && CanBlackKnightStopPawn(b, s, toFile, toRank + 1))
                return false;
    } else if (n > 0) {
        if (n != 1 || b.m_nBlackBishops != 1 || CanBlackBishopStopPawn(b, endgame_material::FirstSquareHolding(b, BLACK_BISHOP), toFile, toRank))
            return false;
    }
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int k = std::max(std::abs(kf - toFile), std::abs(kr - 7));
    if (k <= g) {
        if (std::abs(kf - toFile) == std::abs(kr - 7)) {
            const int sf = toFile > kf ? 1 : -1;
            int s = 0;
            for (int f = kf + sf, r = kr + 1; r < 7; f += sf, ++r)
                s += IsBlackPiece(b.m_squares[MakeSquare(f, r)]);
            if (k + s < g)
                return false;
            if (s == 1 && k + s == g) {
                for (int f = kf + sf, r = kr + 1; r < 7; f += sf, ++r) {
                    if (b.m_squares[MakeSquare(f, r)] != BLACK_PAWN)
                        continue;
                    if (IsBlackPiece(b.m_squares[MakeSquare(f, r - 1)]))
                        break;
                    if (r != 5 || !b.CanWhitePawnCaptureOn(f, 4))
                        return false;
                    if (b.m_squares[MakeSquare(f, 6)] == BLACK_PAWN)
                        break;
                    if (!b.IsSquareAttackedByWhite(f, 5))
                        return false;
                    break;
                }
            }
        } else if (std::abs(kf - toFile) <= 2) {
            if (b.m_nWhiteQueens == 0)
                return false;
        } else if (b.m_nWhiteQueens + b.m_nWhiteRooks == 0) {
            return false;
        }
    }
    return toRank == 7 || IsWayAheadFree(b, toFile, toRank);
}

bool IsWhitePawnBelowFreePasser(TChessboard& b, int file, int rank)
{
    for (int r = rank - 1; r >= 1; --r) {
        const TPieceCode code = b.m_squares[MakeSquare(file, r)];
        if (code == EMPTY)
            continue;
        return code == WHITE_PAWN && IsWhitePawnFreeRunner(b, file, r);
    }
    return false;
}

bool HasFreePasserAboveRank(TChessboard& b, int square)
{
    for (int s = (SquareRank(square) + 1) * 8; s < 64; ++s)
        if (b.m_squares[s] == WHITE_PAWN && IsWhitePawnFreeRunner(b, SquareFile(s), SquareRank(s)))
            return true;
    return false;
}

bool HasFartherFreePasserOnSameRank(TChessboard& b, int square)
{
    if (b.m_nWhitePawns == 1)
        return false;
    const int d = std::abs(7 - b.m_blackKingRank), rank = SquareRank(square);
    const int own = std::max(d, std::abs(SquareFile(square) - b.m_blackKingFile));
    for (int i = 0; i < 8; ++i) {
        if (i == SquareFile(square) || b.m_squares[MakeSquare(i, rank)] != WHITE_PAWN)
            continue;
        if (own < std::max(d, std::abs(i - b.m_blackKingFile)) && IsWhitePawnFreeRunner(b, i, rank))
            return true;
    }
    return false;
}

bool CanWhitePawnPromoteSafely(TChessboard& b)
{
    for (int s = 48; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        const int f = SquareFile(s);
        if (b.m_squares[s + 8] == EMPTY && !b.IsSquareAttackedByBlack(f, 6) && !b.IsSquareAttackedByBlack(f, 7) &&
            !b.TestSquareCoverage(f, 7))
            return true;
    }
    return false;
}

bool HasWhitePawnBelow(const TChessboard& b, int file, int rank)
{
    for (int r = 0; r < rank; ++r)
        if (b.m_squares[MakeSquare(file, r)] == WHITE_PAWN)
            return true;
    return false;
}
