#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "board/node/Chessboard.h"
#include "platform/CriticalSection.h"
#include "search/main/FirstMoveTable.h"
#include "search/runtime/MoveVector.h"

class TMultithreadedChessboard;

// The start node of a problem solved with several threads: the node itself,
// then the first-move table its workers share.  Only the node part is ever
// copied into a search stack; the table is kept off the node's tail padding
// (it is aligned to 8) so that a whole-node copy never touches it.
class TMultithreadedChessboard : public TChessboard, public TFirstMoveTable {
public:
    int16_t m_shCores = 0;
    int16_t m_shThreads = 0;
    uint64_t m_nUnused = 0;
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
