#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/texts/RootPosition.h"

namespace test_support {

// The square of a name such as "e4".
int SquareOf(const std::string& name);
// A move in coordinates: "e2e4", "e7e8q" (promotion to q, r, b or n), flags 0.
TMove MoveOf(const std::string& text);
// Makes the move on a copy in the child slot with the move maker of the side
// to move.  The child when the maker made it (answer 1), else null; the
// maker's answer goes to *pAnswer.
TChessboard* PlayMove(TChessboard& node, const std::string& text, uint8_t* pAnswer = nullptr, bool bSkipLegality = false,
                      uint8_t flags = 0);

// Plays the moves in turn from the node through the node protocol; the last
// node, or null when one is refused.
TChessboard* PlayLine(TChessboard& node, std::initializer_list<const char*> moves);

} // namespace test_support
