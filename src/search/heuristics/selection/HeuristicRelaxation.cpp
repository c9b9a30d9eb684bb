#include "search/heuristics/selection/HeuristicRelaxation.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "platform/LogFile.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "platform/ProgramLog.h"
#include "platform/Ticks.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"
#include "search/heuristics/selection/MobilityProbes.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/NodeTests.h"
#include "search/short/SafeChecks.h"
#include "settings/Options.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/scans/KingZone.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

std::atomic<TRelaxationClock> g_relaxationClock{nullptr};

namespace {

uint64_t Now()
{
    const TRelaxationClock clock = g_relaxationClock.load();
    return clock ? clock() : platform::GetTickCount64();
}

// One log for the whole program.
std::mutex g_logMutex;

// Writes to a problem's tick table are taken one at a time, program-wide.
std::atomic<uint16_t> g_tickGuard {0};

class TTickGuard {
public:
    TTickGuard()
    {
        for (int tries = 1;; ++tries) {
            if (g_tickGuard.fetch_add(1) == 0)
                return;
            g_tickGuard.fetch_sub(1);
            if (tries % 100 == 0)
                std::this_thread::yield();
        }
    }
    ~TTickGuard() { g_tickGuard.fetch_sub(1); }
    TTickGuard(const TTickGuard&) = delete;
    TTickGuard& operator=(const TTickGuard&) = delete;
};

constexpr uint64_t kTimeLimitMs = 1000;

inline bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }
inline int WhitePieces(const TChessboard& b) { return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights; }
inline int BlackPieces(const TChessboard& b) { return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights; }
inline int BlackKing(const TChessboard& b) { return MakeSquare(b.m_blackKingFile, b.m_blackKingRank); }

void Commit(TChessboard& node) { node.m_heurParams = ComputeHeurParams(node); }
uint8_t MaskResult(const TChessboard& node) { return node.m_specialHeuristics != 0 ? 1 : 0; }

// Black men on the black king's neighbours, and the number of those squares.
std::pair<int, int> KingNeighbourhood(const TChessboard& b)
{
    int black = 0, squares = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_blackKingFile + df, r = b.m_blackKingRank + dr;
            if ((!df && !dr) || !OnBoard(f, r))
                continue;
            ++squares;
            black += IsBlackPiece(b.m_squares[MakeSquare(f, r)]) ? 1 : 0;
        }
    return {black, squares};
}

// Tests A1 to A6: the strict edge may allow exceptions.
bool AllowsEdgeExceptions(TChessboard& b)
{
    const int w = WhitePieces(b), bk = BlackKing(b);
    const bool bEdge = b.BlackKingEdgeDistance() == 0;
    const int kingDistance = SquareDistance(bk, MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank));
    // A1
    if (b.m_nWhiteQueens == 1 && b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights == 0 && BlackPieces(b) >= 2 &&
        kingDistance == 2 && bEdge && HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank) && !CanBlackKingReachSecondRing(b))
        return true;
    // A2
    const auto [black, squares] = KingNeighbourhood(b);
    if (black == squares - 1)
        return true;
    // A3
    if (b.m_nWhiteQueens > 0 && CountWhiteAttackersOfBlackKingZoneWithKing(b) >= 2) {
        for (int s = 0; s < 64; ++s)
            if (b.m_squares[s] == WHITE_QUEEN) {
                if (CountSafeQueenChecks(b, s) >= 2)
                    return true;
                break;
            }
    }
    // A4
    if (w + BlackPieces(b) <= 3 && black == squares - 2)
        return true;
    // A5
    TSquareList mobile;
    if (ListMobileBlackPieces(b, &mobile) == 1 && b.m_squares[mobile.m_squares[0]] == BLACK_ROOK &&
        SquareDistance(mobile.m_squares[0], bk) == 1 && b.m_nWhiteQueens == 1 && CountWhiteMobileFigures(b, 1, 0) <= 2) {
        for (int s = 0; s < 64; ++s)
            if (b.m_squares[s] == WHITE_QUEEN) {
                if (CanWhitePieceGiveSafeCheck(b, s))
                    return true;
                break;
            }
    }
    // A6
    if (bEdge && CountFlightsWithKingLifted(b) == 0 && b.m_nWhiteRooks == 2 &&
        b.m_nWhiteQueens + b.m_nWhiteBishops + b.m_nWhiteKnights >= 1 && CanHeavyPieceApproachBlackKing(b)) {
        int near = 0;
        for (int s = 0; s < 64; ++s)
            near += IsBlackPiece(b.m_squares[s]) && b.m_squares[s] != BLACK_KING && SquareDistance(s, bk) <= 2;
        if (near >= 7 && !HasBlackMoveAfterWhitePass(b))
            return true;
    }
    return false;
}

