#pragma once
#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/node/NodeStack.h"
#include "board/node/SquareList.h"
#include "platform/CriticalSection.h"
#include "search/runtime/CopyableAtomic.h"
#include "search/runtime/MoveVector.h"

class TFirstMoveScheduler;
class TSolveState;
struct TKeyStructureRecord;

// The moves of one node that its worker threads share.  The driver fills the
// moves and the count before any worker starts; afterwards only the next index
// changes.
struct TSearchMoveList {
    TMove m_Moves[MAX_MOVES];
    uint8_t m_nCount = 0;
    uint8_t m_nNextIndex = 0;
    std::mutex m_Mutex;

    // The index of the next move to search, each index once; the count when
    // the list is exhausted.
    uint8_t GetNextMoveIndex();
};

// The solving state's fields that TSolveState::Assign copies together, from
// the owner board to the end.  Fields polled by other threads are atomics.
struct TSolveStateFields : TBoardSolveFields {
    TChessboard* m_pOwnerBoard = nullptr; // its problem's number names the moves log
    uint16_t m_wSelectionWord = 0xFFFF;   // heuristic selection and regression runner
    int16_t m_nWorkerId = 0;              // compared with the problem's thread selector
    uint32_t m_nAnsweredJumps = 0;        // jumps this context's nodes have carried out and withdrawn
    uint8_t m_nSolveThreads = 1;          // workers sharing the first moves of a multithreaded solve
    uint8_t m_nLevelThreads = 1;          // worker threads one multithreading level may start
    TMove m_moveRootTried = {};           // first White move the root solve is trying

    uint8_t m_bQuickerMateNodeTest = 0; // read by the quicker-mate solvers and node tests
    uint8_t m_bTriangleSet = 0;         // triangle moves first in nodes matching the record
    uint8_t m_bTriangleFinalSearch = 0; // the deep-node precheck runs its search under the triangle record
    // The plies of the node that named the queen's target square (the key
    // square of the heuristic selection, m_queenTargetSquare).
    uint16_t m_shSelectionKeyPlies = 0;
    TMove m_movePrecheck = {};          // first move found by the deep-node precheck
    TMove m_moveMateFound = {};         // mating move of the last short solver that recorded one
    // The mate found last by the mate-in-one test at each ply, tried first at
    // the next node of that ply (a hint only: it is tested like any move).
    TMove m_MateInOneFirstTry[SEARCH_STACK_SLOTS] = {};
    // The Black reply that refuted the short solvers' last White move at each
    // ply, tried first at the next node of that ply.
    TMove m_RefutationFirstTry[SEARCH_STACK_SLOTS] = {};
    uint8_t m_bMoveTrialSwitch = 1;     // read by move trial, reply ordering, position tests

    // Heuristic-selection block.

    // Raised by the first-move scheduler each time it aborts this search;
    // while non-zero no result is stored in the temporary register.
    TCopyableAtomic<uint8_t> m_nSuppressRegisterStore{0};
    uint8_t m_bKingOnEdgePreTry = 0;
    uint8_t m_nKingOnEdgePreTryNesting = 0;
    uint8_t m_bKingOnEdgePreTrySwitch = 0;
    uint16_t m_nQuickerMateStartPlies = 0; // plies at the root of the current quicker-mate search
    uint16_t m_nBoundedSearchDepth = 0;    // depth of the current depth-bounded search
    uint8_t m_nLastTrialDepth = 0;        // depth of the replies of the current move trial (1 to 9)
    uint8_t m_nLastSelectionTrialDepth = 0; // plies of the last quick mate trial of the heuristic selection
    TSquareList m_LooseBlackPieces;       // black officers far from their king and undefended

