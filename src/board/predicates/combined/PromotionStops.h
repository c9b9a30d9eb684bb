#pragma once
#include <cstdint>

class TChessboard;
struct TMove;

// White's moves (White to move) that stop the black pawn on P = (pf, pr)
// from promoting on Q = (qf, qr): each marked in its score byte 0 (a clean
// stop), 1 (a stop Black can refute, only under a thin White defence) or 2
// (a check that does not stop it by itself), sorted by the mark.  Their
// number; out holds 248 moves.
uint8_t ListWhiteMovesStoppingPromotion(TChessboard& b, int pf, int pr, int qf, int qr, TMove* out);
// The same with White in check: king captures and steps, captures of the
// checker that then attack Q, king steps uncovering a line to Q.
uint8_t ListWhiteMovesStoppingPromotionInCheck(TChessboard& b, int pf, int pr, int qf, int qr, TMove* out);
// 1 admissible, 0 inadmissible (a king step onto an attacked square, a pin
// it leaves), -1 to be judged on the child (castling, en passant).
int8_t PrecheckWhiteMove(const TChessboard& b, const TMove& move);
// Black could take the moved man on its destination and the move uncovers
// no check.
bool IsMovedWhitePieceExposed(TChessboard& b, const TMove& move);
// After the move White controls the square (the caller lifts the pawn).
bool DoesWhiteMoveControlSquare(TChessboard& b, const TMove& move, int square);
// The move pins the black man on A to its king by a white line piece: the
// moving line piece lines up behind A, or its leaving opens a line behind it;
// the step from A to the target leaves the pin line; a man on the edge
// counts only when pinned along the edge the black king stands on.
bool DoesMoveXRayPinToBlackKing(TChessboard& b, const TMove& move, int a, int target);

// The material gate of the promotion analyses: true when it applies and
// fails (White's defence is not thin and Black's free material is short).
bool DoesPromotionGateFail(TChessboard& b);
// The verdict on the black pawn of the second rank on the file (mode 1: the
// full analysis): 1 every promotion has a clean stop, 0 one has none, 2 only
// checks stop it, -1 the stops can be refuted (or a white man on the
// promotion square is lost with nothing to replace it).
int8_t AnalyzeBlackPawnPromotionDefence(TChessboard& b, int file, int mode);
// Black answers a White move that pins the man on A against promoting on B:
// with more than 13 plies, the move refused, a repetition, or a black king
// step after which the promotion cannot be stopped cleanly.
bool TryWhiteMoveInPromotionAnalysis(TChessboard& b, const TMove& move, int a, int target);
