#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/node/NodeStack.h"
#include "search/heuristics/seasnake/SeaSnakeBlackSide.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "search/ShortTestSupport.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

struct TPawnCase {
    const char* fen;
    const char* pawn;
    bool bAfterPass;
    bool bHeld;
    const char* blocker; // expected in the blocker list, or null
};

} // namespace

TEST(SeaSnakeBlackSide, PinnedFigureIsTiedAndItsPinnerGuards)
{
    // The knight on b7 has no legal move: tied, and the bishop pinning it
    // holds the net.
    TSearchRoot p("k7/1n6/8/8/4B3/8/8/7K b - - 0 1", 8);
    TSeaSnakeLists lists;
    EXPECT_TRUE(IsBlackPieceTied(p.Root(), Sq("b7"), lists));
    EXPECT_TRUE(lists.guards.Holds(static_cast<uint8_t>(Sq("e4"))));
    EXPECT_EQ(lists.refutationDepth, 0);
}

TEST(SeaSnakeBlackSide, TiedTestHasNoAnswerWithWhiteInCheck)
{
    // White cannot pass out of check; the question has no answer and the
    // test says "not tied" instead of asking the same node again forever.
    TSearchRoot p("k7/1n6/8/8/8/8/8/r6K w - - 0 1", 9);
    TSeaSnakeLists lists;
    EXPECT_FALSE(IsBlackPieceTied(p.Root(), Sq("b7"), lists));
    EXPECT_EQ(lists.guards.m_nCount, 0);
}

TEST(SeaSnakeBlackSide, PawnHoldCases)
{
    const TPawnCase cases[] = {
        // A white pawn straight in front holds it and is recorded.
        {"7k/8/8/4p3/4P3/8/8/K7 w - - 0 1", "e5", false, true, "e4"},
        // A knight the pawn can take frees it...
        {"7k/8/8/4p3/3N4/8/8/K7 w - - 0 1", "e5", false, false, nullptr},
        // ... unless the pawn is pinned on its file and may not take.
        {"4k3/8/8/4p3/3N4/8/8/K3R3 w - - 0 1", "e5", false, true, nullptr},
        // An empty way down to a promotion square nobody watches: free.
        {"7k/8/8/4p3/8/8/8/K7 w - - 0 1", "e5", false, false, nullptr},
        // A white pawn diagonally in front holds it, unless Black has just
        // passed (then that pawn is not looked at).
        {"7k/8/8/4p3/3P4/8/8/K7 w - - 0 1", "e5", false, true, "d4"},
        {"7k/8/8/4p3/3P4/8/8/K7 w - - 0 1", "e5", true, false, nullptr},
        // Two white pawns can both take on the square in front: the left one is recorded.
        {"7k/8/8/4p3/8/3P1P2/8/K7 w - - 0 1", "e5", false, true, "d3"},
    };
    for (const TPawnCase& c : cases) {
        TSearchRoot p(c.fen, 9);
        const TChessboard before = p.Root();
        TSquareList guards, blockers;
        uint8_t out = 0;
        const int s = Sq(c.pawn);
        EXPECT_EQ(IsBlackPawnHeld(p.Root(), s & 7, s >> 3, guards, blockers, out, NO_SQUARE, c.bAfterPass), c.bHeld) << c.fen;
        if (c.blocker) {
            EXPECT_TRUE(blockers.Holds(static_cast<uint8_t>(Sq(c.blocker)))) << c.fen;
        }
        EXPECT_EQ(out, NO_SQUARE) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << c.fen;
    }
}

// With the key figure known, a white rook may take over the promotion square,
// but only when every black reply to its step (the key figure's and the pawns'
// aside) is met by a forced return or a mate.  Here Rb1-e1 leaves the black
// king free to walk: the pawn on e5 is not held, and no rook is named.
TEST(SeaSnakeBlackSide, RookOnThePromotionSquareMustForceTheReplies)
{
    TSearchRoot p("6k1/8/1K6/4p3/6P1/r7/8/1R6 w - - 0 13", 9);
    const TChessboard before = p.Root();
    TSquareList guards, blockers;
    uint8_t out = 0;
    EXPECT_FALSE(IsBlackPawnHeld(p.Root(), 4, 4, guards, blockers, out, static_cast<uint8_t>(Sq("a3")), false));
    EXPECT_EQ(out, NO_SQUARE);
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
}

TEST(SeaSnakeBlackSide, BishopConfinement)
{
    // White mates in one already: never confined.
    TSearchRoot mate("k7/8/1K6/8/8/8/8/b5R1 w - - 0 1", 9);
    TSeaSnakeLists lists;
    TSquareList destinations;
    EXPECT_FALSE(IsBlackBishopConfined(mate.Root(), 0, 0, destinations, lists));
    EXPECT_EQ(destinations.m_nCount, 0);
    // A free long diagonal: the test stops at the third square.
    TSearchRoot free("k7/8/8/8/8/8/8/b3K3 w - - 0 1", 9);
    EXPECT_FALSE(IsBlackBishopConfined(free.Root(), 0, 0, destinations, lists));
    EXPECT_EQ(destinations.m_nCount, 3);
    EXPECT_EQ(destinations.m_squares[0], 0);
}

