#include "board/predicates/figures/FigureMobility.h"

#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/figures/WhitePieceSafeMoves.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TLiftedMan;

namespace {

bool IsFreeNeighbour(const TChessboard& b, int file, int rank, bool bKingBlocks)
{
    const TPieceCode code = b.m_squares[MakeSquare(file, rank)];
    return !IsBlackPiece(code) || (code == BLACK_KING && !bKingBlocks);
}

} // namespace

bool IsWhitePawnBlocking(TChessboard& b, int x, int y)
{
    uint8_t list[64];
    if (b.ListBlackPiecesAttackingSquareExt(x, y, list) >= 3)
        return false;
    auto blackPawnAt = [&](int f, int r) { return OnBoard(f, r) && b.m_squares[MakeSquare(f, r)] == BLACK_PAWN; };
    if (y <= 5 && (blackPawnAt(x - 1, y + 1) || blackPawnAt(x + 1, y + 1)))
        return false;
    auto whitePawnAt = [&](int f, int r) { return OnBoard(f, r) && b.m_squares[MakeSquare(f, r)] == WHITE_PAWN; };
    if (y > 1 && (whitePawnAt(x - 1, y - 1) || whitePawnAt(x + 1, y - 1)))
        return true;
    const uint8_t n = GetWhitePiecesReachingSquare(b, x, y, list);
    int movers = 0, last = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64) {
            ++movers;
            last = list[i];
        }
    return movers > 1 || (movers == 1 && !IsSquareAttackedByBlack(b, last & 7, last >> 3));
}

namespace {

constexpr int kRookSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kBishopSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int kKnightSteps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

bool IsBlackPinnedStep(const TChessboard& b, int file, int rank, int df, int dr)
{
    return attacker_scan::IsPinnedFor<false>(b, MakeSquare(file, rank), MakeSquare(file + df, rank + dr));
}

template <class Steps>
bool HasFreeLegalStep(TChessboard& b, int file, int rank, const Steps& steps)
{
    for (const auto& d : steps) {
        const int f = file + d[0], r = rank + d[1];
        if (OnBoard(f, r) && !IsBlackPiece(b.m_squares[MakeSquare(f, r)]) && !IsBlackPinnedStep(b, file, rank, d[0], d[1]))
            return true;
    }
    return false;
}

} // namespace

bool IsBlackQueenBoxedIn(TChessboard& b, int file, int rank, TSquareList& escapes, TSquareList& guards, bool bKingBlocks,
                         bool bUseReachTests)
{
    const TSquareList saved = guards;
    AppendSquareOnce(escapes, static_cast<uint8_t>(MakeSquare(file, rank)));
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r) || !IsFreeNeighbour(b, f, r, bKingBlocks))
                continue;
            if (bUseReachTests && IsBlackQueenTrapped(b, file, rank, escapes, guards))
                return true;
            guards = saved;
            return false;
        }
    return true;
}

bool IsBlackRookBoxedIn(TChessboard& b, int file, int rank, uint8_t& nSafe, TSquareList& guards, bool bKingBlocks,
                        bool bUseReachTests)
{
    const TSquareList saved = guards;
    nSafe = 1;
    for (const auto& d : kRookSteps) {
        const int f = file + d[0], r = rank + d[1];
        if (!OnBoard(f, r) || !IsFreeNeighbour(b, f, r, bKingBlocks))
            continue;
        if (bUseReachTests && IsBlackRookTrapped(b, file, rank, nSafe, guards))
            return true;
        guards = saved;
        return false;
    }
    return true;
}

bool IsBlackBishopBoxedIn(TChessboard& b, int file, int rank, uint8_t& nSafe, TSquareList& guards, bool bKingBlocks,
                          bool bNoPawnRule, bool bUseReachTests, bool bLine)
{
    const TSquareList saved = guards;
    nSafe = 1;
    for (const auto& d : kBishopSteps) {
        const int f = file + d[0], r = rank + d[1];
        if (!OnBoard(f, r) || !IsFreeNeighbour(b, f, r, bKingBlocks))
            continue;
        if (!bNoPawnRule && b.m_squares[MakeSquare(f, r)] == WHITE_PAWN && IsWhitePawnBlocking(b, f, r))
            continue;
        if (bUseReachTests && IsBlackBishopTrapped(b, file, rank, nSafe, guards, bLine))
            return true;
        guards = saved;
        return false;
    }
    return true;
}

bool IsBlackFigureBoxedIn(TChessboard& b, int square, bool bKingBlocks, bool bUseReachTests)
{
    const int file = square & 7, rank = square >> 3;
    TSquareList escapes, guards;
    uint8_t nSafe = 0;
    switch (b.m_squares[square]) {
    case BLACK_BISHOP: return IsBlackBishopBoxedIn(b, file, rank, nSafe, guards, bKingBlocks, false, bUseReachTests, true);
    case BLACK_ROOK: return IsBlackRookBoxedIn(b, file, rank, nSafe, guards, bKingBlocks, bUseReachTests);
    case BLACK_QUEEN: return IsBlackQueenBoxedIn(b, file, rank, escapes, guards, bKingBlocks, bUseReachTests);
    case BLACK_KNIGHT:
        for (const auto& d : kKnightSteps) {
            const int f = file + d[0], r = rank + d[1];
            if (OnBoard(f, r) && IsFreeNeighbour(b, f, r, bKingBlocks))
                return false;
        }
        return true;
    default: return false;
    }
}