// Rungs 7 and 11: a shorter guarded-figure list, or none.
uint8_t ShortenGuardedFigures(TChessboard& node, TSolveState& st)
{
    if (RemoveProtectedRooksFromGuardedFigures(node))
        return MaskResult(node);
    node.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    st.m_bCanApplyDlfuDynamically = 0;
    st.m_bGuardedFiguresPending = 0;
    if (st.m_bEnableHeurFallback)
        st.m_bGuardedFiguresDropped = 1;
    return MaskResult(node);
}

// The corner square of the black king's quarter of the board.
int QuarterCorner(int file, int rank) { return MakeSquare(file <= 3 ? 0 : 7, rank <= 3 ? 0 : 7); }

inline int EdgeCoordinate(int x) { return x < 4 ? x : 7 - x; }

// Rung 20: the edge switch gives way to the ext edge or the assertion.
void RelaxEdge(TChessboard& node, TSolveState& st)
{
    node.m_specialHeuristics &= ~SH_KEEPKINGONTHEEDGE;
    if (st.m_bEdgeThenAssert) {
        node.m_specialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
        return;
    }
    const int d = node.BlackKingEdgeDistance();
    const int w = WhitePieces(node);
    const bool bFlag2 = (node.m_nodeFlags & 0x2) != 0;
    const uint8_t flights = CountFlightsWithKingLifted(node);
    int step = 5;
    if (d == 0 && w == 0) {
        if (!HasPawnPromotionThreat(node, false)) {
            if (flights <= 1 && node.m_nWhitePawns > 0 && CountWhitePawnsAroundBlackKing(node) >= 5)
                node.m_specialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
            return;
        }
    } else if (d >= 2) {
        step = 7;
    }
    if (step == 5) {
        const bool bHeavy = node.m_nWhiteRooks + node.m_nWhiteQueens > 0;
        if (!bFlag2)
            step = TestExtEdgeWithoutHeavyPieces(node) ? 6 : 7;
        else if (!bHeavy && !HasPawnPromotionThreat(node, true))
            step = 7;
        else
            step = node.m_nWhiteQueens && node.m_nWhiteRooks && node.m_nBlackRooks && node.m_nBlackQueens ? 7 : 6;
    }
    if (step == 6) {
        node.m_specialHeuristics |= SH_KEEPKINGWITHINEXTEDGE;
        SetInclCornerForExtEdge(node);
    }
    const int men = 2 + w + BlackPieces(node) + node.m_nWhitePawns + node.m_nBlackPawns;
    const int kingDistance = SquareDistance(BlackKing(node), MakeSquare(node.m_whiteKingFile, node.m_whiteKingRank));
    if (!(node.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) && w >= 2 && flights <= 2 && men >= 5) {
        const bool bNear = kingDistance <= 2;
        const bool bTwoKnightsOnly = node.m_nWhiteKnights == 2 && w == 2;
        if (w >= 3 || node.m_nWhiteRooks + node.m_nWhiteQueens > 0 || (bNear && !bTwoKnightsOnly) ||
            (bNear && node.m_nWhitePawns > 0))
            node.m_specialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
    }
    if (bFlag2 && d <= 1 && !(node.m_specialHeuristics & SH_ASSERTBLACKKINGSURROUNDED)) {
        node.m_specialHeuristics |= SH_KEEPKINGWITHINEXTEDGE;
        SetInclCornerForExtEdge(node);
    }
    if (!(node.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) && flights <= 1)
        node.m_specialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
}

