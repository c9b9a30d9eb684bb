#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;
class TSearchProblem;
class TSolveState;

enum class TMovePoll : int8_t { Go, NoMate, Mate };

// The poll at the head of White's move g of the node's list of count moves:
// a pause and the first-move scheduler's hold sleep and look again every
// 10 ms; a stop for this thread, or the scheduler giving the search up, ends
// the search without a mate (NoMate).  A jump for this thread aimed above
// the node answers Mate when it lands one ply up, else NoMate; one at or
// below the node is carried out here: the interrupted move (g - 1) is
// postponed by the jump's manner (1 swaps it with the next, any other moves
// it to the end), g steps back and the list goes to the ply tables, and the
// command in force before the jump is put back (NoMate when a stop refuses
// that).
TMovePoll PollBeforeWhiteMove(TChessboard& node, TMove* moves, uint8_t count, int& g);

// After a search has acted on a jump addressed to it: the command and
// selector in force before the jump are put back.  A stop in force refuses
// the change; the search then gives up (false) instead of waiting for the
// stop to be cleared, whoever it is addressed to.  Between attempts the
// thread sleeps.
bool RestoreCommandAfterJump(TChessboard& node);
// One try to put back the command and selector saved before a jump: false
// while a stop refuses it.
bool TryRestoreSavedCommand(TSearchProblem& problem);

// A jump addressed to the node's worker is consumed: the command in force
// before it is put back.  False when the node must leave instead: a stop for
// this worker or an abort refuses it.  Another worker's stop is not this
// node's to wait for, and abandoning the node for it would pass a "no mate"
// up that nobody proved.
bool ConsumeJump(TChessboard& node, TSearchProblem& problem, const TSolveState& st);

// Postpones the move at `last` after a jump: mode 1 swaps it with the next
// one, any other mode moves it to the end of the list.
void PostponeMove(TMove* moves, int count, int last, uint8_t mode);

// A jump addressed to the node's worker, met before move i of the node's
// list of count moves: false when it ends the node (it aims above the node,
// or a stop for this worker or an abort refuses to give the command back).
// Otherwise the move searched last (i - 1) is postponed by the jump's manner,
// i steps back, the list goes to the ply tables again and the jump is
// consumed.
bool FollowJumpAtNode(TChessboard& node, TMove* moves, int count, int& i);

// A jump addressed to the node's worker aims above the root of the reply
// ordering in progress: every search below that root is to leave.
bool IsJumpAboveOrderingRoot(const TChessboard& node);

// After the search of a Black reply below the White node: a jump aimed
// below the node and addressed to every thread, to the node's own or to one
// of the workers it starts at its level has been carried out by the nodes
// it abandoned, so the command and selector in force before it are put back
// (nothing when a stop has replaced it meanwhile, or when the jump has been
// addressed anew while the node waited for the flag).  Left standing, it would
// make the node postpone a move of its own at its next poll.  Answers
// whether it did.
bool WithdrawAnsweredJump(TChessboard& node);

// Watches a search from the node for jumps: a search that a jump cut short
// answers as done without having proved anything.  SawJump: a jump is still
// pending, or one was carried out and withdrawn in the context meanwhile.
class TJumpWatch {
public:
    explicit TJumpWatch(const TChessboard& node);
    bool SawJump() const;

private:
    const TChessboard& m_node;
    uint32_t m_nAnswered;
};
