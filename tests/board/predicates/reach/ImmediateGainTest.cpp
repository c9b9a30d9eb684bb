// The best immediate gain on hand positions, and over random-play nodes:
// the node is left as found, and a gain is only claimed when the side to
// move has a legal capture or promotion.

#include <gtest/gtest.h>

#include "board/predicates/reach/ImmediateGain.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(ImmediateGain, Cases)
{
    struct TCase {
        const char* fen;
        int gain;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"k7/1P6/8/8/8/8/8/4K3 w - - 0 1", 0},    // b8 touches the king, uncovered
        {"k7/1P1N4/8/8/8/8/8/4K3 w - - 0 1", 9},  // the knight covers b8
        {"6nr/6P1/8/8/8/8/8/k3K3 w - - 0 1", 9},  // gxh8 promotes: 9, not 5
        {"4k3/8/8/8/8/2b5/3q4/4Kn2 w - - 0 1", 3}, // the queen is defended; the knight is not
        // f7xg8: the knight guards g8 once, h7 retakes; a second guard stops it.
        {"5Br1/4nP1P/8/8/8/8/8/k6K w - - 0 1", 9},
        {"5Br1/4nP1P/8/8/2b5/8/8/k6K w - - 0 1", 5},
        // In check from g8 only taking the checker counts, without the second pawn.
        {"5Br1/4nP1P/8/8/8/8/8/k5K1 w - - 0 1", 5},
        // Black to move: a2-a1 with the white king far; axb1 promotes where
        // nothing guards b1; with the knight guarding it, the rook is won.
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", 9},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", 9},
        {"4k3/8/8/8/8/8/p2N4/1R2K3 b - - 0 1", 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return GetBestImmediateGain(root.Root()); }), c.gain);
    }

    // En passant after d7-d5 beside e5, unless it opens the fifth rank to
    // a rook against the white king.
    for (bool bRook : {false, true}) {
        TRootPosition root(bRook ? "4k3/3p4/8/K3P2r/8/8/8/8 b - - 0 1" : "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
        TChessboard* child = PlayMove(root.Root(), "d7d5");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(GetBestImmediateGain(*child), bRook ? 0 : 1);
    }
}

// A blocked black pawn is won like any pawn, and it promotes by capture
// only, its push being refused.
TEST(ImmediateGain, BlockedBlackPawn)
{
    struct TCase {
        const char* fen;
        const char* blocked;
        int gain;
    } cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "d5", 1},
        {"4k3/8/8/8/8/8/1p6/R5K1 b - - 0 1", "b2", 9}, // bxa1 promotes
        {"4k3/8/8/8/8/8/1p6/6K1 b - - 0 1", "b2", 0},  // b1 is empty but refused
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        root.Root().m_squares[SquareOf(c.blocked)] = BLOCKED_BLACK_PAWN;
        ASSERT_TRUE(root.Root().RecountPieces(false));
        EXPECT_EQ(Unchanged(root.Root(), [&] { return GetBestImmediateGain(root.Root()); }), c.gain);
    }
}

TEST(ImmediateGain, ClaimsOnlyWhatALegalMoveTakes)
{
    int gains = 0;
    auto check = [&](TChessboard& node) {
        if (node.IsWhiteToMove() && MayRefuseForMaterial(node))
            return;
        const uint8_t gain = Unchanged(node, [&] { return GetBestImmediateGain(node); });
        if (gain == 0)
            return;
        ++gains;
        bool bTakes = false;
        for (const TMove& m : MovesAcceptedByMaker(node))
            bTakes = bTakes || node.m_squares[m.m_to] != EMPTY || (m.m_flags & MOVE_PROMOTION_MASK) ||
                     ((node.m_squares[m.m_from] & KIND_MASK) == KIND_PAWN && ((m.m_from ^ m.m_to) & 7));
        ASSERT_TRUE(bTakes) << int(gain);
    };
    uint32_t seed = 333;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 6, 80, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 1, 12, seed++, check);
    EXPECT_GT(gains, 500);
}

// The lead test answers as the gain itself would, for every lead from
// behind to far ahead: a lead beyond the largest gain skips the board, and
// never changes the answer.
TEST(ImmediateGain, KeepsLeadAgreesWithTheGainForEveryLead)
{
    int nodes = 0, gains = 0;
    auto check = [&](TChessboard& node) {
        if (node.IsWhiteToMove() && MayRefuseForMaterial(node))
            return;
        ++nodes;
        const int gain = GetBestImmediateGain(node);
        gains += gain == 9 ? 1 : 0;
        for (int lead = -2; lead <= 20; ++lead)
            ASSERT_EQ(Unchanged(node, [&] { return KeepsLeadAfterBestImmediateGain(node, lead); }), lead > 0 && lead > gain)
                << lead << " " << gain;
    };
    uint32_t seed = 717;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 4, 60, seed++, check);
    EXPECT_GT(nodes, 500);
    EXPECT_GT(gains, 0);
}
