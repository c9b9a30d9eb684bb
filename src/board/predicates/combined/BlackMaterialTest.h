#pragma once

class TChessboard;

// Black keeps enough material, or enough free material with room for its
// king, that White's few officers must keep their distance: White has one
// officer, or two minors, or two with a heavy one against four or more
// black officers (a pair of heavy black men counting one more); or the
// black king is to be kept on the edge while Black has an officer and three
// pawns on its first three ranks; or Black's officers are worth 11 or more,
// as much material stands unattacked (pawns not counted) and at least half
// as much again as White's officers, and the black king has three flight
// squares.  Reads the node; the king is lifted and put back for the last.
bool IsBlackMaterialTestMet(TChessboard& node);
