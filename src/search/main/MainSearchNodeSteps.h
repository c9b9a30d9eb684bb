#pragma once
// The small steps the main mate search's Black and White nodes share: the
// register look-ups, the stop and jump tests, the published ply lists, the
// quicker-mate bounds and the reply batches near the leaves.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "board/makers/MoveMakerSteps.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/MovableMen.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/OneColourPlay.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "endgame/GlobalRegisterManager.h"
#include "platform/Ticks.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/common/MoveCutoffs.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/common/PieceChecks.h"
#include "search/main/PromotionKindList.h"
#include "search/main/IndicationMoves.h"
#include "search/runtime/WorkerHold.h"
#include "search/short/WhiteMoveScoring.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/main/TriangleQueenMoves.h"
#include "search/main/DefenceBookkeeping.h"
#include "search/main/MainMateSearch.h"
#include "search/main/MainSearchServices.h"
#include "search/main/MateInOneMemo.h"
#include "search/main/NoMateMemo.h"
#include "search/main/QuickerMateTries.h"
#include "search/main/QuickerMates.h"
#include "search/main/RootMoveTests.h"
#include "search/main/SchedulerHandOver.h"
#include "search/main/SeaSnakeGeneration.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/FoundMovesBuffer.h"
#include "search/runtime/MovesLogger.h"
#include "search/runtime/ShownPlyEntry.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/ProofNodeCounts.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/short/NodeTests.h"
#include "search/short/RegisterProbes.h"
#include "search/short/SafeChecks.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "settings/ProcessorCounts.h"
#include "board/nodetests/RegisterKey.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/scans/KingZone.h"

namespace main_search {

// The temporary-register look-up of a node under its heuristics, with the
// pass marker on the board while it runs; REGISTER_UNKNOWN when the node may
// not be looked up (its key is incomplete).
inline TRegisterLookupResult LookUpNode(TChessboard& node, uint16_t plies, uint16_t longerPlies)
{
    TAggregatedTemporaryChessboardRegister* pRegister = node.m_pProblem->m_TempRegister.get();
    if (!pRegister || !IsRegisterKeyComplete(node))
        return REGISTER_UNKNOWN;
    TPassMarkerGuard marker(node);
    // The register answers "longer mate" only for a second depth not above
    // the first; asked, as here, with the longer depth above the plies it
    // reports the mates within the plies alone (and the no-mates as LookUp).
    if (longerPlies > plies)
        return pRegister->LookUpWithLongerMate(plies, longerPlies, node.m_squares, node.m_specialHeuristics, node.m_heurParams);
    return pRegister->LookUp(plies, node.m_squares, node.m_specialHeuristics, node.m_heurParams);
}

// The look-up at the node's own plies, to a longer mate by the additional
// plies a quicker-mate search accepts.
inline TRegisterLookupResult LookUpNodeAtItsPlies(TChessboard& node, const TSolveState& st)
{
    const uint16_t r = node.m_shPliesLeft;
    const uint16_t a = st.m_bQuickerMateMode ? st.m_nAdditionalPlies : 0;
    return LookUpNode(node, r, a ? static_cast<uint16_t>(r + 2 * a) : 0);
}

// Register look-ups are made only below roots of more than 9 plies and at
// nodes with 3 plies or more (fewer when a quicker-mate search accepts
// additional plies).
inline bool MayLookUp(const TChessboard& node, const TSolveState& st)
{
    return node.m_pProblem && node.m_shPliesAtRoot > 9 &&
           (node.m_shPliesLeft >= 3 || (st.m_bQuickerMateMode && st.m_nAdditionalPlies > 0));
}

// The White nodes the thread's no-mate memo serves: those the register does
// not (below roots of 9 plies or fewer, with 3 plies or more left), in the
// plain search without its log, outside the quicker-mate search, whose
// nodes search beyond their plies, and the defence analysis, which counts
// every proof, and where the squares alone stand for the position.
template <class K>
inline bool UsesNoMateMemo(const TChessboard& node, const TSolveState& st)
{
    return K::LevelKind == 0 && !K::Log && node.m_pProblem && node.m_shPliesAtRoot <= 9 && node.m_shPliesLeft >= 3 &&
           !st.m_bQuickerMateMode && !st.m_bAdditionalPlies && node.OneColorPlayMode() == 0 &&
           !node.m_pProblem->m_bDefenceAnalysis.load() && IsRegisterKeyComplete(node);
}

// A jump or stop addressed to this worker (or all), read without the flag.
inline bool IsJumpOrStopForWorker(const TSearchProblem& problem, const TSolveState& st)
{
    return problem.JumpOrStopAppliesTo(st.m_nWorkerId);
}

// The node must leave without a result: a stop or jump for this worker, or
// an abort from its first-move scheduler.
inline bool MustAbandon(const TSearchProblem* pProblem, const TSolveState& st)
{
    return st.m_nAbortLevel.Get() > 1 || (pProblem && IsJumpOrStopForWorker(*pProblem, st));
}

// The first move this worker's root solve is trying is watched, or already
// published as a key: a stop for this worker is posted.  False when the node must leave (a stop for it is
// in force already, or an abort).  A command that refuses the stop (another
// worker's stop) is tried again a bounded number of times, with a pause in
// between, and then left alone: a stop nobody takes back must not hold this
// search, whose move is published already.
inline bool PostStopForWatchedMove(TSearchProblem& problem, TSolveState& st)
{
    const TMove tried = st.m_moveRootTried;
    const auto& watched = problem.m_WatchedFirstMoves;
    const TFoundMovesBuffer* pFound = problem.m_pFoundMovesBuffer;
    if (std::find(watched.begin(), watched.end(), tried) == watched.end() && !(pFound && IsMoveInFoundMovesBuffer(*pFound, tried)))
        return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (problem.RaiseCommand(CMD_STOP, st.m_nWorkerId)) {
            st.m_bStopClaimed.store(1);
            return true;
        }
        if (st.m_nAbortLevel.Get() > 1 || IsStopForWorker(problem, st))
            return false;
        platform::SleepMs(1);
    }
    return true;
}

