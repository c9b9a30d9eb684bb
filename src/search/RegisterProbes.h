#pragma once

class TChessboard;

// Whether the position of a node can be answered from its problem's
// temporary register (no en passant capture open, castling rights as the
// squares imply) and the register knows a mate within the node's remaining
// plies.
bool IsMateInTemporaryRegister(TChessboard& node);
