#pragma once
#include <cstdint>

class TChessboard;

// The kind whose candidates a forced-mate node of kind 1 to 9 takes: two
// above its own when, with 13 plies or more left, the node repeats an earlier
// White-to-move position of the line but for one black pawn taken by the
// black king; one above when its previous White node does (six plies played
// at least); at most kind 9, which also serves the kinds beyond it.
uint8_t ChooseFFMThreatKind(const TChessboard& node, uint8_t kind);
