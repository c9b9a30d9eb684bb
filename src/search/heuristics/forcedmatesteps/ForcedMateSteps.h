#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Steps of the forced-mate framework that propose White candidates at a
// node with White to move.  Each appends to list moves not among the first
// `start` entries and returns the new count; the threat finders stop at
// their first qualifying move.
// The first move the steps of MateThreatSteps.h would append: a safe
// capture, a pawn move, a bishop move threatening mate in one.
uint8_t FindQuietMateThreatMove(TChessboard& node, uint8_t start, TMove* list);
uint8_t FindPawnMateThreatMove(TChessboard& node, uint8_t start, TMove* list);
uint8_t FindBishopMateThreatMove(TChessboard& node, uint8_t start, TMove* list);
// The first move the threat filter of a kind (3 to 9) admits; bFirst: the
// VerifyHeuristics-1 member (ThreatFilters.h).
uint8_t FindFFMThreatMove(TChessboard& node, uint8_t kind, bool bFirst, uint8_t start, TMove* list);
uint8_t FindQueenOrCheckerCapture(TChessboard& node, uint8_t start, TMove* list);
// With one black queen and no black rook, every White move onto the queen,
// untried.
uint8_t AddLoneBlackQueenCaptures(TChessboard& node, uint8_t start, TMove* list);
// With more than three plies left: the safe pushes and captures of White's
// sixth- and seventh-rank pawns (queen promotions from the seventh) after
// which every Black reply leaves White a threat of the kind's level.
// With pOnly only that move is judged.
uint8_t AddPawnThreatMoves(TChessboard& node, uint8_t kind, uint8_t start, TMove* list, const TMove* pOnly = nullptr);
uint8_t AddThreatMovesKind3(TChessboard& node, uint8_t start, TMove* list, const TMove* pOnly = nullptr);
// Captures of undefended black officers within three squares of the black
// king that could step next to it (bishops and knights within two); a man
// that has just arrived is taken only when the capture threatens mate in two
// and more, and only with five plies or more left.
uint8_t FFMKindCommonStep(TChessboard& node, uint8_t start, TMove* list);
// Whether the black man on the square could step next to its king: a knight
// within three squares but not three files and three ranks away; a rook or
// queen on the king's neighbouring files, or ranks, by an open walk; a
// bishop or queen diagonally towards the king, or two squares along its line.
bool CanBlackPieceReachKingZone(const TChessboard& b, int square);
// The move the problem's sort indications give for this node and line.
bool FindSortIndicationMove(const TChessboard& node, TMove& move);
// Appends that move, outside quicker-mate searches, when it names two
// different squares, is new to the list, is valid on the node and the list
// has room.
uint8_t AddSortIndicationMove(TChessboard& node, uint8_t start, TMove* list);
