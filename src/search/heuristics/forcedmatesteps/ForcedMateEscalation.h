#pragma once
#include <cstdint>

class TChessboard;

// How far a forced-mate node widens its kind: 2 when, with 13 plies or more
// left, the node repeats an earlier White-to-move position of the line but
// for one black pawn taken by the black king; 1 when its previous White node
// does (six plies played at least); else 0.
uint8_t FFMRepeatWidening(const TChessboard& node);
// The kind whose candidates a forced-mate node of its kind takes: its own
// widened so, at most kind 9, which also serves the kinds beyond it.
uint8_t ChooseFFMThreatKind(const TChessboard& node, uint8_t kind);
