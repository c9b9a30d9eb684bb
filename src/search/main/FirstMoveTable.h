#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/node/Move.h"
#include "platform/CriticalSection.h"
#include "search/runtime/MoveVector.h"

// States of a first move in the table.
enum TFirstMoveState : int8_t {
    FIRST_MOVE_NOT_STARTED = -2,
    FIRST_MOVE_OPEN = -1, // no mate proved in the passes so far; may be taken again
    FIRST_MOVE_NO_MATE = 0,
    FIRST_MOVE_MATE = 1,
};

// A first move a worker has taken from the table.
struct TTakenFirstMove {
    size_t m_nIndex = 0;
    TMove m_move{};
    uint8_t m_nAttempts = 0; // times it was taken before: the pass level it has reached
    uint8_t m_nOthers = 0;   // other workers on it now
    bool m_bLast = false;    // the last move of the list
};

// The first moves that the workers of a root share and what each has come
// to: its state, the workers searching it now and how often a worker took
// it.  A worker takes the open move tried least often at or above its own
// pass level, closes it with its search's answer, or gives it back when it
// may not search it at its level.  The parallel vectors are read and written
// under m_cs only, which is never held during a search; the progress display
// copies them while m_bFirstMovesPublished is set.
class alignas(8) TFirstMoveTable {
public:
    TMoveVector m_FirstMoves; // with its unique flag set, a repeated move is listed once
    std::vector<int8_t> m_MoveStates;    // TFirstMoveState
    std::vector<uint8_t> m_MoveWorkers;  // workers searching the move now
    std::vector<uint8_t> m_MoveAttempts; // times a worker took the move
    bool m_bFirstMovesPublished = false;
    uint64_t m_nNextMove = 0;
    uint64_t m_nFirstMoves = 0;
    mutable platform::TCriticalSection m_cs{64000};

    // A new list, every move not started, published for the display.
    void Publish(const TMove* moves, uint8_t count);
    // The list is no longer the running solve's.
    void Withdraw();
    // The open move tried least often among those tried at least `level`
    // times (the first one never tried at once; the first on equal counts);
    // without bSameMoveAllowed only moves no worker searches now.  Its
    // attempt and worker counts go up.  False when there is none.
    bool Take(uint8_t level, bool bSameMoveAllowed, TTakenFirstMove& taken);
    // Closes move k with an answer and the worker leaves it, unless another
    // worker closed it first (then nothing changes).
    void Close(size_t k, int8_t state);
    // The worker leaves move k untried at its level: its counts go back.
    void GiveBack(size_t k);
    // Closes the move as a mate unless another worker closed it; false then,
    // the key being that worker's to report.  A move not in the list is
    // reported as proved.
    bool CloseProved(const TMove& move);
    // Whether a move is still open (not started or open).
    bool AnyOpen() const;

    // A worker about to search move k at pass level `level` waits while it
    // would run more than one pass ahead of the earliest pass that another
    // worker searches now, and while other workers are on kOrderWindow moves
    // or more listed before k at a pass no later than its own, so that its
    // thread helps those searches instead: the one thread searches the
    // passes in order and each pass's moves in the list's order, an earlier
    // pass costs less and proves the key more often, and a key listed
    // before k makes the search of k wasted work.  The window keeps a few
    // moves of a pass searched side by side, so that a key a little further
    // down the list is not held back behind the long searches of the moves
    // before it.  It never waits when every other worker on a move waits
    // too.  BeginWait: true when the worker is to wait (it then counts as
    // waiting until EndWait); KeepsWaiting: whether it waits on.
    static constexpr size_t kOrderWindow = 4;
    bool BeginWait(uint8_t level, size_t k);
    bool KeepsWaiting(uint8_t level, size_t k) const;
    void EndWait();

private:
    bool RunsAhead(uint8_t level, size_t k, uint32_t nWaiting) const;
    uint32_t m_nWaitingWorkers = 0; // under m_cs
};

// How far the workers have come with the open moves: walking them in order,
// each one tried fewer times than the answer so far makes the answer its
// finished attempts (attempts less the workers on it now); 255 when no move
// is open.  0 while a move that sets the answer is still in its first
// searches, so a worker that waits for a non-zero answer lets those end
// before it relaxes its heuristics further.
uint8_t GetMinimumThreadDepth(const TFirstMoveTable& table);
