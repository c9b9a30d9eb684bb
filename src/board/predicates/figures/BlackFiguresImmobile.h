#pragma once

class TChessboard;

// Every black queen, rook, bishop and knight is walled in by its own men
// (the black king walls nothing in), and no man next to a queen, rook or
// bishop, with room beyond it, can step aside to release it.  True also
// when Black has no figure.
bool AreBlackFiguresImmobile(TChessboard& node);
