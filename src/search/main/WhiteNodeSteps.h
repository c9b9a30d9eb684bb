#pragma once
// The steps of the main mate search's White-to-move node below its entry: the
// node's shared state, the first-move scheduler's batch, the level opening,
// the register and table probes, the candidate batches and the level hand-over.

#include "search/main/BlackNodeSearch.h"
#include "board/predicates/scans/GuardedFigures.h"
#include "board/makers/HeurParams.h"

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
            g_nAllocationFailures.fetch_add(1);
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
            // Short of memory for the slot, the register gives some back; the
            // task limit is not helped by that.
            if (!bRefused)
                if (TAggregatedTemporaryChessboardRegister* pRegister = m_pProblem->m_TempRegister.get())
                    EmptySomeDataWhenRegisterFull(*pRegister, 1);
            bSubmitted = m_pScheduler->SubmitTask(child, static_cast<uint8_t>(i), count, bRefused);
        }
        if (!bSubmitted) {
            // The slots still running are collected, and this move is then
            // searched here rather than submitted again: the task limit may
            // be held by slots of other schedulers, parked above this node,
            // that go on only once this node is done, so waiting for room
            // could last for ever.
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
    const int8_t found = static_cast<int8_t>(LookUpNodeAtItsPlies(node, st));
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
        w.bMoreMoves = false;
        return 0;
    }
    if ((w.moveSource == 1 || w.moveSource == 2) && st.m_pPendingMoves) {
        w.count = st.m_nPendingMoveCount;
        std::copy(st.m_pPendingMoves, st.m_pPendingMoves + w.count, w.moves);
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
            node.m_heurParams = ComputeHeurParams(node);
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
            node.m_heurParams = ComputeHeurParams(node);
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
        if (!q && st.m_bTriangleSet && IsZugzwangTriangleMatch(node, st.m_zugzwangTriangle))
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
    const TSearchResult driven = [&] {
        const TWaitingForWorkers waiting;
        return RunFindMateLevelThreads(node, w.count, w.moves, bTempRegLookup, bPoolIds, kLog, kLevelKind);
    }();
    // The driver left the workers' largest need at the node's plies.  The
    // workers started from the node's own need (the entry above), which their
    // searches only raise, so the copy never lowers it.
    if (driven == SR_DEPTH_PROBLEM)
        st.PassNeededDepthUp(r);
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

} // namespace main_search
