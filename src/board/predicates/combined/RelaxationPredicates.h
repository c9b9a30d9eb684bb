#pragma once
#include <cstdint>
#include <vector>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// End-game tests on one node with which the relaxation between passes and the
// selection before solving decide, and the list edits and forced-mate
// settings they make.  The node is left as found unless an edit says so.

// Squares within r files and ranks of the black king (clamped to the board)
// for which pred(square, piece code) holds.
template <class F>
int CountInBlackKingBox(const TChessboard& b, int r, F&& pred)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    return geometry::CountSquaresInBox(kf - r, kf + r, kr - r, kr + r, [&](int s) { return pred(s, b.m_squares[s]); });
}

// Material of a side: 9 Q, 5 R, 3 B and N, 1 P.
uint16_t WhiteMaterial(const TChessboard& b);
uint16_t BlackMaterial(const TChessboard& b);
// The black king's flight squares counted with its square emptied.
uint8_t CountFlightsWithKingLifted(TChessboard& b);
// The squares of White's rooks and queens, rooks first; their number.
int ListWhiteHeavyPieces(const TChessboard& b, uint8_t* out);

uint8_t CountFreeSquaresTwoFromBlackKing(TChessboard& b);
uint8_t CountWhitePiecesWithinFourOfBlackKing(const TChessboard& b);
bool IsBlackKingOpenToHeavyPieces(const TChessboard& b);
bool CanHeavyPieceCheckBesideBlackKing(TChessboard& b);
// Safe checks of the white queen on the square (White to move).
uint8_t CountSafeQueenChecks(TChessboard& b, int queenSquare);
bool CanHeavyPieceApproachBlackKing(const TChessboard& b);
bool HasBlackMoveAfterWhitePass(TChessboard& b);
bool IsSquareCoveredByGuardedFigure(const TChessboard& b, int square);
// Whether the strict edge switch may give way to the surrounded-king assertion.
bool CanAssertBlackKingSurrounded(TChessboard& b);

// Takes the protected blocked rooks off the guarded-figure list; true when
// something went and the list is not empty.
bool RemoveProtectedRooksFromGuardedFigures(TChessboard& b);
// Sets "incl.corner" when the three squares of the king's corner are held.
bool SetInclCornerForExtEdge(TChessboard& b);
// Applies a packed forced-mate setting (high byte kind offset, low byte
// relaxation code) to the solving state.
void ApplyFFMSettings(TChessboard& b, uint16_t setting);
// Removes from the array the moves the vector holds (from, to, promotion
// kind), keeping the order; the new count.
uint8_t RemoveMovesFoundInList(TMove* moves, uint8_t count, const std::vector<TMove>& found);

// After the forced-mate kind rose to "#1+": a lone white queen without a
// promotion threat against an edge king whose figures are all blocked.
bool TestFFMKindSkip(TChessboard& b);
// The edge rung chooses the ext edge when this holds.
bool TestExtEdgeWithoutHeavyPieces(TChessboard& b);
