#include "search/heuristics/preselection/SecondPassPawnRuns.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/node/SquareList.h"
#include "board/predicates/pawns/BlackPawnAssessment.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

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
            if (b.m_squares[s] == BLACK_KNIGHT && toRank < 7 && CanBlackKnightCatchWhitePawn(b, s, toFile, toRank + 1))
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
                    if (!IsSquareAttackedByWhite(b, f, 5))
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
        if (b.m_squares[s + 8] == EMPTY && !IsSquareAttackedByBlack(b, f, 6) && !IsSquareAttackedByBlack(b, f, 7) &&
            !TestSquareCoverage(b, f, 7))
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

void CollectLowestSafeRunningBlackPawns(TChessboard& b, TSquareList& out)
{
    TSquareList running, blockaded;
    uint8_t tags[TSquareList::CAPACITY + 1] = {};
    CollectBlackPawnDataEx(b, running, tags, blockaded);
    const auto isCandidate = [&](int i) { return tags[i] == 0 && !blockaded.Holds(running.m_squares[i]); };
    int lowest = 8;
    for (int i = 0; i < running.m_nCount; ++i)
        if (isCandidate(i))
            lowest = std::min(lowest, SquareRank(running.m_squares[i]));
    for (int i = 0; i < running.m_nCount; ++i) {
        const uint8_t s = running.m_squares[i];
        if (isCandidate(i) && SquareRank(s) == lowest && !out.Holds(s) && out.m_nCount < TSquareList::CAPACITY)
            out.m_squares[out.m_nCount++] = s;
    }
}

bool IsPasserFacingBlackPawn(TChessboard& b, int from, int to)
{
    const int R = SquareRank(from), c = SquareFile(to);
    TSquareList running;
    bool bBuilt = false;
    const auto isRunning = [&](int s) {
        if (!bBuilt) {
            CollectLowestSafeRunningBlackPawns(b, running);
            bBuilt = true;
        }
        return running.Holds(static_cast<uint8_t>(s));
    };
    if ((c == 0 || c == 7) && b.m_squares[MakeSquare(7 - c, 7 - R)] == BLACK_PAWN && isRunning(MakeSquare(7 - c, 7 - R)))
        return true;
    for (int i = 1; i < R; ++i) {
        if (b.m_squares[MakeSquare(c, i)] != BLACK_PAWN)
            continue;
        bool bOpen = true;
        for (int j = i + 1; j < R && bOpen; ++j)
            bOpen = b.m_squares[MakeSquare(c, j)] == EMPTY;
        if (bOpen && isRunning(MakeSquare(c, i)))
            return true;
    }
    return false;
}

bool DoesBlackPawnWinRace(TChessboard& b, int a)
{
    const int race = 7 - SquareRank(a);
    const bool bWhiteOfficers = endgame_material::WhiteOfficers(b) != 0;
    for (int d = race * 8; d < 56; ++d) {
        if (b.m_squares[d] != WHITE_PAWN || !IsWhitePawnFreeRunner(b, SquareFile(d), SquareRank(d)))
            continue;
        if (SquareRank(d) > race)
            return false;
        const int f = SquareFile(d);
        int e = -1;
        if (f > 0 && IsBlackPiece(b.m_squares[d + 7]))
            e = d + 7;
        else if (f < 7 && IsBlackPiece(b.m_squares[d + 9]))
            e = d + 9;
        else if (b.m_squares[d + 8] == EMPTY)
            e = d + 8;
        if (e >= 0 && IsPasserFacingBlackPawn(b, d, e))
            return false;
        if (bWhiteOfficers && CanWhitePieceStopBlackPawn(b, a))
            return false;
    }
    return true;
}
