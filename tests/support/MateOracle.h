#pragma once
#include <string>
#include <vector>

#include "board/Chessboard.h"

namespace test_support {

// The reference of the mate searches: a plain exhaustive search over the move
// makers.  Every White move and every Black reply the makers accept is tried
// (moves generated pseudo-legally, the makers judge legality), nothing is
// pruned, ordered or stored, and check and mate are read from the attack
// test and from the replies themselves.  A reply the Black maker answers 255
// (White can no longer force mate by the maker's own material rules) refutes
// the White move, as it does for the engine.  The node needs at least 2n - 1
// remaining plies and a search context.

// White to move: White mates within n moves.
bool OracleMatesWithin(TChessboard& node, int n);
// The White first moves that mate within n moves, in generation order.
std::vector<TMove> OracleMatingKeys(TChessboard& node, int n);
// Black to move, after White's move: Black is mated, or every reply is met
// by a mate within n - 1 further moves (n = 1: Black is mated).
bool OracleAllRepliesMated(TChessboard& node, int n);

// Every pseudo-legal move of the side to move (castling only where its own
// generator allows it, the pass when Black may pass).  out holds 1024 moves.
int GeneratePseudoLegalMoves(TChessboard& node, TMove* out);

} // namespace test_support
