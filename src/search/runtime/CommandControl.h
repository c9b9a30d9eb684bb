#pragma once

class TChessboard;

// After a search has acted on a jump addressed to it: the command and
// selector in force before the jump are put back.  A stop in force refuses
// the change; the search then gives up (false) instead of waiting for the
// stop to be cleared, whoever it is addressed to.  Between attempts the
// thread sleeps.
bool RestoreCommandAfterJump(TChessboard& node);
