#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Steps of the forced-mate framework that propose White candidates at a
// node with White to move.  Each appends to list moves not among the first
// `start` entries and returns the new count; the threat finders stop at
// their first qualifying move.  (Neutral stand-ins in heuristics/pending.cpp
// until the framework is built: none finds or adds a move.)
uint8_t FindQuietMateThreatMove(TChessboard& node, uint8_t start, TMove* list);
uint8_t FindPawnMateThreatMove(TChessboard& node, uint8_t start, TMove* list);
uint8_t FindBishopMateThreatMove(TChessboard& node, uint8_t start, TMove* list);
uint8_t AddFFMCaptureMoves(TChessboard& node, uint8_t start, TMove* list);
// The threat filter of a kind; bFirst: the VerifyHeuristics-1 member.
uint8_t FindFFMThreatMove(TChessboard& node, uint8_t kind, bool bFirst, uint8_t start, TMove* list);
uint8_t FindQueenOrCheckerCapture(TChessboard& node, uint8_t start, TMove* list);
uint8_t AddLoneBlackQueenCaptures(TChessboard& node, uint8_t start, TMove* list);
uint8_t AddThreatMovesKind3(TChessboard& node, uint8_t start, TMove* list);
uint8_t AddPawnThreatMoves(TChessboard& node, uint8_t kind, uint8_t start, TMove* list);
// Captures of black men near the black king.
uint8_t FFMKindCommonStep(TChessboard& node, uint8_t start, TMove* list);
// The move the problem's sort indications give for this node and line.
bool FindSortIndicationMove(const TChessboard& node, TMove& move);
// Appends that move, outside quicker-mate searches, when it names two
// different squares, is new to the list, is valid on the node and the list
// has room.
uint8_t AddSortIndicationMove(TChessboard& node, uint8_t start, TMove* list);
