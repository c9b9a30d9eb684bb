#pragma once

class TChessboard;

// After a search has acted on a jump addressed to it: the command and
// selector in force before the jump are put back.  A stop in force refuses
// the change; the search then gives up (false) instead of waiting for the
// stop to be cleared, whoever it is addressed to.  Between attempts the
// thread sleeps.
bool RestoreCommandAfterJump(TChessboard& node);

// After the search of a Black reply below the White node: a jump aimed
// below the node and addressed to every thread, to the node's own or to one
// of the workers it starts at its level has been carried out by the nodes
// it abandoned, so the command and selector in force before it are put back
// (nothing when a stop has replaced it meanwhile).  Left standing, it would
// make the node postpone a move of its own at its next poll.  Answers
// whether it did.
bool WithdrawAnsweredJump(TChessboard& node);
