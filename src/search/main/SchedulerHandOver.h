#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "board/node/Chessboard.h"
#include "search/main/FirstMoveScheduler.h"

// The main search's side of the first-move scheduler: where a White node of
// level kind 0 hands its moves to a scheduler instead of searching them one
// after the other, and the making of that scheduler.

// The scheduler levels: the node lies below the multithreading levels and
// within the scheduler levels (or deeper where the custom scheduler applies
// to a hint above 1 and more than one white officer), with enough plies
// left, and no mode forbids it.
bool IsSchedulerLevel(const TChessboard& node, uint8_t byHint);
// No node with fewer plies left is a scheduler level: the nodes near the
// leaves, nearly all, are told so without the call.
inline constexpr int kSchedulerLevelMinPlies = 15;

// Makes the node's scheduler and registers it in its context's map under the
// node's plies (its destruction removes the entry).  First waits out a hold
// or a command addressed to this worker; bStop is set (and null returned)
// when the node must end with no result.  Null without bStop when the node
// searches alone: 12 schedulers in the context already, no memory (counted
// among the allocation failures), or any other failure while it is made.
std::unique_ptr<TFirstMoveScheduler> CreateNodeScheduler(TChessboard& node, uint8_t byHint, bool& bStop);
// Called while a node's scheduler is made, when set: the tests throw from it
// to make the creation fail.
extern std::atomic<void (*)()> g_pSchedulerCreationFault;

// The most scheduler levels one search context holds at once.
constexpr size_t MAX_CONTEXT_SCHEDULERS = 12;
