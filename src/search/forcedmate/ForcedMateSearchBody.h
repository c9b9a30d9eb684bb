#pragma once
// The body of the forced-mate search, included only where the registry's
// variants are instantiated.

#include <algorithm>
#include <thread>

#include "board/node/Chessboard.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "platform/Ticks.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateKind2PreTry.h"
#include "search/forcedmate/ForcedMatePreSearch.h"
#include "search/heuristics/forcedmatesteps/ForcedMateQueenCap.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSecondChance.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/main/LevelThreads.h"
#include "search/main/MainMateSearchBody.h"
#include "search/runtime/MoveSource.h"
#include "search/runtime/MovesLogger.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/runtime/ThreatKindRetry.h"
#include "search/runtime/ShownPlyEntry.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/WorkerHold.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "registers/TemporaryRegister.h"
#include "board/nodetests/RepetitionTest.h"
#include "board/predicates/reach/ShiftServices.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace ffm_detail {

// Room for every generator's output: they append without a bound of their
// own, so the lists are larger than the engine's 248-move capacity and the
// candidate steps stop appending at that capacity.
constexpr int FFM_LIST_ROOM = 256;

// The short solvers on the node with an empty heuristics mask, so that a
// mate they report is a mate whatever heuristics the search runs under.
template <class F>
bool RunWithoutHeuristics(TChessboard& node, F&& solver)
{
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    node.m_specialHeuristics = 0;
    node.m_heurParams = 0;
    const bool mate = solver(node);
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    return mate;
}

using short_solvers::ProvenMateDepth;

// A node with at most three plies to search (m = min(P, R)): a mate in one,
// then, with three plies, a mate in two on the node or on a three-ply copy.
// The solvers pass over a Black reply the move maker refuses, so under a
// heuristic that refuses a legal reply they would count a check it answers
// as a mate; without heuristics their mate is one.
inline bool SolveShortNode(TChessboard& node, uint16_t m)
{
    if (m >= 3) {
        if (RunWithoutHeuristics(node, [](TChessboard& n) { return FindMateInOne(n); }))
            return true;
        return RunWithoutHeuristics(node, [](TChessboard& n) { return FindMateInTwoCapped(n); });
    }
    return RunWithoutHeuristics(node, [](TChessboard& n) { return FindMateInOne(n); });
}

// Puts back the command in force before a jump this thread carries out (the
// saved command and selector, read afresh for each try).  While a stop
// refuses it the thread keeps trying: true once the command is back, false
// when the stop is addressed to this worker or the first-move scheduler
// gives the search up.  Another worker's stop is waited out, so that the
// command before the jump comes back once that stop is lifted; but a stop
// of a worker that has ended may stand until the solve ends, and waiting
// for it would hang this search, so after about a second the thread goes
// on (true) and leaves that stop, which replaced the jump, in force.
inline bool WithdrawJump(TChessboard& node)
{
    constexpr int kPatientTries = 1000; // 1 ms apart
    TSearchProblem& problem = *node.m_pProblem;
    const TSolveState& st = SolveStateOf(node);
    for (int attempt = 0;; ++attempt) {
        if (TryRestoreSavedCommand(problem))
            return true;
        if (st.m_nAbortLevel.Get() > 1 || IsStopForWorker(problem, st))
            return false;
        if (attempt >= kPatientTries)
            return true;
        if (attempt < 64)
            std::this_thread::yield();
        else
            platform::SleepMs(1);
    }
}

// The user's command before move i of the node's list: the node's answer
// when it must leave (0 "not proven"), -1 to go on.  A pause, and the
// first-move scheduler's hold, wait inside the poll, looking again every
// 10 ms; a stop for the thread, or the scheduler giving the search up,
// leaves.  A jump aimed above the node leaves too, the command left in
// force: right below the jump's level the node answers 1, so that the Black
// reply above it counts as answered and the node at the level goes on with
// its next move (the solve is marked as one with a line skipped); further
// below it answers 0 and every line unwinds to that node.  A jump at or
// below the node is carried out here: the move just tried is postponed by
// the jump's manner (1 swaps it with the next, any other moves it to the
// end) and the loop goes on at its old place, the reordered list is shown
// again, and the command in force before the jump is put back.  A worker's
// list (bOwnList false) is a copy of a shared one whose indexes the workers
// draw in turn: moving a move to the end would shift every later move of the
// copy one place up, so that the indexes the worker draws next would name
// other moves than in the other copies and a move would be searched by
// nobody; such a list is only ever swapped.
inline int8_t LeavesAtCommand(TChessboard& node, TMove* moves, int count, int& i, bool bOwnList)
{
    if (!node.m_pProblem)
        return -1;
    TSearchProblem& problem = *node.m_pProblem;
    TSolveState& st = SolveStateOf(node);
    const TControlPoll poll = PollSearchControl(problem, st, TControlPollRules{10, true});
    if (poll == TControlPoll::Run)
        return -1;
    if (poll == TControlPoll::Stop)
        return 0;
    if (const uint16_t level = problem.m_wJumpLevel; node.m_shPliesLeft < level)
        return level - node.m_shPliesLeft == 1 ? 1 : 0;
    const uint8_t manner = problem.m_byJumpManner;
    if (manner != 0 && i > 0 && (bOwnList || manner == 1)) {
        PostponeMove(moves, count, i - 1, manner);
        --i;
        PublishPlyList(st, node.m_shPliesLeft, moves, count);
    }
    return WithdrawJump(node) ? -1 : 0;
}


} // namespace ffm_detail

