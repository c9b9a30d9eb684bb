#include <gtest/gtest.h>

#include <cstring>

#include "board/nodetests/HeuristicQueries.h"
#include "board/texts/RootPosition.h"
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

// The quick stalemate look (flights, then each man's mobility) against the
// moves the maker accepts, over random games and positions one move from
// stalemate where only a pin, a blocked pawn or an en-passant capture decides.
TEST(BlackMobility, StalemateAgreesWithTheLegalMoves)
{
    auto bruteForce = [](TChessboard& node) {
        return node.m_blackKingChecker == NO_CHECK && test_support::MovesAcceptedByMaker(node).empty();
    };
    int nStalemates = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 6, 40, 29, [&](TChessboard& node) {
            if (node.IsWhiteToMove())
                return;
            const TChessboard before = node;
            EXPECT_EQ(IsBlackStalemate(node), bruteForce(node));
            EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
        });
    }
    struct {
        const char* fen;
        bool bStalemate;
    } cases[] = {
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", true},
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", false},            // mated, not stalemated
        {"k7/2Q5/1K6/8/8/8/p7/8 b - - 0 1", false},           // a pawn push
        {"k7/2Q5/1K6/8/8/p7/P7/8 b - - 0 1", true},           // the pawn is blocked
        {"k1K5/1n6/1P6/8/4B3/8/8/8 b - - 0 1", true},         // the knight is pinned
        {"k1K5/1r6/1P6/8/4B3/8/8/8 b - - 0 1", true},         // so is the rook
        {"k1K5/1b6/1P6/8/4B3/8/8/8 b - - 0 1", false},        // the bishop moves along the pin
        {"8/8/1K6/2B5/k2pP2R/3P4/8/2N5 b - e3 0 1", true},    // d4xe3 would bare the king
        {"8/8/1K6/2B5/k2pP3/3P4/8/2N5 b - e3 0 1", false},    // no rook: the capture is legal
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", true},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        ASSERT_EQ(bruteForce(p.Root()), c.bStalemate) << c.fen;
        EXPECT_EQ(IsBlackStalemate(p.Root()), c.bStalemate) << c.fen;
        nStalemates += c.bStalemate;
    }
    EXPECT_GT(nStalemates, 3);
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