    uint8_t m_bNoFlaggedMovesReturn = 0;
    uint8_t m_bDiagonalTest = 1;
    uint8_t m_bRelaxationFlag = 0;
    uint8_t m_bNoLog = 0;             // nesting count: the moves log writes nothing while set
    uint8_t m_bAdditionalPlies = 0;
    // Set while the problem search prepares a problem's root only to read
    // its heuristics: the root preparation then leaves the table flag to
    // the root's preselection.
    uint8_t m_bProblemSearchPreparation = 0;

    // Per-ply tables indexed by remaining plies.  The progress display reads
    // them from its own thread.
    TCopyableAtomic<uint8_t> m_PlyMoveIndex[SEARCH_STACK_SLOTS];      // move under trial, 255 none
    TCopyableAtomic<uint8_t> m_PlyMoveIndexShown[SEARCH_STACK_SLOTS]; // written together with the first
    TCopyableAtomic<uint8_t> m_PlyMoveCount[SEARCH_STACK_SLOTS];
    TCopyableAtomic<TMove*> m_PlyMoveList[SEARCH_STACK_SLOTS]; // lives in the searching frame

    // Per-first-move vectors of a multithreaded solve, installed by whoever
    // owns them; see TSolveState for copies.
    std::vector<int8_t>* m_pMoveStates = nullptr;
    std::vector<uint8_t>* m_pMoveWorkers = nullptr;
    std::vector<uint8_t>* m_pMoveAttempts = nullptr;

    uint8_t m_bSkipSearch = 0;          // every node returns at once
    uint8_t m_byPreselectionByte = 255; // read by preselection and the main search
    uint8_t m_bRelaxationAllowed = 1;
    uint8_t m_bPassWithoutHeuristicsAllowed = 1;
    uint8_t m_bFinalPass = 1;
    uint16_t m_nForkLevel = 0; // plies at which a first-move scheduler forked this state
    TSolveState* m_pParentState = nullptr;
    TChessboard* m_pParentBoards = nullptr;
    uint8_t m_bForkedOnRequest = 0;
    // 0 run, 1 hold (parked by the first-move scheduler), above 1 abort.
    TCopyableAtomic<uint8_t> m_nAbortLevel{0};
    uint8_t m_nRelaxationStep = 0;
    uint8_t m_SingleQueenTrials[4] = {255, 0, 0, 0};
    uint8_t m_bNoFurtherSingleQueenTrial = 255;
    TSquareList64 m_HeuristicSquares1;
    TSquareList64 m_HeuristicSquares2;
    uint8_t m_byHeuristicsByte = 255; // read by preselection and the heuristics code
    TMove m_moveFFMFirst = {};
    // Set by the position analysis when it switches SH_KEEPKINGONTHEEDGE on;
    // the forced-mate pre-searches take it for their duration.
    uint8_t m_bEdgeHeuristicByAnalysis = 0;
    uint8_t m_bGuardedCheck = 0;
    // The guarded figure whose move the relaxed guarded-figure block judges;
    // its probes tolerate the replies that leave that figure shut in.
    uint8_t m_nGuardedEntry = 0;
    uint32_t m_nMaskAtRelaxation = 0;
    uint8_t m_nPreselectionNesting = 0; // no thread level or scheduler while non-zero
    // Squares Black controls along its king's forced line: the white king's
    // route to the black king never passes them.
    TSquareList64 m_kingPathSquares;
    // Limits the root solve sets on its first moves; any set one lets a lone
    // queen's preselection treat a running black pawn as decisive.
    int8_t m_anRootLimits[4] = {0, 0, 0, 0};
    uint8_t m_bPreparingRoot = 0; // the root's move list is being prepared
    // Preselection may switch the key-square restriction on for a node
    // (the relaxation of the heuristics clears it), and did.
    uint8_t m_bAllowPreselectKeySquares = 1;
    uint8_t m_bPreselectKeySquaresSet = 0;
    TChessboard* m_pOrderingRoot = nullptr;
    uint8_t m_nPendingMoveCount = 0;
    TMove* m_pPendingMoves = nullptr;
    TSearchMoveList* m_pSharedList = nullptr;
    uint8_t m_nMoveSource = 0; // 0 generate, 1 or 2 the pending list, 3 or more the shared list
    int32_t m_nDoubtReason = 0;
    uint8_t m_bLogEnabled = 1;
    FILE* m_pLogFile = nullptr;
    int32_t m_nLogWorkerId = 0;
    uint64_t m_tLastProgress = 0;
    // This state claimed the problem's stop and must release it.
    TCopyableAtomic<uint8_t> m_bStopClaimed{0};
    uint32_t m_tReset = 0;
    // Set by a level driver in the one worker still running.
    TCopyableAtomic<uint8_t> m_bLastWorker{0};
    // Taken by the one node that opens an extra level for the last worker.
    TCopyableAtomic<uint8_t> m_bLastWorkerLevelClaimed{0};

