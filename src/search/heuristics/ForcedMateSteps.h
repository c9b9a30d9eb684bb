#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Steps of the forced-mate framework that propose White candidates at a
// node with White to move.  Each appends to list moves not among the first
// `start` entries and returns the new count; the threat finders stop at
// their first qualifying move.  (Those not built yet are neutral stand-ins
// in heuristics/pending.cpp: none finds or adds a move.)
// The first move the steps of MateThreatSteps.h would append: a safe
// capture, a pawn move, a bishop move threatening mate in one.
uint8_t FindQuietMateThreatMove(TChessboard& node, uint8_t start, TMove* list);
uint8_t FindPawnMateThreatMove(TChessboard& node, uint8_t start, TMove* list);
uint8_t FindBishopMateThreatMove(TChessboard& node, uint8_t start, TMove* list);
uint8_t AddFFMCaptureMoves(TChessboard& node, uint8_t start, TMove* list);
// The first move the threat filter of a kind (3 to 9) admits; bFirst: the
// VerifyHeuristics-1 member (ThreatFilters.h).
uint8_t FindFFMThreatMove(TChessboard& node, uint8_t kind, bool bFirst, uint8_t start, TMove* list);
uint8_t FindQueenOrCheckerCapture(TChessboard& node, uint8_t start, TMove* list);
uint8_t AddLoneBlackQueenCaptures(TChessboard& node, uint8_t start, TMove* list);
uint8_t AddThreatMovesKind3(TChessboard& node, uint8_t start, TMove* list);
uint8_t AddPawnThreatMoves(TChessboard& node, uint8_t kind, uint8_t start, TMove* list);
// Captures of black men near the black king.
uint8_t FFMKindCommonStep(TChessboard& node, uint8_t start, TMove* list);
// The move the problem's sort indications give for this node and line.
bool FindSortIndicationMove(const TChessboard& node, TMove& move);
