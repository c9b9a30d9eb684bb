#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/node/BoardSolveFields.h"
#include "board/node/Locks.h"
#include "board/node/Move.h"
#include "platform/CriticalSection.h"
#include "platform/OpaqueOwner.h"
#include "registers/RegisterSettings.h"
#include "search/runtime/MoveVector.h"
#include "search/runtime/NodeCounter.h"
#include "search/runtime/SortIndicationRecords.h"

class TAggregatedTemporaryChessboardRegister;
class TChessboard;
struct TFoundMovesBuffer;
struct TSquareList;
struct TSeaSnakeProblemData;

// Option word bits (m_nOptions).
enum : uint32_t {
    OPT_NOMIRROR = 0x1,
    OPT_ALLSOLUTIONS = 0x2,
    OPT_ANSWER = 0x4,
    OPT_STOPONDUAL = 0x8,
    OPT_STOPON3SOL = 0x10,
    OPT_USEMAINVARIANTASSORTINDICATIONS = 0x20,
    OPT_NOGLOBREG = 0x40,
    OPT_SAFEMODE = 0x80,
    OPT_MIRRORONLY = 0x100,
    OPT_EXPECTEDSORTWHITEMOVES = 0x200,
    OPT_EXPECTEDSORTWHITEMOVESONLY = 0x400,
    OPT_GUICHECKBESTDEFENCE = 0x800,
    OPT_GUICHECK = 0x1000,
    OPT_REQUIRESSYZYGY = 0x2000,
    OPT_ALLSOLUTIONSREQUIRESSYZYGY = 0x4000,
    OPT_STOPON4SOL = 0x8000, // also USEPREDEFINEDSETTINGS
    OPT_HYBRIDBRUTEFORCE = 0x10000,
    OPT_BRUTEFORCE = 0x20000,
};

// How a proved first move is announced to the found-move sink: the keys the
// preparation of the root proves go out without the problem's description.
enum class TKeyAnnouncement : uint8_t { WithDescription, WithoutDescription };

// The problem as the searches see it: its settings, the solving-control
// block, the shared bookkeeping of its searching threads and its temporary
// register.  Every search node points to it; the problem object derives from
// it.  Members written while workers run are atomics or are guarded as noted.
// The worker numbers in use by one problem's workers, under the set's own
// spin flag.
class TThreadSlotSet {
public:
    // Takes the lowest number from `first` up that is not in use.
    int16_t Allocate(int16_t first);
    void Release(int16_t nSlot);
    // Empties the set; how many numbers it held.
    size_t Clear();
    // The highest number in use; 0 when none is.
    int16_t Highest() const;

private:
    std::set<int16_t> m_Slots;
    mutable TSpinFlag m_SpinFlag;
};

