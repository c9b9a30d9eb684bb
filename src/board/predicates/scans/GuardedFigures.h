#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Guarded figures of SH_DONTLETFIGUREUNBLOCK and the zugzwang triangle.
bool IsZugzwangTriangleMatch(const TChessboard& node, const struct TZugzwangTriangleRecord& record);
bool DoesLastMoveCompleteFigureBlockade(TChessboard& node);
bool IsSquareNextToGuardedFigure(const TChessboard& node, int square);
bool CanGuardedFigureMoveToward(const TChessboard& node, int figure, int other);
bool CanGuardedFigureLeaveZone(const TChessboard& node, int centre, int border, TPieceCode piece, int df, int dr);
