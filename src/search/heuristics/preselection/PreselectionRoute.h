#pragma once
#include <cstdint>

class TChessboard;
struct TPreselectionFrame;

// A lone white queen (pawns allowed) against at most one black minor piece
// with the black king short of cover or far from help: 1; against more,
// -1 where the root limits make a running black pawn decisive; else 0.
int ClassifyLoneQueen(TChessboard& node);

// Whether the node's moves go through the trial pass (else the analysis
// pass), with the frame's pawn-race values.  May clear the node's
// open-promotion flag once, for the subtree.
bool ChoosesFirstPass(TChessboard& node, uint8_t callerFlag, const TPreselectionFrame& frame);

// The analysis pass over the frame's moves: scores, drops and orders them;
// the count to search.
uint8_t RunSecondPass(TChessboard& node, TPreselectionFrame& frame);
