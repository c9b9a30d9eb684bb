#include <gtest/gtest.h>

#include <cstring>

#include "board/HeuristicQueries.h"
#include "board/RootPosition.h"
#include "board/predicates/figures/BlackMobility.h"
#include "support/RandomPlay.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

// A man that can move at all can step to the first square of some way, so
// out of check the mobility test must agree with the legal moves exactly.
TEST(BlackMobility, AgreesWithTheLegalMovesOutOfCheck)
{
    int nCompared = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 6, 40, 23, [&](TChessboard& node) {
            if (node.IsWhiteToMove() || node.m_blackKingChecker != NO_CHECK)
                return;
            bool movable[64] = {};
            for (const TMove& m : test_support::MovesAcceptedByMaker(node))
                movable[m.m_from] = true;
            const TChessboard before = node;
            for (int s = 0; s < 64; ++s) {
                const TPieceCode code = node.m_squares[s];
                if (!IsBlackPiece(code) || code == BLACK_KING)
                    continue;
                ++nCompared;
                EXPECT_EQ(EvaluateBlackPieceMobility(node, s) != 0, movable[s]) << int(code) << " on " << s;
            }
            EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
        });
    }
    EXPECT_GT(nCompared, 500);
}

TEST(BlackMobility, PinsAndTheKing)
{
    struct {
        const char* fen;
        const char* square;
        bool bMobile;
    } cases[] = {
        // A king with a free neighbour, whatever square names it.
        {"4k3/8/8/8/8/8/8/K7 b - - 0 1", "e8", true},
        // Pinned on a diagonal with the square below empty: no push...
        {"8/2k5/3p4/8/8/6B1/8/K7 b - - 0 1", "d6", false},
        // ...but on the king's file it pushes.
        {"3k4/8/3p4/8/8/8/3R4/K7 b - - 0 1", "d6", true},
        // Pinned on the diagonal, it takes the pinning bishop.
        {"8/2k5/3p4/4B3/8/8/8/K7 b - - 0 1", "d6", true},
        {"7k/8/8/8/8/8/8/K7 b - - 0 1", "a1", false},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        EXPECT_EQ(EvaluateBlackPieceMobility(p.Root(), Sq(c.square)) != 0, c.bMobile) << c.fen;
    }
}

TEST(BlackMobility, ProtectedSecondRankPawnsStoppedByAnOfficer)
{
    struct {
        const char* fen;
        bool bBlocked;
    } cases[] = {
        {"7k/8/8/8/8/2p5/1p6/1N5K b - - 0 1", true},
        {"7k/8/8/8/8/2p5/1p6/1K6 b - - 0 1", false}, // the king is no officer
        // Unprotected: nothing stops it from being taken anyway.
        {"7k/8/8/8/8/8/1p6/1N5K b - - 0 1", false},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        EXPECT_EQ(AreBlackSecondRankPawnsBlocked(p.Root()), c.bBlocked) << c.fen;
    }
}
