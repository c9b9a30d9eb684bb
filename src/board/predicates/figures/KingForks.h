#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// The white king forking undefended black men and the Black
// moves those tests use (list services).  Every test leaves the
// node as it found it.

// Some king step (to a square without a white man that Black does not
// attack with the king lifted) forks men Black cannot all save.
uint8_t CanWhiteKingForkBlackPieces(TChessboard& b);
// The targets around the square next to the white king: black officers more
// than a square from the king and undefended with the king's square emptied,
// and empty eighth-rank squares above a white pawn that exactly one black
// man attacks.  Two targets (three with a black queen on the board) win when
// Black cannot save them after the king's step.
bool DoesWhiteKingStepFork(TChessboard& b, int file, int rank);
// The White move played on the squares gives no check and Black can still
// save the targets (CanBlackDefendForkTargets).
uint8_t DoesWhiteMoveLeaveForkDefended(TChessboard& b, uint8_t count, const uint8_t* targets, const TMove& move);
// Black saves two fork targets: a guarding or protecting move White cannot
// answer on the new square; against an officer and a promotion square also a
// counter-check, the capture of the pawn, or a check that guards the officer.
uint8_t CanBlackDefendForkTargets(TChessboard& b, uint8_t count, const uint8_t* targets);

// (ListBlackMovesBlockingLine, the moves of one man that guard a square, is
// in board/predicates/BlackLineMoves.h.)
// The legal moves of the man on a after which it attacks b (directly or by
// an uncovered line), then those of the man on b after which it attacks a.
uint8_t ListMutualProtectionMoves(TChessboard& b, int a, int target, TMove* out);
// Black's legal moves that capture on the square (en passant included).
uint8_t ListBlackCapturesOnSquare(TChessboard& b, int square, TMove* out);
