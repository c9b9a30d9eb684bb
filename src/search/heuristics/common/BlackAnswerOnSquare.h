#pragma once

class TChessboard;

// Black can bring a man (not the king) onto the square without being mated
// in one; with White to move, after a White pass (in check: any attacker).
bool CanBlackAnswerOnSquare(TChessboard& node, int file, int rank);
