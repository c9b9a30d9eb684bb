#pragma once
#include <string>

#include "board/node/Chessboard.h"
#include "board/node/NodeProblemFacts.h"

namespace test_support {

// Sets up a node from the placement and side fields of a FEN text (castling,
// en passant and counters are ignored) through RecountPieces.  White to move
// gives one ply left, Black two, unless plies is given.  Throws on bad text.
TChessboard BoardFromFen(const std::string& fen, int plies = -1);

// The placement field of a FEN from 64 squares (a1 first) of FEN letters,
// '.' or '\0' on an empty square.
std::string PlacementOf(const char* board);

// While it lives every node's problem answers these facts (as the search's
// query would); the query it replaced is put back at the end.
class TProblemFactsScope {
    TNodeProblemFactsQuery m_pPrevious;

public:
    explicit TProblemFactsScope(TNodeProblemFacts facts);
    ~TProblemFactsScope();
    TProblemFactsScope(const TProblemFactsScope&) = delete;
    TProblemFactsScope& operator=(const TProblemFactsScope&) = delete;
};

} // namespace test_support
