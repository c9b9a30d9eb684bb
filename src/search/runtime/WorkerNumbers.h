#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

class TSearchProblem;

// The numbering of worker threads over the multithreading levels.  Threads
// 0 to E - 1 share the root's first moves; every thread of a level owns a
// block of H numbers in the next level's block, which begins at E * (H + 1)^k.
struct TWorkerNumbering {
    int16_t m_nWorker = 0;       // W, the calling thread's number
    uint8_t m_nRootThreads = 1;  // E
    uint8_t m_nLevels = 1;       // multithreading levels of the problem
    uint8_t m_nThreads = 1;      // solving threads of the problem
    uint32_t m_nLevelWidth = 0;  // L, width of the levels below the first
    bool m_bBruteForce = false;

    // The level width H that a width argument of 0 or less stands for.
    uint32_t ChosenWidth(int16_t width) const;
    // The first number of the workers of the thread at d whole moves below
    // the root; -1 when the numbering would pass 32767.
    int32_t FirstWorkerNumber(int d, int16_t width) const;
    bool IsChildWorkerNumber(int d, int16_t workerNumber) const;
};

// The level width kept with the problem's start board; 0 with one thread.
uint32_t GetProblemLevelWidth(const TSearchProblem& problem);

// Worker numbers of the multithreading levels at a node: the first number of
// the workers this node's thread starts (-1 when the numbering would pass
// 32767), and whether a number belongs to them.
int32_t ComputeLevelWidthProduct(const TChessboard& node, int16_t width);
bool IsChildWorkerNumber(const TChessboard& node, int16_t workerNumber);
