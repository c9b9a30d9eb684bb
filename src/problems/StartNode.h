#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "board/node/Chessboard.h"
#include "platform/CriticalSection.h"
#include "search/runtime/MoveVector.h"

class TMultithreadedChessboard;

// States of a first move in TMultithreadedChessboard::m_MoveStates.
enum TFirstMoveState : int8_t {
    FIRST_MOVE_NOT_STARTED = -2,
    FIRST_MOVE_OPEN = -1, // no mate proved in the passes so far; may be taken again
    FIRST_MOVE_NO_MATE = 0,
    FIRST_MOVE_MATE = 1,
};

// The record of one worker of a multithreaded solve: its own copy of the root
// with a cloned search context, and what it proved.
struct TSolveThreadParams {
    TChessboard* m_pNode = nullptr; // owned, with its context
    TMultithreadedChessboard* m_pRoot = nullptr;
    uint64_t m_nThread = 0;
    // 0 while running, 1 the worker proved a mate, 2 it finished without one.
    std::atomic<int32_t> m_nResult{0};
    TMoveVector m_FoundMoves;
};

// The start node of a problem solved with several threads: the node itself,
// then the first-move table its workers share.  Only the node part is ever
// copied into a search stack; the first member here is kept off the node's
// tail padding so that a whole-node copy never touches it.
class TMultithreadedChessboard : public TChessboard {
public:
    alignas(8) int16_t m_shCores = 0;
    int16_t m_shThreads = 0;
    TMoveVector m_FirstMoves; // unique flag off
    // Parallel per-first-move vectors, read and written under m_cs.
    std::vector<int8_t> m_MoveStates;    // TFirstMoveState
    std::vector<uint8_t> m_MoveWorkers;  // workers searching the move now
    std::vector<uint8_t> m_MoveAttempts; // times a worker took the move
    // Under m_cs: the list and vectors are the running solve's, for the
    // progress display to copy; off before and after the workers run.
    bool m_bFirstMovesPublished = false;
    std::vector<TSolveThreadParams*> m_ThreadParams;
    uint64_t m_nUnused = 0;
    uint64_t m_nNextMove = 0;
    uint64_t m_nFirstMoves = 0;
    mutable platform::TCriticalSection m_cs{64000};
    // The thread count before the last SetThreadCount.
    int32_t m_nPreviousThreads = 0;

    // An empty start node for shThreads workers, with a search context of
    // its own when asked (freed by the owner through ReleaseSearchContext).
    TMultithreadedChessboard(int16_t shThreads, int32_t nCores, bool bWithContext = true);
    TMultithreadedChessboard(const TMultithreadedChessboard&) = delete;
    TMultithreadedChessboard& operator=(const TMultithreadedChessboard&) = delete;

    void SetThreadCount(int16_t shThreads);
};

// The empty start node of a problem: no pieces, no kings, no heuristics, one
// pass; the search context is attached by the caller.
void InitEmptyStartNode(TChessboard& node);

// Fills a freshly allocated worker record: a new node holding a whole copy of
// the root (the node part) with a clone of the root's search context, no
// found moves, result 0.  Returns the record.
TSolveThreadParams* CloneRootNodeWithContext(TSolveThreadParams* pRecord, TMultithreadedChessboard* pRoot);

// Frees the record's node with its context, then the record.
void DestroySolveThreadParams(TSolveThreadParams* pRecord);