// Rung 10: the strict edge switch.  0xFE when no step was made here.
uint8_t RelaxStrictEdge(TChessboard& node, TSolveState& st, bool bGuardRestored)
{
    uint32_t& mask = node.m_specialHeuristics;
    if (st.m_bKeepKingOnTheEdgeStrict) {
        if ((mask & SH_DONTLETFIGUREUNBLOCK) && !bGuardRestored && WhitePieces(node) == 1 &&
            static_cast<int8_t>(st.m_guardedFigures.m_nCount) >= 3) {
            mask &= ~SH_DONTLETFIGUREUNBLOCK;
            st.m_bGuardedFiguresSuspended = 1;
            return 1;
        }
        if (!st.m_bKeepKingAlmostStrict && AllowsEdgeExceptions(node)) {
            st.m_bKeepKingAlmostStrict = 1;
            return 1;
        }
    }
    if (!st.m_bKeepKingOnTheEdgeStrict || node.BlackKingEdgeDistance() != 0)
        return 0xFE;
    st.m_bKeepKingOnTheEdgeStrict = 0;
    if (st.m_byNextPlyProbe <= 1)
        return 1;
    auto toAssertion = [&] {
        mask = (mask & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
        return uint8_t {1};
    };
    if (!(node.m_nodeFlags & 0x2) && node.m_nWhiteRooks + node.m_nWhiteQueens == 2 && node.m_nWhiteBishops > 0 &&
        !HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank))
        return toAssertion();
    if (!CanAssertBlackKingSurrounded(node))
        return 1;
    if (node.m_nWhitePawns || node.m_nWhiteRooks || node.m_nWhiteBishops || !node.m_nWhiteQueens || !node.m_nWhiteKnights)
        return toAssertion();
    // Only queens and knights: the edge holds one more pass, then the assertion.
    st.m_bEdgeThenAssert = 1;
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    if (IsCorner(kf, kr))
        st.m_bEdgeInclCorner = 1;
    else
        st.m_bEdgeInclCorner = std::max(EdgeCoordinate(kf), EdgeCoordinate(kr)) == 1 &&
                               IsBlackPiece(node.m_squares[QuarterCorner(kf, kr)]);
    return 1;
}

