#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"
#include "board/node/BoardGeometry.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/scans/SquareGuardPattern.h"
#include "board/predicates/reach/QueenLost.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/BlackPawnCentre.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "board/predicates/figures/TrappedWhitePieces.h"
#include "board/checks/UncapturableCheck.h"
#include "search/heuristics/common/WhiteMovesVariant.h"
#include "board/checks/CheckCapability.h"
#include "board/checks/CheckingMoves.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/scans/KingZone.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using board_scratch::PieceValueOf;
using board_scratch::TSquareOverride;

namespace {

inline bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }
inline int BlackKing(const TChessboard& b) { return MakeSquare(b.m_blackKingFile, b.m_blackKingRank); }
inline int WhiteFigures(const TChessboard& b) { return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights; }
inline int BlackFigures(const TChessboard& b) { return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights; }

int MenOnBoard(const TChessboard& b)
{
    return 2 + WhiteFigures(b) + BlackFigures(b) + b.m_nWhitePawns + b.m_nBlackPawns;
}

int NeighboursHoldingBlackMen(const TChessboard& b)
{
    return CountInBlackKingBox(b, 1, [](int, TPieceCode c) { return IsBlackPiece(c) && c != BLACK_KING; });
}

const TBoardSolveFields* StateOf(const TChessboard& b) { return b.m_pContext ? &b.m_pContext->Fields() : nullptr; }

int FreeBlackFigures(const TChessboard& b, int kind)
{
    const TBoardSolveFields* st = StateOf(b);
    switch (kind) {
    case KIND_QUEEN: return b.m_nBlackQueens - (st ? st->m_nBlockedBlackQueens : 0);
    case KIND_ROOK: return b.m_nBlackRooks - (st ? st->m_nBlockedBlackRooks : 0);
    case KIND_BISHOP: return b.m_nBlackBishops - (st ? st->m_nBlockedBlackBishops : 0);
    case KIND_KNIGHT: return b.m_nBlackKnights - (st ? st->m_nBlockedBlackKnights : 0);
    default: return b.GetBlackOfficerSurplus();
    }
}

int WhiteRookSquares(const TChessboard& b, uint8_t* out)
{
    int n = 0;
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
            out[n++] = b.m_whiteRookSquares[i];
        return n;
    }
    for (int s = 0; s < 64 && n < 10; ++s)
        if (b.m_squares[s] == WHITE_ROOK)
            out[n++] = static_cast<uint8_t>(s);
    return n;
}

int WhiteQueenSquare(const TChessboard& b)
{
    if (b.m_bWhitePieceSquaresValid)
        return b.m_nWhiteQueens ? b.m_whiteQueenSquare : -1;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_QUEEN)
            return s;
    return -1;
}

// The rooks ineffective flag: no queen, one or two rooks, each ineffective.
bool AreRooksIneffective(TChessboard& b)
{
    if (b.m_nWhiteQueens != 0 || b.m_nWhiteRooks == 0 || b.m_nWhiteRooks > 2)
        return false;
    uint8_t rooks[10];
    const int n = WhiteRookSquares(b, rooks);
    for (int i = 0; i < n; ++i)
        if (!IsWhiteRookIneffective(b, rooks[i]))
            return false;
    return true;
}

// Runs ask on the colour-swapped, mirrored and recounted node (0 when it
// cannot be recounted) and restores the node.
template <class F>
int OnSwappedColours(TChessboard& b, F&& ask)
{
    const TChessboard saved = b;
    SwapColorsAndMirror(b);
    const int answer = b.RecountPieces(true) ? ask() : 0;
    b = saved;
    return answer;
}

// Legal checking moves of the side that is White on the colour-swapped copy.
int CountBlackChecksBySwap(TChessboard& b)
{
    return OnSwappedColours(b, [&] {
        TMove moves[MAX_MOVES];
        const uint8_t n = GenerateWhiteCheckingMoves(b, moves);
        return static_cast<int>(FilterLegalWhiteMoves(b, moves, n));
    });
}