TEST(SeaSnakeBlackSide, AnalysisEarlyAnswers)
{
    // Black to move and in check: the empty record, no list touched.
    TSearchRoot check("k7/8/8/8/8/8/8/R3K3 b - - 0 1", 8);
    TSeaSnakeLists lists;
    EXPECT_EQ(AnalyzeSeaSnake(check.Root(), lists, false).m_sqKeyFigure, NO_SQUARE);
    // A free black king without twin pawns: the empty record without a test.
    TSearchRoot free("8/8/8/3k4/8/8/2r5/K7 w - - 0 1", 9);
    const TSeaSnakeRecord record = AnalyzeSeaSnake(free.Root(), lists, false);
    EXPECT_EQ(record.m_sqKeyFigure, NO_SQUARE);
    EXPECT_EQ(lists.tied.m_nCount, 0);
    EXPECT_EQ(lists.guards.m_nCount, 0);
}

// Tied means lost: every move of a tied figure lets White mate within the
// plies the test searches (two moves at four plies), by the exhaustive oracle;
// and every test leaves the node as it found it.
TEST(SeaSnakeBlackSide, TiedFiguresAreLostAndNodesStayInRandomPlay)
{
    uint32_t seed = 3117;
    int tied = 0, tested = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 3, 40, seed++, [&](TChessboard& node) {
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = node.IsWhiteToMove() ? 5 : 4;
            const TChessboard before = node;
            TSeaSnakeLists lists;
            AnalyzeSeaSnake(node, lists, false);
            ASSERT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
            for (int s = 0; s < 64; ++s) {
                const TPieceCode code = node.m_squares[s];
                if (!IsBlackPiece(code) || code == BLACK_KING)
                    continue;
                TSquareList destinations, blockers;
                uint8_t out;
                if (code == BLACK_PAWN)
                    IsBlackPawnHeld(node, s & 7, s >> 3, lists.guards, blockers, out, NO_SQUARE, false);
                if (code == BLACK_BISHOP && node.IsWhiteToMove())
                    IsBlackBishopConfined(node, s & 7, s >> 3, destinations, lists);
                ASSERT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
                if (node.IsWhiteToMove() || code == BLACK_PAWN)
                    continue;
                ++tested;
                TSeaSnakeLists fresh;
                if (!IsBlackPieceTied(node, s, fresh))
                    continue;
                ASSERT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
                ++tied;
                TMove moves[MOVE_LIST_SIZE];
                const int n = node.GenerateBlackMovesFromSquare(s, moves);
                for (int i = 0; i < n; ++i) {
                    TChessboard& child = CopyToChildSlot(node);
                    TMove m = moves[i];
                    if (child.MakeBlackMove(m, false) != BLACK_MOVE_MADE)
                        continue;
                    EXPECT_TRUE(test_support::OracleMatesWithin(child, 2)) << fen;
                }
            }
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(tested, 100);
    EXPECT_GT(tied, 5);
}


// A black figure's move that White answers with a mate in three only by a
// quiet capture after the first reply is not refuted by the short search the
// test makes: that search continues with checks only.  The bishop on b5 is
// then free; the bishop on f1 is tied, but only by the two-ply search.
TEST(SeaSnakeBlackSide, TiedTestSearchesChecksOnlyAtFivePlies)
{
    TSearchRoot free("r3kb1r/p2pBN2/2pP4/1b2p2B/1p2Q3/P3P1Pp/1PPK3P/3R3R b - - 0 1", 6);
    TSeaSnakeLists lists;
    EXPECT_FALSE(IsBlackPieceTied(free.Root(), Sq("b5"), lists));
    TSearchRoot deep("r3kB1r/p2p1N2/2pP4/4p2B/1p2Q3/P3P1Pp/1PPK3P/3R1b1R b - - 0 1", 6);
    TSeaSnakeLists deepLists;
    EXPECT_TRUE(IsBlackPieceTied(deep.Root(), Sq("f1"), deepLists));
    EXPECT_EQ(deepLists.refutationDepth, 2);
}

// A free figure's other moves are still tried: the rook on g8 is not tied
// (most of its moves are safe), yet the move to e8 is met by Rxe8 mate, and
// that square is wanted among the recapture squares all the same.
TEST(SeaSnakeBlackSide, AFreeFigureStillListsItsRecaptureSquares)
{
    TSearchRoot p("6rk/6pp/8/8/8/8/8/K3R3 b - - 0 1", 6);
    TSeaSnakeLists lists;
    EXPECT_FALSE(IsBlackPieceTied(p.Root(), Sq("g8"), lists));
    EXPECT_EQ(lists.guards.m_nCount, 0);
    EXPECT_TRUE(lists.recaptures.Holds(static_cast<uint8_t>(Sq("e8"))));
}
