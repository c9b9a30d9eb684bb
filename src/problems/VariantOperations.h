#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board/node/Move.h"
#include "problems/Variant.h"

class TChessboard;
class TChessProblem;

// What the window asks of a problem's variants: equality, comments, the
// main variant, how far the moves played follow a variant, and mirroring.
// Moves are the same when their squares and promotion kind (the low five
// bits of the third byte) are.

bool SameVariantMove(const TMove& a, const TMove& b);
// Names, moves and comments equal (the move texts are not compared).
bool VariantsEqual(const TVariant& a, const TVariant& b);
// Texts and comments equal, and the names when bCompareNames (the moves
// themselves are not compared).
bool VariantTextsEqual(const TVariant& a, const TVariant& b, bool bCompareNames);
// The comment of the move played at `ply` of a line that starts at
// `startPly`; empty outside the variant.
std::string VariantComment(const TVariant& variant, int32_t ply, int32_t startPly);

// Mirrors the variant left to right: squares and the file letters of its
// texts.  A castling cannot be mirrored: the variant is cut before it and
// the answer is false.
bool MirrorVariant(TVariant& variant);
// Every variant mirrored; false when one was cut.
bool MirrorVariants(std::map<std::string, TVariant>& variants);

// The variant under the current language's main-variant name, or null.
const TVariant* FindMainVariant(const TChessProblem& problem);

// How many leading moves of the variant the line played to `node` follows,
// and after the whole line, the moves the redo list would replay (its last
// entry first).
uint16_t CountMatchingVariantMoves(const TChessboard& node, const std::vector<TMove>& redo, const TVariant& variant);
uint16_t MatchMainVariant(const TChessProblem& problem, const TChessboard& node, const std::vector<TMove>& redo);
// The largest count over the problem's variants; pName gets the name of the
// first variant (in name order) with it, and is left alone when all are 0.
uint16_t FindBestMatchingVariant(const TChessProblem& problem, const TChessboard& node, const std::vector<TMove>& redo,
                                 std::string* pName);
// The problem's current board is the end of its main variant, reached by
// the variant's moves.
bool IsAtMainVariantEnd(const TChessProblem& problem);
