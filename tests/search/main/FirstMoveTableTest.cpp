// The first-move table the workers of a root share: which move a worker
// takes at its pass level, and how closing and giving back change the table.

#include <gtest/gtest.h>

#include <vector>

#include "search/main/FirstMoveTable.h"

namespace {

TMove MoveTo(uint8_t to)
{
    TMove move{};
    move.m_from = 0;
    move.m_to = to;
    return move;
}

struct TTableFixture {
    TFirstMoveTable table;
    TTableFixture()
    {
        const TMove moves[3] = {MoveTo(8), MoveTo(16), MoveTo(24)};
        table.Publish(moves, 3);
    }
    // The index a worker at the level takes, or -1.
    int Take(uint8_t level, bool bSameMoveAllowed)
    {
        TTakenFirstMove taken;
        return table.Take(level, bSameMoveAllowed, taken) ? static_cast<int>(taken.m_nIndex) : -1;
    }
};

} // namespace

TEST(FirstMoveTable, WorkersTakeTheMovesInOrderAndNeverShareOneUnlessAllowed)
{
    TTableFixture f;
    EXPECT_TRUE(f.table.m_bFirstMovesPublished);
    EXPECT_EQ(f.Take(0, false), 0);
    EXPECT_EQ(f.Take(0, false), 1);
    EXPECT_EQ(f.Take(0, false), 2);
    // Every move has a worker on it: a fourth worker finds none, unless two
    // may search one move, and then it takes the first tried least often.
    EXPECT_EQ(f.Take(0, false), -1);
    EXPECT_EQ(f.Take(0, true), 0);
    EXPECT_EQ(f.table.m_MoveWorkers[0], 2);
    EXPECT_EQ(f.table.m_MoveAttempts[0], 2);
    EXPECT_EQ(f.table.m_MoveStates[0], FIRST_MOVE_OPEN);
}

TEST(FirstMoveTable, ALevelTakesOnlyMovesTriedThatOftenAndClosedMovesStayClosed)
{
    TTableFixture f;
    for (int i = 0; i < 3; ++i)
        f.Take(0, false);
    f.table.Close(0, FIRST_MOVE_NO_MATE);
    f.table.Close(1, FIRST_MOVE_OPEN);
    f.table.Close(2, FIRST_MOVE_MATE);
    EXPECT_EQ(f.table.m_MoveWorkers[1], 0);
    // A second close of a closed move keeps its answer.
    f.table.Close(0, FIRST_MOVE_MATE);
    EXPECT_EQ(f.table.m_MoveStates[0], FIRST_MOVE_NO_MATE);
    // Level 2 needs two attempts: the open move has one.
    EXPECT_EQ(f.Take(2, false), -1);
    EXPECT_EQ(f.Take(1, false), 1);
    EXPECT_TRUE(f.table.AnyOpen());
    // Given back, the move counts as tried once again and has no worker.
    f.table.GiveBack(1);
    EXPECT_EQ(f.table.m_MoveAttempts[1], 1);
    EXPECT_EQ(f.table.m_MoveWorkers[1], 0);
    f.table.Close(1, FIRST_MOVE_NO_MATE);
    EXPECT_FALSE(f.table.AnyOpen());
    f.table.Withdraw();
    EXPECT_FALSE(f.table.m_bFirstMovesPublished);
}

TEST(FirstMoveTable, AProvedMoveIsReportedOnceOnly)
{
    TTableFixture f;
    EXPECT_TRUE(f.table.CloseProved(MoveTo(16)));
    EXPECT_EQ(f.table.m_MoveStates[1], FIRST_MOVE_MATE);
    // Another worker closed it already: that worker reports the key.
    EXPECT_FALSE(f.table.CloseProved(MoveTo(16)));
    // A move outside the list is the prover's own to report.
    EXPECT_TRUE(f.table.CloseProved(MoveTo(40)));
}

// The workers' common depth: the finished attempts of the open moves, each
// move taken into account only when it was tried fewer times than the
// answer so far; a move in its first search makes it 0.
TEST(FirstMoveTable, TheMinimumThreadDepthCountsFinishedAttemptsOfOpenMoves)
{
    TTableFixture f;
    EXPECT_EQ(f.Take(0, false), 0);
    EXPECT_EQ(f.Take(0, false), 1);
    EXPECT_EQ(f.Take(0, false), 2);
    EXPECT_EQ(GetMinimumThreadDepth(f.table), 0);
    f.table.Close(0, FIRST_MOVE_OPEN);
    f.table.Close(1, FIRST_MOVE_NO_MATE);
    // Move 2 is still in its first search, but it was tried as often as
    // move 0, which already set the answer.
    EXPECT_EQ(GetMinimumThreadDepth(f.table), 1);
    f.table.Close(2, FIRST_MOVE_MATE);
    EXPECT_EQ(f.Take(1, false), 0);
    EXPECT_EQ(GetMinimumThreadDepth(f.table), 1);
    f.table.Close(0, FIRST_MOVE_NO_MATE);
    EXPECT_EQ(GetMinimumThreadDepth(f.table), 255);
}