class TSearchProblem : public TRegisterSettings {
public:
    uint32_t m_nNumber = 0;
    uint8_t m_byThreads = 1;
    uint8_t m_byLevels = 1;
    // The most search threads the run may keep busy at once (the user's
    // thread count of a console run); 0: no bound.  The m_byThreads threads
    // that share the root's first moves count first; the workers of the
    // levels below share what is left (GrantLevelThreads).
    uint8_t m_byThreadBound = 0;
    uint32_t m_nOptions = 0;
    // StopOnDual, StopOn3Sol and StopOn4Sol end the solve at the 2nd, 3rd and
    // 4th distinct key.
    bool StopsAfterSolutions(size_t nSolutions) const
    {
        return ((m_nOptions & OPT_STOPONDUAL) && nSolutions >= 2) || ((m_nOptions & OPT_STOPON3SOL) && nSolutions >= 3) ||
               ((m_nOptions & OPT_STOPON4SOL) && nSolutions >= 4);
    }
    uint8_t m_bStopRelaxHeuristicsOnFirstSolution = 0;
    // The sort indications the forced-mate candidates keep in play.
    TSearchSortIndications m_SearchSortIndications;
    // White moves the problem expects, by from-square: the piece that moves
    // (EMPTY: none from that square) and its to-square (-1: none), and the
    // black king's square they hold for (-1: any).  Read only at nodes that
    // carry NF_EXPECTED_MOVES.
    std::array<uint8_t, 64> m_ExpectedMovePieces{};
    std::array<int8_t, 64> m_ExpectedMoveTargets = [] {
        std::array<int8_t, 64> none{};
        none.fill(-1);
        return none;
    }();
    int8_t m_sqExpectedBlackKing = -1;
    std::atomic<uint8_t> m_bRelaxationStopped{0};
    // The defence list: moves with one mark bit each (guarded by m_cs).
    std::vector<TMove> m_MarkedMoves;
    std::vector<bool> m_MoveMarks;
    // Node counts per reply (guarded by m_cs).
    std::map<TMove, uint64_t, TMoveLess> m_ReplyValues;
    std::atomic<uint8_t> m_bPreselectionMark{0};
    std::atomic<uint64_t> m_nFirstMovesTried{0};
    std::atomic<uint64_t> m_nExpectedPasses{0};
    uint8_t m_byFirstMoves = 0;
    std::atomic<float> m_fProgress{0.0f};
    std::set<std::pair<uint32_t, uint32_t>> m_TriedHeuristicsKeys; // (mask, HeurParams), under m_cs
    mutable platform::TCriticalSection m_cs{4000};
    TNodeCounter m_nProgressNodes;
    TNodeCounter m_nHeuristicPassNodes; // the nodes of those searched before the final pass
    // Each worker gives its number back when it leaves its level; a solve
    // starts with the set cleared.
    TThreadSlotSet m_ThreadSlots;
    // The heuristics the solve starts with, as the analysis settings name
    // them; written by the solve while the window reads it (under m_cs).
    std::string m_sInitialHeuristics;
    void SetInitialHeuristics(std::string text)
    {
        TCriticalSectionGuard guard(&m_cs);
        m_sInitialHeuristics = std::move(text);
    }
    TOpaqueOwner<TAggregatedTemporaryChessboardRegister> m_TempRegister;
    // The remaining plies at which the current search started (0: the
    // stipulation's).  A position repeated from higher up the line counts
    // only within them: White did not choose the moves played above the
    // search's root, so a return there is no detour a shorter mate avoids.
    uint16_t m_wSearchPlies = 0;
    uint16_t SearchPlies() const { return m_wSearchPlies != 0 ? m_wSearchPlies : m_wPlies; }
    std::atomic<uint8_t> m_bDefenceAnalysis{0};
    // Set while a position is analysed after the start: the levels then run
    // the engine's thread count per level, however few the moves.
    std::atomic<uint8_t> m_bPrecalcMode{0};
    std::atomic<uint8_t> m_bRepetitionTest{0}; // every move trial tests its move for repetition
    std::atomic<uint8_t> m_bTrialDepthCap{0};  // no reply of a move trial searched deeper than 3 plies
    // Set by the first pass of any searching thread when White's lone rook,
    // without pawns, meets black officers that no guard holds; from then on
    // every preselection drops repetitions as its final pass does.
    std::atomic<uint8_t> m_bForcedMatePreferred{0};
    std::atomic<uint8_t> m_bSuppressProgress{0};
    // Each side's material at the root of the last solve (queen 9, rook 5,
    // bishop and knight 3, pawn 1), written before the workers start.
    uint16_t m_nWhiteMaterial = 0;
    uint16_t m_nBlackMaterial = 0;
    // Extra multithreading levels beyond the problem's own, opened where
    // free processor cores allow (both flags must be set; the regression
    // runner sets them).
    uint8_t m_bDynamicLevels = 0;
    uint8_t m_bDeepDynamicLevels = 0;
    // Set, the cut-off of moves after a black queen's move under "don't let
    // the promoted queen move" first traces that queen back to a pawn;
    // clear (the default), any such queen move counts.
    uint8_t m_bPromotedQueenTest = 0;
    // First moves whose searches stop once a worker reaches a deep node under
    // them (their solution is already known); set before the solve starts.
    std::vector<TMove> m_WatchedFirstMoves;
    // The keys an all-solutions solve has published so far (set by the solve
    // before its searches start; not owned): a search under a root move
    // found there stops.
    TFoundMovesBuffer* m_pFoundMovesBuffer = nullptr;
    // A search of a worker failed with an exception; the solve reports it
    // instead of a result.
    std::atomic<uint8_t> m_bSearchFailed{0};
    // A search that threw proved nothing: every worker is stopped, and the
    // solve ends with the error rather than with a result built on a share
    // that was never searched.
    void FailSearch()
    {
        m_bSearchFailed.store(1);
        Cancel();
    }
    // The quicker-mate depth setting in plies, negative for the default:
    // the heuristics dialog's "Depth for quicker mate", the LFQMDepth
    // directive of the predefined heuristics and a run's settings write it
    // (the heuristic selection sets it back to -1 first); the short-mate
    // tests, the main search's quick tests and the forced-mate searches of
    // the unlimited group read it.
    int16_t m_shShortMateDepth = -1;
    // The quicker-mate tests of the best-defence analysis keep to their
    // bounds; clear, they try every shorter mate.  Set before the search.
    std::atomic<uint8_t> m_bBoundedQuickerMate{1};
    // The problem's own reach of the online tablebase in White moves from the
    // root; above 0 it widens the global setting.
    int16_t m_shLichessLevels = -1;
    // Heuristic switches the solve must keep; a mask without them answers 127.
    uint32_t m_nRequiredHeuristics = 0;
    // Levels of the first-move scheduler below the multithreading levels (0
    // off, at most 9), and whether it may also run deeper in chosen positions.
    std::atomic<uint8_t> m_bySchedulerLevels{0}; // read by the window while a solve sets it
    uint8_t m_bCustomScheduler = 0;
    int32_t m_nThreadPriority = -1; // a THREAD_PRIORITY_ value for the search threads
    uint64_t m_nSolveStartTick = 0;
    // Set while the root solve runs its last pass, without heuristics.
    std::atomic<uint8_t> m_bFullPass{0};
    // First moves the root preparation tried; shown by the progress display.
    std::atomic<uint32_t> m_nRootTrials{0};
    // Level workers beyond the first of each level, running now, and the
    // most threads the bound has seen busy at once (root workers and level
    // workers; set back by whoever reports it).
    std::atomic<int> m_nExtraLevelThreads{0};
    std::atomic<int> m_nMostBusyThreads{0};
    // Written by the workers that share the root's first moves: how many
    // have ended, whether one took the last first move in the pass without
    // heuristics, and whether that pass has begun.
    std::atomic<uint8_t> m_byFinishedThreads{0};
    // Root workers that wait for the searches of earlier passes: their
    // threads are the levels' to take meanwhile.
    std::atomic<int> m_nWaitingRootThreads{0};
    // Levels that could start another worker now: moves no worker has taken
    // and fewer workers than their width; and the last time one of them
    // stopped wanting one, or ended (GetTickCount64).  A root worker lends
    // its thread only while a level may take it (MayLevelTakeAThread).
    std::atomic<int> m_nHungryLevels{0};
    std::atomic<uint64_t> m_nLastHungryTick{0};
    std::atomic<uint8_t> m_bLastFirstMove{0};
    std::atomic<uint8_t> m_bPassWithoutHeuristics{0};
    // A regression run had the flagged-move count returned early once.
    uint8_t m_bEarlyCountReturned = 0;
    // SH_KEYLINE's file and SH_KEYDIAGONAL's squares (low byte first, high byte second).
    uint8_t m_byKeyLineFile = 255;
    uint16_t m_wKeyDiagonal = 0xFFFF;
    // The time rule of the relaxation between passes: the tick at the start of
    // the passes, the epoch before which tick entries are stale, and the tick at
    // which each relaxation number 1 to 64 was first reached (entry 0 unused).
    // Entries are written under a program-wide guard and read without one.
    std::atomic<uint64_t> m_nPassStartTick{0};
    std::atomic<uint64_t> m_nRelaxEpochTick{0};
    static constexpr int RELAXATION_TICK_ENTRIES = 65;
    std::atomic<uint64_t> m_RelaxationTicks[RELAXATION_TICK_ENTRIES] = {};
    // Moves the key-structure analysis restricts the root to, and those the
    // main search is to try (ordered by from, to and promotion kind).
    std::set<TMove, TMoveLess> m_setRestrictedMoves;
    std::set<TMove, TMoveLess> m_setMainSearchMoves;
    // The sea snake's guard duties and reduced positions (heuristics/ReducedPositions.h).
    TOpaqueOwner<TSeaSnakeProblemData> m_SeaSnakeData;
    // The searches' node counter, which the main search raises in the
    // best-defence analysis (m_bDefenceAnalysis set) at White's nodes of the
    // proofs that a reply is mated (the counts at entry of each depth stay
    // with the searching thread); and the count each stored position's
    // proof took, by heuristics key (ProofNodeCounts.h).
    std::atomic<uint64_t> m_nProofNodeCount{0};
    std::map<std::pair<uint64_t, std::array<uint8_t, 64>>, uint64_t> m_SubtreeSizes; // under m_cs