uint8_t WalkLadder(TChessboard& node, TSolveState& st, bool bGuardRestored)
{
    uint32_t& mask = node.m_specialHeuristics;
    auto drop = [&](uint32_t bit) {
        mask &= ~bit;
        return MaskResult(node);
    };
    if (mask & SH_SWEEPINGWHITEROOK)
        return drop(SH_SWEEPINGWHITEROOK);
    if (mask & SH_ZUGZWANG)
        return drop(SH_ZUGZWANG);
    if (mask & SH_SEASNAKE) {
        if (!st.m_bSeaSnakeNoSafeMode && node.m_pProblem)
            node.m_pProblem->m_bSafeMode = 1;
        return drop(SH_SEASNAKE);
    }
    if (mask & SH_ONECOLORPLAYPOSSIBLE) {
        node.m_moveFlags = static_cast<uint8_t>(node.m_moveFlags & ~MF_ONE_COLOR_MASK);
        return drop(SH_ONECOLORPLAYPOSSIBLE);
    }
    if (mask & SH_KEEPKINGNEARCORNER)
        return drop(SH_KEEPKINGNEARCORNER);
    if ((mask & SH_KEEPKINGONTHEEDGE) && st.m_bKeepKingOnTheEdgeStrict && st.m_bKeepKingAlmostStrict && st.m_bKeepKingToAssertBKS) {
        mask = (mask & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
        return 1;
    }
    const bool bGuardsInPlay = (mask & SH_DONTLETFIGUREUNBLOCK) || st.m_bGuardedFiguresPending;
    if (st.m_bGuardedFiguresRelaxable && bGuardsInPlay && st.m_nUnrecordedBlackFigures >= 3)
        return ShortenGuardedFigures(node, st);
    if (mask & SH_DONTLEAVEMAINDIAGONAL)
        return drop(SH_DONTLEAVEMAINDIAGONAL);
    const bool bSwapArmed = (mask & SH_KEEPKINGONTHEEDGE) && (mask & SH_DONTLETFIGUREUNBLOCK) && st.m_bKeepKingOnTheEdgeStrict;
    if ((mask & SH_KEYWHITEFIGURE) && WhitePieces(node) >= 2 && IsCorner(node.m_blackKingFile, node.m_blackKingRank) &&
        IsBlackKingSurroundedByOwnPieces(node)) {
        if (bSwapArmed)
            st.m_bSwapGuardedAndKeyFigure = 1;
        return drop(SH_KEYWHITEFIGURE);
    }
    if (mask & SH_KEEPKINGONTHEEDGE) {
        const uint8_t r = RelaxStrictEdge(node, st, bGuardRestored);
        if (r != 0xFE)
            return r;
    }
    if (st.m_bGuardedFiguresRelaxable && bGuardsInPlay)
        return ShortenGuardedFigures(node, st);
    if (mask & SH_KEYWHITEFIGURE) {
        if (bSwapArmed)
            st.m_bSwapGuardedAndKeyFigure = 1;
        mask &= ~SH_KEYWHITEFIGURE;
        return 1;
    }
    if (st.m_bCanRelaxQueenCheckTwice && (mask & SH_DONTLETBLACKQUEENCHECKTWICE))
        return drop(SH_DONTLETBLACKQUEENCHECKTWICE);
    if (st.m_bCanRelaxPromotedQueenMove && (mask & SH_DONTLETPROMOTEDQUEENMOVE))
        return drop(SH_DONTLETPROMOTEDQUEENMOVE);
    if (st.m_guardedFigures.m_nCount != 0 && !st.m_bGuardedFiguresEff) {
        st.m_bGuardedFiguresEff = 1;
        return 1;
    }
    if (mask & SH_SINGLEQUEENMATE)
        return drop(SH_SINGLEQUEENMATE);
    bool bKeepDontLose = false;
    if (mask & SH_DONTLOSEANYFIGURES) {
        bool bPawnPromotes = false;
        for (int s = 0; s < 64 && !bPawnPromotes; ++s)
            bPawnPromotes = node.m_squares[s] == WHITE_PAWN && CanWhitePawnPromote(node, s);
        bKeepDontLose = (node.m_nodeFlags & 0x400) && !bPawnPromotes && (mask & SH_ASSERTBLACKKINGSURROUNDED) &&
                        node.m_nWhiteRooks + node.m_nWhiteQueens == 0 && WhitePieces(node) <= 3;
        if (!bKeepDontLose)
            return drop(SH_DONTLOSEANYFIGURES);
    }
    if (mask & SH_ASSERTBLACKKINGSURROUNDED) {
        if (st.m_bStrictSurround) {
            st.m_bStrictSurround = 0;
            return MaskResult(node);
        }
        return drop(SH_ASSERTBLACKKINGSURROUNDED);
    }
    if (mask & SH_DONTLOSEANYFIGURES)
        return drop(SH_DONTLOSEANYFIGURES);
    if (mask & SH_KEEPKINGONTHEEDGE) {
        RelaxEdge(node, st);
        return MaskResult(node);
    }
    if ((mask & SH_DONTLETFIGUREUNBLOCK) || st.m_bGuardedFiguresPending) {
        bool bSkip = false;
        if ((mask & SH_KEEPKINGWITHINEXTEDGE) && TestBlackLegalOnPlySlot(node) <= 0) {
            uint8_t reachers[64];
            const uint8_t n = ListBlackPiecesReachingSquareExt(node, node.m_blackKingFile, node.m_blackKingRank, reachers);
            bool bAllPawns = true;
            for (int i = 0; i < n; ++i)
                bAllPawns = bAllPawns && reachers[i] < 64 && node.m_squares[reachers[i]] == BLACK_PAWN;
            bSkip = bAllPawns && !HasMobileBlackPawnBesideOfficer(node);
        }
        if (!bSkip) {
            if (RemoveMinorPiecesFromGuardedFigures(node))
                return MaskResult(node);
            mask &= ~SH_DONTLETFIGUREUNBLOCK;
            st.m_bCanApplyDlfuDynamically = 0;
            st.m_bGuardedFiguresPending = 0;
            return MaskResult(node);
        }
    }
    if (mask & SH_KEEPKINGWITHINEXTEDGE) {
        if (st.m_bExtEdgeStrict) {
            st.m_bExtEdgeStrict = 0;
        } else {
            mask &= ~SH_KEEPKINGWITHINEXTEDGE;
            if (CountFlightsWithKingLifted(node) <= 1 || MatchQueenAgainstPawnWallPattern(node) != 0)
                mask |= SH_ASSERTBLACKKINGSURROUNDED;
        }
        return MaskResult(node);
    }
    for (uint32_t bit : {SH_DONTLETBLACKQUEENCHECKTWICE, SH_SKIPWORSTWHITEMOVES, SH_SAVEQUEENROOK, SH_AREKINGSNEAR})
        if (mask & bit)
            return drop(bit);
    mask = 0;
    return 0;
}

// The time rule of the forced-mate branch: 0 refused, 1 the kind rose.
uint8_t TryTimeDependentStep(TChessboard& node, TSolveState& st)
{
    TSearchProblem* problem = node.m_pProblem;
    const int i = st.m_nRelaxationStep;
    // The tick table has entries for relaxation numbers 1 to 64 only.
    if (!problem || i < 1 || i >= TSearchProblem::RELAXATION_TICK_ENTRIES)
        return 0;
    if (problem->m_RelaxationTicks[i].load() < problem->m_nRelaxEpochTick) {
        TTickGuard guard;
        problem->m_RelaxationTicks[i].store(Now());
    }
    const uint64_t calcTime = problem->m_RelaxationTicks[i].load() - problem->m_nPassStartTick;
    if (calcTime >= 800 && calcTime <= 1200) {
        const std::string line = "Time dependent relaxation near the limit: calcTime=" + std::to_string(calcTime) +
                                 " msec.; limit=" + std::to_string(kTimeLimitMs) + " msec. " +
                                 (calcTime < kTimeLimitMs ? "(additional relaxation accepted)" : "(additional relaxation refused)");
        platform::WriteProgramLog(line);
    }
    if (calcTime >= kTimeLimitMs || st.m_nFFMKind >= 6 || (st.m_nFFMKind == 2 && node.m_nWhiteQueens > 0))
        return 0;
    ++st.m_nFFMKind;
    return 1;
}

uint8_t RelaxForcedMate(TChessboard& node, TSolveState& st)
{
    uint32_t& mask = node.m_specialHeuristics;
    if (st.m_bFFMInitialEdgePass) {
        st.m_bFFMInitialEdgePass = 0;
        mask = st.m_SavedSHMask;
        return MaskResult(node);
    }
    const int limit = st.m_bFFMCycleTwice ? st.m_nFFMFirstCycleRelaxations : st.m_byFFMRelaxLimit;
    if (static_cast<int>(st.m_nFFMKind) - static_cast<int>(st.m_byFFMKindAtStart) < limit) {
        ++st.m_nFFMKind;
        if (st.m_nFFMKind == 4 && TestFFMKindSkip(node))
            st.m_nFFMKind = 5;
        return MaskResult(node);
    }
    if (st.m_nFFMKind == 5 && node.m_nWhiteQueens == 0 &&
        (((node.m_nodeFlags & 0x20) && node.m_nBlackQueens > 0) || node.m_shPliesAtRoot <= 21)) {
        st.m_nFFMKind = 6;
        return MaskResult(node);
    }
    if (static_cast<int8_t>(st.m_byVerifyHeuristics) > 0) {
        const uint16_t setting = ChooseFFMSettings(node, static_cast<int16_t>(WhiteMaterial(node)),
                                                   static_cast<int16_t>(BlackMaterial(node)), CountFlightsWithKingLifted(node));
        if (setting != 0) {
            ApplyFFMSettings(node, setting);
            return MaskResult(node);
        }
    }
    const int w = WhitePieces(node);
    bool bTimed = w > 2 || (w == 2 && node.m_nWhiteQueens == 0);
    if (bTimed && IsCorner(node.m_blackKingFile, node.m_blackKingRank) && w >= 4 && CanHeavyPieceCheckBesideBlackKing(node) &&
        CountWhitePiecesWithinFourOfBlackKing(node) <= 1)
        bTimed = false;
    if (bTimed) {
        const uint16_t guarded = SumGuardedFigureValuesNear(node, BlackKing(node));
        if (guarded != 0 && static_cast<int>(BlackMaterial(node)) - guarded < static_cast<int>(WhiteMaterial(node)))
            bTimed = false;
    }
    if (bTimed && node.m_nWhiteQueens > 0 && w >= 3 && node.CanWhiteQueenGiveCheck() && HasWhiteMateThreat(node))
        bTimed = false;
    if (bTimed && TryTimeDependentStep(node, st))
        return node.m_specialHeuristics != 0 ? 0xFF : 0;
    if (st.m_bFFMCycleTwice) {
        st.m_bFFMCycleTwice = 0;
        st.m_nFFMKind = st.m_byFFMKindAtStart;
        return MaskResult(node);
    }
    mask &= ~SH_FINDFORCEDMATE;
    return MaskResult(node);
}

// Writes the AFTER line however the step ends.
class TAfterLine {
public:
    explicit TAfterLine(const TChessboard& node) : m_node(node) {}
    ~TAfterLine() { WriteTryRelaxSpecialHeuristicsLog(m_node, false); }
    TAfterLine(const TAfterLine&) = delete;
    TAfterLine& operator=(const TAfterLine&) = delete;

private:
    const TChessboard& m_node;
};

} // namespace

