#pragma once
// The body of the main mate search, included by the translation units that
// instantiate it for one level kind.  See MainMateSearch.h for the contract.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "board/BoardScratch.h"
#include "board/EndgameMaterial.h"
#include "board/NodeStack.h"
#include "board/SpecialHeuristics.h"
#include "board/predicates/OneColourPlay.h"
#include "board/predicates/PawnRaceTests.h"
#include "endgame/GlobalRegisterManager.h"
#include "platform/Ticks.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/MoveCutoffs.h"
#include "search/heuristics/MoveTrialQueries.h"
#include "search/heuristics/KeyFigureFilter.h"
#include "search/heuristics/KeyWhiteFigure.h"
#include "search/heuristics/NodeHeuristics.h"
#include "search/heuristics/PositionTest.h"
#include "search/heuristics/Preselection.h"
#include "search/heuristics/ReplyOrdering.h"
#include "search/heuristics/TriangleQueenMoves.h"
#include "search/main/DefenceBookkeeping.h"
#include "search/main/MainMateSearch.h"
#include "search/main/MainSearchServices.h"
#include "search/main/QuickerMates.h"
#include "search/main/RootMoveTests.h"
#include "search/main/SchedulerHandOver.h"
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

namespace main_search {

// The temporary-register look-up of a node under its heuristics, with the
// pass marker on the board while it runs; REGISTER_UNKNOWN when the node may
// not be looked up (its key is incomplete).
inline TRegisterLookupResult LookUpNode(TChessboard& node, uint16_t plies, uint16_t longerPlies)
{
    TAggregatedTemporaryChessboardRegister* pRegister = node.m_pProblem->m_TempRegister.get();
    if (!pRegister || !node.IsRegisterKeyComplete())
        return REGISTER_UNKNOWN;
    TPassMarkerGuard marker(node);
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
// between, and then left alone.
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

inline void PublishPlyList(TSolveState& st, uint16_t plies, TMove* moves, int count)
{
    st.m_PlyMoveCount[plies].store(static_cast<uint8_t>(count));
    st.m_PlyMoveList[plies].store(moves);
}

inline void PublishPlyIndex(TSolveState& st, uint16_t plies, int index)
{
    st.m_PlyMoveIndex[plies].store(static_cast<uint8_t>(index));
    st.m_PlyMoveIndexShown[plies].store(static_cast<uint8_t>(index));
}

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
    case 1: return FindMateInOne(child) ? 1 : 0;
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

// The next batch of the piece mode: the moves of the next black man, from
// `next` on, that has any; false when none is left.
inline bool NextBlackPieceBatch(const TChessboard& node, int& next, TMove* out, uint8_t& count)
{
    for (; next < 64; ++next) {
        if (!(node.m_squares[next] & COLOR_BLACK))
            continue;
        count = node.GenerateBlackMovesFromSquare(next, out);
        if (count) {
            ++next;
            return true;
        }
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
    replies[count++] = MakeMove(king, king);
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
        st.m_sqSelectionKey != 255 || node.m_squares[q] != WHITE_QUEEN || SquareDistance(q, bk) != 3 ||
        std::abs((q & 7) - (bk & 7)) != std::abs((q >> 3) - (bk >> 3)) || endgame_material::WhiteOfficers(node) != 1 || node.m_nBlackRooks != 1 ||
        node.m_nBlackQueens || node.m_nBlackBishops || node.m_nBlackKnights || !node.m_bWhitePieceSquaresValid)
        return;
    const int queen = node.m_whiteQueenSquare;
    const int step = ((queen & 7) > (bk & 7) ? 1 : -1) + 8 * ((queen >> 3) > (bk >> 3) ? 1 : -1);
    uint8_t found[2];
    if (node.m_squares[bk + step] != BLACK_ROOK || node.m_squares[bk + 2 * step] != EMPTY ||
        node.FindBlackPieceAttackingSquare(queen & 7, queen >> 3, found))
        return;
    TChessboard& passed = CopyToChildSlot(node);
    passed.m_lastMove = MakeMove(static_cast<uint8_t>(bk), static_cast<uint8_t>(bk));
    --passed.m_shPliesLeft;
    st.m_NeededDepth[passed.m_shPliesLeft + 1] = 0;
    if (CanWhitePieceGiveSafeCheck(passed, queen))
        st.m_sqSelectionKey = static_cast<uint8_t>(queen);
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
} // namespace main_search

// ---------------------------------------------------------------------------
// The Black-to-move step.

template <class K>
TSearchResult FindMateForAllReplies(TChessboard& node)
{
    using namespace main_search;
    TSolveState& st = SolveStateOf(node);
    TSearchProblem* pProblem = node.m_pProblem;

    // Held by the first-move scheduler: wait, unless aborted or stopped.
    while (st.m_nAbortLevel.Get() != 0) {
        if (st.m_nAbortLevel.Get() > 1 || (pProblem && IsStopForWorker(*pProblem, st)))
            return SR_NO_MATE;
        platform::SleepMs(10);
    }

    const uint16_t r = node.m_shPliesLeft;
    if (r == 0)
        return node.m_blackKingChecker < 0 ? SR_NO_MATE : (node.CanBlackEscapeCheck() ? SR_NO_MATE : SR_MATE);
    // The best-defence root's records reach the problem on every way out.
    [[maybe_unused]] TDefenceBookOf<K> book(node);

    const bool bFull = UsesFullReplyGeneration(node);
    TMove replies[MOVE_LIST_SIZE];
    uint8_t count = 0;
    int nextSquare = 0;
    bool bMorePieces = false;
    bool bLegalReply = false;

    if (bFull) {
        count = GenerateBlackMovesBySquare(node, replies);
        // The pass goes after the ordering, which knows nothing of it.
        if (count && replies[count - 1].m_from == replies[count - 1].m_to)
            --count;
        const int ordered = OrderReplies<OrderingMemberOf<K>()>(node, count, replies);
        if (ordered < 0) {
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
        count = static_cast<uint8_t>(ordered);
        if (r + 1 == node.m_shPliesAtRoot)
            TestFirstReplyPin(node, st);
        AppendPassReply(node, replies, count);
    } else if (node.m_blackKingChecker >= 0) {
        count = node.GenerateBlackMovesOutOfCheck(replies);
    } else {
        bMorePieces = NextBlackPieceBatch(node, nextSquare, replies, count);
        AppendPassReply(node, replies, count);
    }

    const TShownPlyEntry shownReplies(st, r);
    for (;;) {
        PublishPlyList(st, r, replies, count);
        for (int i = 0; i <= count; ++i) {
            // The control block is looked at before each reply and once more
            // after the last one of a batch.
            if (pProblem) {
                const TControlPoll poll = PollSearchControl(*pProblem, st);
                if (poll == TControlPoll::Stop) {
                    if constexpr (K::KeepsDefenceBook)
                        book.Discard();
                    return SR_NO_MATE;
                }
                if (poll == TControlPoll::Jump) {
                    if (r < pProblem->m_wJumpLevel)
                        return SR_NO_MATE;
                    if (pProblem->m_byJumpManner != 0 && i > 0) {
                        PostponeMove(replies, count, i - 1, pProblem->m_byJumpManner);
                        --i;
                        PublishPlyList(st, r, replies, count);
                    }
                    if (!ConsumeJump(node, *pProblem, st))
                        return SR_NO_MATE;
                }
            }
            if (i >= count)
                break;
            if constexpr (K::KeepsDefenceBook)
                if (book.SkipsKnownRefutation(replies[i]))
                    continue;

            TChessboard& child = CopyToChildSlot(node);
            TMove reply = replies[i];
            const TBlackMoveResult made = child.MakeBlackMove(reply, bFull);
            if (made == BLACK_MOVE_REFUSED)
                continue;
            if constexpr (K::Log)
                LogMoveTried(child, reply, made != BLACK_MOVE_REFUTES);
            bLegalReply = true;
            PublishPlyIndex(st, r, i);
            if constexpr (K::KeepsDefenceBook) {
                book.StartReply(replies[i]);
                if (made == BLACK_MOVE_REFUTES) {
                    book.NoteHopelessReply(replies[i]);
                    if (!book.IsRoot())
                        return SR_NO_MATE;
                    continue;
                }
            } else if (made == BLACK_MOVE_REFUTES) {
                return SR_NO_MATE;
            }

            if ((node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES) && !child.IsZugzwangTriangleMatch(st.m_zugzwangTriangle)) {
                child.m_specialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
                child.m_heurParams = child.ComputeHeurParams();
            }
            TradeBlackBishopForPass(node, child);

            bool bAnswered = false;
            bool bSearch = true;
            // The temporary register.
            if (r > 2 && MayLookUp(child, st)) {
                const uint16_t longer = (st.m_bQuickerMateMode && st.m_nAdditionalPlies)
                                            ? static_cast<uint16_t>(child.m_shPliesLeft + 2 * st.m_nAdditionalPlies)
                                            : 0;
                const int8_t found = static_cast<int8_t>(LookUpNode(child, child.m_shPliesLeft, longer));
                if (found > 0) {
                    bool bTaken;
                    if constexpr (K::KeepsDefenceBook)
                        bTaken = book.TakesRegisterMate(child, st);
                    else
                        bTaken = !pProblem->m_bDefenceAnalysis.load() || st.m_bQuickerMateMode ||
                                 CountRegisterHits(*pProblem, child, K::CreditsProofCount);
                    if (bTaken) {
                        if constexpr (K::Log)
                            LogMessage(child, "Mate found (pos.in temp.reg.)");
                        bAnswered = true;
                        bSearch = false;
                    }
                } else if (found == 0 || (found == -1 && node.m_passState < PASS_FINAL)) {
                    // The best-defence root weighs the escape the register
                    // knows like one its search finds, and goes on.
                    if constexpr (K::KeepsDefenceBook) {
                        if (book.IsRoot()) {
                            book.WeighsFailure(replies[i], found);
                            continue;
                        }
                        book.FinishReply();
                    }
                    if constexpr (K::Log) {
                        st.m_nDoubtReason = found;
                        LogMoveResult(child, found);
                    }
                    return found;
                }
            }

            if (bSearch) {
                // A table of the child's material: the full search meets it there.
                bool bQuickTests = !(child.m_specialHeuristics & SH_ZUGZWANGTRIANGLES);
                if (bQuickTests && (child.m_nodeFlags & NF_PRECALCULATED) && HasNoCastlingOrEnPassantRights(child)) {
                    TGlobalRegisterUse table = TGlobalRegister::GetForPositionTypeAtNode(child);
                    if (table)
                        bQuickTests = false;
                }
                if (bQuickTests) {
                    const uint8_t quick = RunQuickerMateSolver<K>(child, node.m_passState < PASS_FINAL ? 0xFFFF : ChooseQuickerMateBound(child));
                    if (quick) {
                        if constexpr (K::KeepsDefenceBook)
                            book.MarkQuick();
                        if constexpr (K::Log)
                            if (st.m_bAdditionalPlies)
                                LogMessage(child, "QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
                        bAnswered = true;
                        bSearch = false;
                    }
                }
            }

            if (bSearch) {
                st.m_NeededDepth[r] = 0;
                TSearchResult result;
                const uint16_t played = static_cast<uint16_t>(node.m_shPliesAtRoot - r);
                if (r >= 17 && played < 7 && st.m_bFigureBlockadeSwitch && child.DoesLastMoveCompleteFigureBlockade()) {
                    const uint32_t mask = child.m_specialHeuristics, params = child.m_heurParams;
                    child.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
                    child.m_heurParams = child.ComputeHeurParams();
                    result = FindMateNode<typename K::ReplySearch>(child, K::ReplyLookUp);
                    child.m_specialHeuristics = mask;
                    child.m_heurParams = params;
                    if (result <= 0)
                        result = FindMateNode<typename K::ReplySearch>(child, K::ReplyLookUp);
                } else {
                    result = FindMateNode<typename K::ReplySearch>(child, K::ReplyLookUp);
                }
                if (result <= 0) {
                    if constexpr (K::Log)
                        if (result == 0 || result == SR_DOUBTFUL || result == SR_NOT_SEARCHED)
                            LogMoveResult(child, result);
                    if constexpr (K::KeepsDefenceBook)
                        if (book.WeighsFailure(replies[i], result))
                            continue;
                    if (result == SR_NO_MATE || result == SR_DOUBTFUL || result == SR_NOT_SEARCHED)
                        return result;
                    if (st.m_NeededDepth[r] > r) {
                        RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
                        return result;
                    }
                    return node.m_passState == PASS_HEURISTICS ? SR_DOUBTFUL : SR_NO_MATE;
                }
                bAnswered = true;
            }

            if constexpr (K::KeepsDefenceBook)
                if (bAnswered)
                    book.FinishReply();
            if (bAnswered && (replies[i].m_flags & 0x1F) && st.m_bPromotionCapture) {
                st.m_bPromotionCapture = 0;
                i = DropPromotionDuplicates(replies, count, i);
                PublishPlyList(st, r, replies, count);
            }
        }
        if (!bMorePieces)
            break;
        bMorePieces = NextBlackPieceBatch(node, nextSquare, replies, count);
        AppendPassReply(node, replies, count);
        if (!count)
            break;
    }

    const TSearchResult usual = bLegalReply || node.m_blackKingChecker >= 0 ? SR_MATE : SR_NO_MATE;
    if constexpr (K::KeepsDefenceBook)
        return book.Result(usual);
    return usual;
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

// The precalculated table of the node's material, where the node may ask it:
// true with its answer when the table knows the position.
inline bool ProbePrecalculatedTable(TChessboard& node, TSolveState& st, TSearchResult& answer)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    if (!(node.m_nodeFlags & NF_PRECALCULATED) || (pProblem && pProblem->m_bDefenceAnalysis.load()) ||
        !HasNoCastlingOrEnPassantRights(node))
        return false;
    TGlobalRegisterUse table = TGlobalRegister::GetForPositionTypeAtNode(node);
    if (!table)
        return false;
    const int16_t v = table.Get()->IsMateByIndex(node);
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
            // set come first.
            const TSearchProblem* pProblem = node.m_pProblem;
            if (pProblem && node.m_shPliesAtRoot == r + 2 && !pProblem->m_setRestrictedMoves.empty() &&
                !pProblem->m_setMainSearchMoves.empty())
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
            ++w.restricted;
            if (r > 7 && FindKeyLinePiece(node).m_square < 64 && (w.count = GenerateChecksForcingReturn(node, w.moves)) != 0)
                return 0;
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
            w.count = CountWhiteMovesKeepingBlackKingOnEdge(node, w.count, w.moves);
        } else {
            uint8_t bMate = 0;
            w.count = PreselectWhiteMoves(node, w.count, w.moves, &bMate, &w.schedulerHint, q ? 1 : 0, nullptr);
            if (bMate)
                return SR_MATE;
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
template <bool kLog, class TStore, class TStoreUnderHeuristics>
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
    const TSearchResult driven = RunFindMateLevelThreads(node, w.count, w.moves, bTempRegLookup, bPoolIds, kLog);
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

// The White node's search.  bRecorded is set when the node's own move loop
// proved the mate and so knows its move.
template <class K>
TSearchResult SearchWhiteNode(TChessboard& node, char bTempRegLookup, bool& bRecorded)
{
    TSolveState& st = SolveStateOf(node);
    TSearchProblem* pProblem = node.m_pProblem;
    const uint16_t r = node.m_shPliesLeft;
    // The proof-node count as the node found it, and its level's entries.
    [[maybe_unused]] const uint64_t proofCountAtEntry = K::CountsProofNodes && pProblem ? pProblem->m_nProofNodeCount.load() : 0;
    [[maybe_unused]] const int level = std::min<int>(r / 2, PROOF_COUNT_LEVELS - 1);

    TSearchResult known;
    if constexpr (K::EntryProbes)
        if (ProbePrecalculatedTable(node, st, known))
            return known;
    if ((bTempRegLookup || K::AlwaysLooksUp) && ProbeTemporaryRegister<K>(node, st, known))
        return known;

    // Shallow nodes.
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
    if (r == 1)
        return FindMateInOne(node) ? SR_MATE : SR_NO_MATE;
    if (r == 0) [[unlikely]]
        return SR_NO_MATE;

    const uint16_t played = static_cast<uint16_t>(node.m_shPliesAtRoot - r);
    const bool bEdgeRetryAllowed = r > 16 && played <= 9 && node.m_passState < PASS_FINAL &&
                                   !((node.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && st.m_bKingOnEdgePreTry) &&
                                   node.BlackKingEdgeDistance() == 0;
    if (bEdgeRetryAllowed && IsHeuristicsFallbackPosition(node)) {
        const TSearchResult retried = RetryLevelSearch<K::LevelKind, K::Log>(node);
        if (retried > 0)
            return retried;
    }

    // Progress, at every sixteenth ply from 9 on, and the stop of a watched
    // first move.
    if ((r & 15) == 9 && (r == 9 || played >= 9)) {
        ReportProgress(node);
        if (pProblem && (!pProblem->m_WatchedFirstMoves.empty() || pProblem->m_pFoundMovesBuffer) &&
            !PostStopForWatchedMove(*pProblem, st))
            return SR_NO_MATE;
    }

    const uint8_t passMode = node.m_moveFlags & MF_ONE_COLOR_MASK;
    if constexpr (K::EntryProbes) {
        if ((passMode == 1 || passMode == 2) && node.m_nWhiteKnights && !AreWhiteKnightsGuardingBlackKingZone(node) &&
            TestExtraBishopSquares<K::LevelKind, K::Log>(node))
            return SR_MATE;
    }

    TWhiteNode w;
    const TShownPlyEntry shownMoves(st, r);
    w.moveSource = st.m_nMoveSource;


    // The node's stores; the best-defence analysis records with each what
    // the node's proof took (key 0 for the main table).
    const auto recordCount = [&](bool bStored, bool bUnderHeuristics) {
        if constexpr (K::CountsProofNodes) {
            if (bStored && pProblem)
                RecordPositionNodeCount(*pProblem, node, bUnderHeuristics ? node.m_specialHeuristics : 0,
                                        bUnderHeuristics ? node.m_heurParams : 0,
                                        pProblem->m_nProofNodeCount.load() - proofCountAtEntry);
        }
    };
    const auto storeResult = [&](uint16_t plies, bool bMate) { recordCount(short_solvers::StoreResult(node, plies, bMate), false); };
    const auto storeUnderHeuristics = [&] { recordCount(short_solvers::StoreNoMateUnderHeuristics(node), true); };

    // A White move that works: the node's mate, stored also for the other
    // pieces Black could have promoted to when the move takes the new piece.
    const auto provenBy = [&](TMove move) -> TSearchResult {
        if (!K::EntryProbes || (node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES))
            st.m_movePrecheck = move;
        bRecorded = true;
        const uint16_t depth = static_cast<uint16_t>(r + (st.m_bAdditionalPlies ? 2 * st.m_nAdditionalPlies : 0));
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
        storeResult(depth, true);
        return SR_MATE;
    };
    // The Black step after a White move, in this thread.
    const auto searchHere = [&](TChessboard& child) -> TSearchResult {
        if (bEdgeRetryAllowed && IsBlackKingTrapped(child))
            return FindMateForAllRepliesWithRetry<K>(child);
        return FindMateForAllReplies<K>(child);
    };

    TSchedulerBatch<K::Log> batch(node, w, st);

    bool bFirstBatch = true;
    for (;;) {
        if (!bFirstBatch && !w.bMoreMoves)
            break;
        if (bFirstBatch || w.bMoreMoves) {
            if (const TSearchResult early = GenerateWhiteBatch(node, w, st, passMode); early > 0)
                return early;
        }
        bFirstBatch = false;

    handOver:
        // The multithreading level.
        // (The best-defence families search alone: their per-level counts
        // belong to one thread.)
        if constexpr (K::LevelKind == 0) {
            TSearchResult driven;
            if (RunLevelHandOver<K::Log>(node, w, st, bTempRegLookup, storeResult, storeUnderHeuristics, driven))
                return driven;
        }

        if constexpr (K::UsesScheduler) {
            batch.Close();
            if (IsSchedulerLevel(node, w.schedulerHint) && batch.Open())
                return SR_NO_MATE;
        }

        // The loop over the batch.
        PublishPlyList(st, r, w.moves, w.count);
        for (int i = w.firstIndex; i < w.count;) {
            if (pProblem && pProblem->m_nCommand.load() != CMD_RUN) {
                TSearchResult ended;
                if (EndsAtCommand(node, w, st, *pProblem, i, ended))
                    return ended;
            }

            if constexpr (K::CountsProofNodes)
                if (pProblem)
                    ProofNodeCountAtMove(level) = pProblem->m_nProofNodeCount.load();
            TMove move = w.moves[i];
            auto nextIndex = [&] { return w.pShared ? static_cast<int>(w.pShared->GetNextMoveIndex()) : i + 1; };

            if (node.m_passState == PASS_HEURISTICS && (node.m_specialHeuristics & SH_DONTRECEDEBLACKKING) &&
                node.m_squares[move.m_from] == WHITE_KING && node.m_squares[move.m_to] == EMPTY) {
                const int bk = node.BlackKingSquare();
                if (SquareDistance(move.m_to, bk) > SquareDistance(move.m_from, bk)) {
                    ++w.restricted;
                    i = nextIndex();
                    continue;
                }
            }

            TChessboard& child = CopyToChildSlot(node);
            if (!child.MakeWhiteMove(move)) {
                i = nextIndex();
                continue;
            }
            if constexpr (K::Log)
                LogMoveTried(child, move, true);

            if (const TChessboard* repeated = FindDecidingRepetition(node, child)) {
                RaiseNeededDepth(st, r + 1, repeated->m_shPliesLeft);
                ++w.repetitions;
                if constexpr (K::Log)
                    LogMoveResult(child, SR_DEPTH_PROBLEM);
                i = nextIndex();
                continue;
            }

            if (const int32_t cut = FindHeuristicCut(node, child, move)) {
                ++w.restricted;
                if constexpr (K::Log) {
                    st.m_nDoubtReason = cut;
                    LogMoveResult(child, SR_DOUBTFUL);
                }
                i = nextIndex();
                continue;
            }

            PublishPlyIndex(st, r, i);
            st.m_NeededDepth[r] = 0;
            TSearchResult answer;
            if (batch.InUse()) {
                const TSubmission submitted = batch.Submit(child, i);
                if (submitted == TSubmission::Stop)
                    return SR_NO_MATE;
                if (submitted == TSubmission::Mate)
                    return provenBy(batch.MateMove());
                if (submitted == TSubmission::Collected) {
                    i = nextIndex();
                    continue;
                }
                if (submitted == TSubmission::Answered) {
                    answer = batch.SubmittedAnswer();
                } else {
                    answer = searchHere(child);
                }
            } else {
                answer = searchHere(child);
            }

            if (answer > 0) {
                if constexpr (K::Log)
                    if (answer == SR_MATE)
                        LogMoveResult(child, SR_MATE);
                if constexpr (K::CountsProofNodes) {
                    // Only the working move's subtree counts: the nodes of
                    // the moves tried before it here are taken off again.
                    if (pProblem) {
                        const uint64_t refuted = ProofNodeCountAtMove(level) - ProofNodeCountAtEntry(level);
                        pProblem->m_nProofNodeCount.fetch_sub(refuted);
                        st.m_nProofNodesCounted -= refuted;
                    }
                }
                return provenBy(move);
            }
            if (answer == SR_DOUBTFUL) {
                ++w.restricted;
            } else if (answer <= SR_DEPTH_PROBLEM) {
                if (answer == SR_DEPTH_PROBLEM && pProblem && IsStopForWorker(*pProblem, st)) {
                    st.m_NeededDepth[r + 1] = static_cast<int16_t>(node.m_shPliesAtRoot);
                    return SR_DEPTH_PROBLEM;
                }
                RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
                ++w.repetitions;
            }
            i = nextIndex();
        }
        if (batch.Exists()) {
            // The end of the batch: every slot still out is awaited.
            if (batch.InUse() && batch.CollectAll() == TSubmission::Mate)
                return provenBy(batch.MateMove());
            batch.Close();
        }
        w.count = 0;
        if (w.bMoreMoves)
            continue;

        // End of the node.
        if (MustAbandon(pProblem, st))
            return SR_NO_MATE;
        const bool bMayStore = w.moveSource < 2;
        if (IsQuickMode(node)) {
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
                    storeUnderHeuristics();
                else
                    storeResult(r, false);
            }
            if (w.bRelaxation && (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
                w.bRelaxation = false;
                node.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
                node.m_heurParams = node.ComputeHeurParams();
                w.count = w.savedCount;
                w.bMoreMoves = false;
                goto handOver;
            }
            if constexpr (K::Log)
                LogMoveResult(node, result);
            return result;
        }
        const int needed = st.m_NeededDepth[r + 1];
        if (needed > r) {
            if constexpr (K::Log)
                LogMoveResult(node, SR_DEPTH_PROBLEM);
            RaiseNeededDepth(st, r + 1, st.m_NeededDepth[r]);
            return SR_DEPTH_PROBLEM;
        }
        if (!w.restricted && needed == 0) {
            if (bMayStore)
                storeResult(r, false);
            if constexpr (K::Log)
                LogMoveResult(node, SR_NO_MATE);
            return SR_NO_MATE;
        }
        if (bMayStore) {
            if (node.m_specialHeuristics)
                storeUnderHeuristics();
            else if (!w.restricted)
                short_solvers::StoreResult(node, r, false); // a repetition inside the node's own subtree: no count
        }
        if constexpr (K::Log)
            LogMoveResult(node, SR_DOUBTFUL);
        return (w.restricted || node.m_specialHeuristics) ? SR_DOUBTFUL : SR_NO_MATE;
    }
    return SR_NO_MATE;
}

} // namespace main_search

template <class K>
TSearchResult FindMateNode(TChessboard& node, char bTempRegLookup)
{
    bool bRecorded = false;
    const TSearchResult result = main_search::SearchWhiteNode<K>(node, bTempRegLookup, bRecorded);
    // A mate-recording node hands out its own mating move or none: a mate
    // that came another way (a register hit, the retry, the preselection, a
    // jump, the last ply) leaves the slot "no move", never a deeper node's.
    if constexpr (!K::EntryProbes)
        if (result > 0 && !bRecorded)
            SolveStateOf(node).m_movePrecheck = NO_MOVE;
    return result;
}
