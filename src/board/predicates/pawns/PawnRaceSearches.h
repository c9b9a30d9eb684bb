#pragma once
#include <cstdint>

class TChessboard;
struct TSquareList64;

// Races of passed pawns against pieces.

// The black knight on `knight` catches the white pawn on (file, rank)
// before it promotes; the step form looks one pawn step further, never
// jumping straight back to `previous`.
bool CanBlackKnightCatchWhitePawn(const TChessboard& node, int knight, int file, int rank);
bool CanBlackKnightCatchWhitePawnStep(const TChessboard& node, int knight, int file, int rank, int previous);
// Spreads bishop distances from the frontier's squares (their distances set,
// -1 elsewhere) over the diagonals, passing over the white king, never
// expanding a square where the bishop would be lost; the bishop's own
// square gets its distance and is not expanded.  Uses up the frontier.
void SpreadBlackBishopDistances(TChessboard& node, int8_t* distances, TSquareList64& frontier, int bishop);
// A white officer reaches the path of the black pawn on the square in time.
bool CanWhitePieceStopBlackPawn(TChessboard& node, int square);
// A white line piece can travel from (fromFile, fromRank) to (toFile,
// toRank): at most one obstacle that gives way (an undefended black man,
// the white king, an unpinned white officer, or a white pawn that can leave
// the line).
bool CanWhiteLinePieceClearPath(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);

// The white bishop or rook on `from` reaches `target` within `moves` moves:
// in one along its line as the line walk allows, in two through a square
// of its own lines from which the target lies open and that Black does not
// attack.
bool CanWhiteBishopReachSquareInMoves(TChessboard& node, int from, int target, int moves);
bool CanWhiteRookReachSquareInMoves(TChessboard& node, int from, int target, int moves);