    TSearchProblem() = default;
    TSearchProblem(const TSearchProblem&) = delete;
    TSearchProblem& operator=(const TSearchProblem&) = delete;
    virtual ~TSearchProblem() = default;

    uint32_t GetNumber() const { return m_nNumber; }
    uint32_t GetOptionFlags() const { return m_nOptions; }
    // The start node's thread count before its last change when it is made
    // for several threads, else 0.
    virtual int32_t GetPreviousThreadCount() const { return 0; }
    // The 64 squares of the problem's start position, which name its
    // tablebase cache file; null when the problem has none.
    virtual const uint8_t* GetStartSquares() const { return nullptr; }

    // One more first move tried: the progress counter and percentage, unless
    // progress is not counted in this mode.
    void CountFirstMoveTried();
    void SetSolutionFound() { m_bRelaxationStopped.store(1); }
    // Callers hold m_cs while they use the list.
    std::vector<TMove>& GetDefenceList() { return m_MarkedMoves; }
    // Marks a listed move (a set mark can only be cleared), or lists an
    // unlisted move with the given mark.
    void SetMoveMark(const TMove& move, bool bMark);
    // Removes the move and its mark when it is listed and marked.
    bool RemoveMarkedMove(const TMove& move);
    // Puts a move not listed yet in front of the defence list.
    void AddDefenceToFront(const TMove& move);
    // The reply the defence analysis shows takes the first place of a list
    // that is not empty, in place of the move there (its mark stays).
    void SetShownDefence(const TMove& move);
    // A heuristics key (mask, HeurParams) not tried yet adds a pass.
    void AddHeuristicsCombination(uint32_t nMask, uint32_t nHeurParams);