namespace ffm_detail {

// Black's legal replies, each made on the next slot and answered by
// answer(node after the reply) == 1; 0 at the first that is not.  A legal
// reply that the move maker refuses (a heuristic bars it, or the maker sees
// that White cannot force mate any more) is an escape: it was not searched,
// so it cannot be counted as mated.
template <bool kLog, class F>
int8_t AnswerReplies(TChessboard& child, TMove* replies, int count, F&& answer)
{
    // The progress display shows the replies of this ply and the one
    // being searched.
    TSolveState& st = SolveStateOf(child);
    const uint16_t ply = child.m_shPliesLeft;
    const TShownPlyEntry shown(st, ply);
    PublishPlyList(st, ply, replies, count);
    for (int i = 0; i < count; ++i) {
        TChessboard& next = CopyToChildSlot(child);
        TMove reply = replies[i];
        if (next.MakeBlackMove(reply, true) != 1)
            return 0;
        main_search::PublishPlyIndex(st, ply, i);
        if constexpr (kLog)
            LogMoveTried(next, reply, true);
        // A reply back to a position of the line: the shortest mate, if
        // there is one, is found where the position stood first.
        if (RepeatsEarlierPosition(next))
            return 0;
        const int8_t answered = answer(next);
        if (child.m_pParent)
            WithdrawAnsweredJump(*child.m_pParent);
        if (answered != 1)
            return 0;
    }
    return 1;
}

// Black's legal replies after White's candidate: out of check the legal
// evasions; otherwise every legal reply, square by square, and the pass
// last when Black may pass (bPass says it is there).  0 when Black has no
// legal reply.  pGenerated, when given, receives how many replies the
// generators listed before the legality filter (the pass included).
inline int CollectLegalReplies(TChessboard& child, TMove* replies, bool& bPass, int* pGenerated = nullptr)
{
    bPass = false;
    if (child.m_blackKingChecker != NO_CHECK) {
        const uint8_t count = child.GenerateBlackMovesOutOfCheck(replies);
        if (pGenerated)
            *pGenerated = count;
        return FilterLegalBlackMoves(child, replies, count);
    }
    uint8_t count = GenerateBlackMovesBySquare(child, replies);
    if (pGenerated)
        *pGenerated = count;
    bPass = count > 0 && replies[count - 1].IsPass();
    const TMove pass = bPass ? replies[count - 1] : TMove{};
    count = static_cast<uint8_t>(count - (bPass ? 1 : 0));
    int legal = count > 0 ? FilterLegalBlackMoves(child, replies, count) : 0;
    if (bPass)
        replies[legal++] = pass;
    return legal;
}

// The ordering of a family's replies: VerifyHeuristics 1 orders by the
// main search's heuristics, 255 and 0 by the reference member; the searches
// that write the moves log by the logging member of the same.
template <TVerifyHeuristics kVerifyHeuristics, bool kLog>
constexpr TOrderingMember FFMOrderingMember()
{
    namespace om = ordering_members;
    if constexpr (kVerifyHeuristics == TVerifyHeuristics::WithOthers)
        return kLog ? om::kVerifyHeuristics1Log : om::kVerifyHeuristics1;
    else
        return kLog ? om::kReferenceLog : om::kReference;
}

// Black's legal replies (count of them, the pass among them when Black may
// pass) put in the order most likely to refute White's move first: the pass
// is scored with the others and goes where the ordering puts it.  Only when
// the generators listed two replies or more (generated, legal or not) and
// with four plies or more at White's node.
// 0 when White's move fails by the ordering's rules.  The ordering puts the
// replies it keeps in front; the ones it leaves out (replies its move maker
// refused) follow them, for a White move proves the node only when every
// legal reply is answered: a proof is a mate whatever the heuristics, and is
// stored and reported as one.
template <TVerifyHeuristics kVerifyHeuristics, bool kLog>
int OrderFFMReplies(TChessboard& child, TMove* replies, int count, int generated)
{
    if (generated < 2 || count < 1 || !child.m_pParent || child.m_pParent->m_shPliesLeft < 4)
        return count;
    TMove legal[FFM_LIST_ROOM];
    std::copy(replies, replies + count, legal);
    const int kept = OrderReplies<FFMOrderingMember<kVerifyHeuristics, kLog>()>(child, count, replies);
    if (kept < 0)
        return 0;
    if (kept == count)
        return count;
    // The kept replies are searched first, in the ordering's order, then
    // every legal reply not among them.
    int n = std::min(kept, count);
    for (int i = 0; i < count; ++i)
        if (std::find(replies, replies + n, legal[i]) == replies + n)
            replies[n++] = legal[i];
    return n;
}

// Black to move after a checking candidate of White: 1 when Black is mated
// or every legal reply is answered; 0 otherwise.
template <bool kLog, TVerifyHeuristics kVerifyHeuristics, class F>
int8_t AnswerEveryReplyToCheck(TChessboard& child, F&& answer)
{
    if (child.m_blackKingChecker == NO_CHECK)
        return 0; // quiet candidates need the full reply loop with its stalemate rule
    if (!child.CanBlackEscapeCheck())
        return 1;
    TMove replies[FFM_LIST_ROOM];
    bool bPass;
    int generated = 0;
    int count = CollectLegalReplies(child, replies, bPass, &generated);
    if (count == 0)
        return 0; // the escape test saw a reply the generator did not: nothing is proved
    count = OrderFFMReplies<kVerifyHeuristics, kLog>(child, replies, count, generated);
    if (count == 0)
        return 0;
    return AnswerReplies<kLog>(child, replies, count, answer);
}

// Black to move after any candidate of White: a check is answered as
// above; otherwise every legal reply, square by square and the pass last
// when Black may pass, must be answered, and a White move that leaves Black
// without a legal reply (stalemate) fails.
template <bool kLog, TVerifyHeuristics kVerifyHeuristics, class F>
int8_t AnswerEveryReply(TChessboard& child, F&& answer)
{
    if (child.m_blackKingChecker != NO_CHECK)
        return AnswerEveryReplyToCheck<kLog, kVerifyHeuristics>(child, answer);
    TMove replies[FFM_LIST_ROOM];
    bool bPass;
    int generated = 0;
    int count = CollectLegalReplies(child, replies, bPass, &generated);
    if (count == 0)
        return 0;
    count = OrderFFMReplies<kVerifyHeuristics, kLog>(child, replies, count, generated);
    if (count == 0)
        return 0;
    return AnswerReplies<kLog>(child, replies, count, answer);
}

// The black queen checks the white king and White wins it: a cheaper man
// takes it, or it falls undefended (with one capturer, no other black man
// guards the square once the capturer stands there, and the black king is
// not next to it).  The bound is chosen inside the pre-search's window:
// only rooks count as capturers when the mask the pre-search runs under
// (ChooseFFMPreSearchMask) holds SH_SWEEPINGWHITEROOK.
inline bool IsCheckingQueenWon(TChessboard& node, TVerifyHeuristics verifyHeuristics, bool bStrictEdge)
{
    const int queen = node.m_whiteKingChecker;
    if (queen < 0 || queen >= 64 || node.m_squares[queen] != BLACK_QUEEN)
        return false;
    const int qf = queen & 7, qr = queen >> 3;
    uint8_t capturers[64];
    uint8_t count = GetWhitePiecesReachingSquare(node, qf, qr, capturers);
    bool bTakesEdgeFlag;
    if (ChooseFFMPreSearchMask(node, verifyHeuristics, bTakesEdgeFlag, bStrictEdge) & SH_SWEEPINGWHITEROOK)
        node.KeepWhiteRookSquares(capturers, count);
    if (count == 0)
        return false;
    // Marked entries (pinned men, the rear of a battery) are never picked.
    const uint8_t cheapest = PickLeastValuablePieceSquare(node, count, capturers);
    if (cheapest >= 64)
        return false;
    if (board_scratch::PieceValueOf(node.m_squares[cheapest]) < board_scratch::PieceValueOf(BLACK_QUEEN))
        return true;
    uint8_t found[2];
    if (count == 1)
        return !GetBlackPiecesReachingSquareWithout(node, qf, qr, found, capturers[0] & 63) &&
               SquareDistance(node.BlackKingSquare(), queen) > 1;
    return !node.FindBlackPieceReachingSquare(qf, qr, found);
}

// One move into the line, the black king has just stepped out of a corner
// into the board's inner squares: a mate often follows at once.
inline bool IsKingOutOfCornerAtStart(const TChessboard& node)
{
    if (node.m_shPliesLeft + 2 != node.m_shPliesAtRoot || !node.m_pParent)
        return false;
    const TMove& last = node.m_lastMove;
    const int to = last.m_to, from = last.m_from;
    const bool bCorner = from == 0 || from == 7 || from == 56 || from == 63;
    const int tf = to & 7, tr = to >> 3;
    const bool bEdge = tf == 0 || tf == 7 || tr == 0 || tr == 7;
    return bCorner && to == node.BlackKingSquare() && !bEdge;
}

// The pre-search of a node: the bound in plies of the shortest-mate solver
// that runs on it before any candidate (0 none, QUICKER_MATE_UNBOUNDED every
// odd depth up to the plies left), by the variant's quicker-mate group (the
// position test's search has a plan of its own).  Deep nodes of the depth-9
// plan look further when White is in check.
template <TFFMInstanceParams kVariant>
uint16_t ChoosePreSearchBound(TChessboard& node, uint16_t plies, uint16_t remaining)
{
    const auto shortPlan = [&] { return std::min<uint16_t>({static_cast<uint16_t>(plies - 2), remaining, 11}); };
    if constexpr (kVariant.m_mode == TFFMMode::PositionTest) {
        // The position test's short search: a deep node only looks for the
        // quickest mates.
        if (plies <= 15)
            return shortPlan();
        return remaining == 11 ? 11 : std::min<uint16_t>(remaining, 3);
    } else if constexpr (kVariant.m_depth == TFFMDepthGroup::Unlimited) {
        const int16_t setting = node.m_pProblem ? node.m_pProblem->m_shShortMateDepth : -1;
        if (setting >= 0) {
            const uint16_t d = std::min<uint16_t>(remaining, static_cast<uint16_t>(setting));
            return d > 18 ? 0 : d;
        }
        if (plies <= 15)
            return shortPlan();
        return remaining == 11 ? 11 : QUICKER_MATE_UNBOUNDED;
    } else if constexpr (kVariant.m_depth == TFFMDepthGroup::Depth11) {
        return plies <= 15 ? shortPlan() : 11;
    } else {
        if (plies <= 15)
            return shortPlan();
        if (remaining == 11)
            return 11;
        if (remaining <= 9)
            return 9;
        // A line that came back with a pawn won by the black king: the
        // widened candidates and a deeper look go together.
        if (FFMRepeatWidening(node) != 0)
            return 13;
        // White has just taken the black queen: the rest is often a quick mate.
        const TChessboard* parent = node.m_pParent;
        if (node.m_nBlackQueens == 0 && parent && parent->m_pParent &&
            parent->m_pParent->m_squares[parent->m_lastMove.m_to] == BLACK_QUEEN)
            return 13;
        if (IsCheckingQueenWon(node, kVariant.m_verifyHeuristics, FFMPreSearchTakesStrictEdge(kVariant)))
            return 13;
        if (node.m_whiteKingChecker != NO_CHECK || IsKingOutOfCornerAtStart(node))
            return 11;
        return 9;
    }
}

// A pre-search solver run under the family's pre-search mask
// (TFFMPreSearchHeuristics).  The heuristics narrow White's moves or give
// lines up, so a mate found under them is a mate.  Only a mask that bars a
// legal Black reply (MayRestOnBarredReplies) lets the solver skip an escape:
// then the store rule keeps its results out of the squares-only table, its
// mate is kept under the mask, where it is never read as a proof, and it
// counts for the node only once the solver finds it again without
// heuristics.  A member without register look-up leaves the register as it
// found it (kStores false).
template <TVerifyHeuristics kVerifyHeuristics, bool kStrictEdge, bool kStores, class F>
bool RunUnderPreSearchMask(TChessboard& node, uint16_t plies, F&& solver)
{
    {
        const TFFMPreSearchHeuristics heuristics(node, kVerifyHeuristics, kStrictEdge);
        if (!short_solvers::MayRestOnBarredReplies(node))
            return solver(node);
        if (!solver(node))
            return false;
        if constexpr (kStores)
            short_solvers::StoreUnderHeuristicsAt(node, ProvenMateDepth(node, plies), false);
    }
    return RunWithoutHeuristics(node, solver);
}

// The pre-search with the bound ChoosePreSearchBound gave (0: none); a mate
// is one whatever heuristics the forced-mate search runs under.
template <TVerifyHeuristics kVerifyHeuristics, bool kStrictEdge, bool kStores>
bool RunPreSearch(TChessboard& node, uint16_t bound, uint16_t plies)
{
    if (bound == 0)
        return false;
    return RunUnderPreSearchMask<kVerifyHeuristics, kStrictEdge, kStores>(node, plies, [bound](TChessboard& n) {
        return bound == QUICKER_MATE_UNBOUNDED ? LookForQuickerMate<QUICKER_MATE_UNBOUNDED>(n) != 0
                                               : main_search::RunQuickerMateSolver(n, bound) != 0;
    });
}

// Each worker re-enters exactly the variant of the node that drives it:
// the record carries its tuple.
template <TFFMInstanceParams kVariant>
void PrepareFFMRecord(TFFMThreadParams& record)
{
    record.m_nKind = kVariant.KindNumber();
    record.m_byVerifyHeuristics = static_cast<uint8_t>(kVariant.m_verifyHeuristics);
    record.m_bLog = kVariant.Logs();
    record.m_bTempRegLookup = kVariant.LooksUp();
    record.m_bQueenMoveDepthCap = kVariant.CapsQueenMoves();
    record.m_shLookForQuickerMateDepth = static_cast<int16_t>(kVariant.QuickerMateDepth());
    record.m_mode = kVariant.m_mode;
}

} // namespace ffm_detail