inline void PublishPlyIndex(TSolveState& st, uint16_t plies, int index)
{
    st.m_PlyMoveIndex[plies].Set(static_cast<uint8_t>(index));
    st.m_PlyMoveIndexShown[plies].Set(static_cast<uint8_t>(index));
}

// The level above learns the need of the level below; it keeps a larger
// need it already holds (from a repetition of its own), which a plain copy
// would lose.
inline void RaiseNeededDepth(TSolveState& st, int slot, int value)
{
    if (st.m_NeededDepth[slot] < value)
        st.m_NeededDepth[slot] = static_cast<int16_t>(value);
}

// Quick mode: the first passes outside safe mode, where repetitions and cuts
// make a node doubtful rather than decide it.
inline bool IsQuickMode(const TChessboard& node)
{
    return !AreFinalPassRulesInForce(node);
}

// The quicker-mate look-up of the search kind: the best-defence analysis
// searches its tries by its own level search.
template <bool bLevel, int kBound>
inline uint8_t LookForQuickerMateBy(TChessboard& child)
{
    if constexpr (bLevel)
        return LookForQuickerMateLevel<kBound>(child);
    else
        return LookForQuickerMate<kBound>(child);
}

// The shortest-mate solvers by bound u in plies (the largest odd bound not
// above u); u = 0 or above 18 runs none.  The best-defence analysis uses
// its level forms.
template <class K = TPlainSearch>
inline uint8_t RunQuickerMateSolver(TChessboard& child, unsigned u)
{
    constexpr bool bLevel = K::LevelKind != 0;
    if (u == 0xFFFF)
        return bLevel ? QuickMateTestLevel(child) : QuickMateTest(child);
    if (u == 0 || u > 18)
        return 0;
    switch ((u - 1) | 1) {
    case 1: return LookForQuickerMate<1>(child);
    case 3: return LookForQuickerMateBy<bLevel, 3>(child);
    case 5: return LookForQuickerMateBy<bLevel, 5>(child);
    case 7: return LookForQuickerMateBy<bLevel, 7>(child);
    case 9: return LookForQuickerMateBy<bLevel, 9>(child);
    case 11: return LookForQuickerMateBy<bLevel, 11>(child);
    case 13: return LookForQuickerMateBy<bLevel, 13>(child);
    case 15: return LookForQuickerMateBy<bLevel, 15>(child);
    default: return LookForQuickerMateBy<bLevel, 17>(child);
    }
}

