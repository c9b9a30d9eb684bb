#pragma once
// The body of the main mate search, included by the translation units that
// instantiate it for one level kind.  See MainMateSearch.h for the contract.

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
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/RegisterKey.h"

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

// A stop addressed to this worker (or all), confirmed under the spin flag.
inline bool IsStopForWorker(TSearchProblem& problem, const TSolveState& st)
{
    if (problem.m_nCommand.load() != CMD_STOP)
        return false;
    TSpinFlagGuard guard(problem.m_SpinFlag);
    return problem.StopAppliesTo(st.m_nWorkerId);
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

// Puts back the command that was in force before the jump.  A stop that
// refuses it ends the node only when it is addressed to this worker; another
// worker's stop is not this node's to wait for, and abandoning the node for
// it would pass a "no mate" up that nobody proved.
inline bool ConsumeJump(TChessboard& node, TSearchProblem& problem, const TSolveState& st)
{
    return RestoreCommandAfterJump(node) || !(st.m_nAbortLevel.Get() > 1 || IsStopForWorker(problem, st));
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

// Postpones the move at `last` after a jump: mode 1 swaps it with the next
// one, any other mode moves it to the end of the list.
inline void PostponeMove(TMove* moves, int count, int last, uint8_t mode)
{
    if (last + 1 >= count)
        return;
    if (mode == 1) {
        std::swap(moves[last], moves[last + 1]);
        return;
    }
    const TMove postponed = moves[last];
    std::memmove(moves + last, moves + last + 1, sizeof(TMove) * static_cast<size_t>(count - last - 1));
    moves[count - 1] = postponed;
}

// The progress display only polls these fields, so they are written without
// ordering: a full fence at every move of every node costs time for nothing.
inline void PublishPlyList(TSolveState& st, uint16_t plies, TMove* moves, int count)
{
    st.m_PlyMoveCount[plies].Set(static_cast<uint8_t>(count));
    st.m_PlyMoveList[plies].Set(moves);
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
        return static_cast<int>(child.CountBlackKingFlightSquares());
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
    const int a = child.CollectWhiteAttackersOfBlackKingZone();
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
    return node.CountBlackKingFlightSquares() < 4;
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
        return om::kQuick;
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

// Held by the first-move scheduler: the step waits, unless aborted or
// stopped (false: the node must leave).
inline bool WaitWhileHeld(TSearchProblem* pProblem, const TSolveState& st)
{
    while (st.m_nAbortLevel.Get() != 0) {
        if (st.m_nAbortLevel.Get() > 1 || (pProblem && IsStopForWorker(*pProblem, st)))
            return false;
        platform::SleepMs(10);
    }
    return true;
}

// How one Black reply leaves the step: answered by a mate, still open for the
// next test, weighed by the best-defence root and passed over, or ending the
// node.
enum class TReplyStep { Answered, Open, Next, End };

template <class K>
struct TWhiteNodeEntry;

// One Black-to-move node's search once it has plies left: its replies batch
// by batch (all at once and ordered, or piece by piece near the leaves), each
// reply settled by the temporary register, a precalculated table, a quick
// test or the White step below it.
template <class K>
struct TBlackNodeSearch {
    TChessboard& node;
    TSolveState& st;
    TSearchProblem* const pProblem;
    const uint16_t r;
    // The best-defence root's records reach the problem on every way out.
    [[no_unique_address]] TDefenceBookOf<K> book;
    const bool bFull;
    TMove replies[MOVE_LIST_SIZE];
    uint8_t count = 0;
    uint64_t pendingMen = 0; // the piece mode's black men still to visit
    bool bMenSifted = false; // those that cannot move are out of pendingMen
    bool bMorePieces = false;
    bool bLegalReply = false;
    // With two plies left every reply's White node asks the leaf memo, whose
    // table misses the caches: the line of each reply is asked for ahead,
    // from the node's packed squares and the reply alone.  These are packed
    // at the first line asked for: many nodes have no reply to make.
    bool bPrefetchesMemo = false;
    bool bMemoBaseMade = false;
    TMemoReplyBase memoBase;
    move_maker::TBlackRefusalTest refusals;
    uint32_t aheadWord = 0; // the reply whose refusal was told ahead
    bool bAheadKnown = false, bAheadRefused = false;

    TBlackNodeSearch(TChessboard& n, TSolveState& state)
        : node(n), st(state), pProblem(n.m_pProblem), r(n.m_shPliesLeft), book(n), bFull(UsesFullReplyGeneration(n)), refusals(n)
    {
        // Where the White nodes are not decided by their squares the memo
        // is not asked.
        bPrefetchesMemo = r == 2 && !(n.m_moveFlags & MF_ONE_COLOR_MASK) && !(n.m_specialHeuristics & SH_SINGLEQUEENMATE);
    }

    // The batches in turn; the node is mated when every reply was answered.
    TSearchResult Run()
    {
        TSearchResult answer;
        if (EndsAtFirstBatch(answer))
            return answer;
        const TShownPlyEntry shownReplies(st, r);
        for (;;) {
            if (EndsInBatch(answer))
                return answer;
            if (!bMorePieces)
                break;
            if (!bMenSifted) {
                pendingMen &= BlackMenThatMayMove(node);
                bMenSifted = true;
            }
            bMorePieces = NextBlackPieceBatch(node, refusals, pendingMen, bMenSifted, replies, count);
            AppendPassReply(node, replies, count);
            if (!count)
                break;
        }
        const TSearchResult usual = bLegalReply || node.m_blackKingChecker >= 0 ? SR_MATE : SR_NO_MATE;
        if constexpr (K::KeepsDefenceBook)
            return book.Result(usual);
        return usual;
    }

    // ---- The replies.

    // The first batch: every reply, ordered; the replies to a check; or the
    // moves of the first black man that has any.  True with the node's answer
    // when the ordering settles the node.
    bool EndsAtFirstBatch(TSearchResult& answer)
    {
        if (!bFull) {
            if (node.m_blackKingChecker >= 0) {
                count = node.GenerateBlackMovesOutOfCheck(replies);
            } else {
                pendingMen = geometry::SquaresWithBit(node.m_squares, COLOR_BLACK);
                bMorePieces = NextBlackPieceBatch(node, refusals, pendingMen, bMenSifted, replies, count);
                AppendPassReply(node, replies, count);
            }
            return false;
        }
        count = GenerateBlackMovesBySquare(node, replies);
        // The pass goes after the ordering, which knows nothing of it.
        if (count && replies[count - 1].m_from == replies[count - 1].m_to)
            --count;
        const int ordered = OrderReplies<OrderingMemberOf<K>()>(node, count, replies);
        if (ordered < 0) {
            answer = AnswerOfFailedOrdering(ordered);
            return true;
        }
        count = static_cast<uint8_t>(ordered);
        if (r + 1 == node.m_shPliesAtRoot)
            TestFirstReplyPin(node, st);
        AppendPassReply(node, replies, count);
        return false;
    }

    // The ordering's own searches ended without an order: a jump above them,
    // a stop, a doubt, or a repetition that may reach above the node.
    TSearchResult AnswerOfFailedOrdering(int ordered)
    {
        if (pProblem && pProblem->m_nCommand.load() == CMD_JUMP && IsJumpOrStopForWorker(*pProblem, st) &&
            st.m_pOrderingRoot && st.m_pOrderingRoot->m_shPliesLeft < pProblem->m_wJumpLevel)
            return SR_NO_MATE;
        if constexpr (K::KeepsDefenceBook)
            book.Discard();
        if (ordered == SR_NOT_SEARCHED) {
            if constexpr (K::Log)
                LogMoveResult(node, SR_NO_MATE);
            return SR_NO_MATE;
        }
        if (ordered == SR_DOUBTFUL) {
            if constexpr (K::Log)
                LogMoveResult(node, SR_DOUBTFUL);
            return SR_DOUBTFUL;
        }
        if (st.m_NeededDepth[r] > r) {
            RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
            return static_cast<TSearchResult>(ordered);
        }
        return SR_DOUBTFUL;
    }

    // One batch, published for the progress display and the ordering.  True
    // with the node's answer when a reply or a command ends the node.
    bool EndsInBatch(TSearchResult& answer)
    {
        PublishPlyList(st, r, replies, count);
        for (int i = 0; i <= count; ++i) {
            // The control block is looked at before each reply and once more
            // after the last one of a batch.
            if (pProblem && IsCommandOrHoldPending() && EndsAtCommand(i, answer))
                return true;
            if (i >= count)
                break;
            const bool bRefused = IsRefusedUnmade(i);
            if (bPrefetchesMemo)
                PrefetchMemoLinesAtReply(i, bRefused);
            if (EndsAtReply(i, bRefused, answer))
                return true;
        }
        return false;
    }

    // Most of these nodes end at their first reply, so its line is asked
    // for only as it is made, and the next reply's only once a reply was
    // answered; from then on each reply's line is asked for while the one
    // before it runs.
    // A reply refused unmade asks for nothing; the next reply's refusal,
    // told here, is kept for its turn.
    void PrefetchMemoLinesAtReply(int i, bool bRefused)
    {
        if (i <= 1 && !bRefused)
            PrefetchMemoLine(replies[i]);
        if (i > 0 && i + 1 < count) {
            aheadWord = replies[i + 1].AsWord();
            bAheadKnown = true;
            bAheadRefused = !bFull && refusals.Refuses(replies[i + 1]);
            if (!bAheadRefused)
                PrefetchMemoLine(replies[i + 1]);
        }
    }

    void PrefetchMemoLine(const TMove& reply)
    {
        if (!bMemoBaseMade) {
            PrepareMemoReplyBase(node.m_squares, memoBase);
            bMemoBaseMade = true;
        }
        PrefetchMateInOneMemoAfterBlackMove(memoBase, node.m_squares, reply);
    }

    // The piece mode's replies are made with their legality tested, and
    // near the leaves most of those the maker refuses are a pinned man's:
    // they are told from the node's own board, before the copy and the make.
    // The full generation's replies are all legal.  A refusal told ahead
    // is known by the reply's word, which stays right when the list changes.
    bool IsRefusedUnmade(int i)
    {
        if (bFull)
            return false;
        if (bAheadKnown && replies[i].AsWord() == aheadWord)
            return bAheadRefused;
        return refusals.Refuses(replies[i]);
    }

    // The control block's poll finds nothing to do while the command is to
    // run and no hold or abort is set: that is looked at here, without a call.
    bool IsCommandOrHoldPending() const
    {
        return pProblem->m_nCommand.load() != CMD_RUN || st.m_nAbortLevel.Get() != 0;
    }

    // A stop ends the node; a jump above it too, and a jump at it postpones
    // the reply just searched (i is the next to try).
    bool EndsAtCommand(int& i, TSearchResult& answer)
    {
        const TControlPoll poll = PollSearchControl(*pProblem, st);
        answer = SR_NO_MATE;
        if (poll == TControlPoll::Stop) {
            if constexpr (K::KeepsDefenceBook)
                book.Discard();
            return true;
        }
        if (poll != TControlPoll::Jump)
            return false;
        if (r < pProblem->m_wJumpLevel)
            return true;
        if (pProblem->m_byJumpManner != 0 && i > 0) {
            PostponeMove(replies, count, i - 1, pProblem->m_byJumpManner);
            --i;
            PublishPlyList(st, r, replies, count);
        }
        return !ConsumeJump(node, *pProblem, st);
    }

    // ---- One reply.

    // Reply i: made on the child (unless refused unmade), then settled by the
    // register, a table or a quick test, or searched.  An answered promotion passes over Black's
    // other promotions on the same squares.  True with the node's answer when
    // the reply ends the node.
    bool EndsAtReply(int& i, bool bRefused, TSearchResult& answer)
    {
        if constexpr (K::KeepsDefenceBook)
            if (book.SkipsKnownRefutation(replies[i]))
                return false;

        if (bRefused)
            return false;
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        // The full generation's replies are legal, and so is a man's move
        // the refusal test let through: the maker need not test it again.
        const bool bLegal = bFull || move_maker::ClassifyUnmadeBlackMove(node, reply) == move_maker::TUnmadeBlackMove::ManMove;
        const TBlackMoveResult made = child.MakeBlackMove(reply, bLegal, refusals.KnownOccupied());
        if (made == BLACK_MOVE_REFUSED)
            return false;
        if constexpr (K::Log)
            LogMoveTried(child, reply, made != BLACK_MOVE_REFUTES);
        bLegalReply = true;
        PublishPlyIndex(st, r, i);
        if constexpr (K::KeepsDefenceBook) {
            book.StartReply(replies[i]);
            if (made == BLACK_MOVE_REFUTES) {
                book.NoteHopelessReply(replies[i]);
                answer = SR_NO_MATE;
                return !book.IsRoot();
            }
        } else if (made == BLACK_MOVE_REFUTES) {
            answer = SR_NO_MATE;
            return true;
        }
        KeepZugzwangTrianglesWhereTheyHold(child);
        TradeBlackBishopForPass(node, child);

        TReplyStep step = LooksUpRegister(child, i, answer);
        if (step == TReplyStep::Open && !LeavesQuickTestsOut(child))
            step = RunsQuickTests(child);
        if (step == TReplyStep::Open)
            step = SearchesReply(child, i, answer);
        if (step != TReplyStep::Answered)
            return step == TReplyStep::End;

        if constexpr (K::KeepsDefenceBook)
            book.FinishReply();
        if ((replies[i].m_flags & 0x1F) && st.m_bPromotionCapture) {
            st.m_bPromotionCapture = 0;
            i = DropPromotionDuplicates(replies, count, i);
            PublishPlyList(st, r, replies, count);
        }
        return false;
    }

    // The zugzwang triangles hold below the reply only while its position
    // still matches theirs.
    void KeepZugzwangTrianglesWhereTheyHold(TChessboard& child) const
    {
        if ((node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES) && !child.IsZugzwangTriangleMatch(st.m_zugzwangTriangle)) {
            child.m_specialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
            child.m_heurParams = child.ComputeHeurParams();
        }
    }

    // The temporary register: a mate it knows answers the reply, an escape it
    // knows ends the node (the best-defence root weighs it and goes on).
    TReplyStep LooksUpRegister(TChessboard& child, int i, TSearchResult& answer)
    {
        if (r <= 2 || !MayLookUp(child, st))
            return TReplyStep::Open;
        // Only a mate within the reply's own plies answers it: a longer one
        // would let the node above store its mate at too short a depth.
        const int8_t found = static_cast<int8_t>(LookUpNode(child, child.m_shPliesLeft, 0));
        if (found > 0) {
            bool bTaken;
            if constexpr (K::KeepsDefenceBook)
                bTaken = book.TakesRegisterMate(child, st);
            else
                bTaken = !pProblem->m_bDefenceAnalysis.load() || st.m_bQuickerMateMode ||
                         CountRegisterHits(*pProblem, child, K::CreditsProofCount);
            if (!bTaken)
                return TReplyStep::Open;
            if constexpr (K::Log)
                LogMessage(child, "Mate found (pos.in temp.reg.)");
            return TReplyStep::Answered;
        }
        if (found == 0 || (found == -1 && node.m_passState < PASS_FINAL)) {
            // The best-defence root weighs the escape the register knows
            // like one its search finds, and goes on: every escape of the
            // root is marked and reported, and one the register happens to
            // know first must not hide the others.
            if constexpr (K::KeepsDefenceBook) {
                if (book.IsRoot()) {
                    book.WeighsFailure(replies[i], found);
                    return TReplyStep::Next;
                }
                book.FinishReply();
            }
            if constexpr (K::Log) {
                st.m_nDoubtReason = found;
                LogMoveResult(child, found);
            }
            answer = found;
            return TReplyStep::End;
        }
        return TReplyStep::Open;
    }

    // The quick tests are left out under the zugzwang triangles, and where a
    // table of the child's material exists: the full search meets it there.
    static bool LeavesQuickTestsOut(TChessboard& child)
    {
        if (child.m_specialHeuristics & SH_ZUGZWANGTRIANGLES)
            return true;
        if (!(child.m_nodeFlags & NF_PRECALCULATED) || !IsFreeOfCastlingAndEnPassant(child))
            return false;
        TGlobalRegisterUse table = TGlobalRegister::GetForPositionTypeAtNode(child);
        return static_cast<bool>(table);
    }

    // The quick test of the reply: the quick node test before the final
    // pass, then a shortest-mate solver by a bound from the black king's room.
    TReplyStep RunsQuickTests(TChessboard& child)
    {
        const uint8_t quick = RunQuickerMateSolver<K>(child, node.m_passState < PASS_FINAL ? 0xFFFF : ChooseQuickerMateBound(child));
        if (!quick)
            return TReplyStep::Open;
        if constexpr (K::KeepsDefenceBook)
            book.MarkQuick();
        if constexpr (K::Log)
            if (st.m_bAdditionalPlies)
                LogMessage(child, "QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
        return TReplyStep::Answered;
    }

    // The White step below the reply; an escape ends the node, a repetition
    // ends it with the needed depth when that reaches above it.
    TReplyStep SearchesReply(TChessboard& child, int i, TSearchResult& answer)
    {
        // The White node below starts from a clean level: a repetition met
        // under an earlier reply, which was mated all the same, is no need of
        // this reply's.
        st.m_NeededDepth[r] = 0;
        const TSearchResult result = SearchWhiteStep(child);
        if (result > 0)
            return TReplyStep::Answered;
        if constexpr (K::Log)
            if (result == 0 || result == SR_DOUBTFUL || result == SR_NOT_SEARCHED)
                LogMoveResult(child, result);
        if constexpr (K::KeepsDefenceBook)
            if (book.WeighsFailure(replies[i], result))
                return TReplyStep::Next;
        if (result == SR_NO_MATE || result == SR_DOUBTFUL || result == SR_NOT_SEARCHED) {
            answer = result;
        } else if (st.m_NeededDepth[r] > r) {
            RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
            answer = result;
        } else {
            answer = node.m_passState == PASS_HEURISTICS ? SR_DOUBTFUL : SR_NO_MATE;
        }
        return TReplyStep::End;
    }

    // Near the root a reply that completes a figure blockade is searched
    // first with the figures kept from unblocking, then plainly.
    TSearchResult SearchWhiteStep(TChessboard& child)
    {
        // Most replies leave White one ply, where the node's entry always
        // settles it: that is done here, without the White node's frame.
        if (child.m_shPliesLeft == 1)
            return TWhiteNodeEntry<typename K::ReplySearch>(child, K::ReplyLookUp).SettleWithOnePly();
        const uint16_t played = static_cast<uint16_t>(node.m_shPliesAtRoot - r);
        if (!(r >= 17 && played < 7 && st.m_bFigureBlockadeSwitch && child.DoesLastMoveCompleteFigureBlockade()))
            return FindMateNode<typename K::ReplySearch>(child, K::ReplyLookUp);
        const uint32_t mask = child.m_specialHeuristics, params = child.m_heurParams;
        child.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
        child.m_heurParams = child.ComputeHeurParams();
        TSearchResult result = FindMateNode<typename K::ReplySearch>(child, K::ReplyLookUp);
        child.m_specialHeuristics = mask;
        child.m_heurParams = params;
        if (result <= 0)
            result = FindMateNode<typename K::ReplySearch>(child, K::ReplyLookUp);
        return result;
    }
};
} // namespace main_search

// ---------------------------------------------------------------------------
// The Black-to-move step.

template <class K>
TSearchResult FindMateForAllReplies(TChessboard& node)
{
    using namespace main_search;
    TSolveState& st = SolveStateOf(node);
    if (!WaitWhileHeld(node.m_pProblem, st))
        return SR_NO_MATE;
    if (node.m_shPliesLeft == 0)
        return node.m_blackKingChecker < 0 ? SR_NO_MATE : (node.CanBlackEscapeCheck() ? SR_NO_MATE : SR_MATE);
    TBlackNodeSearch<K> search(node, st);
    return search.Run();
}

template <class K>
TSearchResult FindMateForAllRepliesWithRetry(TChessboard& node)
{
    TSolveState& st = SolveStateOf(node);
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    const uint8_t preTry = st.m_bKingOnEdgePreTry;

    ++st.m_nKingOnEdgePreTryNesting;
    node.m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
    st.m_bKingOnEdgePreTry = 1;
    node.m_heurParams = node.ComputeHeurParams();
    TSearchResult result = FindMateForAllReplies<K>(node);
    --st.m_nKingOnEdgePreTryNesting;

    if (result <= 0) {
        node.m_specialHeuristics = mask;
        node.m_heurParams = params;
        st.m_bKingOnEdgePreTry = preTry;
        result = FindMateForAllReplies<K>(node);
    }
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    st.m_bKingOnEdgePreTry = preTry;
    return result;
}

// ---------------------------------------------------------------------------
// The White-to-move step.

namespace main_search {

// The state of one White node that its steps share.
struct TWhiteNode {
    TMove moves[MOVE_LIST_SIZE];
    uint8_t count = 0;
    uint8_t savedCount = 0;
    int firstIndex = 0;
    bool bMoreMoves = true;
    uint8_t nextSquare = 0;
    int restricted = 0;  // moves cut or narrowed by a heuristic, doubtful replies
    int repetitions = 0; // moves whose search needed more depth
    bool bRelaxation = false;
    uint8_t schedulerHint = 0;
    TSearchMoveList* pShared = nullptr;
    uint8_t moveSource = 0;
    bool bGenerated = false; // the list came from the node's own generation
};

// Every White move of the node: the men square by square, or the replies to
// a check.
inline void GenerateAllWhiteMoves(TChessboard& node, TWhiteNode& w)
{
    w.count = GenerateWhiteMovesBySquare(node, w.moves);
    w.bMoreMoves = false;
}


// SH_SEASNAKE has done its work when White's previous move took a black pawn
// that no black pawn behind it on its file replaces and a watched white man
// beside that file has a free way to promotion.
inline bool HasSeaSnakeDoneItsWork(TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent || !parent->m_pParent || node.m_whiteKingChecker != NO_CHECK)
        return false;
    const TMove previous = parent->m_lastMove;
    if (previous.m_from == previous.m_to || parent->m_pParent->m_squares[previous.m_to] != BLACK_PAWN)
        return false;
    for (int s = previous.m_to; s < 56; s += 8)
        if (node.m_squares[s] == BLACK_PAWN)
            return false;
    return HasWatchedPieceFreePathAhead(node, previous.m_to);
}

// Extra levels opened by the nodes of this process, and the places reserved
// while a node decides; with the running root solves they must leave the
// processor cores enough.
inline std::atomic<int64_t> g_nExtraLevelDrivers{0};
inline std::atomic<int64_t> g_nExtraLevelReservations{0};

enum class TLevelOpening { None, Level, Extra, LastWorker };

// How a White move handed to the first-move scheduler ended: its own answer
// came (Answered), the node has its mate, the node must leave (Stop), the
// answer comes later and what had come was collected (Collected), or the
// move could not be submitted and is searched in the node's thread (Failed).
enum class TSubmission { Answered, Mate, Stop, Collected, Failed };

// The node's side of the first-move scheduler for one batch of its White
// moves (scheduler levels only): each move's Black step runs in a slot of its
// own; answers that come late are collected while further moves are
// submitted and at the end of the batch.  Closing the batch, or the node's
// exit, destroys the scheduler, which ends every slot.
template <bool kLog>
class TSchedulerBatch {
public:
    TSchedulerBatch(TChessboard& node, TWhiteNode& w, TSolveState& st)
        : m_node(node), m_w(w), m_st(st), m_pProblem(node.m_pProblem), m_nPlies(node.m_shPliesLeft)
    {
    }

    // A scheduler for the batch; true when the node must end with no result
    // (a hold or command for this worker asked it).  Without memory the node
    // searches its moves itself.
    bool Open()
    {
        bool bStop = false;
        try {
            m_pScheduler = CreateNodeScheduler(m_node, m_w.schedulerHint, bStop);
            if (m_pScheduler && !m_pSlotMoves)
                m_pSlotMoves = std::make_unique<TMove[]>(TFirstMoveScheduler::kSlots);
        } catch (const std::bad_alloc&) {
            m_pScheduler.reset(); // searched without a scheduler
        }
        if (bStop)
            return true;
        m_bInUse = m_pScheduler != nullptr;
        return false;
    }
    void Close()
    {
        m_pScheduler.reset();
        m_bInUse = false;
    }
    bool Exists() const { return m_pScheduler != nullptr; }
    // Moves go to the scheduler (not when the node searches on by itself).
    bool InUse() const { return m_pScheduler && m_bInUse; }
    // The move that gave the node its mate, after a Mate.
    const TMove& MateMove() const { return m_mateMove; }
    // The submitted move's own answer, after Answered.
    TSearchResult SubmittedAnswer() const { return m_submittedAnswer; }

    // Hands the move at index i (made on child) to the scheduler.
    TSubmission Submit(TChessboard& child, int i)
    {
        if (const int first = m_pScheduler->FirstRunningSlot(); first >= 0)
            m_st.m_PlyMoveIndexShown[m_nPlies].store(static_cast<uint8_t>(first));
        const uint8_t count = static_cast<uint8_t>(m_w.count);
        bool bRefused = false;
        bool bSubmitted = m_pScheduler->SubmitTask(child, static_cast<uint8_t>(i), count, bRefused);
        for (int retry = 0; !bSubmitted && retry < 3; ++retry) {
            if (m_pScheduler->IsStopRequested())
                return TSubmission::Stop;
            if (bRefused)
                if (TAggregatedTemporaryChessboardRegister* pRegister = m_pProblem->m_TempRegister.get())
                    EmptySomeDataWhenRegisterFull(*pRegister, 1);
            bSubmitted = m_pScheduler->SubmitTask(child, static_cast<uint8_t>(i), count, bRefused);
        }
        if (!bSubmitted) {
            // Room comes back as the running slots end; this move is then
            // searched here.
            if (m_pScheduler->FirstRunningSlot() >= 0) {
                const TSubmission collected = Collect([] { return false; }, true);
                if (collected != TSubmission::Collected)
                    return collected;
            }
            return TSubmission::Failed;
        }
        m_pSlotMoves[i] = child.m_lastMove;
        int8_t answer = m_pScheduler->WaitForResults(static_cast<uint8_t>(i));
        if (i == 0 && (m_pProblem->m_bPreselectionMark.load() || m_st.m_bForkedOnRequest)) {
            // From now on the node searches its moves itself; this slot is
            // awaited to its answer.
            m_bInUse = false;
            while (answer == SR_NOT_SEARCHED) {
                if (IsStopped())
                    return TSubmission::Stop;
                answer = m_pScheduler->WaitForResults(0);
            }
            if (IsStopped())
                return TSubmission::Stop;
            return TakeSlotAnswer(0, answer) ? TSubmission::Mate : TSubmission::Collected;
        }
        if (answer == SR_NOT_SEARCHED)
            return Collect([&] { return i + 1 < m_w.count; }, true);
        if (answer <= SR_DEPTH_PROBLEM)
            RaiseNeededDepth(m_st, m_nPlies, m_pScheduler->GetSlotNeededDepth(static_cast<uint8_t>(i)));
        m_submittedAnswer = answer;
        return TSubmission::Answered;
    }

    // The end of the batch: every slot still out is awaited (Mate or Collected).
    TSubmission CollectAll() { return Collect([] { return false; }, false); }

private:
    bool IsStopped() const
    {
        return m_st.m_nAbortLevel.Get() >= 2 || (m_pProblem && IsStopForWorker(*m_pProblem, m_st));
    }

    // One slot's answer; true when it gives the node its mate (m_mateMove).
    bool TakeSlotAnswer(int q, int8_t answer)
    {
        if (const uint8_t mating = m_pScheduler->m_nMatingSlot.load()) {
            m_mateMove = m_pSlotMoves[answer == SR_MATE ? q : mating - 1];
            if constexpr (kLog)
                if (TChessboard* pSlotNode = m_pScheduler->GetSlotNode(static_cast<uint8_t>(q)))
                    LogMoveResult(*pSlotNode, SR_MATE);
            return true;
        }
        if (answer <= SR_DEPTH_PROBLEM) {
            RaiseNeededDepth(m_st, m_nPlies, m_pScheduler->GetSlotNeededDepth(static_cast<uint8_t>(q)));
            RaiseNeededDepth(m_st, m_nPlies + 1, m_st.m_NeededDepth[m_nPlies]);
            ++m_w.repetitions;
        } else if (answer == SR_DOUBTFUL) {
            ++m_w.restricted;
        } else if (answer > 0) {
            m_mateMove = m_pSlotMoves[q];
            return true;
        }
        return false;
    }

    // Waits for the slots the scheduler names until it names none: Mate,
    // Stop (only with bChecks) or Collected.
    template <class TMorePending>
    TSubmission Collect(const TMorePending& morePending, bool bChecks)
    {
        for (int q = m_pScheduler->PickNextSlot(morePending()); q >= 0; q = m_pScheduler->PickNextSlot(morePending())) {
            const int8_t answer = m_pScheduler->WaitForResults(static_cast<uint8_t>(q));
            if (bChecks && IsStopped())
                return TSubmission::Stop;
            if (TakeSlotAnswer(q, answer))
                return TSubmission::Mate;
        }
        return TSubmission::Collected;
    }

    TChessboard& m_node;
    TWhiteNode& m_w;
    TSolveState& m_st;
    TSearchProblem* m_pProblem;
    const int m_nPlies;
    std::unique_ptr<TFirstMoveScheduler> m_pScheduler;
    std::unique_ptr<TMove[]> m_pSlotMoves; // the White move of each slot
    bool m_bInUse = false;
    TMove m_mateMove = NO_MOVE;
    TSearchResult m_submittedAnswer = SR_NOT_SEARCHED;
};

// Whether the node spreads its moves over a multithreading level: within the
// problem's levels when every gate holds; beyond them as an extra level for
// the last running worker, or where free processor cores allow.
inline TLevelOpening DecideLevelOpening(const TChessboard& node, const TWhiteNode& w, TSolveState& st)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    const int r = node.m_shPliesLeft;
    if (!pProblem || !(r >= 13 || (r >= 11 && (node.m_nodeFlags & NF_MANY_PIECES))))
        return TLevelOpening::None;
    const bool bPrecalc = pProblem->m_bPrecalcMode.load() != 0;
    const int levels = pProblem->m_byLevels;
    const int p = (node.m_shPliesAtRoot - r) / 2;
    const bool bGates = !st.m_bQuickerMateMode && !st.m_bTestMode && r < node.m_shPliesAtRoot && w.moveSource == 0 &&
                        w.count >= 2 && !w.bMoreMoves && st.m_nBlockPawnsPly == 0xFFFF &&
                        !(node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES) && st.m_nOrderingNesting == 0 &&
                        st.m_nPreselectionNesting == 0 && !pProblem->m_bDefenceAnalysis.load();
    if (p <= levels - 1 + (bPrecalc ? 1 : 0))
        return bGates ? TLevelOpening::Level : TLevelOpening::None;
    if (!pProblem->m_bDynamicLevels || bPrecalc)
        return TLevelOpening::None;
    if (st.m_bLastWorker.load() && r >= 21 && st.m_bLastWorkerLevelClaimed.exchange(1) == 0)
        return TLevelOpening::LastWorker;
    const int heavy = node.m_nWhiteQueens + node.m_nWhiteRooks;
    if (!(r >= 19 || (r == 17 && heavy + endgame_material::WhiteOfficers(node) >= 3) || p == levels) || !pProblem->m_bDeepDynamicLevels || !bGates)
        return TLevelOpening::None;
    const int64_t cores = ProcessorCoreCount.load();
    auto load = [] { return g_nExtraLevelDrivers.load() + 2 * g_nRunningRootSolves.load() + g_nExtraLevelReservations.load(); };
    if (load() >= cores)
        return TLevelOpening::None;
    g_nExtraLevelReservations.fetch_add(1);
    const bool bGranted = load() <= cores;
    if (bGranted)
        g_nExtraLevelDrivers.fetch_add(1);
    g_nExtraLevelReservations.fetch_sub(1);
    return bGranted ? TLevelOpening::Extra : TLevelOpening::None;
}

// The precalculated table of the node's material, where the node may ask it
// (deep inside a quicker-mate search a packed table only in a fresh small
// ending): true with its answer when the table knows the position.
inline bool ProbePrecalculatedTable(TChessboard& node, TSolveState& st, TSearchResult& answer)
{
    // Most nodes have no table of their material: they are told here,
    // without the call.
    if (!(node.m_nodeFlags & NF_PRECALCULATED))
        return false;
    const int16_t v = LookUpTableMateLength(node, MayQuickerMateSearchReadTable);
    if (v < 0)
        return false;
    const uint16_t r = node.m_shPliesLeft;
    answer = SR_NO_MATE;
    if (v > 0) {
        if (v <= r) {
            answer = SR_MATE;
        } else {
            const uint16_t a = st.m_nAdditionalPlies;
            if (st.m_bQuickerMateMode && a && v <= r + 2 * a) {
                st.m_bAdditionalPlies = 1;
                answer = SR_MATE;
            }
        }
    }
    return true;
}

// The temporary register's answer for the node, when it has one the node may
// take: true with the answer.
template <class K>
inline bool ProbeTemporaryRegister(TChessboard& node, TSolveState& st, TSearchResult& answer)
{
    if (!MayLookUp(node, st))
        return false;
    TSearchProblem* pProblem = node.m_pProblem;
    const uint16_t r = node.m_shPliesLeft;
    const uint16_t a = st.m_bQuickerMateMode ? st.m_nAdditionalPlies : 0;
    const int8_t found = static_cast<int8_t>(LookUpNode(node, r, a ? static_cast<uint16_t>(r + 2 * a) : 0));
    if (found < -1 || (found == -1 && !short_solvers::MayTakeNoMateUnderHeuristics(node)) ||
        !(!pProblem->m_bDefenceAnalysis.load() || st.m_bQuickerMateMode || CountRegisterHits(*pProblem, node, K::CreditsProofCount)))
        return false;
    if constexpr (K::Log) {
        st.m_nDoubtReason = found != 0 ? -1 : 0;
        LogMoveResult(node, found);
    }
    if (found == REGISTER_LONGER_MATE) {
        st.m_bAdditionalPlies = 1;
        answer = SR_MATE;
    } else {
        answer = found;
    }
    return true;
}

// The node's candidate moves, one batch at a time: a list handed over by
// another thread, the special heuristics' own lists, the men square by
// square, or every move preselected.  SR_MATE when the preselection already
// shows a mate, else 0.
inline TSearchResult GenerateWhiteBatch(TChessboard& node, TWhiteNode& w, TSolveState& st, uint8_t passMode)
{
    const uint16_t r = node.m_shPliesLeft;
    w.firstIndex = 0;
    if (w.moveSource >= 3 && st.m_pSharedList) {
        w.pShared = st.m_pSharedList;
        w.count = w.pShared->m_nCount;
        std::copy(w.pShared->m_Moves, w.pShared->m_Moves + w.count, w.moves);
        w.firstIndex = w.pShared->GetNextMoveIndex();
        st.m_nMoveSource = 0;
        w.bMoreMoves = false;
        return 0;
    }
    if ((w.moveSource == 1 || w.moveSource == 2) && st.m_pPendingMoves) {
        w.count = st.m_nPendingMoveCount;
        std::copy(st.m_pPendingMoves, st.m_pPendingMoves + w.count, w.moves);
        st.m_nMoveSource = 0;
        w.bMoreMoves = false;
        return 0;
    }
    constexpr uint32_t kSpecial = SH_ZUGZWANG | SH_SEASNAKE | SH_KEYWHITEFIGURE | SH_ZUGZWANGTRIANGLES | SH_ONECOLORPLAYPOSSIBLE;
    uint32_t& mask = node.m_specialHeuristics;
    if (mask & kSpecial) {
        w.bMoreMoves = false;
        w.schedulerHint = 0;
        if (mask & SH_ZUGZWANGTRIANGLES) {
            w.count = GetTriangleQueenMoves(node, w.moves);
            if (w.count)
                ++w.restricted;
            else
                GenerateAllWhiteMoves(node, w);
            return 0;
        }
        if ((mask & SH_SEASNAKE) && HasSeaSnakeDoneItsWork(node)) {
            mask &= ~SH_SEASNAKE;
            node.m_heurParams = node.ComputeHeurParams();
            w.bMoreMoves = true;
        } else if (mask & SH_SEASNAKE) {
            bool bMate = false;
            w.count = GenerateWhiteMovesWithHeuristics(node, w.moves, bMate);
            if (bMate)
                return SR_MATE;
            // At White's second move the moves of the key structure's wider
            // set come first, whatever became of the key set since.
            const TSearchProblem* pProblem = node.m_pProblem;
            if (pProblem && node.m_shPliesAtRoot == r + 2 && !pProblem->m_setMainSearchMoves.empty())
                w.count = PrependMovesFromSet(node, w.moves, w.count, pProblem->m_setMainSearchMoves);
            ++w.restricted;
            return 0;
        } else if (mask & SH_ZUGZWANG) {
            w.count = CollectIndicationMoves(node, w.moves);
            if (w.count || r > 13) {
                ++w.restricted;
                return 0;
            }
            GenerateAllWhiteMoves(node, w);
            mask &= ~SH_ZUGZWANG;
            node.m_heurParams = node.ComputeHeurParams();
            return 0;
        } else if (mask & SH_KEYWHITEFIGURE) {
            // While the key figure stands on its line only its forcing
            // checks are tried: without one the node fails under the
            // heuristic, doubtful.
            ++w.restricted;
            if (r > 7 && FindKeyLinePiece(node).m_square < 64) {
                w.count = GenerateChecksForcingReturn(node, w.moves);
                return 0;
            }
        } else if (passMode) {
            ++w.restricted;
        }
        w.bMoreMoves = true;
    }
    // Standard generation.
    const bool q = r == 9 ||
                   (r == 11 && !(node.m_nodeFlags & NF_MANY_PIECES) && node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nBlackBishops < 4) ||
                   (r == 13 && (node.m_nodeFlags & NF_PRESELECTED)) || (r == 7 && node.m_nWhiteQueens >= 3);
    bool k = node.m_passState == PASS_FINAL && r <= 15;
    bool bPerPiece = r < 9 && !q;
    constexpr uint32_t kEdge = SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE;
    if (!bPerPiece && q && (mask & kEdge)) {
        if (r < 9)
            bPerPiece = true;
        else if ((SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 3 ? 1 : 0) + endgame_material::WhiteOfficers(node) >= 4)
            k = true;
        else
            bPerPiece = true;
    }
    if (bPerPiece) {
        uint8_t n = 0;
        w.bMoreMoves = node.GenerateWhiteMovesFrom(w.moves, n, w.nextSquare);
        w.count = n;
        return 0;
    }
    GenerateAllWhiteMoves(node, w);
    w.bGenerated = true;
    if (!(mask & SH_USEBLOCKBLACKPAWNSLEVEL)) {
        if (k) {
            w.count = ScoreAndSortWhiteMoves(node, w.moves, w.count);
        } else {
            uint8_t bMate = 0;
            const uint8_t generated = w.count;
            w.count = PreselectWhiteMoves(node, w.count, w.moves, &bMate, &w.schedulerHint, q ? 1 : 0, &w.bRelaxation);
            if (bMate)
                return SR_MATE;
            // Moves the preselection leaves out under the node's heuristics
            // make a failing node doubtful: its no-mate holds only under them.
            if (w.count < generated && node.m_specialHeuristics)
                ++w.restricted;
        }
        if (!q && st.m_bTriangleSet && node.IsZugzwangTriangleMatch(st.m_zugzwangTriangle))
            PutTriangleQueenMovesFirst(node, w.count, w.moves);
    }
    w.savedCount = w.count;
    return 0;
}

// A command met before move i of the node: a stop ends the node, a jump to a
// node above ends it with the answer that makes the jump go on, and a jump at
// the node postpones or skips moves (i is the next to try).  True with the
// node's answer when the node ends.
inline bool EndsAtCommand(TChessboard& node, TWhiteNode& w, TSolveState& st, TSearchProblem& problem, int& i,
                          TSearchResult& answer)
{
    const uint16_t r = node.m_shPliesLeft;
    const TControlPoll poll = PollSearchControl(problem, st);
    answer = SR_NO_MATE;
    if (poll == TControlPoll::Stop)
        return true;
    if (poll != TControlPoll::Jump)
        return false;
    const int level = problem.m_wJumpLevel;
    if (r < level) {
        answer = level - r == 1 ? SR_MATE : SR_NO_MATE;
        return true;
    }
    if (problem.m_byJumpManner != 0 && i > 0) {
        PostponeMove(w.moves, w.count, i - 1, problem.m_byJumpManner);
        --i;
        PublishPlyList(st, r, w.moves, w.count);
    }
    const uint8_t jumpCount = problem.m_byJumpCount;
    const TMove target = problem.m_JumpMove;
    if (!ConsumeJump(node, problem, st))
        return true;
    if (jumpCount > 1) {
        i = std::min(i + jumpCount - 1, w.count - 1);
    } else if (jumpCount == 0) {
        for (int j = i + 1; j < w.count; ++j)
            if (w.moves[j] == target) {
                i = j;
                break;
            }
    }
    return false;
}

// The node's moves handed to the threads of a new multithreading level when
// the node opens one.  True with the node's answer, stored as the level found
// it, unless no worker could be started (the node then searches its moves).
template <bool kLog, int kLevelKind, class TStore, class TStoreUnderHeuristics>
inline bool RunLevelHandOver(TChessboard& node, TWhiteNode& w, TSolveState& st, char bTempRegLookup,
                             const TStore& storeResult, const TStoreUnderHeuristics& storeUnderHeuristics,
                             TSearchResult& answer)
{
    const TLevelOpening opening = DecideLevelOpening(node, w, st);
    if (opening == TLevelOpening::None)
        return false;
    TSearchProblem* pProblem = node.m_pProblem;
    const uint16_t r = node.m_shPliesLeft;
    const bool bExtra = opening == TLevelOpening::Extra;
    const bool bPoolIds = bExtra || opening == TLevelOpening::LastWorker;
    g_nRunningSearchThreads.fetch_sub(1);
    const TSearchResult driven = RunFindMateLevelThreads(node, w.count, w.moves, bTempRegLookup, bPoolIds, kLog, kLevelKind);
    g_nRunningSearchThreads.fetch_add(1);
    if (driven == SR_DEPTH_PROBLEM)
        RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
    if (bExtra)
        g_nExtraLevelDrivers.fetch_sub(1);
    if (opening == TLevelOpening::LastWorker)
        st.m_bLastWorkerLevelClaimed.store(0);
    if (driven == SR_NO_WORKER_THREADS)
        return false;
    answer = driven;
    if (IsStopForWorker(*pProblem, st) || (w.moveSource >= 2 && driven <= 0))
        return true;
    if (driven >= 0) {
        storeResult(r, driven > 0);
        return true;
    }
    if (driven == SR_DOUBTFUL || (node.m_specialHeuristics && node.m_passState < PASS_FINAL && !pProblem->m_bSafeMode))
        storeUnderHeuristics();
    return true;
}

// What a White node knows of itself when it is entered, and its entry steps:
// the answers known already, the shallow nodes, the retry with the black king
// kept on the edge, the progress report with the stop of a watched first
// move, and the extra-bishop proof.  It holds references and a few numbers
// only, so a node that ends here costs no more than the checks it runs.
template <class K>
struct TWhiteNodeEntry {
    TChessboard& node;
    TSolveState& st;
    TSearchProblem* const pProblem;
    const char bTempRegLookup;
    const uint16_t r;
    // The proof-node count as the node found it, and its level's entries.
    const uint64_t proofCountAtEntry;
    const int level;
    const uint16_t played;
    // The Black steps below may retry with the black king kept on the edge.
    bool bEdgeRetryAllowed = false;
    uint8_t passMode = 0;

    TWhiteNodeEntry(TChessboard& n, char bLookup)
        : node(n), st(SolveStateOf(n)), pProblem(n.m_pProblem), bTempRegLookup(bLookup), r(n.m_shPliesLeft),
          proofCountAtEntry((K::CountsProofNodes || K::RecordsMateProofCount) && n.m_pProblem
                                ? n.m_pProblem->m_nProofNodeCount.load()
                                : 0),
          level(std::min<int>(r / 2, PROOF_COUNT_LEVELS - 1)), played(static_cast<uint16_t>(n.m_shPliesAtRoot - r))
    {
    }

    // The entry steps in their order; true with the node's answer when one
    // of them settles the node.
    bool SettlesAtEntry(TSearchResult& answer)
    {
        if (KnowsAnswer(answer) || SettlesShallowNode(answer) || SettlesByEdgeRetry(answer))
            return true;
        if (StopsForWatchedMove()) {
            answer = SR_NO_MATE;
            return true;
        }
        if (ProvesByExtraBishop()) {
            answer = SR_MATE;
            return true;
        }
        return false;
    }

    // The entry steps of a node with one ply left, which always settle it:
    // the answer known already, or the mate in one.
    TSearchResult SettleWithOnePly()
    {
        TSearchResult answer;
        if (!KnowsAnswer(answer))
            SettlesShallowNode(answer);
        return answer;
    }

    // The precalculated table of the node's material, then the temporary
    // register.
    bool KnowsAnswer(TSearchResult& answer)
    {
        if constexpr (!K::EntryProbes)
            return false;
        if (ProbePrecalculatedTable(node, st, answer))
            return true;
        if (!bTempRegLookup && !K::AlwaysLooksUp)
            return false;
        if (ProbeTemporaryRegister<K>(node, st, answer))
            return true;
        if (UsesNoMateMemo<K>(node, st) && IsNoMateRemembered(node, r)) {
            answer = SR_NO_MATE;
            return true;
        }
        return false;
    }

    // Node counting, and the nodes with one ply left (none at all cannot
    // occur, but ends the node with no mate).
    bool SettlesShallowNode(TSearchResult& answer)
    {
        if constexpr (K::CountsProofNodes)
            if (pProblem)
                ProofNodeCountAtEntry(level) = pProblem->m_nProofNodeCount.load();
        if (r <= 3 && pProblem) {
            CountSearchedNode(node);
            if constexpr (K::CountsProofNodes) {
                pProblem->m_nProofNodeCount.fetch_add(1);
                ++st.m_nProofNodesCounted;
            }
        }
        if (r == 1) {
            if constexpr (K::EntryProbes) {
                answer = FindMateInOneMemoized(node) ? SR_MATE : SR_NO_MATE;
            } else {
                // The mate-recording node names its mate in one too.
                answer = FindMateInOneRecordingMove(node) ? SR_MATE : SR_NO_MATE;
                if (answer == SR_MATE)
                    st.m_movePrecheck = st.m_moveMateFound;
            }
            return true;
        }
        if (r == 0) [[unlikely]] {
            answer = SR_NO_MATE;
            return true;
        }
        return false;
    }

    // Near the root, with the black king on the edge in a position of the
    // fallback's kind, the level search with the king kept there may prove
    // the mate at once.
    bool SettlesByEdgeRetry(TSearchResult& answer)
    {
        bEdgeRetryAllowed = r > 16 && played <= 9 && node.m_passState < PASS_FINAL &&
                            !((node.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && st.m_bKingOnEdgePreTry) &&
                            node.BlackKingEdgeDistance() == 0;
        if (!bEdgeRetryAllowed || !IsHeuristicsFallbackPosition(node))
            return false;
        answer = RetryLevelSearch<K::LevelKind, K::Log>(node);
        return answer > 0;
    }

    // Progress, at every sixteenth ply from 9 on, and the stop of a watched
    // first move: true when the node must leave.
    bool StopsForWatchedMove()
    {
        if ((r & 15) != 9 || !(r == 9 || played >= 9))
            return false;
        ReportProgress(node);
        return pProblem && (!pProblem->m_WatchedFirstMoves.empty() || pProblem->m_pFoundMovesBuffer) &&
               !PostStopForWatchedMove(*pProblem, st);
    }

    // With Black's right to pass standing in for a bishop, White's knights
    // may prove the mate on the squares of the bishop Black does not have.
    bool ProvesByExtraBishop()
    {
        passMode = node.m_moveFlags & MF_ONE_COLOR_MASK;
        if constexpr (K::EntryProbes)
            return (passMode == 1 || passMode == 2) && node.m_nWhiteKnights && !AreWhiteKnightsGuardingBlackKingZone(node) &&
                   TestExtraBishopSquares<K::LevelKind, K::Log>(node);
        return false;
    }
};

// One White node's search past its entry steps: the candidate moves batch by
// batch, the multithreading level, the move loop (with the first-move
// scheduler where the node's level uses one) and the end of the node.
template <class K>
struct TWhiteNodeSearch : TWhiteNodeEntry<K> {
    using TWhiteNodeEntry<K>::node;
    using TWhiteNodeEntry<K>::st;
    using TWhiteNodeEntry<K>::pProblem;
    using TWhiteNodeEntry<K>::bTempRegLookup;
    using TWhiteNodeEntry<K>::r;
    using TWhiteNodeEntry<K>::proofCountAtEntry;
    using TWhiteNodeEntry<K>::level;
    using TWhiteNodeEntry<K>::bEdgeRetryAllowed;
    using TWhiteNodeEntry<K>::passMode;

    bool& bRecorded;
    TWhiteNode w;
    const TShownPlyEntry shownMoves;
    // The repetition test of the children, with what they share found once.
    const TChildRepetitions childRepetitions;
    // The slot every child of the node is made in.
    TChessboard& childSlot;
    // The first-move scheduler of the batch (scheduler levels only); the
    // node's exits destroy it, which ends every slot.
    TSchedulerBatch<K::Log> batch;

    TWhiteNodeSearch(const TWhiteNodeEntry<K>& entry, bool& recorded)
        : TWhiteNodeEntry<K>(entry), bRecorded(recorded), shownMoves(entry.st, entry.r),
          childRepetitions(entry.node), childSlot(ChildSlotOf(entry.node)), batch(node, w, st)
    {
        w.moveSource = st.m_nMoveSource;
    }

    // The node's batches of candidate moves, each searched to its end, and
    // the end of the node once no batch is left.
    TSearchResult Run()
    {
        for (;;) {
            if (const TSearchResult early = GenerateWhiteBatch(node, w, st, passMode); early > 0)
                return early;
            for (;;) {
                TSearchResult answer;
                if (SearchesBatch(answer))
                    return answer;
                if (w.bMoreMoves)
                    break;
                // The end of the node may search the list once more with a
                // relaxed mask.
                if (EndsNode(answer))
                    return answer;
            }
        }
    }

    // ---- The stores and the mate of the node.

    // The best-defence analysis records with each store what the node's proof
    // took (key 0 for the main table).
    void RecordCount(bool bStored, bool bUnderHeuristics, bool bMate = false)
    {
        if constexpr (K::CountsProofNodes || K::RecordsMateProofCount) {
            if (bStored && pProblem && (K::CountsProofNodes || bMate))
                pProblem->RecordSubtreeSize(bUnderHeuristics ? node.m_specialHeuristics : 0,
                                            bUnderHeuristics ? node.m_heurParams : 0, node, proofCountAtEntry);
        }
    }
    void StoreResult(uint16_t plies, bool bMate)
    {
        if (!bMate)
            RememberNoMateWhereNotRegistered(plies);
        RecordCount(short_solvers::StoreResult(node, plies, bMate), false, bMate);
    }
    // A no-mate the squares-only table would take, kept in the thread's memo
    // where the node uses it.
    void RememberNoMateWhereNotRegistered(uint16_t plies)
    {
        if (plies == r && UsesNoMateMemo<K>(node, st) && short_solvers::IsResultFitForStore(node, true))
            RememberNoMate(node, plies);
    }
    void StoreUnderHeuristics() { RecordCount(short_solvers::StoreNoMateUnderHeuristics(node), true); }

    // A White move that works: the node's mate, stored also for the other
    // pieces Black could have promoted to when the move takes the new piece.
    TSearchResult ProvenBy(TMove move)
    {
        if (!K::EntryProbes || (node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES))
            st.m_movePrecheck = move;
        bRecorded = true;
        const uint16_t depth = short_solvers::ProvenMateDepth(node, r);
        if (node.m_pParent && (node.m_lastMove.m_flags & 0x1F)) {
            st.m_bPromotionCapture = move.m_to == node.m_lastMove.m_to ? 1 : 0;
            if (st.m_bPromotionCapture) {
                const uint8_t square = node.m_lastMove.m_to;
                const TPieceCode promoted = node.m_squares[square];
                uint8_t kinds[4];
                const uint8_t n = BuildPromotionKindList(promoted, kinds);
                for (uint8_t j = 0; j < n; ++j) {
                    node.m_squares[square] = static_cast<TPieceCode>(COLOR_BLACK | kinds[j]);
                    short_solvers::StoreResult(node, depth, true);
                }
                node.m_squares[square] = promoted;
            }
        }
        StoreResult(depth, true);
        return SR_MATE;
    }

    // ---- One batch.

    // The multithreading level, else the move loop over the batch.  True with
    // the node's answer when the batch ends the node.
    bool SearchesBatch(TSearchResult& answer)
    {
        // Every level kind opens its levels; the workers run the node's own
        // kind.  (The best-defence analysis opens none: its per-level counts
        // belong to one thread.)
        if (RunLevelHandOver<K::Log, K::LevelKind>(
                node, w, st, bTempRegLookup, [this](uint16_t plies, bool bMate) { StoreResult(plies, bMate); },
                [this] { StoreUnderHeuristics(); }, answer))
            return true;
        if constexpr (K::UsesScheduler) {
            batch.Close();
            if (r >= kSchedulerLevelMinPlies && IsSchedulerLevel(node, w.schedulerHint) && batch.Open()) {
                answer = SR_NO_MATE;
                return true;
            }
        }
        PublishPlyList(st, r, w.moves, w.count);
        // Every move of the batch is made on a copy of the node.  The problem
        // and the shared list are held in the loop: the searches of the moves
        // would have them read again at every move.
        const uint64_t occupied = geometry::OccupiedSquares(node.m_squares);
        TSearchProblem* const problem = pProblem;
        TSearchMoveList* const pShared = w.pShared;
        for (int i = w.firstIndex; i < w.count; i = NextIndex(pShared, i)) {
            if (problem && problem->m_nCommand.load() != CMD_RUN && EndsAtCommand(node, w, st, *problem, i, answer))
                return true;
            if (SettlesMove(i, occupied, answer))
                return true;
        }
        if (batch.Exists()) {
            // The end of the batch: every slot still out is awaited.
            if (batch.InUse() && batch.CollectAll() == TSubmission::Mate) {
                answer = ProvenBy(batch.MateMove());
                return true;
            }
            batch.Close();
        }
        w.count = 0;
        return false;
    }

    // The next move of the batch: a level worker draws it from the list it
    // shares with its siblings.
    static int NextIndex(TSearchMoveList* pShared, int i) { return pShared ? static_cast<int>(pShared->GetNextMoveIndex()) : i + 1; }

    // ---- One White move.

    // Move i of the batch (`occupied` the node's occupied squares): the king
    // move that recedes, the child, the repetition test, the heuristic
    // cut-offs, the Black step and what its answer does to the node.  True
    // with the node's answer when the move ends the node.
    bool SettlesMove(int i, uint64_t occupied, TSearchResult& answer)
    {
        if constexpr (K::CountsProofNodes)
            if (pProblem)
                ProofNodeCountAtMove(level) = pProblem->m_nProofNodeCount.load();
        TMove move = w.moves[i];
        if (RecedesFromBlackKing(move)) {
            ++w.restricted;
            return false;
        }
        TChessboard& child = CopyToSlot(node, childSlot);
        if (!child.MakeWhiteMove(move, occupied))
            return false;
        if constexpr (K::Log)
            LogMoveTried(child, move, true);
        if (RepeatsPosition(child) || IsCutOff(child, move))
            return false;

        PublishPlyIndex(st, r, i);
        // The level below keeps what earlier moves left there: every value
        // it holds was already raised into this level, so only a deeper
        // need of this move can change the node's answer.
        TSearchResult result;
        if (batch.InUse()) {
            const TSubmission submitted = batch.Submit(child, i);
            if (submitted == TSubmission::Stop) {
                answer = SR_NO_MATE;
                return true;
            }
            if (submitted == TSubmission::Mate) {
                answer = ProvenBy(batch.MateMove());
                return true;
            }
            if (submitted == TSubmission::Collected)
                return false;
            result = submitted == TSubmission::Answered ? batch.SubmittedAnswer() : SearchBlackStep(child);
        } else {
            result = SearchBlackStep(child);
        }
        return CombinesAnswer(child, move, result, answer);
    }

    // In the pass with heuristics, SH_DONTRECEDEBLACKKING skips a quiet move
    // of the white king away from the black king.
    bool RecedesFromBlackKing(const TMove& move) const
    {
        if (node.m_passState != PASS_HEURISTICS || !(node.m_specialHeuristics & SH_DONTRECEDEBLACKKING) ||
            node.m_squares[move.m_from] != WHITE_KING || node.m_squares[move.m_to] != EMPTY)
            return false;
        const int bk = node.BlackKingSquare();
        return SquareDistance(move.m_to, bk) > SquareDistance(move.m_from, bk);
    }

    // The move repeats a position that decides the node's answer: the
    // needed depth above the node names the repeated position.
    bool RepeatsPosition(TChessboard& child)
    {
        const TChessboard* repeated = childRepetitions.FindDeciding(node, child);
        if (!repeated)
            return false;
        RaiseNeededDepth(st, r + 1, repeated->m_shPliesLeft);
        ++w.repetitions;
        if constexpr (K::Log)
            LogMoveResult(child, SR_DEPTH_PROBLEM);
        return true;
    }

    // A heuristic of the pass declares the move unpromising: it is not
    // searched and the node becomes doubtful.
    bool IsCutOff(TChessboard& child, const TMove& move)
    {
        const int32_t cut = FindHeuristicCut(node, child, move);
        if (!cut)
            return false;
        ++w.restricted;
        if constexpr (K::Log) {
            st.m_nDoubtReason = cut;
            LogMoveResult(child, SR_DOUBTFUL);
        }
        return true;
    }

    // The Black step after a White move, in this thread.
    TSearchResult SearchBlackStep(TChessboard& child)
    {
        if (bEdgeRetryAllowed && IsBlackKingTrapped(child))
            return FindMateForAllRepliesWithRetry<K>(child);
        return FindMateForAllReplies<K>(child);
    }

    // What the Black step's answer does to the node: a mate ends it, a
    // doubtful answer or a repetition is counted.  True with the node's
    // answer when it ends the node.
    bool CombinesAnswer(TChessboard& child, const TMove& move, TSearchResult result, TSearchResult& answer)
    {
        if (result > 0) {
            if constexpr (K::Log)
                if (result == SR_MATE)
                    LogMoveResult(child, SR_MATE);
            if constexpr (K::CountsProofNodes) {
                // Only the working move's subtree counts: the nodes of the
                // moves tried before it here are taken off again (by a
                // subtraction, so what other threads count meanwhile stays).
                if (pProblem) {
                    const uint64_t refuted = ProofNodeCountAtMove(level) - ProofNodeCountAtEntry(level);
                    pProblem->m_nProofNodeCount.fetch_sub(refuted);
                    st.m_nProofNodesCounted -= refuted;
                }
            }
            answer = ProvenBy(move);
            return true;
        }
        if (result == SR_DOUBTFUL) {
            ++w.restricted;
        } else if (result <= SR_DEPTH_PROBLEM) {
            if (result == SR_DEPTH_PROBLEM && pProblem && IsStopForWorker(*pProblem, st)) {
                st.m_NeededDepth[r + 1] = static_cast<int16_t>(node.m_shPliesAtRoot);
                answer = SR_DEPTH_PROBLEM;
                return true;
            }
            RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
            ++w.repetitions;
        }
        return false;
    }

    // ---- The end of the node.

    // No move worked and no batch is left: the counts make the node's answer
    // and what it stores.  True with the answer; false when the node searches
    // its list once more without the figure-unblock restriction.
    bool EndsNode(TSearchResult& answer)
    {
        if (MustAbandon(pProblem, st)) {
            answer = SR_NO_MATE;
            return true;
        }
        if (IsQuickMode(node))
            return EndsQuickly(answer);
        answer = EndsExactly();
        return true;
    }

    // Outside safe mode a repetition or a cut makes the node doubtful, and it
    // is remembered as having no mate under its heuristics.
    bool EndsQuickly(TSearchResult& answer)
    {
        const bool bMayStore = w.moveSource < 2;
        TSearchResult result;
        if (w.repetitions) {
            result = SR_DEPTH_PROBLEM;
            ++w.restricted;
            RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
        } else {
            result = w.restricted ? SR_DOUBTFUL : SR_NO_MATE;
        }
        if (bMayStore) {
            if (w.restricted)
                StoreUnderHeuristics();
            else
                StoreResult(r, false);
        }
        if (w.bRelaxation && (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
            w.bRelaxation = false;
            node.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
            node.m_heurParams = node.ComputeHeurParams();
            w.count = w.savedCount;
            w.bMoreMoves = false;
            return false;
        }
        if constexpr (K::Log)
            LogMoveResult(node, result);
        answer = result;
        return true;
    }

    // In the final pass or safe mode a repetition counts against the node
    // only when it reaches above it, and a heuristic in the mask still makes
    // the answer doubtful.
    TSearchResult EndsExactly()
    {
        const bool bMayStore = w.moveSource < 2;
        const int needed = st.m_NeededDepth[r + 1];
        if (needed > r) {
            if constexpr (K::Log)
                LogMoveResult(node, SR_DEPTH_PROBLEM);
            RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
            return SR_DEPTH_PROBLEM;
        }
        if (!w.restricted && needed == 0) {
            if (bMayStore)
                StoreResult(r, false);
            if constexpr (K::Log)
                LogMoveResult(node, SR_NO_MATE);
            return SR_NO_MATE;
        }
        if (bMayStore) {
            if (node.m_specialHeuristics)
                StoreUnderHeuristics();
            else if (!w.restricted) {
                // A repetition inside the node's own subtree: no count.
                RememberNoMateWhereNotRegistered(r);
                short_solvers::StoreResult(node, r, false);
            }
        }
        if constexpr (K::Log)
            LogMoveResult(node, SR_DOUBTFUL);
        return (w.restricted || node.m_specialHeuristics) ? SR_DOUBTFUL : SR_NO_MATE;
    }
};

// The White node's search: its entry steps, then its moves.  bRecorded is
// set when the node's own move loop proved the mate and so knows its move.
template <class K>
TSearchResult SearchWhiteNode(TChessboard& node, char bTempRegLookup, bool& bRecorded)
{
    TWhiteNodeEntry<K> entry(node, bTempRegLookup);
    TSearchResult answer;
    if (entry.SettlesAtEntry(answer))
        return answer;
    TWhiteNodeSearch<K> search(entry, bRecorded);
    return search.Run();
}

} // namespace main_search

template <class K>
TSearchResult FindMateNode(TChessboard& node, char bTempRegLookup)
{
    bool bRecorded = false;
    const TSearchResult result = main_search::SearchWhiteNode<K>(node, bTempRegLookup, bRecorded);
    // A mate-recording node hands out its own mating move or none: a mate
    // that came another way (the retry, the preselection, a jump) leaves the
    // slot "no move", never a deeper node's.  With one ply left the mate in
    // one has named its move.
    if constexpr (!K::EntryProbes)
        if (result > 0 && !bRecorded && node.m_shPliesLeft != 1)
            SolveStateOf(node).m_movePrecheck = NO_MOVE;
    return result;
}
