#include "search/forcedmate/ForcedMateRoot.h"

#include <algorithm>

#include "board/node/PieceCodes.h"
#include "search/forcedmate/ForcedMateKind2PreTry.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/forcedmate/ForcedMateSingleDefence.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSecondChance.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/runtime/MoveSource.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/ThreatKindRetry.h"
#include "search/runtime/ShownPlyEntry.h"
#include "search/short/NodeTests.h"
#include "board/nodetests/RepetitionTest.h"

TFFMInstanceParams ChooseFirstFFMVariant(const TChessboard& root, TFFMLog log)
{
    const TSolveState& st = SolveStateOf(root);
    const TFFMKind kind{st.m_nFFMKind};
    // A quicker-mate depth the user set makes the searches take it from the
    // problem (the unlimited group); the default group carries its own.
    const bool bUnlimited = root.m_pProblem && root.m_pProblem->m_shShortMateDepth >= 0;
    const TFFMDepthGroup depth = bUnlimited                          ? TFFMDepthGroup::Unlimited
                                 : kind <= TFFMKind::MateInTwoPlus ? TFFMDepthGroup::Depth9
                                                                   : TFFMDepthGroup::Depth11;
    return {kind, TVerifyHeuristics{st.GetVerifyHeuristics()}, log, TFFMLookUp::On, TFFMQueenCap::Off, depth};
}

TFFMInstanceParams ChooseFFMRetryVariant(const TFFMInstanceParams& variant)
{
    TFFMInstanceParams retry = variant.WithKind(TFFMKind::ThreatMateInOne);
    if (retry.m_depth != TFFMDepthGroup::Unlimited)
        retry.m_depth = TFFMDepthGroup::Depth9;
    return retry;
}