    // The subtree of the node took m_nProofNodeCount - nSaved nodes: the
    // count is kept for the position under the heuristics key (mask,
    // params), replacing an earlier one; nothing when it took none.  Kept
    // until ClearSubtreeSizes (ProofNodeCounts.cpp).
    void RecordSubtreeSize(uint32_t mask, uint32_t params, const TChessboard& node, uint64_t nSaved);
    void ClearSubtreeSizes();

    // How many more busy threads, of `wanted`, the levels may add now: a
    // level's caller waits while its workers search, so each worker beyond
    // a level's first is one more busy thread, taken from what the bound
    // leaves once the root's workers still searching are counted.  All of
    // them without a bound, none when nothing is left; a level asks again
    // while it has moves no worker took yet.  Every grant is given back by
    // ReturnSpareThreads (in parts when its workers end one by one).
    int ClaimSpareThreads(int wanted);
    // Whether a level wants a thread at tick nNow, or stopped wanting one a
    // moment before: between two levels that a search opens one after the
    // other none is counted.
    bool MayLevelTakeAThread(uint64_t nNow) const;
    // A level stopped wanting a thread, or one that did ended, at nNow.
    void NoteLevelWantedAThread(uint64_t nNow);
    void ReturnSpareThreads(int granted);
    // The root's workers that have not ended and do not wait (at least 1:
    // the solving thread).
    int BusyRootThreads() const;
    // A root worker that waited takes its thread back once the bound has
    // room for it again, or once the levels hold no thread beyond their
    // first: false while the levels hold the threads it lent them.
    bool ResumeWaitingRootThread();

