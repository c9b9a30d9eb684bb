#pragma once
// A tablebase that lies and holds together, for the tests of what the
// program makes of the answers of a service outside it: every answer lists
// each legal move once, says which moves mate or stalemate as they do, and
// gives results and distances that agree with each other, so that no check of
// the answer alone can find the lie.

#include <set>
#include <string>

namespace test_support {

enum class TTablebaseLie {
    // One move (not one of the spared) mates in two moves, every other a draw.
    WrongKey,
    // Every move wins, but in sixty moves: too late for any problem.
    LongLoss,
    // Every move draws but one (not one of the spared), a win of unknown length.
    Draw,
};

// The answer's JSON text for the position (a FEN, blanks written as " " or
// "_").  spared: moves in coordinates ("d4d3", "e7e8q") that the lie never
// makes its one winning move.
std::string LyingTablebaseAnswer(const std::string& fen, TTablebaseLie lie, const std::set<std::string>& spared);

// The FEN asked for by a request line "GET /standard?fen=... HTTP/1.1",
// blanks written as "_"; "" for another request.
std::string FenOfTablebaseRequest(const std::string& requestLine);

} // namespace test_support
