// Neutral stand-ins for board operations whose own code is not built yet.
// Each keeps every result correct: no cut, no table found, no heuristic
// kept alive, nothing proved.

#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"

// The heuristic queries not built yet: answers that choose and keep no
// heuristic on their own strength (no forced-mate run, no strictness kept).
// No square is taken as a checking square: the reply ordering of the short
// queen-mate searches then scores only by White's capture of the moved man.
bool TestCheckingSquare(TChessboard&, int) { return false; }
// Taken to hold: a king reply after which White has no safe check is put
// one point forward, not three.
bool TestBlackKingPawnShelter(TChessboard&) { return true; }
// The rook exchange in the reply ordering: no last move's origin is known,
// and no exchange next to White's king is taken to gain Black the two-point
// margin, so such a capture is judged by the plain material and attacker
// counts.
int GetLastMoveOriginSquare(const TChessboard&) { return -1; }
bool IsSquareAttackedByWhitePawnOrKnight(TChessboard&, int, int) { return true; }
uint8_t TestSquareAfterRelocation(TChessboard&, int, int, int) { return 0; }
bool WouldPieceUnblockKeySquare(TChessboard&, int) { return false; }

// No bishop is taken to hold the edge: the king's walk to the black king is
// measured over the squares the other rules leave open.
bool IsBishopSquareForEdge(TChessboard&, int, int) { return false; }