    // Quicker-mate look-ups and the depth-range pre-search.

    // Whole moves by which the running look-ups shorten the search.
    uint16_t m_shQuickerMateShortening = 0;
    TChessboard* m_pQuickerMateRoot = nullptr; // node of the outermost look-up
    // The last preselection scored its moves by the trial pass of a
    // simplified ending (raised there, lowered by its analysis pass): a bound
    // for table mates is then granted only with one white officer and no
    // black one.
    uint8_t m_bPreselectionPatternFound = 0;
    uint8_t m_bNoDeepPrecheck = 0;
    // Upper bound of QuickMateTest at nodes whose KF_FRESH bit is set.
    uint16_t m_shQuickMateTestDepthLimit = 0xFFFF;
    TChessboard* m_pDepthRangeRoot = nullptr; // node of the outermost depth-range search
    uint16_t m_shQuickerMateDepth = 0;        // bound chosen last by TryQuickerMate
    // The proof-node count of the best-defence analysis: the net change this
    // context made to it (searched nodes added, the work of refuted moves
    // taken off again), which the quicker-mate look-ups take back.
    uint64_t m_nProofNodesCounted = 0;
    // The remaining plies of the best-defence root, the Black node whose
    // replies the analysis weighs; 0xFFFF none.
    uint16_t m_wDefenceRootPly = 0xFFFF;
};

// Counts one searched node in the node's problem (shared by its threads),
// unless a quicker-mate look-up of its search context is open.
void CountSearchedNode(TChessboard& node);

// One ply of a state's per-ply tables as its own thread copied it: the moves
// and the two indexes (255 none).
struct TShownPlyCopy {
    uint16_t m_wPly = 0;
    uint8_t m_nIndex = 255;      // the last move started
    uint8_t m_nIndexShown = 255; // the first move still searched
    std::vector<TMove> m_Moves;
};

// The plies a state's thread hands down to the threads below it (the workers
// of a level or of a scheduler), copied by that thread: another thread shows
// them from the copies, never from the lists, which live in the frames of
// the thread that searches them.
class TPublishedPlies {
public:
    TPublishedPlies() = default;
    TPublishedPlies(const TPublishedPlies&) = delete;
    TPublishedPlies& operator=(const TPublishedPlies&) = delete;

    // Replaces the copies; an empty set withdraws them.
    void Publish(std::vector<TShownPlyCopy> plies);
    // The copy of the ply; false when none is published.
    bool Find(uint16_t ply, TShownPlyCopy& out) const;

private:
    mutable std::mutex m_mutex;
    std::vector<TShownPlyCopy> m_Plies; // under m_mutex
};