// The bound of the quick test of a reply in the final pass (plies).
inline unsigned ChooseQuickerMateBound(TChessboard& child)
{
    const uint16_t setting = static_cast<uint16_t>(child.m_pProblem ? child.m_pProblem->m_shShortMateDepth : -1);
    if (setting > 3)
        return setting;
    const int r = child.m_shPliesLeft;
    if (r <= 3)
        return 0;
    const int bk = child.BlackKingSquare();
    auto flights = [&] {
        board_scratch::TLiftedMan lifted(child, bk);
        return static_cast<int>(CountBlackKingFlightSquares(child));
    };
    if (r <= 13) {
        const int checkers = CanWhitePieceGiveCheck(child) ? 1 : 0;
        if (flights() > checkers + (child.m_nWhiteQueens ? 1 : 0))
            return 0;
        return std::max<unsigned>(setting == 0xFFFF ? 0 : setting, checkers + child.m_nWhiteQueens > 1 ? 5 : 3);
    }
    if (r <= 18)
        return setting;
    const int f = flights();
    const int a = CollectWhiteAttackersOfBlackKingZone(child);
    if (f > 1 || a < f + 5)
        return setting;
    if (FindMateInOne(child))
        return 1;
    if (IsMateInTwoByCheckOrThreat(child))
        return 13;
    return static_cast<unsigned>(std::min(13, 2 * (a - f) - 3));
}

// The generation mode of the Black step: all replies at once, ordered, or
// piece by piece near the leaves with much room for the black king.
inline bool UsesFullReplyGeneration(TChessboard& node)
{
    const int r = node.m_shPliesLeft;
    if (r > 4)
        return true;
    if (r < 4)
        return false;
    if (node.m_specialHeuristics)
        return true;
    board_scratch::TLiftedMan lifted(node, node.BlackKingSquare());
    return CountBlackKingFlightSquares(node) < 4;
}

// The next batch of the piece mode: the moves of the next black man among
// `men` (the node's black men not yet visited, lowest square first) that has
// any; false when none is left.  The node's men stand still while its
// replies are searched, so the set is read from the board once per node.
// Most nodes end in their first batch; those that go on visit the rest of
// their men, many of which cannot move, so these are sifted out once
// (`bSifted`): before the second batch, or as soon as a man a pin freezes
// is passed over, whose moves, all refused, are not generated.
inline bool NextBlackPieceBatch(const TChessboard& node, move_maker::TBlackRefusalTest& refusals, uint64_t& men, bool& bSifted, TMove* out,
                                uint8_t& count)
{
    while (men) {
        const int s = std::countr_zero(men);
        men &= men - 1;
        if (refusals.IsFrozenByPin(s)) [[unlikely]] {
            if (!bSifted) {
                men &= BlackMenThatMayMove(node);
                bSifted = true;
            }
            continue;
        }
        count = node.GenerateBlackMovesFromSquare(s, out);
        if (count)
            return true;
    }
    count = 0;
    return false;
}

// The pass reply, appended when Black may pass and is not in check.  The
// lists hold MOVE_LIST_SIZE moves, one more than any generator writes.
inline void AppendPassReply(const TChessboard& node, TMove* replies, uint8_t& count)
{
    if (!(node.m_moveFlags & MF_ONE_COLOR_MASK) || node.m_blackKingChecker >= 0)
        return;
    if (count >= MOVE_LIST_SIZE) [[unlikely]]
        return;
    const uint8_t king = static_cast<uint8_t>(node.BlackKingSquare());
    replies[count++] = PackMove(king, king);
}

