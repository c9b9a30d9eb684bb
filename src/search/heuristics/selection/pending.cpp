// Neutral stand-ins for operations of this room whose rules are given
// nowhere.  Each keeps every result correct: nothing is pruned, reordered,
// proved or stored that an exact search would not give.

#include "board/node/Chessboard.h"
#include "search/heuristics/selection/BlackMobilityAnalysis.h"

// The zugzwang probe finds no waiting square, no key-square data, no
// guarded square and no zugzwang: the analysis marks nothing on it.
uint8_t FindWhiteKingWaitingSquare(TChessboard&) { return 255; }
void CollectKeySquareData(TChessboard&, TKeySquareData&, int) {}
bool IsSquareGuardedForKeyFigure(TChessboard&, int) { return false; }
bool AnalyzeZugzwangByMoves(TChessboard&, const TKeySquareData&) { return false; }
