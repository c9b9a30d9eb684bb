#pragma once
#include <cstdint>

class TChessboard;
struct TMove;
struct TZugzwangTriangleRecord;

// Under SH_ZUGZWANGTRIANGLES: after the White move every Black reply comes
// back into the recorded triangle, or the one that leaves it is mated within
// 13 plies without the heuristic.
bool DoesMoveKeepZugzwangTriangle(TChessboard& node, const TMove& move);

// The squares the white queen (on `queenSquare`) and the black rook may take
// while the pin against the black king holds.
void FindRookPinAgainstBlackKing(TChessboard& node, uint8_t queenSquare, TZugzwangTriangleRecord& record);