// Black's own threat: White's search on the swapped copy with White to move.
uint8_t BlackThreatBySwap(TChessboard& b)
{
    return static_cast<uint8_t>(OnSwappedColours(b, [&] {
        if ((b.m_shPliesLeft & 1) == 0)
            ++b.m_shPliesLeft;
        return static_cast<int>(SearchWhiteMovesVariant(b));
    }));
}

} // namespace

int16_t AddBlackPromotionBonus(const TChessboard& b, int16_t black)
{
    int count = 0;
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_PAWN)
            continue;
        if (s >= 16)
            break;
        if (s < 8)
            continue;
        const TPieceCode below = b.m_squares[s - 8];
        const bool bDiagonal = ((s & 7) != 0 && IsWhitePiece(b.m_squares[s - 9])) || ((s & 7) != 7 && IsWhitePiece(b.m_squares[s - 7]));
        if (below == EMPTY || below == BLACK_KING || bDiagonal)
            ++count;
    }
    return static_cast<int16_t>(black + 2 * count);
}

int16_t GetWhiteMaterialWithPromotion(TChessboard& b, int16_t white)
{
    int16_t result = HasPawnPromotionThreat(b, true) ? static_cast<int16_t>(white + 8) : white;
    if (b.m_nWhiteQueens == 1 && IsWhiteQueenLost(b))
        result = static_cast<int16_t>(result - 7);
    return result;
}

// The white pawns with a square ahead free of pawns or a black man to take:
// the count of the board's position patterns.
uint8_t CountMobileWhitePawns(const TChessboard& b)
{
    return CountUnblockedWhitePawns(b);
}

void CollectBlackKingRegion(TChessboard& b, uint8_t s, TSquareList64& region)
{
    uint8_t taken[8];
    int nTaken = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = (s & 7) + df, r = (s >> 3) + dr;
            if ((!df && !dr) || !OnBoard(f, r))
                continue;
            const int t = MakeSquare(f, r);
            if (IsBlackPiece(b.m_squares[t]) || region.Holds(t) || region.m_nCount >= 64)
                continue;
            bool bCovered;
            {
                TSquareOverride lifted(b, BlackKing(b), EMPTY);
                bCovered = IsSquareCoveredByWhite(b, f, r);
            }
            if (bCovered)
                continue;
            region.m_squares[region.m_nCount++] = static_cast<uint8_t>(t);
            taken[nTaken++] = static_cast<uint8_t>(t);
        }
    for (int i = 0; i < nTaken; ++i)
        CollectBlackKingRegion(b, taken[i], region);
}

uint8_t CountMenAroundBlackKing(const TChessboard& b, uint8_t radius)
{
    return static_cast<uint8_t>(CountInBlackKingBox(b, radius, [](int, TPieceCode c) { return c != EMPTY; }) - 1);
}

bool IsWhiteRookOutOfPlay(TChessboard& b, uint8_t s)
{
    if (RateRookSquareAgainstBlackKing(b, s) != 0)
        return false;
    TSquareOverride lifted(b, s, EMPTY);
    static constexpr int kDirs[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    const int bk = BlackKing(b);
    for (const auto& d : kDirs) {
        for (int f = (s & 7) + d[0], r = (s >> 3) + d[1]; OnBoard(f, r); f += d[0], r += d[1]) {
            const int t = MakeSquare(f, r);
            const TPieceCode code = b.m_squares[t];
            if (IsWhitePiece(code))
                break;
            uint8_t reacher[2];
            if (!b.FindBlackPieceReachingSquare(f, r, reacher) &&
                (SquareDistance(t, bk) > 1 || IsSquareAttackedByWhite(b, f, r)) && RateRookSquareAgainstBlackKing(b, t) != 0)
                return false;
            if (IsBlackPiece(code))
                break;
        }
    }
    return true;
}

bool IsWhiteRookIneffective(TChessboard& b, uint8_t s)
{
    if (IsWhiteRookOutOfPlay(b, s))
        return true;
    if ((b.m_nodeFlags & 0x2) || MenOnBoard(b) < 18)
        return false;
    const uint8_t m1 = CountMenAroundBlackKing(b, 1);
    if (m1 <= 2 || (m1 == 3 && CountMenAroundBlackKing(b, 2) <= 12))
        return false;
    return CountMenAroundBlackKing(b, 2) >= (b.BlackKingEdgeDistance() >= 1 ? 7 : 6);
}

void SwapColorsAndMirror(TChessboard& b)
{
    TPieceCode swapped[64];
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[MakeSquare(s & 7, 7 - (s >> 3))];
        swapped[s] = code == EMPTY ? code : static_cast<TPieceCode>((code & ~(COLOR_WHITE | COLOR_BLACK)) |
                                                                    (IsWhitePiece(code) ? COLOR_BLACK : COLOR_WHITE));
    }
    std::copy(swapped, swapped + 64, b.m_squares);
}

