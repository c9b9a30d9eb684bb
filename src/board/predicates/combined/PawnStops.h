#pragma once

class TChessboard;

// Whether Black stops a white pawn, and the tests that decide it.

// A black man can move to the square now: the black king when it stands next
// to it (first), else a man with a legal move there; its square goes to
// *pOut when given.
bool ListBlackKingNeighbourAttackers(TChessboard& b, int file, int rank, int* pOut);
// Black has a checking move after which, whatever White plays, a black man
// can still go to the square (a move that cuts the line counts; Black moves
// that leave one ply or less are passed over).  False with two plies or fewer.
bool HasBlackMoveKeepingSquareAttacked(TChessboard& b, int square);
// The white pawn on the square cannot advance safely: the square ahead is
// taken or guarded, or Black can win the pawn or its guard.
bool CanBlackStopWhitePawn(TChessboard& b, int square);
