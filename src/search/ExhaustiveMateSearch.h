#pragma once
#include <atomic>
#include <cstdint>

#include "board/Chessboard.h"
#include "board/SolvingControl.h"

// White to move: a mate within `plies` plies (at most the node's plies left,
// rounded down to an odd count), found by trying every White move and every
// Black reply; the short solvers answer the last seven plies.  Nothing is
// pruned, stored or looked up beyond what the short solvers do.  The node's
// plies left are as before on return.
bool MatesWithinPlies(TChessboard& node, uint16_t plies);

// Black to move after White's move, `plies` plies left for Black's reply and
// White's mate: Black is mated, or every reply is met by a mate within the
// rest.  The same plain search.  With a command word it gives up (false)
// once the word says stop, looked at between the replies of every Black
// node above the short solvers' depth.
bool AllRepliesMatedWithin(TChessboard& child, uint16_t plies, const std::atomic<uint8_t>* pCommand = nullptr);