namespace {

// The root as a mate in its plies (longer by the extra plies a quicker-mate
// search accepted on the way), under the register's store rules.
int8_t ProvedAtRoot(TChessboard& root)
{
    short_solvers::StoreResult(root, short_solvers::ProvenMateDepth(root, root.m_shPliesLeft), true);
    return 1;
}

// One Black reply after the first move, answered by the run's own search,
// then for kinds 0 to 2 (when the root repeats an earlier position) by the
// kind-3 search, then by the second chance (the logging main search when
// the run writes the moves log).  A jump aimed below the root that those
// forced-mate searches left posted is withdrawn before their answer is
// looked at, so that the second chance does not abandon its search for it.
bool MatesReply(TChessboard& root, TChessboard& child, TChessboard& next, const TFirstFFMRun& run, bool bRetry,
                bool bLog)
{
    bool bMated = run.m_pfnOwn(next, 0x7ffe) == 1;
    if (!bMated && bRetry)
        bMated = RetryAsThreatKind(next, [&run](TChessboard& node) { return run.m_pfnRetry(node, 0x7ffe); }) == 1;
    WithdrawAnsweredJump(root);
    return bMated || MatesBySecondChance(root, child, next, bLog);
}

// Black's legal replies after the first move, the ones most likely to
// refute it first (the pass among them), by the ordering of the run's
// family and log; 0 when the move proves nothing: Black has no reply to a
// quiet move, or the move fails by the ordering's rules.
template <bool kLog>
int CollectRootReplies(TChessboard& child, TVerifyHeuristics verifyHeuristics, TMove* replies)
{
    bool bPass;
    int generated = 0;
    const int count = ffm_detail::CollectLegalReplies(child, replies, bPass, &generated);
    return verifyHeuristics == TVerifyHeuristics::WithOthers
               ? ffm_detail::OrderFFMReplies<TVerifyHeuristics::WithOthers, kLog>(child, replies, count, generated)
               : ffm_detail::OrderFFMReplies<TVerifyHeuristics::WithoutOthers, kLog>(child, replies, count, generated);
}

// The user's command before the first move is played: the root's answer
// when it must leave (0 unproved), -1 to play the move.  A pause, and the
// first-move scheduler's hold, wait inside the poll, looking again every
// 10 ms; a stop for this worker, or the scheduler giving the search up,
// leaves unproved.  A jump aimed above the root leaves too, the command left
// in force, as a node does: 1 right below the jump's level (the solve is
// marked as one with a line skipped), 0 further below.  A jump at the
// root's level or below is carried out here: the root tries its one move,
// so there is nothing to postpone, and the command in force before the jump
// is put back before the move is played.
int8_t LeavesRootAtCommand(TChessboard& root)
{
    if (!root.m_pProblem)
        return -1;
    TSearchProblem& problem = *root.m_pProblem;
    const TControlPoll poll = PollSearchControl(problem, SolveStateOf(root), TControlPollRules{10, true});
    if (poll == TControlPoll::Run)
        return -1;
    if (poll == TControlPoll::Stop)
        return 0;
    if (const uint16_t level = problem.m_wJumpLevel; root.m_shPliesLeft < level)
        return level - root.m_shPliesLeft == 1 ? 1 : 0;
    return ffm_detail::WithdrawJump(root) ? -1 : 0;
}

template <bool kLog>
int8_t ProveFirstMove(TChessboard& root, const TMove& move, const TFirstFFMRun& run, bool bRepeated)
{
    using namespace ffm_detail;
    if (const int8_t left = LeavesRootAtCommand(root); left >= 0)
        return left;
    const bool bRetry = run.m_pfnRetry && bRepeated;
    TChessboard& child = CopyToChildSlot(root);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return 0;
    const bool bCheck = child.m_blackKingChecker != NO_CHECK;
    if (run.m_kind == TFFMKind::Checks && !bCheck)
        return 0;
    if constexpr (kLog)
        LogMoveTried(child, made, true);
    if (RepeatsEarlierPosition(child))
        return 0;
    // A proved first move writes its mate line after the store.
    const auto mated = [&] {
        ProvedAtRoot(root);
        if constexpr (kLog)
            LogMoveResult(child, 1);
        return int8_t{1};
    };
    if (bCheck && !child.CanBlackEscapeCheck())
        return mated();

    TMove replies[FFM_LIST_ROOM];
    const int count = CollectRootReplies<kLog>(child, run.m_verifyHeuristics, replies);
    if (count == 0)
        return 0;
    TSolveState& st = SolveStateOf(root);
    const TShownPlyEntry shown(st, child.m_shPliesLeft);
    PublishPlyList(st, child.m_shPliesLeft, replies, count);
    for (int i = 0; i < count; ++i) {
        TChessboard& next = CopyToChildSlot(child);
        TMove reply = replies[i];
        // A reply the maker refuses is an escape: it was not searched.
        if (next.MakeBlackMove(reply, true) != BLACK_MOVE_MADE)
            return 0;
        if constexpr (kLog)
            LogMoveTried(next, reply, true);
        main_search::PublishPlyIndex(st, child.m_shPliesLeft, i);
        if (RepeatsEarlierPosition(next))
            return 0;
        if (!MatesReply(root, child, next, run, bRetry, kLog))
            return 0;
    }
    return mated();
}

} // namespace

bool ProvedByCountNode(TChessboard& root, const TMove& move, const TFFMInstanceParams& variant)
{
    // The default groups of the roots (9 and 11) share the counting node of
    // group 11.
    const TFFMDepthGroup depth =
        variant.m_depth == TFFMDepthGroup::Unlimited ? TFFMDepthGroup::Unlimited : TFFMDepthGroup::Depth11;
    TMove proved{};
    // The node is proved by whichever candidate mates first; that proves the
    // first move only when it is that candidate.
    return FindForcedMateCountNode(root, variant.m_verifyHeuristics, depth, &proved) == 1 && proved == move &&
           proved.m_from != proved.m_to;
}

bool IsFirstFFMCandidate(TChessboard& root, const TMove& move, TFFMKind kind, bool bFirstSet, bool bRepeated)
{
    if (IsFFMCandidateOfKind(root, static_cast<uint8_t>(kind), bFirstSet, move, bRepeated))
        return true;
    // Every kind, the checks-only one too, takes these quiet moves into its
    // list; the kind's own move rule decides whether they are played.
    // Black left a single defence against a quick mate, or squeezed.
    TMove single[MOVE_LIST_SIZE];
    if (AddSingleDefenceMoves(root, 0, single, &move) != 0)
        return true;
    TChessboard& child = CopyToChildSlot(root);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return false;
    const int king = root.BlackKingSquare();
    const bool bKingFromAfar = root.m_squares[move.m_from] == WHITE_KING && SquareDistance(move.m_from, king) > 2 &&
                               SquareDistance(move.m_to, king) == 2;
    return bKingFromAfar ? IsShortMateAfterBlackPass(child) : IsMateInOneAfterBlackPass(child);
}

