// The selection stage for eight men and more that decides how tightly the
// black king is held: on the edge (strict, almost strict or loose), within the
// extended edge, surrounded, or with no white figure to be lost.  Several
// choices are confirmed by a short trial under the candidate mask.

#include "search/heuristics/selection/HeuristicSelectionConfinement.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/scans/BlackOfficerThreats.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/nodetests/NodePawnTests.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include "search/heuristics/selection/HeuristicSelectionStage.h"
#include "search/heuristics/selection/HeuristicSelectionTrials.h"
#include "search/heuristics/selection/KeyWhiteFigure.h"
#include "search/heuristics/selection/QueenReach.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/selection/SelectionRecords.h"
#include "search/heuristics/selection/HeuristicSelectionLate.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/NodeTests.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/scans/KingZone.h"
#include "board/predicates/figures/ForcedExchange.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/predicates/pawns/PromotionPath.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/makers/ReachPrimitives.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

namespace {

constexpr uint32_t kEdge = SH_KEEPKINGONTHEEDGE, kExtEdge = SH_KEEPKINGWITHINEXTEDGE, kAssert = SH_ASSERTBLACKKINGSURROUNDED;

inline bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

// The stage's view of one selection call, with its two ways of choosing.
struct TConfinement : TSelectionStage {
    // The edge heuristic chosen strictly: the assertion may no longer replace it.
    void ChooseStrictEdge()
    {
        Set(kEdge);
        st.m_bKeepKingOnTheEdgeStrict = 1;
        run.bAssertOK = false;
        Clear(kAssert);
    }
    void Assert()
    {
        Clear(kEdge | kExtEdge);
        Set(kAssert);
    }
};

// Black men in the 5x5 box around the black king, the king lifted.
int CountBlackMenInWideBox(TChessboard& b)
{
    board_scratch::TLiftedMan king(b, b.BlackKingSquare());
    return CountBlackMenInBox(b, 2);
}

// The white queen reaches the black king's neighbourhood: close by, or along
// a file, rank or diagonal that is open up to the square next to the king.
bool QueenReachesKing(const TChessboard& b, int q)
{
    const int qf = SquareFile(q), qr = SquareRank(q), kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int df = qf > kf ? qf - kf : kf - qf, dr = qr > kr ? qr - kr : kr - qr;
    if (std::max(df, dr) < 3)
        return true;
    auto openTo = [&](int tf, int tr) {
        const int sf = (tf > qf) - (tf < qf), sr = (tr > qr) - (tr < qr);
        for (int f = qf + sf, r = qr + sr; f != tf || r != tr; f += sf, r += sr)
            if (b.m_squares[MakeSquare(f, r)] != EMPTY)
                return false;
        return true;
    };
    // Along the queen's file to the rank next to the king on her side, and
    // along her rank to the file next to the king.
    if (df <= 1 && openTo(qf, kr + (qr > kr ? 1 : -1)))
        return true;
    if (dr <= 1 && openTo(kf + (qf > kf ? 1 : -1), qr))
        return true;
    if (df - dr < 3 && dr - df < 3) {
        const int sf = (kf > qf) - (kf < qf), sr = (kr > qr) - (kr < qr);
        for (int f = qf + sf, r = qr + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
            if (std::max(f > kf ? f - kf : kf - f, r > kr ? r - kr : kr - r) <= 1)
                return true;
            if (b.m_squares[MakeSquare(f, r)] != EMPTY)
                return false;
        }
    }
    return false;
}

bool WhiteQueenReachesKing(const TChessboard& b)
{
    if (b.m_bWhitePieceSquaresValid && b.m_nWhiteQueens == 1)
        return b.m_whiteQueenSquare < 64 && QueenReachesKing(b, b.m_whiteQueenSquare);
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_QUEEN && QueenReachesKing(b, s))
            return true;
    return false;
}

// The two white pawns of the pawn lock two ranks below the black king: P
// and the pawn beside it that no black man can reach.
bool HasPawnLockBelowKing(TConfinement& c)
{
    TChessboard& b = c.b;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int p = MakeSquare(kf, kr - 2);
    if (b.m_squares[p] != WHITE_PAWN || CountBlackTakersOfWhiteMan(b, p) != 0)
        return false;
    auto lockPawn = [&](int file) { return b.m_squares[MakeSquare(file, kr - 2)] == WHITE_PAWN && CountBlackTakersOfWhiteMan(b, MakeSquare(file, kr - 2)) == 0; };
    if (kf > 0 && lockPawn(kf - 1))
        return true;
    return kf < 7 && lockPawn(kf + 1);
}

