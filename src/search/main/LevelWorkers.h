#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "board/node/Chessboard.h"
#include "search/forcedmate/ForcedMateAxes.h"
#include "search/runtime/SearchResults.h"

struct TSearchMoveList;

// Thrown by a search to restart the node at a given remaining plies (a level
// jump); the level workers hand it to their driver through their record.
struct TLevelJump {
    uint16_t m_wPlies = 0;
    uint8_t m_nCode = 0;
};

// Record states as the workers and their driver see them.
enum : int8_t {
    WORKER_FINISHED = 0,
    WORKER_RELEASED = 1,
    WORKER_RUNNING = 2,
    WORKER_WAITING = -1,
    WORKER_CANCELLED = -2,
};

// What a worker writes for its driver besides its answer.  A driver that sees
// the state WORKER_FINISHED reads final values: the state is written last.
struct TWorkerRecord {
    TChessboard* m_pNode = nullptr;            // the worker's node in its own cloned context
    std::atomic<int8_t> m_nResult{SR_NOT_SEARCHED};
    std::atomic<int16_t> m_shNeededDepth{0};
    std::atomic<int8_t> m_nState{WORKER_WAITING};
    std::atomic<uint8_t> m_bStopClaimed{0};
    TSearchMoveList* m_pSharedList = nullptr;
    // Under the run's thread bound a released worker waits on this (the
    // driver's) flag before it searches; null when it need not wait.
    std::atomic<bool>* m_pMayRun = nullptr;
    uint8_t m_bLog = 0;
    // Set when the worker's search failed with an exception: its answer is
    // then doubtful (never a proven no-mate) and the text says why.
    std::atomic<uint8_t> m_bFailed{0};
    std::string m_sError; // written before the state
};

// A worker's start: it waits for the driver's release, and then for a thread
// of the run's bound, and marks itself with runningState; false when the
// record was cancelled.
bool WaitForRelease(TWorkerRecord& record, int8_t runningState);

// A worker of a multithreading level of the main search.
struct TLevelThreadParams : TWorkerRecord {
    TChessboard* m_pBoardCopy = nullptr; // kept and freed by the driver
    int32_t m_nLevelKind = 0;
    int16_t m_nWorkerId = -1;
    int16_t m_shJumpLevel = 0;
    uint8_t m_nJumpCode = static_cast<uint8_t>(-2);
};

// A worker of a forced-mate search: the bytes of the tuple of the instance
// it re-enters (the forced-mate room reads them back, FFMThreadProc) and the
// instance's mode.  A new record's depth names no group.
struct TFFMThreadParams : TWorkerRecord {
    uint8_t m_nKind = 0;               // forced-mate kind 0 to 9
    uint8_t m_byVerifyHeuristics = 255; // 255, 0 or 1
    uint8_t m_bTempRegLookup = 1;
    uint8_t m_bQueenMoveDepthCap = 0;
    int16_t m_shLookForQuickerMateDepth = -9; // the depth group: 9, 11 or 0x7fff
    TFFMMode m_mode = TFFMMode::Search;
};

// Whether an analysis level of the forced-mate instance the record names runs
// one worker per processor core rather than the threads-per-level setting.
// The families differ by kind and VerifyHeuristics; the four root instances
// of each family (look-up, no queen cap, the kind's default depth or the
// setting's) and the position test's searches take the setting.
bool IsAnalysisWidthTheCores(const TFFMThreadParams& record);

// Process-wide count of worker searches that failed with an exception.
extern std::atomic<uint64_t> g_nFailedWorkerSearches;

// The thread procedures; each returns 1, the thread's exit code.
uint32_t FindMateMultithreadingLevelThreadProcFFM(TFFMThreadParams* pParams);
uint32_t FindMateMultithreadingLevelThreadProc(TLevelThreadParams* pParams);
