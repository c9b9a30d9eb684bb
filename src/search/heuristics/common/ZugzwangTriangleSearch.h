#pragma once

class TChessboard;
struct TMove;

// Under SH_ZUGZWANGTRIANGLES: after the White move every Black reply comes
// back into the recorded triangle, or the one that leaves it is mated within
// 13 plies without the heuristic.
bool DoesMoveKeepZugzwangTriangle(TChessboard& node, const TMove& move);
