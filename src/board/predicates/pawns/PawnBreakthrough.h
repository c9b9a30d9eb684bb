#pragma once

class TChessboard;

// Black to move: after each legal Black move onto square (a capture of the
// pawn that just checked) White still breaks through or promotes in time.
// True when Black has no move at all, or none onto the square.
bool DoesPawnBreakthroughSurviveCaptures(TChessboard& board, int square);

