#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// 64 squares, then the count.
void ListWinnableWhiteOfficers(TChessboard& node, uint8_t* out);
// Node tests.  None changes the node; moves are tried on the child slots
// of its stack.
// After Black's move: the man that moved is worth taking.
bool CompareCaptureValue(TChessboard& node);
// The line has taken one black pawn near the black king and otherwise
// only brought back the root or an early position.
bool RepeatsEarlierPositionExceptCapturedPawn(const TChessboard& node);
// Black officers on b2-g7 not counted as guarded figures.
uint8_t CountUnguardedInnerBlackOfficers(const TChessboard& node);
// Some black officer can step somewhere (pins and checks not looked at).
bool HasMovableBlackPiece(TChessboard& node);
bool CanBlackPieceMoveAt(TChessboard& node, int file, int rank);
bool IsBlackPieceImmobile(const TChessboard& node, int file, int rank);
// Some free black man passes the reach test for the square.
bool TestSquareCoverage(TChessboard& node, int file, int rank);
// A white officer that Black can win, or 255.
uint8_t FindCapturableWhitePiece(const TChessboard& node);
bool IsBlackPieceBoxedIn(const TChessboard& node, int file, int rank);