// Everything a search needs besides the boards.  One per thread; workers get
// copies.  Copying with Assign shares the moves-log file and the per-first-move
// vectors of the source; they stay with whoever opened or installed them.
class TSolveState : public TSolveStateFields {
public:
    TMoveVector m_vFoundMoves;
    std::map<uint16_t, TFirstMoveScheduler*> m_mapSchedulers; // at most one per level
    mutable platform::TCriticalSection m_csSchedulers{4000};
    std::vector<std::shared_ptr<const TKeyStructureRecord>> m_vKeyStructure;
    // The quicker-mate look-ups open on this state.  The nodes searched
    // inside one are not counted in the problem (a look-up's nodes are none
    // of the search's); a worker's copy starts outside them, its nodes count.
    uint16_t m_nUncountedLookUps = 0;
    // Copies of this state's plies for the threads below it; a copy of the
    // state starts without any.
    TPublishedPlies m_PublishedPlies;

    TSolveState();
    // A copy that owns deep copies of the per-first-move vectors and has no
    // per-ply move lists.
    TSolveState(const TSolveState& other);
    TSolveState& operator=(const TSolveState&) = delete;
    ~TSolveState();

    TSolveState& Assign(const TSolveState& other);
    // Both per-ply index tables to 255, counts to 0, list pointers and the
    // per-first-move vectors to null.
    void ResetPerPlyTables();
    // The scheduler of the smallest level above the given remaining plies.
    TFirstMoveScheduler* FindSchedulerAbove(uint16_t plies) const;
    // The VerifyHeuristics family of the forced-mate roots: 1, 255 or 0.
    uint8_t GetVerifyHeuristics() const;

    // Makes file the moves log of this state, opened for workerId; the state
    // then flushes and closes it.  A log this state opened before is closed.
    void SetLogFile(FILE* file, int32_t nWorkerId);
    // Flushes and closes the log when this state opened it; a shared one is
    // only dropped.
    void CloseLogFile();
    bool OwnsLogFile() const { return m_bOwnsLogFile; }

    // Installs vectors owned by the caller, which keeps them alive while this
    // state and the states assigned from it use them.
    void SetMoveVectors(std::vector<int8_t>* pStates, std::vector<uint8_t>* pWorkers, std::vector<uint8_t>* pAttempts);

private:
    void DropOwnedVectorsNotInUse();

    bool m_bOwnsLogFile = false;
    std::unique_ptr<std::vector<int8_t>> m_pOwnedMoveStates;
    std::unique_ptr<std::vector<uint8_t>> m_pOwnedMoveWorkers;
    std::unique_ptr<std::vector<uint8_t>> m_pOwnedMoveAttempts;
};

// On the state's own thread: copies its per-ply entries from `fromPly` up
// (those holding a list) into its published plies, before it lets other
// threads search below them.
void PublishShownPlies(TSolveState& state, uint16_t fromPly);

// A publication for the time a level's workers run below the node's plies.
class TShownPliesPublication {
public:
    TShownPliesPublication(TSolveState& state, uint16_t fromPly) : m_state(state) { PublishShownPlies(state, fromPly); }
    ~TShownPliesPublication() { m_state.m_PublishedPlies.Publish({}); }
    TShownPliesPublication(const TShownPliesPublication&) = delete;
    TShownPliesPublication& operator=(const TShownPliesPublication&) = delete;

private:
    TSolveState& m_state;
};

// Sets the per-run fields to their start values; without bKeepLinks the owner
// and root boards are cleared too.  An open moves log is closed (or dropped
// when it is shared) and opens again at its next line.
void ResetSolvingStatistics(TSolveState& state, bool bKeepLinks);

// The node stack of one search with the whole solving state.  The board
// whose construction or clone made the context owns it.
class TSearchContext final : public TNodeStack {
public:
    TSolveState m_state;

    // A new context for a search starting at pStartBoard (its root board).
    // Throws std::runtime_error "Cannot allocate memory" when the stack cannot
    // be had.
    static std::unique_ptr<TSearchContext> Allocate(TChessboard* pStartBoard);
    // A worker's copy: every board of the source stack (linked to the new
    // context, parent links unchanged), the solving state assigned, and
    // pNewOwner as owner and root board.
    static std::unique_ptr<TSearchContext> Clone(const TSearchContext& source, TChessboard* pNewOwner);