uint16_t ChooseFFMSettings(TChessboard& b, int16_t a, int16_t bm, uint8_t v)
{
    const uint16_t first = ChooseFFMSettingsFirstStage(b, a, bm, v);
    if (first != 0)
        return first < 256 ? static_cast<uint16_t>(first + 2) : static_cast<uint16_t>(first + 0x200);
    const bool o = AreRooksIneffective(b);
    const int bk = BlackKing(b);
    if (v == 0) {
        const bool bHeavyOk = b.m_nWhiteQueens + b.m_nWhiteRooks == 0 || (o && bm - SumGuardedFigureValuesNear(b, bk) >= a);
        if (bHeavyOk && b.m_nWhiteBishops + b.m_nWhiteKnights + (o ? 1 : 0) >= 3 && static_cast<uint8_t>(MenOnBoard(b)) >= 10)
            return static_cast<uint16_t>(RateFFMRelaxations(b, a, AddBlackPromotionBonus(b, bm), o) + 1);
    }
    if (b.m_nWhiteQueens != 0) {
        if (b.m_nWhiteRooks + b.m_nWhiteKnights + b.m_nWhitePawns == 0 && b.m_nBlackBishops != 0 &&
            b.m_nWhiteQueens + b.m_nWhiteBishops == 2 && bm >= 3 * a / 2 && CollectBlackDefendersOfKingZone(b) == 0 &&
            CountBlackPiecesWithin2OfBlackKing(b) == 0)
            return 3;
        if (NeighboursHoldingBlackMen(b) >= 5 && WhiteFigures(b) <= 3 && b.m_nWhiteQueens + b.m_nWhiteRooks == 1 &&
            !b.CanWhiteQueenGiveCheck()) {
            TSquareList neighbours;
            if (CollectBlackPieceDefendersOfKingZone(b, &neighbours) >= 3) {
                TSquareList64 region;
                CollectBlackKingRegion(b, static_cast<uint8_t>(bk), region);
                if (region.m_nCount > 28)
                    return 4;
            }
        }
        if (static_cast<uint8_t>(FreeBlackFigures(b, 0)) < 3 || MenOnBoard(b) <= 12)
            return 0;
        int nearBlack;
        {
            TSquareOverride lifted(b, bk, EMPTY);
            nearBlack = CountInBlackKingBox(b, 2, [](int, TPieceCode c) { return IsBlackPiece(c); });
        }
        if (nearBlack == 0 && WhiteFigures(b) <= 2)
            return 0;
        if (NeighboursHoldingBlackMen(b) > 3 && a < 4 * bm / 3 && CountFlightsWithKingLifted(b) <= 1 &&
            CollectBlackDefendersOfKingZone(b) > CollectWhiteAttackersOfBlackKingZone(b))
            return 2;
    }
    int16_t N = AddBlackPromotionBonus(b, bm), O = GetWhiteMaterialWithPromotion(b, a);
    const bool bToBishopFallback = IsCorner(b.m_blackKingFile, b.m_blackKingRank) ? !(O > N) : !(4 * O / 3 > N);
    if (!bToBishopFallback) {
        // A pinned rook, bishop or knight counts as a pawn.
        TSquareList pinned;
        CollectPinnedWhitePieces(b, pinned);
        for (int i = 0; i < pinned.m_nCount; ++i)
            O = static_cast<int16_t>(O + 1 - PieceValueOf(b.m_squares[pinned.m_squares[i]]));
        bool bFallback = false;
        if (b.m_nWhiteQueens == 0 && b.m_nWhiteRooks <= 1) {
            O = static_cast<int16_t>(O + b.m_nWhiteRooks - 2);
            if (b.m_nWhiteRooks == 1) {
                uint8_t rooks[10];
                WhiteRookSquares(b, rooks);
                if (IsWhiteRookIneffective(b, rooks[0])) {
                    O = static_cast<int16_t>(O - 2);
                    bFallback = O <= N;
                }
            }
        }
        bFallback = bFallback || 4 * O / 3 <= N;
        if (!bFallback && FreeBlackFigures(b, KIND_QUEEN) >= 1 && FreeBlackFigures(b, KIND_ROOK) >= 2 &&
            FreeBlackFigures(b, KIND_BISHOP) >= 2 && FreeBlackFigures(b, KIND_KNIGHT) >= 2)
            bFallback = b.m_whiteKingChecker >= 0 || CountBlackChecksBySwap(b) >= 2;
        if (!bFallback && b.m_whiteKingChecker < 0 && BlackThreatBySwap(b) >= 1)
            bFallback = true;
        if (!bFallback) {
            if (v == 0 && b.m_nWhiteQueens == 0 && b.m_nWhiteRooks <= 1) {
                if (N < O)
                    return 0;
                bool bRookIneffective = false;
                if (b.m_nWhiteRooks == 1) {
                    uint8_t rooks[10];
                    WhiteRookSquares(b, rooks);
                    bRookIneffective = IsWhiteRookIneffective(b, rooks[0]);
                }
                if (CountMobileWhitePawns(b) <= 2 || N >= 5 * O / 4 || b.m_nBlackRooks + b.m_nBlackQueens > 1 ||
                    (b.m_nBlackRooks + b.m_nBlackQueens == 1 && b.m_nBlackBishops + b.m_nBlackKnights >= 3) || bRookIneffective)
                    return 2;
            }
            if (N <= O || b.m_nWhiteQueens != 1)
                return 0;
            const int q = WhiteQueenSquare(b);
            const bool bLost = IsWhiteQueenLost(b);
            if (q >= 0 && SquareDistance(q, bk) == 2 && !CanPieceGiveUncapturableCheck(b, q))
                return bLost ? 3 : 2;
            return bLost ? 3 : 0;
        }
    }
    if (b.m_nWhiteBishops == 0)
        return 0;
    return static_cast<uint16_t>(RateFFMRelaxations(b, O, N, o) + 1);
}

