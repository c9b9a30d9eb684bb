#pragma once
#include <cstdint>

class TChessboard;

// The check of a solving start: sets both ply fields to plies, validates the
// position (CheckValidity with bClearHeuristics), refuses a mate task with
// Black in check (odd plies) and a mate-defence task with White in check; then
// resets the problem's progress counters and records the material of pOther
// (or of the board) in the problem's m_PieceCounts.  Throws ChessException;
// the problem is changed only when every check passed.
void CheckStartingPosition(TChessboard& board, uint16_t plies, bool bClearHeuristics, const TChessboard* pOther);

// The position-type number of a position with exactly one pawn on its
// promotion square (digit 11 for a white pawn on rank 8, 12 for a black pawn
// on rank 1), for the precalculation of that type.  Recounts the board's
// piece counters; throws ChessException for a pawn on its own first rank, a
// number of promotion pawns other than one, or a king missing or doubled.
uint64_t CheckSetupPosition(TChessboard& board);

// Ranks 1, 2, 7 and 8 of the initial position of a game, both king squares,
// no check; the rest of the board is left alone.
void SetInitialPosition(TChessboard& board);

// The scheduler levels a problem of the board's length may use.
int16_t EffectiveSchedulerLevels(const TChessboard& board, int16_t requested);
// The same as a problem holds them, in a byte: the low byte of the count.
// The scheduler bounds the levels to its time tables where it uses them.
uint8_t SchedulerLevelsForLength(const TChessboard& board, int16_t requested);
