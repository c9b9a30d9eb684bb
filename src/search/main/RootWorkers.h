#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

#include "board/node/Chessboard.h"
#include "search/main/FirstMoveTable.h"
#include "search/runtime/MoveVector.h"
#include "search/runtime/SearchResults.h"

// One of the workers that share a root's first moves: its own copy of the
// root with a clone of the root's search context, and what it proved.
struct TSolveThreadParams {
    TChessboard* m_pNode = nullptr; // owned, with its context
    const TChessboard* m_pRoot = nullptr;
    TFirstMoveTable* m_pTable = nullptr;
    uint64_t m_nThread = 0;
    // 0 while running, 1 the worker proved a mate, 2 it finished without one.
    std::atomic<int32_t> m_nResult{0};
    TMoveVector m_FoundMoves;
};

// Fills a freshly allocated record: a new node holding a whole copy of the
// root's node with a clone of its search context, the root and its table, no
// found moves, result 0.  Returns the record.
TSolveThreadParams* CloneRootNodeWithContext(TSolveThreadParams* pRecord, const TChessboard& root,
                                             TFirstMoveTable* pTable);
// Frees the record's node with its context, then the record.
void DestroySolveThreadParams(TSolveThreadParams* pRecord);

// One worker: it takes the open first move that was tried least often,
// brings its own heuristics to that move's pass level (relaxing them one
// step at a time), searches it once for all Black replies (or by the first
// forced-mate run) and closes it in the table with the answer, until no move
// is left for it or a stop reaches it.  Under SH_SINGLEQUEENMATE it first
// tries its share of the queen's moves.  Sets m_nResult to 1 when it proved
// a mate, else 2.
void RunRootWorker(TSolveThreadParams& worker);

// The next drivers' worker arrays are refused as if memory had run out, for
// the tests of a driver that cannot make them.
extern std::atomic<bool> g_bRefuseWorkerArrays;

// How the workers of a root run.
struct TRootWorkersOptions {
    int m_nWorkers = 1;
    size_t m_nStackSize = 1 << 20;
    int m_nPriority = 0;
    // Called about once a second while no worker ends (the console's seconds
    // line); may be empty.
    std::function<void()> m_fnQuietSecond;
    // Asked after every return of the wait: true when the solve's time is
    // up; the wait then ends as on a mate.  May be empty.
    std::function<bool()> m_fnTimeUp;
};

// The passes over a root's first moves with several workers, each a thread
// running RunRootWorker on its own copy of the root.  The table is published
// for them and withdrawn on every way out.  The wait ends at the first mate,
// or in the all-solutions mode once no move is open; the proved first moves
// (the first worker's first key, or every worker's keys) go into solutions.
// SR_MATE when any did, SR_NO_MATE otherwise, SR_NO_WORKER_THREADS when the
// threads could not be made (none is left running).  Throws ChessException
// "Out of memory." when the workers' arrays cannot be made.
TSearchResult RunRootWorkers(TChessboard& root, TFirstMoveTable& table, TMove* moves, uint8_t count,
                             TMoveVector& solutions, const TRootWorkersOptions& options);