// The node after a Black reply that the checks-only kinds could not
// answer, searched again as "threat #1" with the same nMoves and the same
// variant settings (the tuple with kind 3, through RetryAsThreatKind).
template <TFFMInstanceParams kVariant>
int8_t RetryAsThreatOfMateInOne(TChessboard& next, uint16_t nMoves)
{
    return RetryAsThreatKind(next, [nMoves](TChessboard& node) {
        return FindForcedMate<kVariant.WithKind(TFFMKind::ThreatMateInOne)>(node, nMoves);
    });
}

// Black to move after White's candidate: every legal reply answered by the
// same variant's forced mate with nMoves - 1 (at most 4 under the queen cap).
// The checks-only kinds 0 to 2 retry an unanswered reply as "threat #1"
// when the line has come back to a position it held: the checks alone would
// go round the same circle.  A reply still unanswered after a capture that
// simplified the ending gets the main search's second chance, where its
// plies are within the bound.  A counting node answers the replies with the
// registry's kind-2 search of its family and depth group.
// bRepeated: the node before White's candidate repeats a position within 8
// moves (the checks-only kinds' retry reads it).
template <TFFMInstanceParams kVariant>
int8_t FindForcedMateForAllReplies(TChessboard& child, uint16_t nMoves, bool bRepeated)
{
    constexpr uint8_t kKind = kVariant.KindNumber();
    constexpr bool kLog = kVariant.Logs();
    constexpr TVerifyHeuristics kVerifyHeuristics = kVariant.m_verifyHeuristics;
    static constexpr TFFMInstanceParams kReply =
        kVariant.m_mode == TFFMMode::CountNode ? kVariant.WithMode(TFFMMode::Search) : kVariant;
    uint16_t nReplyMoves = static_cast<uint16_t>(nMoves - 1);
    if constexpr (kVariant.CapsQueenMoves())
        nReplyMoves = CapRepliesAfterQueenMove(child, nReplyMoves);
    const bool bRetry = kKind <= 2 && child.m_pParent && bRepeated;
    const auto answer = [&child, nMoves, nReplyMoves, bRetry](TChessboard& next) {
        int8_t result = FindForcedMate<kReply>(next, nReplyMoves);
        if constexpr (kKind <= 2) {
            if (result == 0 && bRetry)
                result = RetryAsThreatOfMateInOne<kReply>(next, nReplyMoves);
        }
        // A jump the search below has answered ends with it: the second
        // chance runs under the command in force before the jump.
        if (child.m_pParent)
            WithdrawAnsweredJump(*child.m_pParent);
        // The main search's mate counts only within the bound the node
        // answers for, so that no node is proved, or stored, shorter than
        // its mate.  The bound is the node's own: the queen-move cap only
        // shortens the forced-mate search below, not the node's mate.
        if (result == 0 && child.m_pParent && 2 * static_cast<uint32_t>(uint16_t(nMoves - 1)) - 1 >= next.m_shPliesLeft &&
            MatesBySecondChance(*child.m_pParent, child, next, kLog))
            result = 1;
        return result;
    };
    if constexpr (kKind == 0)
        return ffm_detail::AnswerEveryReplyToCheck<kLog, kVerifyHeuristics>(child, answer);
    else
        return ffm_detail::AnswerEveryReply<kLog, kVerifyHeuristics>(child, answer);
}

