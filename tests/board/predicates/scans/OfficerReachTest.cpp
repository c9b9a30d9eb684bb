// Capture and two-move reach tests of single white men.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/predicates/scans/OfficerReach.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

bool IsWhiteOfficerMan(TPieceCode code)
{
    return code == WHITE_BISHOP || code == WHITE_ROOK || code == WHITE_QUEEN || code == WHITE_KNIGHT;
}

} // namespace

TEST(OfficerReach, WhiteOfficerTakesOnSquare)
{
    const struct {
        const char* fen;
        const char* square;
        bool bTakes;
    } cases[] = {
        {"7k/8/8/8/8/8/8/3R2K1 w", "d4", true},   // an empty square on the rook's file
        {"7k/8/8/8/8/8/8/3R2K1 w", "d1", false},  // a white man
        {"7k/8/8/8/8/8/3n4/4K3 w", "d2", false},  // only the king can take
        {"7k/3R4/8/8/8/8/3n4/4K3 w", "d2", true},
        {"4r2k/8/8/8/8/8/3n4/3RK3 w", "d2", false}, // White in check from elsewhere
        {"7k/8/8/8/8/8/3n4/3R1K2 w", "d2", true},   // the checker itself
        {"4r2k/8/8/8/8/8/n3R3/4K3 w", "a2", false}, // a pinned rook cannot take
        {"7k/8/8/8/8/8/n3R3/4K3 w", "a2", true},
    };
    for (const auto& c : cases) {
        TChessboard b = BoardFromFen(c.fen);
        const int s = SquareOf(c.square);
        EXPECT_EQ(Unchanged(b, [&] { return CanWhiteOfficerTakeOnSquare(b, s & 7, s >> 3); }), c.bTakes)
            << c.fen << " " << c.square;
    }
}

// On a black man the answer is whether a legal White move of a knight,
// bishop, rook or queen goes there.
TEST(OfficerReach, WhiteOfficerTakesOnBlackManAsTheLegalMovesSay)
{
    uint32_t seed = 8174;
    int compared = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 3, 60, seed++, [&](TChessboard& b) {
            if (!b.IsWhiteToMove() || MayRefuseForMaterial(b))
                return;
            const std::vector<TMove> legal = MovesAcceptedByMaker(b);
            for (int s = 0; s < 64; ++s) {
                if (!IsBlackPiece(b.m_squares[s]) || b.m_squares[s] == BLACK_KING)
                    continue;
                bool expected = false;
                for (const TMove& m : legal)
                    expected = expected || (m.m_to == s && IsWhiteOfficerMan(b.m_squares[m.m_from]));
                ++compared;
                EXPECT_EQ(CanWhiteOfficerTakeOnSquare(b, s & 7, s >> 3), expected) << fen << " square " << s;
            }
        });
    }
    EXPECT_GT(compared, 500);
}

TEST(OfficerReach, LineOpenOrOpenableAndRookInTwo)
{
    const struct {
        const char* fen;
        const char* rook;
        const char* target;
        bool bOneMove;
        bool bReaches;
    } cases[] = {
        {"7k/8/8/8/8/8/8/R3K3 w", "a1", "a5", true, true},
        {"7k/8/8/8/8/8/8/R3K3 w", "a1", "h1", true, true},  // the white king gives way
        {"7k/8/8/8/8/8/8/R1N1K3 w", "a1", "h1", true, false}, // but counts as the one obstacle
        {"7k/8/8/8/8/8/8/R3K3 w", "a1", "h5", true, false}, // off its lines: no corners asked
        {"7k/8/8/8/8/8/8/R3K3 w", "a1", "h5", false, true}, // through a5
        // a5 attacked and the way through h1 blocked by the king.
        {"r6k/8/8/8/8/8/8/R3K3 w", "a1", "h5", false, false},
        // A pawn on the file leaves it only by a capture.
        {"7k/8/8/8/P7/8/8/R3K3 w", "a1", "a6", true, false},
        {"7k/8/8/1n6/P7/8/8/R3K3 w", "a1", "a6", true, true},
        // A black man on the line must be unprotected.
        {"7k/8/8/8/n7/8/8/R3K3 w", "a1", "a6", true, true},
        {"7k/8/8/1p6/n7/8/8/R3K3 w", "a1", "a6", true, false},
        {"7k/8/8/8/n7/8/1n6/R3K3 w", "a1", "a6", true, false}, // a knight guards it
        // Two men on the line.
        {"7k/8/8/8/n7/N7/8/R3K3 w", "a1", "a6", true, false},
        // A white man pinned on the line stays there.
        {"7k/8/8/8/8/K2N3r/8/3R4 w", "d1", "d6", true, false},
        {"7k/8/8/8/8/K2N4/8/3R4 w", "d1", "d6", true, true},
    };
    for (const auto& c : cases) {
        TChessboard b = BoardFromFen(c.fen);
        const int t = SquareOf(c.target);
        EXPECT_EQ(Unchanged(b, [&] { return CanRookReachSquareInTwo(b, SquareOf(c.rook), t & 7, t >> 3, c.bOneMove); }),
                  c.bReaches)
            << c.fen << " " << c.rook << "-" << c.target << (c.bOneMove ? " one move" : "");
    }
}

TEST(OfficerReach, BishopInTwo)
{
    const struct {
        const char* fen;
        const char* target;
        bool bOneMove;
        bool bReaches;
    } cases[] = {
        {"7k/8/8/8/8/8/8/B6K w", "d4", true, true},
        {"7k/8/8/8/8/8/8/B6K w", "a3", true, false},
        {"7k/8/8/8/8/8/8/B6K w", "a3", false, true},  // through b2
        {"7k/8/8/8/8/3n4/8/B6K w", "a3", false, false}, // b2 attacked
        {"7k/8/8/8/8/8/1P6/B6K w", "a3", false, false}, // a white man ends the diagonal
        {"7k/8/8/8/8/8/1n6/B6K w", "a3", false, true},  // a black man is taken on the way
        {"7k/8/8/8/8/8/1n6/B6K w", "c5", false, false}, // and ends the diagonal
    };
    for (const auto& c : cases) {
        TChessboard b = BoardFromFen(c.fen);
        const int t = SquareOf(c.target);
        EXPECT_EQ(Unchanged(b, [&] { return CanBishopReachSquareInTwo(b, SquareOf("a1"), t & 7, t >> 3, c.bOneMove); }),
                  c.bReaches)
            << c.fen << " " << c.target << (c.bOneMove ? " one move" : "");
    }
}