// A king without flight squares held by the pattern or by enough white men.
void SelectLockedKing(TConfinement& c)
{
    TChessboard& b = c.b;
    const int around = CountBlackPiecesAroundBlackKing(b) + 1; // the king included
    const int att = CountWhiteAttackedKingNeighbours(b, b.m_blackKingFile, b.m_blackKingRank);
    const int lock = IsBlackKingLockedByPattern(b) ? 1 : 0;
    if (!(lock + 2 >= around || att + lock >= 7))
        return;
    TSquareList guards, rookLike;
    ListWhiteGuardsOfBlackKingSquares(b, guards);
    FilterRookLikeSquares(b, rookLike, guards);
    int reaching = 0;
    if (rookLike.m_nCount >= 2) {
        TSquareList r;
        FilterSquaresReachingBlackKing(b, r, rookLike);
        reaching = r.m_nCount;
    }
    if (lock + b.m_nWhiteKnights < 2)
        return;
    if (!(c.Officers() + 2 * lock >= 4 || b.m_nWhiteRooks + b.m_nWhiteQueens != 0 || ProbeRepliesOrStalemate(b)))
        return;
    auto trialAccepts = [&] { return !c.f.bAnalysisRan || TrialKeepKingOnEdge(b, 1, 0, 0, c.run.trials) != 0; };
    TSquareList lines;
    ListWhiteLinePiecesGuardingBlackKing(b, lines);
    const bool bDecide = lock != 0 || around + att >= 11 || (guards.m_nCount >= 5 && reaching >= 2 && lines.m_nCount >= 4);
    if (bDecide && trialAccepts())
        c.ChooseStrictEdge();
    if (guards.m_nCount >= 2 && b.m_blackKingRank >= 4 && HasPawnLockBelowKing(c) && !CanBlackReachAnySquare(b, guards) &&
        trialAccepts())
        c.ChooseStrictEdge();
}

// The edge heuristic chosen early for a king off the edge.
void SelectEarlyEdge(TConfinement& c)
{
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    if (c.Edge() < 1 || (f.bAnalysisRan && b.m_nBlackQueens != 0))
        return;
    bool bExamine = f.flight < 2 || (f.flight == 2 && CountFreeSquaresTwoFromBlackKing(b) <= 3);
    if (bExamine) {
        TSquareList guard;
        FindLoneGuardOfFlightSquare(b, guard);
        bExamine = guard.m_nCount == 0;
    }
    if (bExamine) {
        if (b.m_shPliesLeft >= 9 && !HasBlackQuietFigureMove(b) && TrialKeepKingAlmostStrict(b, c.run.trials)) {
            c.Set(kEdge);
            c.st.m_bKeepKingOnTheEdgeStrict = 1;
            c.st.m_bKeepKingAlmostStrict = 1;
            c.run.bAssertOK = false;
            if (f.flight > 0)
                c.st.m_bKeepKingToAssertBKS = 1;
            if (f.flight > 1)
                c.Clear(kAssert);
        } else if (f.flight == 0) {
            SelectLockedKing(c);
        }
    }
    if (!c.Has(kEdge) && f.flight <= 1) {
        if (b.m_nWhiteQueens >= 2)
            c.ChooseStrictEdge();
        if (DoAllBlackFiguresPassPieceTests(b) && c.st.m_byNextPlyProbe >= 2 && !HasFirstMoveEntries(b)) {
            c.Set(kEdge);
            c.st.m_bKeepKingOnTheEdgeStrict = 1;
            if (TrialKeepKingOnEdgeCached(b, 1, c.st.m_bKeepKingAlmostStrict, c.KeepKingCache(), c.run.trials)) {
                c.run.bAssertOK = false;
                c.Clear(kAssert);
            } else {
                c.Clear(kEdge);
            }
        }
        if (f.flight == 0 && f.bmat >= f.wmat && SumGuardedFigureValuesNear(b, b.BlackKingSquare()) >= 5 &&
            CountBlackFreeDefences(b) <= 2)
            c.ChooseStrictEdge();
    }
    if (!c.Has(kEdge) && f.wmat >= 21 && (3 * f.wmat) / 2 < f.bmat && f.flight == 0 && HasQuietMateThreat(b))
        c.ChooseStrictEdge();
    if (!c.Has(kEdge) && 2 * f.wmat < f.bmat && f.flight == 0 &&
        (b.m_whiteKingChecker != NO_CHECK || HasUncapturableBlackCheck(b)))
        c.ChooseStrictEdge();
}

