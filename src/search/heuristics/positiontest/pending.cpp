// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/Chessboard.h"
#include "search/heuristics/positiontest/PositionTest.h"

// The black-king move rule lets a promoted piece with a long way to go
// pass.  A pawn beside an advancing black pawn always sends the harmless-
// advance test to White's forcing step, and every check there counts as
// forcing, so no advance is judged harmful for want of them.
bool TestSideFileForPawn(TChessboard&, int, int) { return true; }
bool TestForcedContinuation(TChessboard&) { return true; }
bool CanPromotedPieceEscape(TChessboard& node) { return node.m_shPliesLeft >= 5; }

// No white pawn is taken to win its race, so a capture by a guarded figure
// is never excused on its strength.
bool HasWinningWhitePawn(TChessboard&, int) { return false; }

// Every white piece counts as active, and a white queen always as a
// resource, so the edge rules tolerate more.
int CountActiveHeavyPieces(TChessboard& node) { return node.m_nWhiteQueens + node.m_nWhiteRooks; }
int CountActiveMinorPieces(TChessboard& node) { return node.m_nWhiteBishops + node.m_nWhiteKnights; }
bool HasWhiteQueenResource(TChessboard& node) { return node.m_nWhiteQueens != 0; }
