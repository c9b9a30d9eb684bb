// Neutral stand-ins for board operations whose own code is not built yet.
// Each keeps every result correct: no cut, no table found, no heuristic
// kept alive, nothing proved.

#include "board/BackgroundSquares.h"
#include "board/CandidateGroups.h"
#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"
#include "board/SeaSnakeRecords.h"
#include "board/SquareList.h"

// White is taken to keep guarding the square, so no king move counts as
// releasing a pawn.
bool TChessboard::ScoreDefenceSquares(int, int, uint8_t) { return true; }
// Every black man is taken to reach the key line.
bool TChessboard::TestPieceAgainstKeyLine(int, int) { return true; }

// The heuristic queries not built yet: answers that choose and keep no
// heuristic on their own strength (no forced-mate run, no strictness kept).
bool HasBlackKingTwoStepEscape(TChessboard&) { return true; }
bool TestBlackPawnsMobility(TChessboard&) { return true; }
bool TestLoneQueenPawnPattern(TChessboard&) { return false; }
uint8_t ListBlackKingZoneSquares(TChessboard&, TSquareList*) { return 255; }
uint8_t CountBlackFiguresNearBlackKing(TChessboard&) { return 255; }
uint8_t ListBlackKingNeighbourSquares(TChessboard&, TSquareList*) { return 0; }
uint8_t CountBlackKingEscapeLines(TChessboard&, TSquareList*) { return 255; }
uint8_t ListPinnedWhitePieces(TChessboard&, uint8_t*) { return 0; }
uint8_t IsRookAttackingBlackKingArea(TChessboard&, int) { return 1; }
uint8_t CountUnanswerableBlackChecks(TChessboard&) { return 0; }
// No square is taken as a checking square: the reply ordering of the short
// queen-mate searches then scores only by White's capture of the moved man.
bool TestCheckingSquare(TChessboard&, int) { return false; }
// No black pawn's guard is taken as uncontested: a rook's walk past a
// guarded square ends in a way out, so no rook is counted as trapped on it.
bool IsBlackPawnGuardUncontested(TChessboard&, int) { return false; }
bool AreKnightJumpsBlocked(TChessboard&, int) { return false; }
uint8_t CountBlackPawnsOnFirstTwoRanks(TChessboard&) { return 0; }
uint16_t CountWhitePiecesNextToBlackKing(TChessboard&) { return 255; }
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
bool TestWhiteRooksAgainstBlackKing(TChessboard&) { return false; }
bool TestWhiteFigureGuard(TChessboard&, int) { return false; }
uint8_t TestBlackPawnCentre(TChessboard&) { return 0; }
bool TestLegalMovesRecursively(TChessboard&) { return true; }
// No man is taken to bear on the black king and no white man to reach its
// zone; the guarded-figure rescue that asks them also needs a proved mate.
bool IsPieceActiveNearBlackKing(const TChessboard&, int) { return false; }
uint8_t CountBlackKingZoneReach(TChessboard&) { return 0; }
uint8_t CountQueenNeighbourEscapes(TChessboard&, int) { return 8; }
bool CanPieceMoveLegally(TChessboard&, int) { return true; }
bool WouldPieceUnblockKeySquare(TChessboard&, int) { return false; }
// No square is taken as attacked, no key figure found, nothing pinned or
// covered, so no white piece duty and no escort is claimed.
void ListSquaresAttackedByPiece(TChessboard&, int, TSquareList64& out) { out.m_nCount = 0; }
// A black figure is taken to cover the square, so no pawn beneath it counts
// as loose and a capture there ends the reduction.
bool IsSquareCoveredByBlackFigure(const TChessboard&, int) { return true; }

// Black is taken to win the most material there is at once, so no material
// gain of White is claimed on their strength.
uint8_t CountBlackPawnTests(TChessboard&) { return 127; }
// No bishop is taken to hold the edge: the king's walk to the black king is
// measured over the squares the other rules leave open.
bool IsBishopSquareForEdge(TChessboard&, int, int) { return false; }