// A king on the edge, or walled in by its own fixed men.
void SelectWalledInKing(TConfinement& c)
{
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    c.run.bWalledIn = IsBlackKingWalledIn(b);
    if (!((c.Edge() == 0 || c.run.bWalledIn) &&
          (f.whiteQueens + b.m_nWhiteRooks < 3 || !CanHeavyPieceApproachBlackKing(b) || HasBlackPawnNearLowKing(b))))
        return;
    c.Set(kEdge);
    const int k = (IsBlackOfficerEnPrise(b, false) ? 1 : 0) + 2;
    if (!IsCorner(b.m_blackKingFile, b.m_blackKingRank) || c.st.m_bRootPromotionSafe + f.whiteHeavy != 0 ||
        b.GetBlackOfficerSurplus() < k || CountBlackRefutingFigures(b) < k || HasFirstMoveEntries(b)) {
        c.st.m_bKeepKingOnTheEdgeStrict = 1;
        if (!TrialKeepKingOnEdgeCached(b, 1, c.st.m_bKeepKingAlmostStrict, c.KeepKingCache(), c.run.trials)) {
            if (b.m_shPliesLeft >= 9 && !HasBlackQuietFigureMove(b) && TrialKeepKingAlmostStrict(b, c.run.trials))
                c.st.m_bKeepKingAlmostStrict = 1;
            else
                c.st.m_bKeepKingOnTheEdgeStrict = 0;
        }
    } else {
        c.st.m_bKeepKingOnTheEdgeStrict = 0;
    }
    if (c.Edge() >= 1 && !c.st.m_bKeepKingOnTheEdgeStrict) {
        c.Clear(kEdge);
        return;
    }
    c.Clear(kExtEdge | kAssert);
    if (!c.st.m_bKeepKingOnTheEdgeStrict && b.m_shPliesLeft >= 9 && f.flight <= 1 && !HasBlackQuietFigureMove(b)) {
        c.st.m_bKeepKingOnTheEdgeStrict = 1;
        c.st.m_bKeepKingAlmostStrict = 1;
    }
}

// Light white material keeps its figures or surrounds the king.
void SelectByWhiteMaterial(TConfinement& c, int s)
{
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    const int WR = b.m_nWhiteRooks, minors = b.m_nWhiteKnights + b.m_nWhiteBishops;
    if (c.Edge() < 1 || TestWhitePawnPromotionPath(b, nullptr))
        return;
    const bool bLight = (WR + f.whiteQueens == 0 && minors <= 3) || (f.whiteQueens == 0 && WR <= s + 1 && minors <= 2);
    if (!bLight) {
        const int blackFigures = b.m_nBlackKnights + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackQueens;
        const bool bStrong = f.whiteQueens != 0 || WR > s + 1 || (minors >= 4 && minors > s + blackFigures - WR + 1);
        // The extended edge stays: only the edge heuristic gives way here.
        if ((!c.Has(kEdge) || c.run.bAssertOK) && ((WR + f.whiteQueens == 0 && minors <= 4) || !bStrong) && f.flight <= 2) {
            c.Clear(kEdge);
            c.Set(kAssert);
        }
        return;
    }
    // Where light material starts: keeping its figures, the flight squares, or
    // the surrounding of the king.
    enum { kKeepFigures, kFlights, kSurround } entry = kKeepFigures;
    if (f.whiteHeavy >= 2) {
        entry = kFlights;
    } else if (b.m_nBlackRooks + b.m_nBlackQueens < 2 && f.whitePieces == 1) {
        entry = kKeepFigures;
    } else if (b.m_nBlackRooks + b.m_nBlackQueens < 2 && f.flight == 0 &&
               CountWhitePawnsNearBlackKing(b) >= 3 - std::max(f.whitePieces - 2, 0)) {
        entry = kSurround;
    } else if (f.whitePieces >= 3 && f.kingDistance <= 3 && CountWhitePawnsInWideBox(b) >= 4 &&
               IsWhitePawnNextToBlackKingProtected(b)) {
        entry = kFlights;
    }
    if (entry == kKeepFigures && !f.bFewKingNeighbours)
        c.Set(SH_DONTLOSEANYFIGURES);
    // Many flight squares go past the surrounding straight to the pawns.
    const bool bSurround = entry == kSurround || f.flight < 3;
    if (bSurround && (!c.Has(kEdge) || c.run.bAssertOK)) {
        c.Clear(kEdge);
        c.Set(kAssert);
    }
    if (b.m_nBlackPawns > 0)
        c.Set(SH_DONTLETPROMOTEDQUEENMOVE);
}

