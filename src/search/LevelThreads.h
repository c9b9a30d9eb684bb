#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "board/Chessboard.h"
#include "board/Move.h"
#include "platform/Thread.h"
#include "search/SearchResults.h"

struct TSearchMoveList;

// One worker of a level driver.  The driver fills it before the thread
// runs; the worker writes result, needed depth and stop claim before it sets
// its state to 0 and touches the record no more.
struct TLevelWorkerRecord {
    std::unique_ptr<TChessboard> m_pHome; // owns the worker's cloned context
    TChessboard* m_pNode = nullptr;       // the clone's copy of the driver's node
    TSearchMoveList* m_pList = nullptr;
    int16_t m_nThreadNumber = -1;
    bool m_bPoolNumber = false;
    // -1 waiting for release, -2 cancelled before release, 1 released,
    // 2 running, 0 finished.
    std::atomic<int8_t> m_nState{-1};
    std::atomic<int8_t> m_nResult{SR_NOT_SEARCHED};
    std::atomic<uint16_t> m_wNeededDepth{0};
    std::atomic<uint8_t> m_bStopClaimed{0};
    platform::TThread m_thread;
};

// The search one worker runs on its node, drawing White moves from the
// shared list that its context holds as move source.
using TLevelWorkerSearch = int8_t (*)(TChessboard& node);

// Spreads the White moves of a node over up to 64 worker threads, each on a
// clone of the caller's context, sharing one move list.  1 when a worker
// proved a mate (the others are stopped); 0 when none did or the search was
// stopped (at once when count is 0 or a stop for this thread is pending);
// the smallest worker result otherwise, with the largest needed depth of
// -3 answers left in the caller's per-ply table; SR_NO_WORKER_THREADS when
// the workers could not be started (none is left running).
//
// Workers are stopped through their own contexts' abort level, never
// through the problem's control block, so a user's pause or jump stays in
// force and no driver waits while holding a lock that a nested driver needs.
TSearchResult RunLevelThreads(TChessboard& node, uint8_t moveCount, const TMove* moves, bool bPoolNumbers,
                              TLevelWorkerSearch pfnSearch);

// Tests only: the k-th thread start of the next drivers fails (0: none).
void FailLevelThreadStart(int k);
