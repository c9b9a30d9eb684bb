#pragma once

class TChessboard;

// White's only queen gives a check from which it holds the square (file,
// rank): it checks on the square itself, or on a square on an open line to
// it, and Black can neither take the queen there nor keep the square
// (farther than two king steps, or two steps with every common neighbour
// attacked by White).  False with no queen, with two, or without a legal
// check.  Writes the board's queen square when the tracked squares are
// not valid.
bool TestLoneQueenMove(TChessboard& node, int file, int rank);