// Lone white pieces.
void SelectForLonePieces(TConfinement& c, int s)
{
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    if (c.Edge() >= 1 && f.kingDistance >= 5 && f.whitePieces == 2 && b.m_nWhitePawns == 0 && !f.bFewKingNeighbours &&
        b.m_nWhiteKnights == 1 && b.m_nWhiteQueens == 1) {
        if (CountBlackMenInBox(b, 1) <= 1 && s == 0 && f.bmat > (3 * f.wmat) / 2)
            c.Set(SH_DONTLOSEANYFIGURES);
    }
    c.run.bPawnRescue = false;
    bool bPawnOnSeventh = false;
    for (int sq = 48; sq < 64; ++sq)
        bPawnOnSeventh = bPawnOnSeventh || b.m_squares[sq] == WHITE_PAWN;
    if (f.kingDistance <= 3 && c.Officers() == 1 && b.m_nWhiteQueens + b.m_nWhiteRooks == 1 && bPawnOnSeventh &&
        b.m_nWhitePawns <= 2 && f.bmat > f.wmat) {
        c.Clear(kEdge | kExtEdge | SH_SAVEQUEENROOK | SH_DONTLETBLACKQUEENCHECKTWICE | kAssert);
        c.Set(SH_DONTLOSEANYFIGURES);
        c.st.m_nDontLoseFiguresPawns = 2;
        c.run.bPawnRescue = true;
        c.SetSafeMode();
    }
}

// Whether the assertion may still replace the edge heuristic.
void ReviewAssertOK(TConfinement& c)
{
    if (!c.run.bAssertOK)
        return;
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    const int officers = c.Officers();
    const bool bLose =
        (f.flight == 0 && b.m_blackKingRank == 0 && CountBlackPawnsNearBlackKing(b) >= 3) || c.run.bWalledIn || f.men <= 6 ||
        (f.bmat >= 2 * f.wmat && b.m_nWhiteRooks + b.m_nWhiteQueens != 0 && b.m_nBlackQueens == CountSpecialHeuristicPieceTestsQ(b)) ||
        (IsCorner(b.m_blackKingFile, b.m_blackKingRank) && officers > 3 && CanHeavyPieceCheckBesideBlackKing(b) &&
         CountWhitePiecesWithinFourOfBlackKing(b) <= 1) ||
        CountFlightSquaresAfterForcedExchange(b) == 0;
    if (bLose) {
        c.run.bAssertOK = false;
        return;
    }
    if (f.wmat < f.bmat) {
        const int promo = HasPawnPromotionThreat(b, true) ? 1 : 0;
        if (b.m_nWhiteBishops + b.m_nWhiteRooks + b.m_nWhiteQueens + promo <= 1 && officers <= 3 &&
            CollectWhiteAttackersOfBlackKingZone(b) < 3)
            c.run.bAssertOK = false;
    }
}

// The exemptions from asserting the surrounded king for a king on the edge, in
// order: keep the mask, loosen the edge heuristic, or assert.
enum class TEdgeVerdict { Keep, Loosen, Assert };

