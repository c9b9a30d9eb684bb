#pragma once

class TChessboard;

// A predicate of the deep-node precheck: a black knight, bishop, rook or
// queen can legally move onto one of the key squares the selection stored.
bool CanBlackPieceReachKeySquares(TChessboard& node);