uint16_t ChooseFFMSettingsFirstStage(TChessboard& b, int16_t a, int16_t bm, uint8_t v)
{
    const int w = WhiteFigures(b);
    int p2 = 0;
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_PAWN)
            continue;
        if (s > 15)
            break;
        ++p2;
    }
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank, bk = BlackKing(b);
    if (a < bm && b.m_nBlackRooks + b.m_nBlackQueens >= 2 &&
        (b.m_whiteKingChecker >= 0 || CountUncapturableBlackChecks(b) > 3))
        return 2;
    if ((w >= 2 && a > bm + 2 * p2) || (w <= 1 && a > bm))
        return 0;
    if (bm + 3 * p2 > 2 * a && (w >= 2 || (w == 1 && HasPawnPromotionThreat(b, true))) && p2 >= 3)
        return 1;
    auto queenless = [&]() -> uint16_t {
        if (b.m_nWhiteRooks != 2)
            return 0;
        const int m = b.m_nWhiteKnights + b.m_nWhiteBishops;
        bool bStepTwo = m == 2;
        if (m >= 3) {
            if (CountWhitePiecesWithin1OfBlackKing(b) <= 2)
                return 1;
            bStepTwo = true;
        }
        if (bStepTwo && DoesWhiteRookConfineBlackKing(b)) {
            const int d = SquareDistance(MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank), bk);
            TSquareList lines;
            CollectWhiteAttackersOfBlackKingZone(b, &lines);
            int s = 0;
            for (int sq = 0; sq < 64; ++sq)
                if (IsWhitePiece(b.m_squares[sq]) && !lines.Holds(static_cast<uint8_t>(sq)) && CanPieceOnSquareGiveCheck(b, sq))
                    ++s;
            const int n = CollectWhiteAttackersOfBlackKingZone(b);
            if (n + (d == 3 ? 1 : 0) + s > 2)
                return bm >= 2 * a - 2 ? 2 : 1;
        }
        if (v != 0 || b.m_nBlackQueens == 0 || b.m_nBlackQueens + b.m_nBlackRooks < 2)
            return 0;
        int near;
        {
            TSquareOverride lifted(b, bk, EMPTY);
            near = CountInBlackKingBox(b, 1, [](int, TPieceCode c) { return IsBlackPiece(c); });
        }
        if (near < 5)
            return 0;
        return b.m_nWhiteKnights + b.m_nWhiteBishops >= 2 ? 1 : 0;
    };
    if (b.m_nWhiteQueens == 0)
        return queenless();
    if (IsCorner(kf, kr)) {
        const int officers = CountInBlackKingBox(b, 3, [](int, TPieceCode c) { return IsBlackPiece(c) && c != BLACK_PAWN; });
        return officers == 1 && w > 3 ? 1 : 0;
    }
    int step = v == 0 ? 8 : v == 1 ? 9 : 7;
    if (step == 7) {
        int immobile = 0, immobileRooks = 0;
        for (int s = 0; s < 64; ++s) {
            bool bImmobile = false;
            switch (b.m_squares[s]) {
            case WHITE_BISHOP: bImmobile = TestLinesThroughNeighboursDeep(b, s); break;
            case WHITE_ROOK: bImmobile = IsWhiteRookTrapped(b, s); break;
            case WHITE_QUEEN: bImmobile = TestLinesThroughNeighbours(b, s); break;
            case WHITE_KNIGHT: bImmobile = IsWhiteKnightTrapped(b, s); break;
            default: break;
            }
            immobile += bImmobile;
            immobileRooks += bImmobile && b.m_squares[s] == WHITE_ROOK;
        }
        if (b.m_nWhiteQueens + b.m_nWhiteRooks - immobileRooks == 1 && CountWhitePiecesWithin3OfBlackKing(b) < 3 &&
            1 + w + b.m_nWhitePawns > 3 && w - immobile > 1)
            return 1;
        step = 9;
    }
    bool bToStepTen = true;
    if (step == 8) {
        if (a <= bm && w >= 4 && b.m_nBlackQueens == 0 && MenOnBoard(b) >= 22)
            return 1;
    } else if (!(bm <= a + a / 3)) {
        const int defendedPawns = geometry::CountSquaresInBox(kf - 2, kf + 2, kr - 1, kr + 2, [&](int s) {
            uint8_t reacher[2];
            return b.m_squares[s] == BLACK_PAWN && b.FindBlackPieceReachingSquare(s & 7, s >> 3, reacher);
        });
        const int defendedOfficers = CountInBlackKingBox(b, 1, [&](int s, TPieceCode c) {
            uint8_t reacher[2];
            return IsBlackOfficer(c) && b.FindBlackPieceReachingSquare(s & 7, s >> 3, reacher);
        });
        if (defendedPawns >= 3 && defendedOfficers > 0 && w > 1) {
            bToStepTen = false;
            if (b.m_bWhitePieceSquaresValid)
                return TestSquareGuardPattern(b, b.m_whiteQueenSquare) ? 1 : 2;
            for (int s = 0; s < 64; ++s)
                if (b.m_squares[s] == WHITE_QUEEN && TestSquareGuardPattern(b, s))
                    return 1;
            return 2;
        }
    }
    (void)bToStepTen;
    // A crowded black king on the edge.
    if (b.BlackKingEdgeDistance() >= 1 || w <= 1)
        return 0;
    {
        TSquareOverride lifted(b, bk, EMPTY);
        if (CountInBlackKingBox(b, 1, [](int, TPieceCode c) { return IsBlackPiece(c); }) >= 3 &&
            CountInBlackKingBox(b, 2, [](int, TPieceCode c) { return IsBlackPiece(c); }) >= 7)
            return 1;
    }
    // A pawn wall.
    const int pawns1 = CountInBlackKingBox(b, 1, [](int, TPieceCode c) { return c == BLACK_PAWN; });
    const int pawns2 = CountInBlackKingBox(b, 2, [](int, TPieceCode c) { return c == BLACK_PAWN; });
    if (b.CountWhiteControlNearBlackKing(0, 0) >= 5 && pawns1 >= 1 && pawns2 >= 2 && BlackFigures(b) + w >= 9 &&
        b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nBlackQueens + b.m_nBlackRooks >= 5 && CountWhiteAttackersOfBlackKingZoneWithKing(b) >= 3 &&
        CollectBlackDefendersOfKingZone(b) >= 3 && !HasUncapturableWhiteCheck(b))
        return 3;
    // A queen against a black army with a white pawn on the 7th rank.
    bool bSeventh = false;
    for (int s = 48; s < 64; ++s)
        bSeventh = bSeventh || b.m_squares[s] == WHITE_PAWN;
    if (b.BlackKingEdgeDistance() == 0 && b.m_whiteKingFile <= 5 && b.m_whiteKingRank <= 5 && b.m_nBlackQueens != 0 &&
        BlackFigures(b) >= 5 && w <= 3 && b.CountBlackPawnsOnSecondRank() >= 2 && bSeventh && HasUncapturableBlackCheck(b) &&
        !HasUncapturableWhiteCheck(b))
        return 0x302;
    return 0;
}

