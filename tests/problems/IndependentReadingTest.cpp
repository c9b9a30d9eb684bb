#include <gtest/gtest.h>

#include <string>

#include "board/node/Chessboard.h"
#include "problems/IndependentReading.h"
#include "problems/MovesFromText.h"
#include "search/runtime/SearchRoot.h"

namespace {

struct TCase {
    const char* fen;
    const char* moves; // played from the FEN, as the window plays them
    bool bDiffers;
};

// A position after moves, read alone from its squares and side to move: an
// en-passant capture the double step allows, or castling squares whose
// history says otherwise, make it another position.
TEST(IndependentReading, EnPassantAndCastlingAgainstTheLine)
{
    const TCase cases[] = {
        // The double step beside a black pawn: e.p. possible now.
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2-e4", true},
        // A single step, or no pawn beside it: nothing to take.
        {"4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", "e2-e3", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2-e4", false},
        // Black's double step beside a white pawn, White to move.
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7-d5", true},
        // The pawn beside it is Black's own: no capture.
        {"4k3/3p4/8/4p3/8/8/8/4K3 b - - 0 1", "d7-d5", false},
        // The double step gives check: the capture removes the checker.
        {"8/8/8/8/3p4/5k2/4P3/4K3 w - - 0 1", "e2-e4", true},
        // The rook went away and came back: the squares look like castling.
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "Rh1-h2 Ke8-d8 Rh2-h1", true},
        // So did the king.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ke1-e2 Ke8-d8 Ke2-e1", true},
        // Other men moved, or a king or rook left for good: both readings agree.
        {"r3k3/8/8/8/8/8/P7/R3K3 w - - 0 1", "a2-a3 Ke8-d8", false},
        {"r3k3/8/8/8/8/8/P7/R3K3 w - - 0 1", "a2-a3 Ra8-b8", false},
        {"4k2r/8/8/8/8/8/8/4K2R w - - 0 1", "Rh1:h8 Ke8-e7", false},
    };
    for (const TCase& c : cases) {
        // The side to move is the parity of the plies left: odd for White.
        const bool bBlack = std::string(c.fen).find(" b ") != std::string::npos;
        TSearchRoot pos(c.fen, bBlack ? 8 : 9);
        TChessboard* board = ApplyMoveList(pos.Root(), c.moves);
        ASSERT_NE(board, nullptr) << c.fen << " " << c.moves;
        ASSERT_NE(board, &pos.Root()) << c.moves;
        EXPECT_EQ(IndependentReadingDiffers(*board), c.bDiffers) << c.fen << " " << c.moves;
    }
    // The start itself is read as it stands.
    TSearchRoot start("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 9);
    EXPECT_FALSE(IndependentReadingDiffers(start.Root()));
}

} // namespace
