#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"

namespace test_support {

// Start positions for random play: the perft positions and a few endings
// (castling, en passant, promotions, bare kings and minor pieces).
const std::vector<std::string>& RandomPlayStartPositions();

// Every move of the side to move's men by the per-square generators, the
// check ignored, and the node's castlings: the moves for the maker to judge.
std::vector<TMove> MovesOfferedToMaker(TChessboard& node);

// The moves of the side to move found the slow way: MovesOfferedToMaker made
// on a copy in the child slot by the move maker with its legality test.  A
// Black move that the maker answers 255 counts as made.
std::vector<TMove> MovesAcceptedByMaker(TChessboard& node);

// Plays `games` random games of at most `plies` plies from the position
// (full FEN), through the node protocol, and hands every node reached to the
// visitor before the next move is chosen.  The visitor may use the child
// slots of the node.  The games run on a bare node stack unless newStack
// makes another (a search context, for visitors that search).  Reproducible
// for a seed.
using TStackMaker = std::unique_ptr<TNodeStack> (*)();
void PlayRandomGames(const std::string& fen, int games, int plies, uint32_t seed,
                     const std::function<void(TChessboard& node)>& visit, TStackMaker newStack = nullptr);

} // namespace test_support