TRelaxationMark MarkBeforeRelaxation(const TChessboard& node)
{
    TRelaxationMark mark;
    mark.m_nMask = node.m_specialHeuristics;
    mark.m_nHeurParams = node.m_heurParams;
    if (node.m_pContext)
        mark.m_bGuardedFiguresEff = SolveStateOf(node).m_bGuardedFiguresEff;
    return mark;
}

bool RelaxationLeavesPassAsIs(const TRelaxationMark& before, const TChessboard& node, bool bLastPassLeftFlagUnread)
{
    if (!node.m_pContext || node.m_specialHeuristics != before.m_nMask || node.m_heurParams != before.m_nHeurParams)
        return false;
    const TSolveState& st = SolveStateOf(node);
    // Only the guarded-figure rung that turns the relaxed list on changes
    // this flag, and a step takes one rung: the mask and its parameters
    // being the same, nothing else changed.
    if (before.m_bGuardedFiguresEff || !st.m_bGuardedFiguresEff)
        return false;
    return !(node.m_specialHeuristics & (SH_DONTLETFIGUREUNBLOCK | SH_FINDFORCEDMATE)) && !st.m_bGuardedFiguresPending &&
           (!st.m_bCanApplyDlfuDynamically || bLastPassLeftFlagUnread);
}

