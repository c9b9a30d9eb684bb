// White's winning captures along a line through a square Black has left.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "board/texts/RootPosition.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/LineCapturesThroughSquare.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

TEST(LineCapturesThroughSquare, WinningCapturesOnly)
{
    using P = std::set<std::pair<int, int>>;
    const struct {
        const char* fen;
        const char* s;
        uint32_t mask;
        P captures;
    } cases[] = {
        // An occupied square, or no white line piece: nothing.
        {"4k3/8/8/3n4/3p4/8/8/K2R4 w - - 0 1", "d4", 0, {}},
        {"4k3/8/8/3n4/8/8/8/K2N4 w - - 0 1", "d3", 0, {}},
        // A knight for the rook: won when undefended, not when a pawn defends it.
        {"4k3/8/8/3n4/8/8/8/K2R4 w - - 0 1", "d3", 0, {{SquareOf("d5"), SquareOf("d1")}}},
        {"4k3/8/4p3/3n4/8/8/8/K2R4 w - - 0 1", "d3", 0, {}},
        // The queen for a bishop, defended or not; not under the sweeping rook.
        {"4k3/8/8/2p5/3q4/8/8/K5B1 w - - 0 1", "e3", 0, {{SquareOf("d4"), SquareOf("g1")}}},
        {"4k3/8/8/2p5/3q4/8/8/K5B1 w - - 0 1", "e3", SH_SWEEPINGWHITEROOK, {}},
        // A rook beside its king against a single rook: not listed.
        {"3rk3/8/8/8/8/8/8/K2R4 w - - 0 1", "d4", 0, {}},
        // A rook pinned on the e-file: not off the file, along it yes.
        {"4r1k1/8/8/8/8/1n2R3/8/4K3 w - - 0 1", "d3", 0, {}},
        {"4r1k1/8/8/8/8/1n2R3/8/4K3 w - - 0 1", "e5", 0, {{SquareOf("e8"), SquareOf("e3")}}},
        // A knight between the rook and s, and a bishop between the queen
        // and s: the first officer each piece meets on its way to s counts.
        {"4k3/8/8/8/8/8/3n4/K2R4 w - - 0 1", "d5", 0, {{SquareOf("d2"), SquareOf("d1")}}},
        {"4k3/8/8/8/8/2b5/8/Q6K w - - 0 1", "e5", 0, {{SquareOf("c3"), SquareOf("a1")}}},
        // A white man on the way, or a black pawn first: nothing.
        {"4k3/8/8/8/8/8/3B4/K2R2n1 w - - 0 1", "d5", 0, {}},
        {"4k3/8/3n4/8/8/8/3p4/K2R4 w - - 0 1", "d5", 0, {}},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 1);
        TChessboard& b = p.Root();
        b.m_specialHeuristics = c.mask;
        const TChessboard before = b;
        uint8_t targets[16], attackers[16];
        const int n = FindWinningLineCapturesThroughSquare(b, SquareOf(c.s), targets, attackers);
        P found;
        for (int i = 0; i < n; ++i)
            found.insert({targets[i], attackers[i]});
        EXPECT_EQ(found, c.captures) << c.fen << " through " << c.s;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
}

// Without known squares of the white men only officers beyond s are seen.
TEST(LineCapturesThroughSquare, UntrackedPiecesSeeOnlyBeyondTheSquare)
{
    const struct {
        const char* fen;
        const char* s;
        int expected;
    } cases[] = {
        {"4k3/8/8/8/8/8/3n4/K2R4 w - - 0 1", "d5", 0},
        {"4k3/8/8/3n4/8/8/8/K2R4 w - - 0 1", "d3", 1},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 1);
        TChessboard& b = p.Root();
        b.m_bWhitePieceSquaresValid = 0;
        uint8_t targets[16], attackers[16];
        EXPECT_EQ(FindWinningLineCapturesThroughSquare(b, SquareOf(c.s), targets, attackers), c.expected) << c.fen;
    }
}