namespace ffm_detail {

// The steps of a node before its candidates: the register look-up, the
// progress call, the pre-search, the quick mate by a rook or queen next to
// the black king and the kind-2 pre-try.  The node's result when one of them
// settles it (proved stores a mate), else -1.
template <TFFMInstanceParams kVariant, class FProved>
int8_t RunFFMEntrySteps(TChessboard& node, uint16_t nMoves, uint16_t plies, uint16_t depth, FProved&& proved)
{
    constexpr TVerifyHeuristics kVerifyHeuristics = kVariant.m_verifyHeuristics;
    constexpr bool kStrictEdgeFlag = FFMPreSearchTakesStrictEdge(kVariant);
    const uint16_t remaining = node.m_shPliesLeft;
    if constexpr (kVariant.LooksUp()) {
        if (const int8_t known = LookUpNodeUnderHeuristics(node, depth); known >= 0)
            return known;
    }
    // The depth-9 group (the position test's search is of it) shows its
    // progress at the nodes eleven plies from the end (and every 32 plies
    // above), once the line is that deep.
    if constexpr (kVariant.m_depth == TFFMDepthGroup::Depth9) {
        const uint16_t played = static_cast<uint16_t>(node.m_shPliesAtRoot - remaining);
        if ((remaining & 31) == 11 && (remaining == 11 || played >= 11))
            ReportProgress(node);
    }
    if constexpr (kVariant.m_mode != TFFMMode::CountNode) {
        const uint16_t bound = ChoosePreSearchBound<kVariant>(node, plies, remaining);
        // A mate of the pre-search (like a register answer, a first try's
        // or the preselection's) writes no line of the node.  The solver
        // looks no further than its bound nor than the plies left, so the
        // mate lies within the smaller of the two, and the entry answers
        // for that depth (longer by the plies a quicker-mate search below
        // accepted beyond its bound).
        const uint16_t bounded = std::min<uint16_t>(remaining, bound);
        if (RunPreSearch<kVerifyHeuristics, kStrictEdgeFlag, kVariant.LooksUp()>(node, bound, bounded))
            return proved(bounded);
        if constexpr (kVariant.m_depth == TFFMDepthGroup::Depth9 && kVariant.m_mode == TFFMMode::Search) {
            // A rook or queen that steps next to the black king, where nine
            // plies found nothing in a long line.
            if (plies > 15 && bound == 9 && remaining >= 16 &&
                RunUnderPreSearchMask<kVerifyHeuristics, kStrictEdgeFlag, kVariant.LooksUp()>(node, 11, [](TChessboard& n) {
                    return QuickMateByRookOrQueenNearKing(n);
                }))
                return proved(11);
        }
        if (TryKind2First<kVariant>(node, nMoves) == 1)
            return 1;
    }
    return -1;
}

// The node's candidates: the worker's share of the shared list, the moves
// its caller left pending, or its own generation.  -1 when the node ends
// at once without a move tried (a worker without a list).
template <TFFMInstanceParams kVariant>
int CollectFFMCandidates(TChessboard& node, TSolveState& st, const TNodeMoveSource& source, TMove* candidates,
                         bool bRepeated)
{
    constexpr uint8_t kKind = kVariant.KindNumber();
    constexpr TVerifyHeuristics kVerifyHeuristics = kVariant.m_verifyHeuristics;
    constexpr bool kLog = kVariant.Logs();
    int count;
    if (!source.Generates()) {
        // A worker without a list has no share of the node.
        if (source.Source() >= 3 && !source.Shared())
            return -1;
        count = source.CopyInto(candidates);
    } else {
        count = GenerateFFMCandidates<kKind, kVerifyHeuristics == TVerifyHeuristics::WithOthers>(node, candidates, bRepeated);
        // A logged search says why the node ends without trying a move: the
        // forced-mate restriction left White nothing to play (the line the
        // end of the candidates writes names it).  The reason is the log's
        // alone; a search without the log leaves it as it was, so that a
        // logged search above it still names its own reason.
        if constexpr (kLog) {
            if (count == 0)
                st.m_nDoubtReason = SH_FINDFORCEDMATE;
        }
    }
    return count;
}

// The end of a thread level whose driver answered driven (not
// SR_NO_WORKER_THREADS).  A mate of a worker proves the node.  A level
// whose workers all searched their shares to the end without one (the
// driver's 0, no stop for this thread) shows that the node has no forced
// mate under its heuristics, kept under their key only, and only when that
// key holds the forced-mate switch: the workers tried the kind's candidates
// alone, and under any other key the result would read as "no mate" where
// a quiet move mates.  It is kept in every pass and in safe mode: only the
// passes with heuristics take it, and under the final pass's rules or in
// safe mode the workers cut fewer lines than there, so a node they found
// no mate in has none for those passes either.  A failed worker (a
// negative answer, the problem's failed search) or a stop proves nothing
// and stores nothing; a stop a worker claimed is handed to this thread by
// the driver, so the stop test ends the node.  A repetition answer first
// moves a needed depth one ply up: the workers' one, which the driver left
// at the node's remaining plies, to the entry above them that the caller
// reads.  Every member takes it from there: the driver writes no other
// entry of this thread's table, so any entry below would be what an
// earlier search left.
inline int8_t EndFFMThreadLevel(TChessboard& node, TSolveState& st, uint16_t remaining, TSearchResult driven)
{
    if (driven == SR_DEPTH_PROBLEM)
        st.PassNeededDepthUp(remaining);
    // A stop, a jump or the scheduler giving the search up ended the
    // level: its workers' shares were not searched to the end, and
    // nothing is stored.
    if (main_search::MustAbandon(node.m_pProblem, st))
        return driven > 0 ? 1 : 0;
    if (driven > 0)
        short_solvers::StoreResult(node, remaining, true);
    else if (driven == SR_NO_MATE && (node.m_specialHeuristics & SH_FINDFORCEDMATE) && !node.m_pProblem->m_bSearchFailed.load())
        short_solvers::StoreNoMateUnderHeuristics(node);
    return driven > 0 ? 1 : 0;
}

// The thread level (see EndFFMThreadLevel).  Without workers the node
// searches alone: -1, as when the level does not open.
template <TFFMInstanceParams kVariant>
int8_t RunFFMThreadLevel(TChessboard& node, TSolveState& st, uint16_t nMoves, int count, TMove* candidates, bool bGivenList)
{
    if (!MayOpenFFMLevel(node, st, nMoves, count, bGivenList))
        return -1;
    const uint16_t remaining = node.m_shPliesLeft;
    const TSearchResult driven = DriveFFMLevel(node, static_cast<uint8_t>(count), candidates, &PrepareFFMRecord<kVariant>);
    if (driven != SR_NO_WORKER_THREADS)
        return EndFFMThreadLevel(node, st, remaining, driven);
    return -1;
}

// The preselection of a node with a long line left: it narrows and orders
// the candidates (an empty list as well); -1 when it proves a mate, which
// ends the node.  A worker's first node (bSharedOrder) preselects a copy of
// the shared list, and only a mate it proves counts: the indexes the worker
// draws name the shared list's moves in the shared order, and this
// preselection, run in the worker's context (its counters, its register, a
// mask the driver's preselection changed, another cut of the worst moves),
// may narrow or reorder the list.  An index would then name another move or
// lie past the shorter end: a move of the node searched by no worker, and
// the level's "no mate" stored for it.  Out of line, so that the recursion
// does not carry the copy.
[[gnu::noinline]] inline int PreselectFFMCandidates(TChessboard& node, int count, TMove* candidates, bool bSharedOrder)
{
    TMove copy[FFM_LIST_ROOM];
    TMove* list = candidates;
    if (bSharedOrder) {
        std::copy(candidates, candidates + count, copy);
        list = copy;
    }
    uint8_t bMate = 0, marked = 0;
    const int kept = PreselectWhiteMoves(node, static_cast<uint8_t>(count), list, &bMate, &marked, 0, nullptr);
    if (bMate)
        return -1;
    return bSharedOrder ? count : kept;
}

// One forced-mate node (see FindForcedMate).  A counting node (mode
// CountNode) has no pre-search and no progress call, and writes the White
// move it proved the node with to pProved; its register answers, short
// solvers and thread level prove the node without naming a move.
template <TFFMInstanceParams kVariant>
int8_t SearchFFMNode(TChessboard& node, uint16_t nMoves, TMove* pProved)
{
    constexpr uint8_t kKind = kVariant.KindNumber();
    constexpr TVerifyHeuristics kVerifyHeuristics = kVariant.m_verifyHeuristics;
    constexpr bool kLog = kVariant.Logs();
    constexpr bool kTempRegLookup = kVariant.LooksUp();
    constexpr bool kCountNode = kVariant.m_mode == TFFMMode::CountNode;
    static_assert(!kCountNode || kVariant == FFMCountNodeVariant(kVerifyHeuristics, kVariant.m_depth),
                  "a counting node is the kind-2 search with look-up, without log or queen cap");
    static_assert(!kCountNode || IsFFMCountNodeGroup(kVariant.m_depth), "no counting node of the depth-9 group");
    static_assert(kVariant.m_mode != TFFMMode::PositionTest || kVariant == FFM_POSITION_TEST_VARIANT,
                  "the position test has one search");
    static_assert(kVariant.m_mode != TFFMMode::SubSearchStep, "the sub-search step is no instance of the template");
    TSolveState& st = SolveStateOf(node);
    // The worker's first node takes its moves from the shared list, a
    // resumed node those its caller left pending; the byte is consumed, so
    // every deeper node generates its own.
    const TNodeMoveSource source(st);
    TSearchMoveList* const pShared = source.Shared();

    // nMoves 0 wraps to the widest bound: only the node's plies limit it.
    const uint16_t plies = static_cast<uint16_t>(2 * nMoves - 1);
    const uint16_t remaining = node.m_shPliesLeft;
    if (remaining == 0)
        return 0;
    if (remaining <= 3 || plies <= 3) {
        const uint16_t m = std::min(plies, remaining);
        const int8_t result = SolveShortNode(node, m) ? 1 : 0;
        if constexpr (kLog)
            LogMoveResult(node, result == 0 && plies < remaining ? static_cast<int8_t>(SR_FFM_DEPTH_END) : result);
        return result;
    }

    const uint16_t depth = std::min(plies, remaining);
    // A proved node is a mate whatever the heuristics (every legal reply was
    // answered), so it goes to the squares-only table under the store rule.
    // Nothing is stored for a node that proved nothing: its White moves were
    // restricted, so that is no "no mate".
    const auto proved = [&](uint16_t mateDepth) {
        if constexpr (kTempRegLookup)
            short_solvers::StoreResult(node, ProvenMateDepth(node, mateDepth), true);
        return int8_t{1};
    };
    // A worker's first node makes them on its copy too: a mate stored, or
    // found, since its driver looked proves the node at once.
    if (const int8_t entered = RunFFMEntrySteps<kVariant>(node, nMoves, plies, depth, proved); entered >= 0)
        return entered;

    // The checks-only kinds ask once per node whether it repeats a
    // position: their generators and their retry read the answer.
    const bool bRepeated = kKind <= 2 && IsPositionRepeated(node, 8);
    TMove candidates[FFM_LIST_ROOM];
    int count = CollectFFMCandidates<kVariant>(node, st, source, candidates, bRepeated);
    if (count < 0)
        return 0;
    if (std::min(plies, remaining) > 12) {
        count = PreselectFFMCandidates(node, count, candidates, pShared != nullptr);
        if (count < 0)
            return 1;
    }

    if (const int8_t level = RunFFMThreadLevel<kVariant>(node, st, nMoves, count, candidates, source.Source() != 0); level >= 0)
        return level;

    // The progress display shows the node's list and the move being tried.
    const TShownPlyEntry shown(st, remaining);
    PublishPlyList(st, remaining, candidates, count);
    int index = -1;
    for (;;) {
        index = source.Next(index);
        if (index >= count)
            break;
        // A stop, a cancel or a jump ends the node without a result line:
        // its candidates were not exhausted.
        if (const int8_t left = LeavesAtCommand(node, candidates, count, index, !pShared); left >= 0)
            return left;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = candidates[index];
        if (!child.MakeWhiteMove(move))
            continue;
        if constexpr (kKind == 0)
            if (child.m_blackKingChecker == NO_CHECK)
                continue;
        // The display shows only the moves the node searches.
        main_search::PublishPlyIndex(st, remaining, index);
        if constexpr (kLog)
            LogMoveTried(child, move, true);
        if (RepeatsEarlierPosition(child))
            continue;
        if (FindForcedMateForAllReplies<kVariant>(child, nMoves, bRepeated) == 1) {
            if constexpr (kCountNode) {
                if (pProved)
                    *pProved = candidates[index];
            }
            proved(depth);
            // The mate line stands on the board after the mating move, after
            // the store; the child slot still holds it.
            if constexpr (kLog)
                LogMoveResult(child, 1);
            return 1;
        }
    }
    // White's candidates are exhausted: a doubt, with the reason the
    // solving state holds.
    if constexpr (kLog)
        LogMoveResult(node, SR_DOUBTFUL);
    return 0;
}

} // namespace ffm_detail

template <TFFMInstanceParams kVariant>
int8_t FindForcedMate(TChessboard& node, uint16_t nMoves)
{
    return ffm_detail::SearchFFMNode<kVariant>(node, nMoves, nullptr);
}