namespace {

// Whether any White move of the root is a candidate of the run's kind: the
// list the run takes its first move from would hold a move.
bool HasFirstFFMCandidate(TChessboard& root, TFFMKind kind, bool bFirstSet, bool bRepeated)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t count = root.m_whiteKingChecker != NO_CHECK ? root.GenerateWhiteMovesOutOfCheck(moves)
                                                              : GenerateWhiteMovesBySquare(root, moves);
    for (uint8_t i = 0; i < count; ++i)
        if (IsFirstFFMCandidate(root, moves[i], kind, bFirstSet, bRepeated))
            return true;
    return false;
}

} // namespace

int8_t ProveFirstMoveByForcedMate(TChessboard& root, const TMove& move, const TFirstFFMRun& run, TFFMLog log,
                                  bool bRepeated)
{
    return log == TFFMLog::On ? ProveFirstMove<true>(root, move, run, bRepeated)
                              : ProveFirstMove<false>(root, move, run, bRepeated);
}

int8_t RunFirstFindForcedMate(TChessboard& root, const TMove& recorded, bool bLog)
{
    // A list handed over, or a thread level's shared list, is taken at
    // once: whatever the root calls generates its own moves.
    const TNodeMoveSource source(SolveStateOf(root));
    const TMove move = recorded;
    const TFFMInstanceParams variant = ChooseFirstFFMVariant(root, TFFMLog{bLog});
    // A kind outside the space has no search and proves nothing: the move
    // waits for a pass without the forced-mate run, as for any move the run
    // cannot prove.
    const TFFMSearchFn own = FindFFMVariant(variant);
    if (!own)
        return 0;
    if (variant.m_kind >= TFFMKind::MateInThree && MayTryKind2First(root)) {
        if (ProvedByCountNode(root, move, variant))
            return 1;
    }
    const TFirstFFMRun run{variant.m_kind, variant.m_verifyHeuristics, own,
                           variant.m_kind <= TFFMKind::ChecksExceptions
                               ? FindFFMVariant(ChooseFFMRetryVariant(variant))
                               : nullptr};
    const bool bFirstSet = variant.m_verifyHeuristics == TVerifyHeuristics::WithOthers;
    // Only the checks-only kinds read whether the root repeats a position.
    const bool bRepeated = variant.m_kind <= TFFMKind::ChecksExceptions && IsPositionRepeated(root, 8);
    bool bCandidate = false;
    int8_t result = 0;
    if (source.Generates()) {
        bCandidate = IsFirstFFMCandidate(root, move, variant.m_kind, bFirstSet, bRepeated);
        if (bCandidate)
            result = ProveFirstMoveByForcedMate(root, move, run, variant.m_log, bRepeated);
    } else {
        // A given list may hold the move more than once: each copy is tried
        // until one proves it; the other entries cost a comparison.
        TMove moves[MOVE_LIST_SIZE];
        const int count = source.CopyInto(moves);
        for (int i = source.First(); i < count && result == 0; i = source.Next(i)) {
            if (!(moves[i] == move))
                continue;
            bCandidate = true;
            result = ProveFirstMoveByForcedMate(root, moves[i], run, variant.m_log, bRepeated);
        }
    }
    // A logged run that proves nothing says so on the root, with the reason
    // the solving state holds, or the forced-mate restriction when it left
    // White no move at all; a stop or a jump writes no line.
    if (bLog && result == 0 && (!root.m_pProblem || !root.m_pProblem->CommandAppliesTo(SolveStateOf(root).m_nWorkerId))) {
        if (!bCandidate && !HasFirstFFMCandidate(root, variant.m_kind, bFirstSet, bRepeated))
            SolveStateOf(root).m_nDoubtReason = SH_FINDFORCEDMATE;
        LogMoveResult(root, SR_DOUBTFUL);
    }
    return result;
}
