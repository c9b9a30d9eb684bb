#pragma once
#include <cstdint>

class TChessboard;

// Pattern tests of the pre-solve analysis and of some search nodes.  All leave the node as they found it unless said otherwise.

// The black king's flight squares against White's rooks, bishops, knights,
// pawns and king (no queen is looked at), on a 3 x 3 box of flags: lines stop
// at the first man, whose square counts as covered.  With exactly two
// flights *pPair is 1 for opposite corners or two orthogonal neighbours at a
// right angle, else 0; with exactly three *pRow is 1 when they share a rank,
// else 0; otherwise neither is written.  Box squares off the board count as
// no flight (the callers keep the king off the edge).
uint8_t AnalyzeBlackKingBox(const TChessboard& b, uint8_t* pPair, uint8_t* pRow);
// A white queen or bishop stands on a diagonal of the black king (no line test).
bool IsWhiteDiagonalPieceOnBlackKingDiagonal(const TChessboard& b);
// The squares next to (file, rank), on the board, that White attacks.
uint8_t CountWhiteAttackedKingNeighbours(const TChessboard& b, int file, int rank);
// The white line man on the square pins a black man that cannot move along
// the pin: a rook or knight on a diagonal of the black king, a bishop or
// knight on its file or rank, exactly one man between.
bool DoesPieceImmobilisePinnedBlackPiece(const TChessboard& b, int square);
// The first white rook is not tied to the first rank: off it, or the black
// king off it or with a flight, or a black pawn on another file than the
// rook's and the black king's.
bool IsWhiteRookFreeFromBackRank(TChessboard& b);
// A white queen and at least four white officers, the black king one square
// off the edge with fewer than three flight squares.
bool IsBlackKingCagedByQueenForce(TChessboard& b);
// King and queen against pawns and a rook (or more) with the black king on
// the edge, and a black bishop, or two knights with at least 51 plies left.
bool IsQueenAgainstRookEnding(const TChessboard& b);
// The last move took the last black queen.
bool WasBlackQueenJustCaptured(const TChessboard& b);
// Black's last move brought a bishop or knight off the rim to a square Black
// covers, from a square Black did not cover; a bishop only when it gained
// free diagonal steps (one before, more than one after).
bool DidBlackFreeRimPiece(TChessboard& b);
// White controls the square for a pawn: at most one black officer, some
// white officer, the square covered by White and not by Black, and a white
// pawn that CanWhitePawnPromote accepts.
bool IsSquareWhiteControlledForPawn(TChessboard& b, int square);
// Takes the white queen off the board (the tracked one with one queen, else
// the first in square order) and lowers the counter; its square, or 255.
// The caller puts it back.
uint8_t RemoveWhiteQueen(TChessboard& b);
// White pawns whose square ahead holds no pawn, or that can take a black man
// diagonally.
uint8_t CountUnblockedWhitePawns(const TChessboard& b);
// SH_SWEEPINGWHITEROOK's material test: a long problem, White's pawns all
// blocked, a single free white rook (the other line men holding black men
// in pins), black pawns, the first rank clear but for the rook when the
// black king is off it, and fewer than two Black replies after a pass.
bool TestSingleWhiteRookMaterial(TChessboard& b);
// Within three plies White mates, or wins two points net in a position where
// the black king is besieged and Black has no move: false with fewer than
// five plies left, else the material-gain search of three plies with
// IsBlackKingBesiegedAndStuck as its gain test.
bool RunKingFreedomSubSearch(TChessboard& b);
// More than two distinct white officers reach the black king's neighbour
// squares, and no black man has a legal move.
bool IsBlackKingBesiegedAndStuck(TChessboard& b);