uint8_t CountWhiteForcesNearBlackKing(const TChessboard& b)
{
    const int bk = BlackKing(b);
    int n = SquareDistance(MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank), bk) < 5 ? 1 : 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode c = b.m_squares[s];
        if (c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN)
            ++n;
        else if (c == WHITE_KNIGHT && SquareDistance(s, bk) <= 5)
            ++n;
    }
    return static_cast<uint8_t>(n);
}

bool CanBlackRookReachKingLines(const TChessboard& b, uint8_t s)
{
    const int rf = s & 7, rr = s >> 3, kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (SquareDistance(s, BlackKing(b)) <= 1)
        return true;
    if (rf == kf || rr == kr)
        return false;
    bool bClear = true;
    for (int r = rr + Sign(kr - rr); r != kr; r += Sign(kr - rr))
        bClear = bClear && b.m_squares[MakeSquare(rf, r)] == EMPTY;
    if (bClear)
        return true;
    for (int f = rf + Sign(kf - rf); f != kf; f += Sign(kf - rf))
        if (b.m_squares[MakeSquare(f, rr)] != EMPTY)
            return false;
    return true;
}

bool TestCorneredKingRookDefence(TChessboard& b)
{
    if (!IsCorner(b.m_blackKingFile, b.m_blackKingRank))
        return false;
    const int d = SquareDistance(MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank), BlackKing(b));
    if (d <= 3 || WhiteFigures(b) > 3 || BlackFigures(b) < 2 || b.m_nBlackRooks == 0)
        return false;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == BLACK_ROOK && CanBlackRookReachKingLines(b, static_cast<uint8_t>(s)))
            return HasBlackPawnGuardedCentre(b) && CollectWhiteAttackersOfBlackKingZone(b) <= 1;
    return false;
}

