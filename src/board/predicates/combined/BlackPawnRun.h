#pragma once
#include <cstdint>

class TChessboard;

// Whether the black pawn on (file, rank) runs to the first rank: 0 White
// stops it, 1 nothing of White's reaches it, -1 White reaches it only in
// ways that are not counted as enough (under a thin defence, or with a
// recapture or an unguarded promotion square behind the taker).
int8_t EvaluateBlackPawnRun(TChessboard& b, int file, int rank);
// Black's material that can move: pawns 1, and bishops, knights 3, rooks 5,
// queens 9 that are neither pinned so that they cannot move nor hemmed in.
uint16_t CountMobileBlackMaterial(const TChessboard& b);
// The same without the pawns.
uint16_t CountMobileBlackPieceMaterial(const TChessboard& b);
// White's defence is thin: one officer; two without a queen or rook, or
// against four black officers; the edge heuristic against three low black
// pawns and an officer; or Black's mobile pieces outweighing White's with a
// free black king.
bool IsThinWhiteDefence(TChessboard& b);
