#pragma once

class TChessboard;

// Whether the black officer on (file, rank) is free to move about: a line
// piece needs two steps of room (an open neighbour square on its lines, then
// another open neighbour or an open square next to the first), a knight one
// jump onto an open square.  Open: on the board and free of black men; every
// step respects the pin against the black king.  False for an empty square
// and for white men.
bool HasBlackOfficerRoom(const TChessboard& node, int file, int rank);
bool HasBlackRookRoom(const TChessboard& node, int file, int rank);
bool HasBlackBishopRoom(const TChessboard& node, int file, int rank);
bool HasBlackQueenRoom(const TChessboard& node, int file, int rank);
bool HasBlackKnightFreeJump(const TChessboard& node, int file, int rank);
// The second step of a rook (bishop) on (file, rank) whose first step went to
// (stepFile, stepRank).
bool HasBlackRookRoomBeyond(const TChessboard& node, int file, int rank, int stepFile, int stepRank);
bool HasBlackBishopRoomBeyond(const TChessboard& node, int file, int rank, int stepFile, int stepRank);
