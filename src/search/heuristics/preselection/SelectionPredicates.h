#pragma once
#include <cstdint>

#include "board/node/PieceCodes.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"

class TChessboard;

// Questions the heuristic selection before solving asks about the root.
// None changes the node; the ones that try moves use the node's next ply
// slots as scratch.  With White to move, the counters of Black's men answer
// for the position after a White pass.

// Black men with a legal move; a pawn counts by its captures only unless
// bPawnPushes.  Right after a White pass made in check, the checking man
// counts at once and any other man by a legal move.
uint8_t ProbeNextPly(TChessboard& node, uint8_t bPawnPushes);

// White pawns on the seventh rank (with the selection's weighting).
uint16_t CountWhitePawnsOnSeventh(const TChessboard& root);
// One of the packed squares lies far from the white king.
bool HasSquareFarFromWhiteKing(TChessboard& root, uint32_t packedSquares);
// Few black men next to the black king (White without rook or queen).
uint8_t HasFewBlackMenNextToBlackKing(TChessboard& root);
// White has a check Black cannot answer by a capture, or a move that
// stalemates Black by the stalemate tests.
bool ProbeRepliesOrStalemate(TChessboard& node);

// Some black officer has a move after which White has no mate in four (or
// which already refutes White).
bool HasBlackEscapeFromMateInFour(TChessboard& node);

// White pawns on the 7th rank that can step up or take a black man.
uint8_t CountWhitePawnsReadyToPromote(const TChessboard& node);
// White pawns in files kf-2..kf+2 and ranks lo..min(kr+1, 6) around the black
// king, lo = kr-2 (kr-3 when kr is 4), at least 1.
uint8_t CountWhitePawnsInBlackKingBox(const TChessboard& node);
// Black pieces in the 3x3 block around the black king, the king included.
uint8_t CountBlackPiecesAroundBlackKing(const TChessboard& node);
// White has only a queen and a knight besides the king, and fewer than three
// of the black king's neighbours hold black men.
bool IsQueenKnightNetLoose(const TChessboard& node);
// A black queen with one escape among its neighbours, or a caught black rook.
bool HasTrappedBlackHeavyFigure(TChessboard& node);
// The black rook on the square is hemmed in by its own men.
bool IsBlackRookCaught(TChessboard& node, int square);
// White's few pieces can build a mating net fit for a forced-mate run.
bool IsForcedMateCandidate(TChessboard& node, uint16_t wmat, uint16_t bmat, uint8_t flight);
// The first black pawn (from a1 up) can promote within half the plies left.
bool CanBlackPawnPromoteInTime(const TChessboard& node);

// Black pawns next to the black king.
uint8_t CountBlackPawnsBesideBlackKing(const TChessboard& node);
// The black king's neighbours that a white rook watches along a rank or file.
uint8_t CountRookWatchedKingSquares(const TChessboard& node);

// The white men (pawns apart) that reach the black king's neighbours; the
// same kept to bishops, rooks and queens; the squares of rooks and queens.
void ListWhiteGuardsOfBlackKingSquares(const TChessboard& node, TSquareList& list);
void ListWhiteLinePiecesGuardingBlackKing(const TChessboard& node, TSquareList& list);
void FilterRookLikeSquares(const TChessboard& node, TSquareList& out, const TSquareList& in);
// The man on the square can come next to the black king along its file or
// rank (diagonal neighbours of the box count at once).
bool CanReachSquareBesideBlackKing(const TChessboard& node, int square);
void FilterSquaresReachingBlackKing(const TChessboard& node, TSquareList& out, const TSquareList& in);
// A listed square that a black piece can move to, or a free one next to the
// black king.
bool CanBlackReachAnySquare(const TChessboard& node, const TSquareList& list);
// The white man that alone guards a flight square and that Black can attack.
void FindLoneGuardOfFlightSquare(TChessboard& node, TSquareList& list);

// The black man on the square cannot move: a blocked figure, the king, or a
// pawn behind a chain of fixed black men with nothing to take.
bool IsBlackManFixed(const TChessboard& node, int square);
// The black king off the edge, boxed in by at least five fixed men of its own.
bool IsBlackKingWalledIn(const TChessboard& node);
// A pawn pocket before the white king, or a white bishop next to the black
// king that Black can neither take nor reach.
bool IsBlackKingLockedByPattern(TChessboard& node);

// Takes the key figure and its target out of the guarded-figure list
// (the solving state's sea snake when record is null).
void RemoveSeaSnakeSquaresFromGuardedFigures(TChessboard& node, const TSeaSnakeRecord* record);

// Black's non-pawn men with a move not met by a mate in one; at most 127.
uint8_t CountBlackRefutingFigures(TChessboard& node);
// A black officer has a quiet move, or two have only checks or refutations.
bool HasBlackQuietFigureMove(TChessboard& node);
// Black's non-pawn men with a quiet move not met by a mate in one, the
// second and later men with only checks or refutations counted too; at most 3.
uint8_t CountBlackFreeDefences(TChessboard& node);
// A quiet White move that takes every flight square from the black king on a
// safe square and threatens mate in one (White to move).
bool HasQuietMateThreat(TChessboard& node);

// Two knights can mate when White keeps a spare tempo: a pawn promotion that
// Black can neither stop nor punish (with Black to move, after every reply),
// or else a black king without flight squares (nFlight, counted with the king
// lifted) and a white pawn left to move.
bool HasTwoKnightTempo(TChessboard& node, uint8_t nFlight);

// Black men in the box of the given radius around the black king (only men
// of that code when `only` is given), the king apart.
int CountBlackMenInBox(const TChessboard& node, int radius, TPieceCode only = 0);
// Every black officer passes its guarded-figure piece test.
bool DoAllBlackFiguresPassPieceTests(TChessboard& node);
// Black rooks that reach a square next to the white king.
uint8_t CountBlackRooksNearWhiteKing(TChessboard& node);
// Every black officer, and every black pawn, offered to the guarded-figure
// list from a1 up; the squares it accepted.
uint8_t GuardAllBlackFigures(TChessboard& root);
uint8_t GuardAllBlackPawns(TChessboard& root);
// The black bishop on the square is walled in: the squares it can reach
// lies in a region sealed by black pawns that white pawns block (the
// board's one-colour-play region test).  The pawns and the region (the
// bishop's square first) go to the lists, both left empty when the bishop
// is not walled in.
bool IsBlackBishopSeparated(TChessboard& root, int bishop, TSquareList& pawns, TSquareList64& region);
// Black men that can take the white man on the square now: 1 for the black
// king next to it (asked first), else the black men attacking it, pins
// respected.  The selection asks it for squares holding white pawns.
uint8_t CountBlackTakersOfWhiteMan(TChessboard& node, int square);