namespace {

uint8_t BishopApproach(const TChessboard& b, int s, int t)
{
    const int sf = s & 7, sr = s >> 3, tf = t & 7, tr = t >> 3;
    if (std::abs(tf - sf) - std::abs(tr - sr) >= 3)
        return NO_SQUARE;
    if (sf == tf)
        return static_cast<uint8_t>(MakeSquare(sf == 0 ? sf + 1 : sf - 1, sr + Sign(tr - sr)));
    if (sr == tr)
        return static_cast<uint8_t>(MakeSquare(sf + Sign(tf - sf), sr == 0 ? sr + 1 : sr - 1));
    for (int f = sf + Sign(tf - sf), r = sr + Sign(tr - sr); OnBoard(f, r); f += Sign(tf - sf), r += Sign(tr - sr)) {
        if (SquareDistance(MakeSquare(f, r), t) <= 1)
            return static_cast<uint8_t>(MakeSquare(f, r));
        if (b.m_squares[MakeSquare(f, r)] != EMPTY)
            return NO_SQUARE;
    }
    return NO_SQUARE;
}

uint8_t RookApproach(const TChessboard& b, int s, int t)
{
    const int sf = s & 7, sr = s >> 3, tf = t & 7, tr = t >> 3;
    if (!(std::abs(sf - tf) < 2 || std::abs(sr - tr) < 2))
        return NO_SQUARE;
    if (sf != tf && (sr == tr || std::abs(sf - tf) != 1)) {
        // On the target's own rank the walk ends beside the target.
        const int end = sr == tr ? tf - Sign(tf - sf) : tf;
        for (int f = sf + Sign(tf - sf);; f += Sign(tf - sf)) {
            if (f == end)
                return static_cast<uint8_t>(MakeSquare(end, sr));
            if (b.m_squares[MakeSquare(f, sr)] != EMPTY)
                return std::abs(f - tf) == 1 ? static_cast<uint8_t>(MakeSquare(f, sr)) : NO_SQUARE;
        }
    }
    if (sr == tr)
        return static_cast<uint8_t>(s);
    for (int r = sr + Sign(tr - sr);; r += Sign(tr - sr)) {
        if (r == tr)
            return static_cast<uint8_t>(MakeSquare(sf, tr));
        if (b.m_squares[MakeSquare(sf, r)] != EMPTY)
            return std::abs(r - tr) == 1 ? static_cast<uint8_t>(MakeSquare(sf, r)) : NO_SQUARE;
    }
}

} // namespace

