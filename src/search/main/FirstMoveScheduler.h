#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "search/runtime/SearchResults.h"

class TSolveState;
class TSearchContext;
struct TSchedulerTaskParams;

// The search a slot runs on the node after its White move (Black to move).
using TSlotSearch = int8_t (*)(TChessboard& node);

// Hands the progress display over from a slot's search to the submitting
// node's (second argument null when that node is itself a slot's).
using TDisplayedStateCallback = void (*)(TSolveState* pSlotState, TSolveState* pSubmitterState);
extern std::atomic<TDisplayedStateCallback> g_pDisplayedStateCallback;

// The process-wide count of the schedulers' running slots and its limit (0:
// the scheduler memory setting, a fifth of physical memory in MiB), and the
// milliseconds of one budget second (1000; the tests shorten every budget).
extern std::atomic<uint32_t> g_nSchedulerTasks;
extern std::atomic<uint32_t> g_nSchedulerTaskLimit;
extern std::atomic<uint32_t> g_nSchedulerBudgetSecondMs;

// Allocations that failed and were tried again (process-wide).
extern std::atomic<uint64_t> g_nAllocationFailures;
// The next n entries of an owner into its set of awaited slots are refused
// as if memory had run out, for the tests of the retry.
extern std::atomic<uint32_t> g_nRefuseAwaitedEntries;
// Likewise for the entries of schedulers into their parents' sets of children.
extern std::atomic<uint32_t> g_nRefuseChildEntries;
// Likewise for the slot nodes of submissions (these are not tried again).
extern std::atomic<uint32_t> g_nRefuseSlotNodes;
// Likewise for the task records of new pool threads.
extern std::atomic<uint32_t> g_nRefuseWorkerRecords;

// The idle pool threads' task records, most recently parked last.
struct TSchedulerWorkerPool {
    std::mutex m_mutex;
    std::deque<TSchedulerTaskParams*> m_idle;
};
TSchedulerWorkerPool& SchedulerWorkerPool();

// Time slicing of a FindMate node's White moves.  Each submitted move is
// searched by the Black-to-move step in a cloned context on a pool thread;
// the owner waits for one move at a time with a budget, parks a move that
// overruns it (its search sleeps where it stands) and turns to another, and
// resumes it later.  At most one slot of a scheduler runs unparked; the
// threads keep unfinished searches alive, they do not add parallelism.
// Schedulers nest: a slot's own search may create schedulers below.
class TFirstMoveScheduler {
public:
    static constexpr int kSlots = MAX_MOVES;

    // owner: the White-to-move node whose moves are scheduled; parent: the
    // scheduler of the level above or null; nCount: how many leading slots
    // count as the main line.  The second form adds a boundary and forces
    // time slicing on.
    TFirstMoveScheduler(TChessboard& owner, TFirstMoveScheduler* pParent, uint8_t nCount);
    TFirstMoveScheduler(TChessboard& owner, TFirstMoveScheduler* pParent, uint8_t nCount, uint8_t nBoundary);
    // Aborts every running slot, waits for it and frees every slot context.
    ~TFirstMoveScheduler();
    TFirstMoveScheduler(const TFirstMoveScheduler&) = delete;
    TFirstMoveScheduler& operator=(const TFirstMoveScheduler&) = delete;

    // Starts the search of slot i on node (the owner's child after move i).
    // False when not submitted; bRefused is set when the task limit refused
    // it (the caller then searches the move itself).
    bool SubmitTask(TChessboard& node, uint8_t i, uint8_t nMoves, bool& bRefused);
    // The slot's result, or SR_NOT_SEARCHED when it still runs after its
    // budget (it is then parked).
    int8_t WaitForResults(uint8_t s);
    // The next slot to wait for, or -1 (with bPatience: -1 also when the
    // owner should search on by itself).
    int PickNextSlot(bool bPatience);
    int FirstRunningSlot() const;
    bool IsStopRequested() const;
    // Parks (bHold) or resumes one slot; a resume is refused while another
    // slot runs unparked.  bFromScheduler: part of a pause of the whole
    // scheduler.
    bool SetSlotHold(uint8_t s, bool bHold, bool bFromScheduler);
    // Pauses or resumes the whole scheduler and the schedulers below it.
    bool SetHold(bool bHold);
    // The needed depth the slot's search reported.  The worker writes it
    // before the done flag: a slot not yet done is waited for, spinning, and
    // the thread then yields once; a done slot answers at once.
    uint16_t GetSlotNeededDepth(uint8_t s) const;

    // For tests and the owner's bookkeeping.
    bool IsSlotDone(uint8_t s) const { return m_Slots[s].m_bDone.load(); }
    bool IsSlotParked(uint8_t s) const { return m_Slots[s].m_bParked.load(); }
    uint32_t GetSlotPatience(uint8_t s) const { return m_Slots[s].m_nPatience.load(); }
    TChessboard* GetSlotNode(uint8_t s) const { return m_Slots[s].m_pSearchNode; }
    int GetSlotTimeFactor(uint8_t s) const;
    // The search the slots run; the Black-to-move step unless replaced.
    void SetSlotSearch(TSlotSearch pfnSearch) { m_pfnSearch = pfnSearch; }

    std::atomic<uint8_t> m_nMatingSlot{0}; // 1 + the last slot that found a mate