void WriteTryRelaxSpecialHeuristicsLog(const TChessboard& node, bool bBefore)
{
    if (!TryRelaxSpecialHeuristicsLog.load())
        return;
    const int thread = node.m_pContext ? SolveStateOf(node).m_nWorkerId : 0;
    const std::string description = GetHeuristicsDescription(node, true);
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    std::lock_guard<std::mutex> lock(g_logMutex);
    FILE* file = platform::OpenLogFile("./TryRelaxSpecialHeuristics.log", true);
    if (!file)
        return;
    std::fprintf(file, "%s %s th=%s %s\n", stamp, bBefore ? "BEFORE" : "AFTER ", std::to_string(thread).c_str(),
                 description.c_str());
    std::fclose(file);
}

uint8_t TryRelaxSpecialHeuristics(TChessboard& node)
{
    WriteTryRelaxSpecialHeuristicsLog(node, true);
    TAfterLine after(node);
    if (!node.m_pContext)
        return 0;
    TSolveState& st = SolveStateOf(node);
    st.m_bGuardedFiguresDropped = 0;
    st.m_bAllowPreselectKeySquares = 0;
    if (!st.m_bLetRelaxHeuristics) {
        node.m_specialHeuristics = 0;
        node.m_heurParams = 0;
        return 0;
    }
    if ((node.m_shPliesLeft & 1) == 0) {
        if (!node.m_pParent)
            return 0;
        // The parent's step may use this node's slot as scratch.
        const TChessboard saved = node;
        const uint8_t result = TryRelaxSpecialHeuristics(*node.m_pParent);
        const TChessboard& parent = *node.m_pParent;
        node = saved;
        node.m_specialHeuristics = result ? parent.m_specialHeuristics : 0;
        Commit(node);
        return result;
    }
    ++st.m_nRelaxationStep;
    bool bGuardRestored = false;
    if (st.m_bGuardedFiguresSuspended) {
        st.m_bGuardedFiguresSuspended = 0;
        node.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
        bGuardRestored = true;
    }
    if (st.m_bSwapGuardedAndKeyFigure) {
        if (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
            node.m_specialHeuristics = (node.m_specialHeuristics & ~SH_DONTLETFIGUREUNBLOCK) | SH_KEYWHITEFIGURE;
            Commit(node);
            return 1;
        }
        node.m_specialHeuristics = (node.m_specialHeuristics | SH_DONTLETFIGUREUNBLOCK) & ~SH_KEYWHITEFIGURE;
        st.m_bSwapGuardedAndKeyFigure = 0;
    }
    const uint8_t result =
        (node.m_specialHeuristics & SH_FINDFORCEDMATE) ? RelaxForcedMate(node, st) : WalkLadder(node, st, bGuardRestored);
    Commit(node);
    return result;
}

