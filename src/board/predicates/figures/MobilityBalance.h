#pragma once
#include <cstdint>

class TChessboard;

// Pseudo-mobility (no legality, pins or checks) of each side and the
// verdict whether White's force so outweighs Black's that the aggressive
// settings may be tried.  Each square visited along a line, up to and
// including the first man, adds 1 unless it holds a man of the mover's
// colour, and 1 more when it is next to the black king.
uint16_t ScoreWhiteStraightLines(const TChessboard& node, int file, int rank);
uint16_t ScoreWhiteDiagonals(const TChessboard& node, int file, int rank);
uint16_t ScoreBlackStraightLines(const TChessboard& node, int file, int rank);
uint16_t ScoreBlackDiagonals(const TChessboard& node, int file, int rank);
uint16_t ScoreWhiteMobility(const TChessboard& node);
uint16_t ScoreBlackMobility(const TChessboard& node);
bool IsWhiteDominant(const TChessboard& node);