bool CanBlackPieceStepLegally(TChessboard& b, int square)
{
    const int file = square & 7, rank = square >> 3;
    switch (b.m_squares[square]) {
    case BLACK_KING: return HasKingFlightSquare(b, file, rank);
    case BLACK_PAWN: {
        if (rank == 0)
            return false;
        if (b.m_squares[MakeSquare(file, rank - 1)] == EMPTY && !IsBlackPinnedStep(b, file, rank, 0, -1))
            return true;
        for (int df : {-1, 1})
            if (OnBoard(file + df, rank - 1) && IsWhitePiece(b.m_squares[MakeSquare(file + df, rank - 1)]) &&
                !IsBlackPinnedStep(b, file, rank, df, -1))
                return true;
        return false;
    }
    case BLACK_BISHOP: return HasFreeLegalStep(b, file, rank, kBishopSteps);
    case BLACK_ROOK: return HasFreeLegalStep(b, file, rank, kRookSteps);
    case BLACK_QUEEN: return HasFreeLegalStep(b, file, rank, kBishopSteps) || HasFreeLegalStep(b, file, rank, kRookSteps);
    case BLACK_KNIGHT: {
        if (attacker_scan::MayBePinnedFromEdge(MakeSquare(file, rank), b.BlackKingSquare()) && IsPinnedToBlackKing(b, file, rank))
            return false;
        for (const auto& d : kKnightSteps)
            if (OnBoard(file + d[0], rank + d[1]) && !IsBlackPiece(b.m_squares[MakeSquare(file + d[0], rank + d[1])]))
                return true;
        return false;
    }
    default: return false;
    }
}

bool CanBlackBlockerStepAside(TChessboard& b, int square)
{
    const int file = square & 7, rank = square >> 3;
    const TPieceCode code = b.m_squares[square];
    auto blockerSteps = [&](const auto& steps, int distance) {
        for (const auto& d : steps) {
            const int f = file + d[0], r = rank + d[1];
            if (OnBoard(f, r) && IsBlackPiece(b.m_squares[MakeSquare(f, r)]) &&
                (distance == 1 || OnBoard(file + 2 * d[0], rank + 2 * d[1])) && CanBlackPieceStepLegally(b, MakeSquare(f, r)))
                return true;
        }
        return false;
    };
    switch (code) {
    case BLACK_BISHOP: return blockerSteps(kBishopSteps, 2);
    case BLACK_ROOK: return blockerSteps(kRookSteps, 2);
    case BLACK_QUEEN: return blockerSteps(kBishopSteps, 2) || blockerSteps(kRookSteps, 2);
    case BLACK_KNIGHT: return blockerSteps(kKnightSteps, 1);
    default: return false;
    }
}

namespace {

template <bool kWhite>
bool IsPiecePinnedForMove(TChessboard& b, int a, int rank, int d, int e, int lifted)
{
    TLiftedMan liftedMan(b, lifted >= 0 && lifted < 64 ? lifted : NO_SQUARE);
    return attacker_scan::IsPinnedFor<kWhite>(b, MakeSquare(a, rank), MakeSquare(d, e));
}

} // namespace

bool IsWhitePiecePinnedForMove(TChessboard& b, int a, int rank, int d, int e, int lifted)
{
    return IsPiecePinnedForMove<true>(b, a, rank, d, e, lifted);
}

bool IsBlackPiecePinnedForMove(TChessboard& b, int a, int rank, int d, int e, int lifted)
{
    return IsPiecePinnedForMove<false>(b, a, rank, d, e, lifted);
}

bool IsPawnOrKingMoveSafe(TChessboard& b, int file, int rank)
{
    if (rank < 6 && b.m_squares[MakeSquare(file, rank + 1)] == BLACK_PAWN) {
        const int pawn = MakeSquare(file, rank + 1);
        if ((b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) && CanGuardedFigureReachSquare(b, pawn))
            return false;
        uint8_t reachers[64];
        const uint8_t n = ListBlackPiecesReachingSquareExt(b, file, rank + 1, reachers);
        for (int i = 0; i < n; ++i) {
            if (reachers[i] >= 64 || !IsBlackOfficer(b.m_squares[reachers[i]]))
                continue;
            if (IsBlackFigureBoxedIn(b, reachers[i], true, true))
                return false;
        }
    }
    if (MakeSquare(file, rank) == MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank))
        return HasWhiteKingFlightSquare(b);
    return CanWhitePieceStep(b, MakeSquare(file, rank));
}
