// Neutral stand-ins for board operations whose own code is not built yet.
// Each keeps every result correct: no cut, no table found, no heuristic
// kept alive, nothing proved.

#include "board/CandidateGroups.h"
#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"
#include "board/SeaSnakeRecords.h"
#include "board/SquareList.h"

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
bool TestWhiteFigureGuard(TChessboard&, int) { return false; }
bool WouldPieceUnblockKeySquare(TChessboard&, int) { return false; }

// Black is taken to win the most material there is at once, so no material
// gain of White is claimed on its strength.
uint8_t CountBlackReplyAttackers(TChessboard&) { return 127; }
// No pawn move is singled out for a trial of its own, so no trial refutes
// a White move on its strength.
uint8_t EvaluateDefenceAtSquare(TChessboard&, int, int) { return 0; }
// White is taken to win no man and to accept no capture by these tests, so
// no black officer counts as winnable and no bishop route as closed.
bool CanWhiteWinPieceAfterMove(TChessboard&, int, int) { return false; }
uint8_t TestCaptureMove(TChessboard&, int, int) { return 1; }
// A winning taker is always assumed: the reply ordering then moves no
// attack on the lone queen ahead for it.
int GetAttackersKeepingRooks(TChessboard&, int, int, int excluded) { return excluded; }
// Black's man is taken to stop the seventh-rank pawn, so no check of the
// promotion lines counts as answered without a search.
bool CanBlackPieceTakeSeventhRankPawn(TChessboard&, int) { return true; }
bool CanSeventhRankPawnPromoteAgainst(TChessboard&, int) { return true; }
// No square is closed to the white king for Black's low pawns, and no bishop
// is taken to hold the edge: the king's walk to the black king is measured
// over the squares the other rules leave open.
bool IsSquareUnsafeFromBlackPawns(TChessboard&, int) { return false; }
bool IsBishopSquareForEdge(TChessboard&, int, int) { return false; }
