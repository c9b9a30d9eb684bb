#pragma once

class TChessboard;

// SH_ASSERTBLACKKINGSURROUNDED asserts that the black king stays hemmed in.
// On the node after a Black reply (White to move): the assertion fails for
// this line when the black king has at least five flight squares here and
// one ply earlier while White has no quick mate by checks.  Nothing is
// logged meanwhile; the logging form records the switch as the reason of
// the doubtful result.  False without the switch in the node's mask.
template <bool bLog>
bool ViolatesAssertBlackKingSurrounded(TChessboard& node);