    // The short searches the move makers ask of the stack, answered by the
    // short solvers (entries of the search) and, for the single
    // queen and the checks forcing a return, by the heuristics.
    bool MatesInOne(TChessboard& node) override;
    bool MatesInTwo(TChessboard& node) override;
    bool TryEnableSingleQueenMate(TChessboard& node) override;
    uint8_t CountMoveSequences(TChessboard& node, TMove* buffer) override;
    uint16_t RepetitionHorizon(const TChessboard& node) const override;

private:
    explicit TSearchContext(TZeroed zeroed) : TNodeStack(m_state, zeroed) {}
};

// The search context of a node of a search.  Every node the searches visit
// belongs to a search context; only board-level code runs on bare stacks.
inline TSearchContext& SearchContextOf(const TChessboard& node)
{
    assert(dynamic_cast<TSearchContext*>(node.m_pContext) != nullptr);
    return static_cast<TSearchContext&>(*node.m_pContext);
}
inline TSolveState& SolveStateOf(const TChessboard& node)
{
    return SearchContextOf(node).m_state;
}

// The forced-mate heuristic is on with one of the deeper kinds in force ("#1+"
// and beyond).
bool UsesDeepForcedMateKind(const TChessboard& node);

// Gives a board a new context of its own, with the board as owner and root.
// Whatever m_pContext held is not freed: nodes copied from a stack point at a
// context they do not own.
void AttachNewSearchContext(TChessboard& board);
// Gives copy, which already holds the source's fields, a clone of the source's
// context, owned by copy; freed with TChessboard::ReleaseSearchContext.
void AttachClonedSearchContext(TChessboard& copy, const TChessboard& source);

// The node's move list and count as the progress display and the reply
// ordering read them.  The display only polls these fields, so they are
// written without ordering: a full fence at every move of every node costs
// time for nothing.
inline void PublishPlyList(TSolveState& st, uint16_t plies, TMove* moves, int count)
{
    st.m_PlyMoveCount[plies].Set(static_cast<uint8_t>(count));
    st.m_PlyMoveList[plies].Set(moves);
}

// The state whose search the progress display shows, guarded by its mutex; a
// state that is destroyed while shown clears it.
extern std::atomic<TSolveState*> g_pDisplayedState;
extern std::mutex g_mtxDisplayedState;
// A worker hands its place to another (pNew, or null): the display follows
// it when it showed pOld, and is left alone otherwise.
void HandOverDisplayedSolveState(TSolveState* pOld, TSolveState* pNew);

// Raised by each root solve and each worker thread for as long as it runs, a
// worker from its start, while it waits for its release and for a thread of
// the run's bound too.
extern std::atomic<int64_t> g_nRunningSearchThreads;
extern std::atomic<int64_t> g_nRunningRootSolves;

// Holds one root solve or worker in both counts for as long as it lives.
class TRunningRootSolve {
public:
    TRunningRootSolve()
    {
        g_nRunningRootSolves.fetch_add(1);
        g_nRunningSearchThreads.fetch_add(1);
    }
    ~TRunningRootSolve()
    {
        g_nRunningSearchThreads.fetch_sub(1);
        g_nRunningRootSolves.fetch_sub(1);
    }
    TRunningRootSolve(const TRunningRootSolve&) = delete;
    TRunningRootSolve& operator=(const TRunningRootSolve&) = delete;
};

// A thread that drives a level does not search while its workers run: it
// leaves the running count for as long as it lives, and counts again on every
// way out, also when the driver throws.
class TWaitingForWorkers {
public:
    TWaitingForWorkers() { g_nRunningSearchThreads.fetch_sub(1); }
    ~TWaitingForWorkers() { g_nRunningSearchThreads.fetch_add(1); }
    TWaitingForWorkers(const TWaitingForWorkers&) = delete;
    TWaitingForWorkers& operator=(const TWaitingForWorkers&) = delete;
};