// A worker waits while it would search two passes or more beyond the
// earliest pass another worker searches now, and goes on once that search
// has ended.  A move left open that nobody searches holds no one back.
// (Worker B's move is listed before A's, so only the passes count here.)
TEST(FirstMoveTable, AWorkerWaitsOnlyWhileItRunsMoreThanOnePassAhead)
{
    TTableFixture f;
    EXPECT_EQ(f.Take(0, false), 0);
    f.table.Close(0, FIRST_MOVE_OPEN);
    EXPECT_EQ(f.Take(0, false), 1); // worker A searches move 1 in the first pass
    for (uint8_t level = 1; level < 2; ++level) {
        EXPECT_EQ(f.Take(level, false), 0);
        f.table.Close(0, FIRST_MOVE_OPEN);
    }
    EXPECT_EQ(f.Take(2, false), 0); // worker B: move 0 in the third pass
    EXPECT_FALSE(f.table.BeginWait(1, 0));
    ASSERT_TRUE(f.table.BeginWait(2, 0));
    EXPECT_TRUE(f.table.KeepsWaiting(2, 0));
    f.table.Close(1, FIRST_MOVE_OPEN);
    EXPECT_FALSE(f.table.KeepsWaiting(2, 0));
    f.table.EndWait();
    // Move 1, open after one pass, has no worker: B does not wait for it.
    EXPECT_FALSE(f.table.BeginWait(2, 0));
}

// Within a pass the moves go in the list's order beyond a window of
// kOrderWindow moves: a worker waits while others search that many moves
// listed before its own at its pass or an earlier one, never for moves
// listed after it nor for ones searched at a later pass, and never when
// every other worker on a move waits too.
TEST(FirstMoveTable, AWorkerWaitsBehindAWindowOfMovesListedBeforeItsOwn)
{
    constexpr size_t w = TFirstMoveTable::kOrderWindow;
    TFirstMoveTable table;
    std::vector<TMove> moves;
    for (uint8_t i = 0; i < w + 2; ++i)
        moves.push_back(MoveTo(static_cast<uint8_t>(8 + i)));
    table.Publish(moves.data(), static_cast<uint8_t>(moves.size()));
    TTakenFirstMove taken;
    for (size_t i = 0; i <= w; ++i) { // workers on moves 0 to w, first pass
        ASSERT_TRUE(table.Take(0, false, taken));
        EXPECT_EQ(taken.m_nIndex, i);
    }
    for (size_t k = 0; k < w; ++k)
        EXPECT_FALSE(table.BeginWait(0, k)) << k; // within the window
    ASSERT_TRUE(table.BeginWait(0, w));
    EXPECT_TRUE(table.KeepsWaiting(0, w));
    // The worker on the next move is held as well; with both waiting the
    // ones within the window still go on.
    ASSERT_TRUE(table.Take(0, false, taken));
    ASSERT_TRUE(table.BeginWait(0, w + 1));
    EXPECT_FALSE(table.BeginWait(0, 0));
    table.EndWait();
    table.Close(w + 1, FIRST_MOVE_OPEN);
    // One of the moves before it ended: the window has room again.
    table.Close(0, FIRST_MOVE_OPEN);
    EXPECT_FALSE(table.KeepsWaiting(0, w));
    table.EndWait();
    // Move 0 searched again at the second pass counts for a worker at that
    // pass, not for one at the first.
    ASSERT_TRUE(table.Take(1, false, taken));
    EXPECT_EQ(taken.m_nIndex, 0u);
    EXPECT_FALSE(table.BeginWait(0, w));
    EXPECT_TRUE(table.BeginWait(1, w));
    table.EndWait();
}

// Two workers on one move: the first to close it leaves it; the second finds
// it closed and changes nothing, its answer and its counts alike.
TEST(FirstMoveTable, ClosingAMoveAnotherWorkerClosedChangesNothing)
{
    TTableFixture f;
    for (int i = 0; i < 3; ++i)
        f.Take(0, false);
    EXPECT_EQ(f.Take(0, true), 0);
    ASSERT_EQ(f.table.m_MoveWorkers[0], 2);
    f.table.Close(0, FIRST_MOVE_NO_MATE);
    EXPECT_EQ(f.table.m_MoveWorkers[0], 1);
    f.table.Close(0, FIRST_MOVE_OPEN);
    EXPECT_EQ(f.table.m_MoveStates[0], FIRST_MOVE_NO_MATE);
    EXPECT_EQ(f.table.m_MoveWorkers[0], 1);
    EXPECT_EQ(f.table.m_MoveAttempts[0], 2);
}

// The table's list honours its unique flag: a repeated move is listed once
// and has no per-move entries of its own, so that every state, worker and
// attempt count belongs to a listed move.  Without the flag every move is
// listed.
TEST(FirstMoveTable, AUniqueListKeepsThePerMoveEntriesInStepWithItsMoves)
{
    const TMove moves[4] = {MoveTo(8), MoveTo(16), MoveTo(8), MoveTo(24)};
    for (const bool bUnique : {false, true}) {
        TFirstMoveTable table;
        table.m_FirstMoves.m_bUnique = bUnique ? 1 : 0;
        table.Publish(moves, 4);
        const size_t n = bUnique ? 3 : 4;
        EXPECT_EQ(table.m_FirstMoves.Size(), n);
        EXPECT_EQ(table.m_MoveStates.size(), n);
        EXPECT_EQ(table.m_MoveWorkers.size(), n);
        EXPECT_EQ(table.m_MoveAttempts.size(), n);
        // Every open move is taken once, each of them a listed one.
        TTakenFirstMove taken;
        std::vector<uint8_t> squares;
        while (table.Take(0, false, taken))
            squares.push_back(taken.m_move.m_to);
        const std::vector<uint8_t> expected = bUnique ? std::vector<uint8_t>{8, 16, 24} : std::vector<uint8_t>{8, 16, 8, 24};
        EXPECT_EQ(squares, expected);
    }
}
