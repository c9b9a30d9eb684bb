#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "board/node/Move.h"

namespace ui {

// A move taken back on the displayed board, kept for redo.
struct TMadeMoveRecord {
    TMove m_move = {};
    std::string m_sComment;
};

// Per problem the moves taken back on the displayed board; the last entry is
// the move redo makes next.  Solving threads that play a found solution and
// the GUI thread both change them, so every change is under one lock.
class TRedoLists {
public:
    // A move was made on the displayed board of the problem: when it is the
    // move redo would make, only that entry goes; any other move empties the
    // list, whose later moves no longer follow.
    void UpdateAfterMove(uint32_t nProblem, const TMove& move);
    void Push(uint32_t nProblem, TMadeMoveRecord record);
    std::vector<TMadeMoveRecord> List(uint32_t nProblem) const;
    bool IsEmpty(uint32_t nProblem) const;
    void Clear(uint32_t nProblem);
    void ClearAll();

private:
    mutable std::mutex m_mtx;
    std::map<uint32_t, std::vector<TMadeMoveRecord>> m_Lists;
};

} // namespace ui