TEdgeVerdict JudgeKingOnEdge(TConfinement& c)
{
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    if (f.whitePieces < 3) {
        if (f.whiteHeavy != 2)
            return TEdgeVerdict::Keep;
        if ((b.m_nBlackQueens - CountSpecialHeuristicPieceTestsQ(b)) + (b.m_nBlackRooks - CountSpecialHeuristicPieceTestsR(b)) >= 2 &&
            TestBlackRepliesOnPlySlot(b) < 2)
            return TEdgeVerdict::Keep;
    }
    if (f.whitePieces >= 3 && f.whiteHeavy == 0 && CountFreeSquaresTwoFromBlackKing(b) != 0)
        return TEdgeVerdict::Keep;
    if (CountBlackMenInWideBox(b) == 0 && CountWhiteAttackersOfBlackKingZoneWithKing(b) >= 3)
        return TEdgeVerdict::Keep;
    const int f2 = CountFreeSquaresTwoFromBlackKing(b);
    if (b.m_nWhiteRooks >= 2 && b.m_nWhiteRooks == f.whitePieces && f.wmat < f.bmat)
        return TEdgeVerdict::Loosen;
    if (b.m_nWhiteQueens >= 2 || (b.m_nWhiteQueens == 1 && WhiteQueenReachesKing(b)))
        return TEdgeVerdict::Assert;
    int queen = NO_SQUARE;
    for (int s = 0; s < 64 && queen == NO_SQUARE; ++s)
        if (b.m_squares[s] == WHITE_QUEEN)
            queen = s;
    if (TestQueenSquareForExtEdge(b, static_cast<uint8_t>(queen)))
        return TEdgeVerdict::Assert;
    if (CollectWhiteAttackersOfBlackKingZone(b) < 2 && f.flight >= 3) {
        board_scratch::TLiftedMan king(b, b.BlackKingSquare());
        int freeInner = 0, blackBeside = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int nf = b.m_blackKingFile + df, nr = b.m_blackKingRank + dr;
                if ((!df && !dr) || nf < 0 || nf > 7 || nr < 0 || nr > 7)
                    continue;
                const TPieceCode man = b.m_squares[MakeSquare(nf, nr)];
                if (IsBlackPiece(man))
                    ++blackBeside;
                else if (nf >= 1 && nf <= 6 && nr >= 1 && nr <= 6 && !IsSquareAttackedByWhite(b, nf, nr))
                    ++freeInner;
            }
        if (freeInner >= 2 && blackBeside >= 2)
            return TEdgeVerdict::Assert;
    }
    if ((f2 >= 4 && !c.Has(SH_FINDFORCEDMATE)) || CountBlackPawnsNearBlackKing(b) >= 4)
        return TEdgeVerdict::Loosen;
    if (f.kingDistance >= 5) {
        TSquareList list;
        ListWhiteGuardsOfBlackKingSquares(b, list);
        CollectSafeCheckingPieces(b, list);
        if (list.m_nCount >= 3 && CollectBlackPieceDefendersOfKingZone(b) == 0)
            return TEdgeVerdict::Loosen;
    }
    return TEdgeVerdict::Assert;
}

// The assertion of the surrounded king.
void SelectAssertion(TConfinement& c)
{
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    if (!(f.wmat <= f.bmat + 1 && f.flight <= 4 && c.st.m_byNextPlyProbe >= 2 && CountBlackRooksNearWhiteKing(b) < 2))
        return;
    if (c.Edge() >= 1) {
        if (c.Has(SH_SINGLEQUEENMATE) || (c.Has(kEdge) && !c.run.bAssertOK))
            return;
        const int officers = c.Officers();
        if (!(officers <= 1 && officers + b.m_nWhitePawns <= 4 && f.flight >= 3)) {
            c.Clear(kEdge);
            c.Set(kAssert);
        }
        return;
    }
    if (!c.run.bAssertOK || f.flight > 3 || IsBlackKingSurroundedByOwnPieces(b))
        return;
    switch (JudgeKingOnEdge(c)) {
    case TEdgeVerdict::Keep: break;
    case TEdgeVerdict::Loosen: c.st.m_bKeepKingOnTheEdgeStrict = 0; break;
    case TEdgeVerdict::Assert: c.Assert(); break;
    }
}