    // Ends every idle pool thread (program exit, or the pool setting changed).
    static void ShutdownPool();
    // The process-wide lock of submissions, holds and resumes (tests drive
    // the interleavings of a stop with it).
    static platform::TCriticalSection& ProcessLock();

private:
    // The tests' view of the slots under their lock.
    friend struct TSchedulerSlotsProbe;

    struct TSlot {
        std::unique_ptr<TChessboard> m_pRootNode; // owns the slot's cloned context
        std::unique_ptr<platform::TEvent> m_pDoneEvent;
        TSchedulerTaskParams* m_pTask = nullptr;
        std::atomic<uint8_t> m_bNotStarted{1};
        std::atomic<uint8_t> m_bParked{0};
        uint8_t m_bParkedBeforePause = 0;
        std::atomic<uint8_t> m_bDone{0};     // result known (by the worker or the jump rule)
        std::atomic<uint8_t> m_bFinished{0}; // the worker has left the slot's search
        TChessboard* m_pSearchNode = nullptr;
        // The submitting node's solving state (the node itself is the owner's
        // child slot, which the owner reuses for its next move).
        TSolveState* m_pSubmitterState = nullptr;
        std::atomic<int8_t> m_nResult{SR_NOT_SEARCHED};
        std::atomic<uint32_t> m_nPatience{0};
        std::atomic<uint16_t> m_wNeededDepth{0};

        bool IsRunning() const { return !m_bNotStarted.load() && !m_bDone.load(); }
    };

    void Init(uint8_t nCount);
    // A slot's node: the owner board's copy with a clone of the submitting
    // node's context, holding its copy of the node (m_pSearchNode).
    struct TSlotNode {
        std::unique_ptr<TChessboard> m_pRoot;
        TChessboard* m_pSearchNode = nullptr;
        ~TSlotNode();
    };
    bool MakeSlotNode(uint8_t i, TChessboard& node, TSlotNode& made) const;
    void InstallSlotNode(uint8_t i, TChessboard& node, TSlotNode& made);
    // Hands slot i to an idle pool thread or a new one; throws only when
    // short of memory under a pending stop for every thread.
    void AcquireWorker(uint8_t i, uint8_t nMoves);
    void RunSlot(TSchedulerTaskParams& task);
    int64_t GetActiveTime(uint64_t tStart, int64_t budget, uint8_t s) const;
    bool IsSlotStopped(uint8_t s) const;
    // A stop addressed to every thread, confirmed under the spin flag.
    bool IsStopForAllPending() const;
    bool CommandStops(int16_t nWorkerId) const;
    void HoldRunningSlots();
    void ApplyJumpRule(uint8_t s);
    bool IsOnMainLine() const;
    // The priority the thread of slot s was given, while the slot runs (its
    // task record may serve another slot, or be gone, once it reports).
    int SlotThreadPriority(uint8_t s) const;
    bool HasRunningSlotBefore(int s) const;
    // Enters s in the awaited set; short of memory it counts the failure
    // and tries again.
    void AddAwaited(uint8_t s);
    // Waits while the scheduler is paused: with bUntilResult until slot s has
    // its result or is done, else until the slot is stopped.
    void WaitOutPause(uint8_t s, bool bUntilResult);
    // Aborts every unfinished slot and the schedulers below it, then waits a
    // short while for the slots; no lock is held while it waits.
    void AbortAllSlots();
    void RaiseAbort();
    void PropagateHold(uint8_t s, bool bHold);
    int SchedulerLevel() const;

    friend void SchedulerThreadProc(TSchedulerTaskParams* pTask);

    mutable platform::TCriticalSection m_csSlots{4000};
    TChessboard* m_pNode;
    TFirstMoveScheduler* m_pParent;
    std::set<TFirstMoveScheduler*> m_Children;
    mutable platform::TCriticalSection m_csChildren{4000};
    uint16_t m_nPly = 0;
    uint16_t m_nRootPlies = 0;
    std::atomic<uint8_t> m_nMoves{0};
    std::atomic<uint8_t> m_nRunning{0};
    // Pool threads that may still touch this scheduler: a worker leaves it
    // only after it has signalled its slot's event; destruction waits for 0.
    std::atomic<uint16_t> m_nAttached{0};
    std::atomic<uint8_t> m_nLastSubmitted{0};
    uint8_t m_nSchedulerLevels = 0;
    uint8_t m_nMultithreadingLevels = 1;
    uint8_t m_nLevelOffset = 0;
    uint8_t m_nBoundary = 0;
    bool m_bActive = false;
    std::atomic<bool> m_bClosing{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bPausing{false};
    std::atomic<uint8_t> m_nForcingChecks{0};
    uint8_t m_nBoundary2 = 0;
    uint64_t m_tPause[9] = {};  // newest first; guarded by the scheduler lock
    uint64_t m_tResume[9] = {};
    std::set<uint8_t> m_setAwaited;
    TSlotSearch m_pfnSearch;
    TSlot m_Slots[kSlots];
};

// The thread procedure of a pool worker: runs the slots handed to it until
// it leaves the pool.
void SchedulerThreadProc(TSchedulerTaskParams* pTask);

// The scheduler level count as options and problems give it, kept to the
// levels the time tables cover (0 to 9).
uint8_t ClampSchedulerLevels(int nLevels);