uint8_t FindApproachSquare(const TChessboard& b, uint8_t s, uint8_t t)
{
    if (s >= 64 || t >= 64)
        return NO_SQUARE;
    switch (b.m_squares[s] & KIND_MASK) {
    case KIND_BISHOP: return BishopApproach(b, s, t);
    case KIND_ROOK: return RookApproach(b, s, t);
    case KIND_QUEEN: {
        const uint8_t r = RookApproach(b, s, t);
        return r != NO_SQUARE ? r : BishopApproach(b, s, t);
    }
    default: return NO_SQUARE;
    }
}

bool CanWhiteHinderFigure(TChessboard& b, uint8_t s, uint8_t t)
{
    if (s >= 64)
        return false;
    if (b.CanWhitePawnCaptureOn(s & 7, s >> 3) || TestWhiteKingNeighbourhoodForSquare(b, s))
        return true;
    if ((b.m_squares[s] & (KIND_BISHOP | KIND_ROOK)) == 0 || t >= 64)
        return false;
    const int df = Sign((t & 7) - (s & 7)), dr = Sign((t >> 3) - (s >> 3));
    const int wf = b.m_whiteKingFile, wr = b.m_whiteKingRank;
    for (int f = (s & 7) + df, r = (s >> 3) + dr; OnBoard(f, r); f += df, r += dr) {
        if (MakeSquare(f, r) == t)
            return false;
        if (r == 0 || !b.CanWhitePawnCaptureOn(f, r) || b.m_squares[MakeSquare(f, r - 1)] != WHITE_PAWN)
            continue;
        const int pf = f, pr = r - 1, lf = pf - wf, lr = pr - wr;
        const bool bOnLine = lf == 0 || lr == 0 || lf == lr || lf == -lr;
        if (!bOnLine || pf == wf || !IsPinnedToWhiteKing(b, pf, pr))
            return true;
    }
    return false;
}