// The end of a pass; true when the loop is to run again.
bool EndPass(TConfinement& c, int pass)
{
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    if (!c.Has(kEdge | kExtEdge) && f.flight <= 1)
        c.Set(kAssert);
    if (b.m_shPliesLeft < 9)
        return false;
    if (f.blackMen >= 3 || f.flight != 0)
        FindKeyWhiteFigure(b);
    if (c.Has(kEdge) && c.Has(SH_KEYWHITEFIGURE) && c.st.m_bKeepKingOnTheEdgeStrict == 1) {
        c.run.keepKingCache[0] = 255;
        uint8_t& cache = c.KeepKingCache();
        if (cache == 255)
            cache = TrialKeepKingOnEdge(b, 1, c.st.m_bKeepKingAlmostStrict, 0, c.run.trials);
        if (cache == 0) {
            c.st.m_bKeepKingOnTheEdgeStrict = 0;
            if (c.Edge() >= 1) {
                c.Clear(kEdge);
                return pass == 1;
            }
        }
    }
    return false;
}

// After the loop: the edge rook key figure, the receding king, the assertion
// for a king on the edge off the corners, a king without flights, and the
// blocked figures.
void FinishConfinement(TConfinement& c)
{
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int key = c.st.m_keyFigure.m_sqKey;
    if (c.Has(SH_KEYWHITEFIGURE) && c.Has(kAssert) && key < 64 && b.m_squares[key] == WHITE_ROOK &&
        ((SquareFile(key) == kf && (kf == 0 || kf == 7)) || (SquareRank(key) == kr && (kr == 0 || kr == 7)))) {
        c.Clear(kAssert);
        c.Set(kEdge);
    }
    if (c.Has(kAssert) && !IsQueenKnightNetLoose(b))
        c.Clear(SH_DONTRECEDEBLACKKING);
    if (c.Edge() == 0 && !IsCorner(kf, kr) && c.Has(kEdge)) {
        const int k = c.Has(SH_KEYWHITEFIGURE) && b.m_nWhiteRooks + b.m_nWhiteQueens == 0 ? 1 : 0;
        if (f.whitePieces - k >= 4 && f.flight <= 2 && c.run.bAssertOK && !IsLoneMobileBlackMajorPieceWithKingBoxed(b)) {
            const bool bSkip = b.m_nBlackRooks + b.m_nBlackQueens == 0 && CountWhiteAttackersOfBlackKingZoneWithKing(b) < 3 && f.wmat <= 3 * f.bmat &&
                               (!IsMateInTwoByCheckOrThreat(b) || b.m_nWhiteRooks + b.m_nWhiteQueens <= 1);
            if (!bSkip) {
                if (CountBlackMenInWideBox(b) != 0 || CountWhiteAttackersOfBlackKingZoneWithKing(b) < 3) {
                    c.Clear(kEdge);
                    c.Set(kAssert);
                } else {
                    c.st.m_bKeepKingOnTheEdgeStrict = 0;
                }
            }
        }
    }
    if (f.flight == 0 && f.whiteHeavy < 3 && !c.Has(kEdge | kExtEdge))
        c.Set(kAssert);
    if (c.Has(SH_KEYWHITEFIGURE)) {
        uint8_t squares[8];
        const uint8_t n = FindBlockedBlackFigures(b, squares, false);
        if (n > 0 && (b.m_nWhiteRooks + f.whiteQueens <= 2 || f.bmat > (2 * f.wmat) / 3))
            SetDontLetFigureUnblockSquares(b, n, squares);
    }
}

} // namespace

void SelectConfinementStage(TChessboard& root, const TSelectionFacts& facts, TSelectionRun& run)
{
    if (!root.m_pContext)
        return;
    TConfinement c {{root, facts, run, SolveStateOf(root)}};
    run.bAssertOK = true;
    SelectEarlyEdge(c);
    SelectWalledInKing(c);
    for (int pass = 1; pass <= 2; ++pass) {
        // The king boxed in by its own men (the board's 5x5 crowding test).
        const int s = IsBlackKingCrowdedIn(root) ? 1 : 0;
        SelectByWhiteMaterial(c, s);
        SelectForLonePieces(c, s);
        ReviewAssertOK(c);
        SelectAssertion(c);
        if (!EndPass(c, pass))
            break;
    }
    FinishConfinement(c);
    root.m_heurParams = ComputeHeurParams(root);
}