bool SwitchFindForcedMateToExtEdge(TChessboard& node)
{
    if (!node.m_pContext)
        return false;
    TSolveState& st = SolveStateOf(node);
    if (!st.m_bFFMInitialEdgePass || !(node.m_specialHeuristics & SH_FINDFORCEDMATE))
        return false;
    st.m_SavedSHMask = node.m_specialHeuristics;
    node.m_specialHeuristics = (node.m_specialHeuristics & ~(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) |
                               SH_KEEPKINGWITHINEXTEDGE;
    Commit(node);
    return true;
}

std::pair<uint64_t, uint64_t> CountSpecialHeuristicsRelaxations(TChessboard& node, bool bStopWithoutEdge)
{
    std::pair<uint64_t, uint64_t> counts {0, 0};
    if (!node.m_pContext)
        return counts;
    TSolveState& st = SolveStateOf(node);
    const TChessboard savedNode = node;
    // The fields are saved by value: a TSolveState copy would own copies of
    // the per-first-move vectors, and assigning it back would leave the
    // state pointing into them after the copy is gone.
    const auto savedFields = std::make_unique<TSolveStateFields>(st);
    TSearchProblem* problem = node.m_pProblem;
    uint8_t savedSafeMode = 0;
    uint64_t savedTicks[TSearchProblem::RELAXATION_TICK_ENTRIES] = {};
    if (problem) {
        savedSafeMode = problem->m_bSafeMode;
        for (int i = 1; i < TSearchProblem::RELAXATION_TICK_ENTRIES; ++i)
            savedTicks[i] = problem->m_RelaxationTicks[i].load();
    }
    SwitchFindForcedMateToExtEdge(node);
    // Each step weakens the mask or a parameter; the bound only guards
    // against a ladder that would not end.
    for (int guard = 0; guard < 1000; ++guard) {
        const uint8_t result = TryRelaxSpecialHeuristics(node);
        if (result == 0)
            break;
        ++counts.first;
        if (result & RELAXED_TIME_DEPENDENT)
            ++counts.second;
        if (bStopWithoutEdge && !(node.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)))
            break;
    }
    node = savedNode;
    static_cast<TSolveStateFields&>(st) = *savedFields;
    if (problem) {
        problem->m_bSafeMode = savedSafeMode;
        for (int i = 1; i < TSearchProblem::RELAXATION_TICK_ENTRIES; ++i)
            problem->m_RelaxationTicks[i].store(savedTicks[i]);
    }
    return counts;
}

bool HasWhiteMateThreat(TChessboard& node)
{
    // White's move, Black's pass and the mate must fit in the plies left.
    if (!node.m_pContext || node.m_shPliesLeft < 3)
        return false;
    TMove moves[MAX_MOVES];
    const int count = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, count); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker < 0 && IsMateInOneAfterBlackPass(child))
            return true;
    }
    return false;
}

