#pragma once
#include <string>
#include <vector>

#include "board/node/Chessboard.h"

namespace test_support {

// The reference of the mate searches: a plain exhaustive search over the move
// makers.  Every White move and every Black reply the makers accept is tried
// (moves generated pseudo-legally, the makers judge legality), nothing is
// pruned, ordered or stored, and check and mate are read from the attack
// test and from the replies themselves.  The node needs at least 2n - 1
// remaining plies.
//
// What the oracle shares with the engine is the board: the generators and
// the move makers with their legality tests and endgame cuts.  It shares no
// search code.  The board is anchored by the published perft counts, and the
// oracle itself by the keys of the mate corpus (tests/data), which an
// exhaustive solver outside this program computed.

// How a Black reply that the maker answers 255 (White can no longer force
// mate by the maker's own material rules) counts.
enum class TCutPolicy {
    Refutes, // it refutes White's move, as it does for the engine
    Ignored, // the position after it is built again and searched on, to check the cut
    // Every move of both sides is made by the display makers, which keep the
    // rules of the game and nothing else: no cut, no White capture refused by
    // the material rules, no table.  The plainest reference, and the slowest.
    PlainMakers,
};

// White to move: White mates within n moves.
bool OracleMatesWithin(TChessboard& node, int n, TCutPolicy cuts = TCutPolicy::Refutes);
// The White first moves that mate within n moves, in generation order.
std::vector<TMove> OracleMatingKeys(TChessboard& node, int n, TCutPolicy cuts = TCutPolicy::Refutes);
// Black to move, after White's move: Black is mated, or every reply is met
// by a mate within n - 1 further moves (n = 1: Black is mated).
bool OracleAllRepliesMated(TChessboard& node, int n, TCutPolicy cuts = TCutPolicy::Refutes);

// The child slot after a Black reply the maker cut (its node may be half
// made), built again from its parent's squares with the reply played.
TChessboard& RebuildAfterCut(TChessboard& child, const TMove& move);

// Every pseudo-legal move of the side to move (castling only where its own
// generator allows it, the pass when Black may pass).  out holds 1024 moves.
int GeneratePseudoLegalMoves(TChessboard& node, TMove* out);

} // namespace test_support