uint8_t RateFFMRelaxations(TChessboard& b, int16_t a, int16_t bm, bool o)
{
    const int w = WhiteFigures(b);
    const int bk = BlackKing(b);
    const int d = SquareDistance(MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank), bk);
    if (b.m_nWhiteQueens + b.m_nWhiteRooks == 0 && !HasPawnPromotionThreat(b, true))
        return 2;
    enum { R3, R4, R5, R6, R7, R8 } label = R3;
    if (b.m_nWhitePawns != 0 && !(b.m_blackKingRank == 0 && b.BlackKingEdgeDistance() == 0 && b.m_nBlackQueens >= 1 &&
                                  b.m_nBlackQueens + b.m_nBlackRooks >= 3 && bm > 3 * a / 2))
        label = R4;
    if (label == R3) {
        if ((b.m_nWhiteQueens != 0 && !TestCorneredKingRookDefence(b)) || b.m_nWhiteRooks != 1 ||
            b.m_nWhiteBishops + b.m_nWhiteKnights > 2) {
            label = R4;
        } else {
            if (b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nWhiteQueens >= 2)
                return 2;
            return 5 * a / 2 > bm ? 2 : 4;
        }
    }
    if (bm > 2 * a && w <= 3)
        return b.m_nWhiteQueens != 0 ? 2 : 3;
    // R5
    const int x = SumGuardedFigureValuesNear(b, bk);
    if (x != 0 && bm - x <= a)
        label = R8;
    else if (b.m_nWhiteRooks > 2)
        label = R7;
    else if (b.m_nWhiteQueens != 0)
        label = R8;
    else if (b.m_nWhiteBishops + b.m_nWhiteKnights + (d == 2 ? 1 : 0) < 3)
        label = R7;
    else if (!IsCorner(b.m_blackKingFile, b.m_blackKingRank))
        label = R6;
    else if (CountBlackPiecesWithin2OfBlackKing(b) != 0)
        label = R7;
    else {
        TSquareList neighbours;
        const uint8_t n = CollectBlackPieceDefendersOfKingZone(b, &neighbours);
        if (n == 0)
            label = R6;
        else if (neighbours.m_nCount != 1)
            label = R7;
        else {
            const uint8_t s = neighbours.m_squares[0];
            const uint8_t r = FindApproachSquare(b, s, static_cast<uint8_t>(bk));
            label = CanWhiteHinderFigure(b, s, r) ? R6 : R7;
        }
    }
    if (label == R6)
        return b.m_nWhiteRooks > 1 ? 2 : 3;
    if (label == R7 && b.m_nWhiteQueens == 0 && o)
        return 2;
    // R8
    if (bm >= 2 * a - 2)
        return 1;
    if (d == 2 && CountWhiteKingFreeSquares(b) < 3)
        return 1;
    if (bm >= 37)
        return 1;
    if (bm >= 35) {
        int total = 0;
        for (int f = b.m_blackKingFile - 1; f <= b.m_blackKingFile + 1; ++f)
            for (int r = b.m_blackKingRank - 1; r <= b.m_blackKingRank + 1; ++r) {
                if (!OnBoard(f, r) || MakeSquare(f, r) == bk)
                    continue;
                uint8_t list[64];
                total += b.ListWhitePiecesAbleToCapture(f, r, list);
            }
        if (total <= 3)
            return 1;
    }
    if (b.m_nWhiteQueens + b.m_nWhiteRooks == 0)
        return 1;
    if (3 * a / 2 > bm)
        return 0;
    if (!(b.m_nWhiteQueens == 0 && b.m_nWhiteRooks == 1))
        return 0;
    if (1 + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nWhitePawns <= 4)
        return 1;
    if (b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights != 3)
        return 0;
    return CountWhiteForcesNearBlackKing(b) <= 2 ? 1 : 0;
}
