#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "search/runtime/SearchEntries.h"

// The short solvers: exact searches for mates within a few moves, each on a
// White-to-move node; moves are tried on the child slots of the node's
// search context and every field of the node is as before on return.

// FindMateInOne and FindMateInTwo are declared with the search's entries.
// The recording twin of FindMateInOne leaves the mating move in the solving
// state's m_moveMateFound.
bool FindMateInOneRecordingMove(TChessboard& node);
// Mate within min(plies left, 3): a node with more plies is asked through a
// copy capped at three in its own child slot.
bool FindMateInTwoCapped(TChessboard& node);
// Mate in two without the register; the mate in one after the last answered
// reply is left in m_moveMateFound (nothing is written when the first move
// mates at once).
bool FindMateInTwoRecordingMove(TChessboard& node);
// Mate within min(plies left, 5), min(plies left, 7) and min(plies left, 9)
// plies.
bool FindMateInThree(TChessboard& node);
bool FindMateInFour(TChessboard& node);
bool FindMateInFive(TChessboard& node);
// A mate within min(plies left, 7) plies without asking the register (the
// result is stored); the mating first move is left in m_moveMateFound.
bool FindMateInFourWithoutLookUp(TChessboard& node);

// Mating checks that record their move in m_moveMateFound.  A mating check
// mates at once or, with more than one ply left, is a check that Black cannot
// answer by taking the checker and after which every reply allows a mate in
// one.
bool FindMateInOneWithMove(TChessboard& node);
// White to move: White mates at once with a check, or forces mate on the next
// move by a check (the node's plies permitting).  Only White's checking moves
// are tried, never a full move list.
bool IsMateInTwoByChecks(TChessboard& node);
// The mating-check trial of one White move (its promotion kind given).
bool TryMatingCheckWithKind(TChessboard& node, int from, int to, uint8_t kind);
// White to move: the given move, played on the child slot, gives check and
// mates at once (by files and ranks, each 0..7), or mates at once or, with
// more than one ply left, leaves Black only replies that allow a mate in one
// (by squares; a promotion to kind 4, 8, 12 or 16; castling from e1 to
// kingTo).  Refused moves and quiet moves are false; the node is unchanged.
bool TryMoveGivesMate(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);
bool TryMoveGivesMate(TChessboard& node, int from, int to);
bool TryMoveGivesMate(TChessboard& node, int from, int to, uint8_t kind);
bool TryMoveGivesMate(TChessboard& node, int kingTo);
// On the node after White's move: Black can take a man on the square.
bool CanBlackTakeOnSquare(TChessboard& node, int file, int rank);
// Black to move: every reply that can be made (the pass included) allows a
// mate in one, or Black is mated.
bool AllBlackRepliesAllowMateInOne(TChessboard& node);
// Black to move: every reply allows a mate within two moves (the node's plies
// permitting), or Black is mated.  (Also known as
// DoAllBlackRepliesAllowShortMate: stalemate answers false.)
bool AllBlackRepliesAllowMateInTwo(TChessboard& node);
// White to move: a move onto `square` after which every reply allows a mate
// in one.
bool CanWhiteMateInTwoByMoveTo(TChessboard& node, int square);
