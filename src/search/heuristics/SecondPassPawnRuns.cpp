#include "search/heuristics/SecondPassPawnRuns.h"

#include <algorithm>
#include <cstdlib>

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/EndgameMaterial.h"
#include "board/predicates/PawnFreeRunner.h"
#include "board/predicates/PawnScans.h"

namespace {

int BlackOfficerCount(const TChessboard& b)
{
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}

} // namespace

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
    return toRank == 7 || IsWhitePawnWayAheadFree(b, toFile, toRank);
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
