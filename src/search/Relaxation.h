#pragma once
#include <cstdint>

class TChessboard;

// The relaxation of the special heuristics between the root solve's passes.

// Relaxes the board's mask one step: 0 when nothing is left to relax,
// non-zero when the mask changed, negative for a step that counts as a new
// pass of the progress display.
int TryRelaxSpecialHeuristics(TChessboard& board);
// The relaxation steps the board's mask allows, and how many of them count
// as accepted.
void CountSpecialHeuristicsRelaxations(TChessboard& board, int& nSteps, int& nAccepted, int nMode);
// Switch changes the root solve asks for before it tries first moves.
void SwitchFindForcedMateToExtEdge(TChessboard& board);
void SwitchEdgeToSurroundForQueenBishop(TChessboard& board);