    // Worker numbers handed to extra level drivers, apart from the level
    // numbering: the lowest free number from kFirstPoolThreadSlot up.
    static constexpr int16_t kFirstPoolThreadSlot = 30000;
    int16_t AllocateThreadSlot();
    void ReleaseThreadSlot(int16_t nSlot);
    // The highest of those numbers in use; 0 when none is.
    int16_t HighestThreadSlot() const;

    // The root solve's sinks, filled in by the problem object: each solution
    // it proves (with the root it was proved at, and whether its announcement
    // names the problem's description), and the start of a solve, which
    // empties the list of found solutions.  Called on the solving thread.
    virtual void OnSolutionFound(const TMove& /*move*/, const TChessboard& /*root*/, TKeyAnnouncement /*how*/) {}
    virtual void ClearFoundSolutions() {}
    // The best-defence analysis's sink for Black replies that refute a White
    // move, with the reply's text; called from any search thread, only while
    // TakesRefutations() holds.
    virtual bool TakesRefutations() const { return false; }
    virtual void OnRefutationFound(const TMove& /*reply*/, const char* /*pszText*/) {}
    // The root board becomes the problem's watched position (a first move was proved).
    virtual void StoreWatchedPosition(const TChessboard& /*root*/) {}
    // The end of a solve that asked for a last call, with its first root move.
    virtual void OnSolveEnd(const TMove& /*firstRootMove*/) {}

    // Steps of the selection before solving that the problem object owns:
    // its own heuristic options applied to the root (none here), and whether
    // this run is to go without heuristics.
    virtual void ApplyHeuristicOptions(TChessboard& root) { (void)root; }
    // The root preparation's first-move order held against the problem's
    // expected order (none here); with a board the order is preselected first.
    virtual void CheckExpectedSortWhiteMoves(const TMove* moves, uint8_t count, TChessboard* pBoard)
    {
        (void)moves, (void)count, (void)pBoard;
    }
    virtual bool RunsWithoutHeuristics() const { return false; }
    // This run's settings keep the temporary register as an earlier run of
    // the same solve left it (nothing asks so here).
    virtual bool KeepsRegisterAtStart() const { return false; }
    // The root preparation left entries in the per-first-move map (none here).
    virtual bool HasFirstMoveEntries() const { return false; }
    // One of those entries is kept under a pass (none here).
    virtual bool HasPassMoveEntry() const { return false; }
    // One of those entries is kept under the move (none here).
    virtual bool HasMoveEntry(const TMove& /*move*/) const { return false; }
    // Each entry of that map in key order: its first move, the position after
    // it and its squares (none here).
    using TFirstMoveVisitor =
        std::function<void(const TMove& move, const TChessboard& after, const TSquareList& squares)>;
    virtual void VisitFirstMoveEntries(const TFirstMoveVisitor& visit) const { (void)visit; }
    // The root preparation keeps, under a first move the trial singled out
    // (a pass included), the position after it and the trial's squares;
    // only before the workers start, so that they read the map unguarded
    // (kept nowhere here).
    virtual void StoreFirstMoveEntry(TChessboard& node, const TMove& move, const TSquareList& squares)
    {
        (void)node, (void)move, (void)squares;
    }
    // A move trial at the root proved the position a mate within the plies;
    // kept until the solve's drivers store it (kept nowhere here).
    virtual void AddProvenPosition(const TChessboard& node, uint16_t plies) { (void)node, (void)plies; }
    // The positions proved so far go into the temporary register (none here).
    virtual void StoreSolvedNodesInRegister(const TChessboard& root) { (void)root; }
    // The user may change the heuristics the root preparation chose (the
    // window's heuristics dialog); false: the user cancelled the solve.  The
    // first moves in the order the preparation tried them go with it, for
    // the dialog's look for a sea-snake structure.
    virtual bool PromptForHeuristics(TChessboard& root, uint8_t nMoves, const TMove* moves)
    {
        (void)root, (void)nMoves, (void)moves;
        return true;
    }
};
