#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Small tests of reply ordering on a node with Black to move, and whether
// the squares alone define a position (for the precalculated tables).

// The first man on the square's rank or file (right, left, up, down) is a
// white bishop or knight no white man protects.
bool IsWhiteBishopOrKnightAttackOnLine(const TChessboard& node, int square);
// Every move of the list starts on one square, which holds no black pawn.
// With bStopAtDropped the list ends at the first move scored
// SCORE_NOT_A_CANDIDATE (a sorted list keeps its dropped moves at the end);
// without it every move counts, whatever its score.
bool AreAllMovesFromOneSquare(const uint8_t* squares, const TMove* moves, int count, bool bStopAtDropped);
// The ordering's score of a target square by its place beside the black
// king: 12 a rank above it, 255 on its own square, 0 on its file, 0 on the
// files beside a king on the last two ranks, else by file distance.
uint8_t BlackKingDistanceScore(const TChessboard& node, int file, int rank);
// Black's only mobile man is a rook or queen, and its king has no flight square.
bool IsLoneMobileBlackMajorPieceWithKingBoxed(TChessboard& node);
// Moves of the first move's man that close in on a white king on the edge
// (18, 9, 5 by the edge's distance, or 4 beside a king off it) have their
// scores lowered (down to -128 at most); the order of the list stays.
void AdjustWhiteKingEdgeMoveScores(const TChessboard& node, TMove* moves, uint8_t count);
// The last move took an officer that matters against White's minor force.
bool DidLastMoveCapturePiece(const TChessboard& node);
// The black officer a white slider, uncovered by the last move, now attacks
// to profit; 255 when none.
uint8_t GetDiscoveredAttackTargetSquare(TChessboard& node);
// White has one queen or rook alone among its heavy pieces, and it can give
// a check Black cannot take (judged without making it; with Black to move,
// after a Black pass).
bool CanSingleWhiteMajorPieceCheck(TChessboard& node);
// A black pawn within three files and ranks of the black king is no longer
// covered by Black, though it was before the last move (false without a
// parent).
bool HasBlackPawnLostDefenceNearKing(const TChessboard& node);
// The white bishops, rooks, queens and knights next to the black king in the
// low byte; in the high byte those of them that nothing protects, or whose
// one protector is itself such a piece.
uint16_t CountWhitePiecesNextToBlackKing(const TChessboard& node);
// Black's king could take a white man beside it that White does not
// cover (judged on the squares alone, whoever is to move).
bool CanBlackKingCaptureNextToWhiteKing(TChessboard& node);
// The line piece of the last mover's colour that now looks from beyond the
// vacated square towards (file, rank) (which must share a line with that
// square): 255 when none, when it cannot move along that line, or when it
// is neither protected nor (beside its own king) attacked at most once.
uint8_t FindUncoveredLinePiece(TChessboard& node, int file, int rank);
// White's moves onto the square that give check, written to out (score
// bytes not set); the white king is not in check, or only from the square.
// A pawn promoting there tries the rook and the bishop only when the queen
// checks, and the knight in every case.
uint8_t ListWhiteCheckingMovesOntoSquare(TChessboard& node, int square, TMove* out);
// With White to move: White can give check by a move onto the square (the
// white king not in check, or only from that square), or, in double check,
// by a king step there that uncovers a check.
bool CanWhiteCheckFromSquare(TChessboard& node, int square);
// The black men that take on the promotion square of the file (eighth
// rank) with the square `lifted` emptied: all attackers but the king,
// pinned ones flagged, or (Reaching) only those that can take now.
uint8_t ListBlackAttackersOfPromotionSquare(TChessboard& node, int file, uint8_t* out, int lifted);
uint8_t ListBlackPiecesReachingPromotionSquare(TChessboard& node, int file, uint8_t* out, int lifted);
// With White to move: White has a check onto the square (file, rank) that
// Black cannot simply meet: the king's step there uncovers a check, or a
// man moving there uncovers one, takes en passant with a discovered check,
// or cannot be taken back there; with a single such man on a square beside
// the black king, only when a second white man also attacks it.
bool TestWhiteKingStepSquare(TChessboard& node, int file, int rank);
// With White to move: the white man on the square has a check Black cannot
// meet by taking the checking man (the king taking it included; a double
// step is taken en passant when that leaves Black's king safe). Only the
// scratch ply is written.
bool HasUncapturableCheckFromSquare(TChessboard& node, int square);
// The black officers White may win, squares ascending, with a flag each:
// a protected one a white pawn can take (or a protected queen a lesser man
// reaches), flag 1; a loose one White can take, flag 1 when the cheapest
// taker is worth less.  Returns the number of entries.
uint8_t CollectAttackedBlackPieces(const TChessboard& node, uint8_t* squares, uint8_t* flags);
// Black can bring a man to guard (file, rank), or move the man standing
// there, onto a square where no white man (the king aside) can take it and
// that is either away from the white king or guarded by Black.  The board
// is left as it was.
bool CanBlackGuardSquareSafely(TChessboard& node, int file, int rank);
// CanBlackGuardSquareSafely at `a` asked with the man on `from` moved to
// `to` (what stood on `to` taken off, counts and tracked squares kept
// right); the board is put back afterwards.  The reply ordering moves the
// white king onto the square of a capture this way.
uint8_t TestAfterPieceRelocation(TChessboard& node, int a, int from, int to);
