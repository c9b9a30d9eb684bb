#pragma once
#include <atomic>
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "search/main/LevelWorkers.h"
#include "search/runtime/SearchResults.h"

// The workers' records and thread procedures (release handshake, the search
// and the report) are the level workers'; the driver prepares, releases,
// supervises and frees them.
template <class TRecord>
using TWorkerThreadProc = uint32_t (*)(TRecord* pRecord);

// Spreads the White moves of a node over up to 64 worker threads, each on a
// clone of the caller's context, sharing one move list.  1 when a worker
// proved a mate (the others are stopped); 0 when none did or the search was
// stopped, also when a worker proved a mate after the stop came (at once
// when count is 0 or a stop for this thread is pending; a
// forced-mate level folds its workers' answers under a stop for every
// thread, which each worker's search sees for itself);
// the smallest worker result otherwise, with the largest needed depth of
// -3 answers left in the caller's per-ply table; SR_NO_WORKER_THREADS when
// the workers could not be started (none is left running), also when the
// level's worker numbers would not fit a signed 16-bit number: a wrapped
// number could read as "every thread" or as another worker's, and a stop
// would reach the wrong thread.  No memory for the workers' records: a
// forced-mate level throws std::bad_alloc before any thread exists, the
// main search's level answers SR_NO_WORKER_THREADS.
//
// Workers are stopped through their own contexts' abort level, never
// through the problem's control block, so a user's pause or jump stays in
// force and no driver waits while holding a lock that a nested driver needs.
// The records are TLevelThreadParams (main search) or TFFMThreadParams
// (forced-mate search); prepare fills the record's own fields.
template <class TRecord>
TSearchResult RunLevelThreads(TChessboard& node, uint8_t moveCount, const TMove* moves, bool bPoolNumbers,
                              TWorkerThreadProc<TRecord> pfnProc, void (*pfnPrepare)(TRecord& record) = nullptr);

// The number of workers a level of the node starts for moveCount moves, 1
// to 64: an analysis its full width (the engine's count per level);
// otherwise no more than the moves or the context's level setting, nor than
// the problem's previous thread count when that is smaller and the problem
// runs several threads; with bTwoInBruteForce (the main search's levels) 2
// in brute-force mode.  An analysis follows the threads-per-level setting,
// or with bCoresInAnalysis (the forced-mate families whose own rule asks
// for it, IsAnalysisWidthTheCores) the processor cores.
uint8_t ChooseThreadCount(const TChessboard& node, uint8_t moveCount, bool bTwoInBruteForce = true,
                          bool bCoresInAnalysis = false);

// The engine's thread count per multithreading level: the threads-per-level
// setting (NumberOfThreads, which start-up and the options set), 1 to 64.
// The levels of an analysis run this many workers.
int GetEngineThreadCountPerLevel();

// The k-th thread start of the next drivers fails (0: none), for the tests
// of a driver that cannot start all its workers.
extern std::atomic<int> g_nFailLevelThreadStartAt;

// While set, the next drivers find no memory for their workers' records,
// for the tests of a level that cannot make them.
extern std::atomic<bool> g_bRefuseLevelRecords;

// While set, the next drivers start watching their workers only once every
// one has ended, for the tests of a level whose workers all end before it
// looks.
extern std::atomic<bool> g_bLevelLooksOnceAllEnded;