uint8_t CountWhiteMobileFigures(TChessboard& node, uint8_t a, uint8_t b)
{
    if (!node.m_pContext)
        return 0;
    int x = -1;
    if (node.m_pParent && node.m_lastMove.m_from == node.m_lastMove.m_to && node.m_pParent->m_blackKingChecker >= 0 &&
        node.m_pParent->m_blackKingChecker < 64)
        x = node.m_pParent->m_blackKingChecker;
    if (node.m_whiteKingChecker >= 0) {
        TMove moves[MAX_MOVES];
        const int king = MakeSquare(node.m_whiteKingFile, node.m_whiteKingRank);
        uint8_t n = node.GenerateWhiteMovesFromSquare(king, moves);
        n = FilterLegalWhiteMoves(node, moves, n);
        if (n == 0)
            return 0;
        TLegalWhiteMoves walk(node, moves, n);
        if (walk.Next())
            return CountWhiteMobileFiguresAfterBlackPass(walk.Child(), a, b);
    }
    const TBoardSolveFields& st = node.m_pContext->Fields();
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhitePiece(node.m_squares[s]))
            continue;
        if (s < 48 && node.m_squares[s + 8] == BLACK_PAWN && st.m_guardedFigures.m_nCount > 0 &&
            IsSquareCoveredByGuardedFigure(node, s + 8))
            continue;
        if (s == x) {
            ++count;
            continue;
        }
        TMove moves[MAX_MOVES];
        uint8_t n = node.GenerateWhiteMovesFromSquare(s, moves);
        if (n == 1 && (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
            const int t = moves[0].m_to;
            bool bGuarded = false;
            for (uint8_t g : node.m_dontLetFigureUnblockSquares)
                bGuarded = bGuarded || g == t;
            if (bGuarded && EvaluateBlackPieceMobility(node, t) == 0 && IsSquareAttackedByBlackExceptKing(node, t & 7, t >> 3))
                continue;
        }
        if (n && FilterLegalWhiteMoves(node, moves, n) > 0)
            ++count;
    }
    return count;
}

bool RemoveMinorPiecesFromGuardedFigures(TChessboard& node)
{
    if (!node.m_pContext)
        return false;
    TSolveState& st = SolveStateOf(node);
    TGuardedFigureList& list = st.m_guardedFigures;
    if (list.m_nCount <= 1 || (node.m_pProblem && node.m_pProblem->m_bPrecalcMode.load()))
        return false;
    int minors = 0;
    bool bQueen = false;
    uint8_t others[8];
    uint8_t otherRoots[8];
    int nOthers = 0;
    for (int i = 0; i < list.m_nCount && i < 8; ++i) {
        const uint8_t s = list.m_currentSquares[i];
        const TPieceCode code = s < 64 ? node.m_squares[s] : TPieceCode {EMPTY};
        if (code == BLACK_BISHOP || code == BLACK_KNIGHT) {
            ++minors;
            continue;
        }
        bQueen = bQueen || code == BLACK_QUEEN;
        others[nOthers] = s;
        otherRoots[nOthers++] = list.m_rootSquares[i];
    }
    if (!bQueen || minors == 0)
        return false;
    // Ascending order of the squares kept.
    for (int i = 1; i < nOthers; ++i)
        for (int j = i; j > 0 && others[j - 1] > others[j]; --j) {
            std::swap(others[j - 1], others[j]);
            std::swap(otherRoots[j - 1], otherRoots[j]);
        }
    st.m_nGuardedFiguresSaved = list.m_nCount;
    std::fill(std::begin(node.m_dontLetFigureUnblockSquares), std::end(node.m_dontLetFigureUnblockSquares), NO_SQUARE);
    list.m_nCount = 0;
    for (int i = 0; i < nOthers; ++i) {
        list.m_currentSquares[i] = others[i];
        list.m_rootSquares[i] = otherRoots[i];
        node.m_dontLetFigureUnblockSquares[i] = others[i];
        ++list.m_nCount;
    }
    st.m_bGuardedFiguresSearchFlag = 0;
    return true;
}