// Black's answered promotion is followed by replies with the same squares
// (the other promotion pieces): those directly behind are skipped, later
// ones removed.  Returns the index of the last reply handled.
inline int DropPromotionDuplicates(TMove* replies, uint8_t& count, int i)
{
    const uint8_t from = replies[i].m_from, to = replies[i].m_to;
    int j = i + 1;
    while (j < count && replies[j].m_from == from && replies[j].m_to == to)
        ++j;
    const int skippedTo = j - 1;
    int w = j;
    for (int k = j; k < count; ++k)
        if (!(replies[k].m_from == from && replies[k].m_to == to))
            replies[w++] = replies[k];
    count = static_cast<uint8_t>(w);
    return skippedTo;
}


// The first Black reply level of a long problem: the white queen three
// squares from the black king on a diagonal, behind the lone black rook next
// to the king.  The sub-search from the queen's square after a Black pass
// may name the key square of the heuristic selection.
inline void TestFirstReplyPin(TChessboard& node, TSolveState& st)
{
    const int bk = node.BlackKingSquare(), q = node.m_lastMove.m_to;
    if (SquareDistance(node.WhiteKingSquare(), bk) != 2 || node.m_blackKingChecker != NO_CHECK || (node.m_specialHeuristics & SH_USEBLOCKBLACKPAWNSLEVEL) ||
        st.m_queenTargetSquare >= 0 || node.m_squares[q] != WHITE_QUEEN || SquareDistance(q, bk) != 3 ||
        std::abs((q & 7) - (bk & 7)) != std::abs((q >> 3) - (bk >> 3)) || endgame_material::WhiteOfficers(node) != 1 || node.m_nBlackRooks != 1 ||
        node.m_nBlackQueens || node.m_nBlackBishops || node.m_nBlackKnights)
        return;
    // White's only officer is the queen that has just moved: its square is
    // known whether or not the tracked squares are valid.
    const int queen = q;
    const int step = ((queen & 7) > (bk & 7) ? 1 : -1) + 8 * ((queen >> 3) > (bk >> 3) ? 1 : -1);
    uint8_t found[2];
    if (node.m_squares[bk + step] != BLACK_ROOK || node.m_squares[bk + 2 * step] != EMPTY ||
        node.FindBlackPieceAttackingSquare(queen & 7, queen >> 3, found))
        return;
    TChessboard& passed = CopyToChildSlot(node);
    passed.m_lastMove = PackMove(static_cast<uint8_t>(bk), static_cast<uint8_t>(bk));
    --passed.m_shPliesLeft;
    st.m_NeededDepth[passed.m_shPliesLeft + 1] = 0;
    if (CanWhitePieceGiveSafeCheck(passed, queen))
        st.m_queenTargetSquare = static_cast<int8_t>(queen);
}

// The reply ordering of each Black step: the best-defence root step reports
// the refutations it meets, the proofs below it order quickly.
template <class K>
constexpr TOrderingMember OrderingMemberOf()
{
    namespace om = ordering_members;
    if constexpr (K::LevelKind == 1)
        return K::Log ? om::kReportsLog : om::kReports;
    else if constexpr (K::LevelKind == 2)
        return K::Log ? om::kQuickLog : om::kQuick;
    else
        return K::Log ? om::kVerifyHeuristics1Log : om::kVerifyHeuristics1;
}

// In the pass with heuristics, a black bishop that can only shuffle on the
// colour White does not cover is replaced by Black's right to pass.
inline void TradeBlackBishopForPass(const TChessboard& node, TChessboard& child)
{
    if (node.m_passState == PASS_HEURISTICS)
        ApplyOneColourBishopReduction(child);
}

// The Black steps without the best-defence root's bookkeeping keep none.
struct TNoDefenceBookkeeping {
    explicit TNoDefenceBookkeeping(TChessboard&) {}
};
template <class K>
using TDefenceBookOf = std::conditional_t<K::KeepsDefenceBook, TDefenceBookkeeping, TNoDefenceBookkeeping>;

} // namespace main_search
