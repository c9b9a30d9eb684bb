// Forcing and threat moves, the rook-takes-pawn test and the check counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/texts/MoveText.h"
#include "board/predicates/reach/ContactAttacks.h"
#include "board/predicates/reach/ForcingMovePredicates.h"
#include "search/heuristics/movetrial/ForcingMoves.h"
#include "search/heuristics/movetrial/RookTakesPawn.h"
#include "search/heuristics/preselection/UncapturableChecks.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

std::vector<std::string> Texts(const TMove* moves, int n)
{
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back(MoveToCoordinates(moves[i]));
    return texts;
}

bool Holds(const std::vector<std::string>& texts, const char* move)
{
    return std::find(texts.begin(), texts.end(), move) != texts.end();
}

} // namespace

// In random play: every legal check is a threat move, nothing is listed
// twice, nothing the caller listed comes back, and every listed move is one
// the maker makes; the forcing list is a sublist of the legal moves.
TEST(ForcingMoves, ThreatMovesKeepTheirRulesInRandomPlay)
{
    uint32_t seed = 5;
    int nodes = 0, appended = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 3, 40, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || node.m_shPliesLeft < 3)
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 5;
            std::vector<uint32_t> legal, checks;
            for (const TMove& m : MovesAcceptedByMaker(node)) {
                legal.push_back(TMove{m.m_from, m.m_to, static_cast<uint8_t>(m.m_flags & 0x1F), 0}.AsWord());
                TChessboard& child = CopyToChildSlot(node);
                TMove made = m;
                if (child.MakeWhiteMove(made) && child.m_blackKingChecker != NO_CHECK)
                    checks.push_back(legal.back());
            }
            TMove list[MOVE_LIST_SIZE];
            const uint8_t n = Unchanged(node, [&] { return AppendThreatMoves(node, 0, list); });
            std::vector<uint32_t> got;
            for (uint8_t i = 0; i < n; ++i)
                got.push_back(TMove{list[i].m_from, list[i].m_to, static_cast<uint8_t>(list[i].m_flags & 0x1F), 0}.AsWord());
            std::vector<uint32_t> sorted = got;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << fen;
            for (uint32_t w : got)
                EXPECT_NE(std::find(legal.begin(), legal.end(), w), legal.end()) << fen;
            for (uint32_t w : checks)
                EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << fen;
            // With its own list given back (scores changed) nothing is added.
            for (uint8_t i = 0; i < n; ++i)
                list[i].m_score = 77;
            EXPECT_EQ(AppendThreatMoves(node, n, list), n) << fen;
            TMove forcing[MOVE_LIST_SIZE];
            const uint8_t f = Unchanged(node, [&] { return CollectForcingWhiteMoves(node, forcing); });
            for (uint8_t i = 0; i < f; ++i)
                EXPECT_NE(std::find(legal.begin(), legal.end(),
                                    TMove{forcing[i].m_from, forcing[i].m_to, static_cast<uint8_t>(forcing[i].m_flags & 0x1F), 0}.AsWord()),
                          legal.end());
            appended += n;
            ++nodes;
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 100);
    EXPECT_GT(appended, 0);
}

TEST(ForcingMoves, MateThreatsAndQuietMoves)
{
    {
        // Rb8 mates; any quiet rook move with the file open threatens it.
        TSearchRoot position("7k/6pp/8/8/8/8/8/KR6 w - - 0 1", 7);
        TMove list[MOVE_LIST_SIZE];
        const auto texts = Texts(list, AppendThreatMoves(position.Root(), 0, list));
        EXPECT_TRUE(Holds(texts, "b1b8"));
        EXPECT_TRUE(Holds(texts, "b1b2"));
        EXPECT_TRUE(Holds(texts, "b1c1"));
        EXPECT_FALSE(Holds(texts, "a1b2")) << "the king blocks the file";
        EXPECT_FALSE(Holds(texts, "b1h1")) << "the h-pawn closes the file";
        TMove forcing[MOVE_LIST_SIZE];
        const auto collected = Texts(forcing, CollectForcingWhiteMoves(position.Root(), forcing));
        EXPECT_TRUE(Holds(collected, "b1b2"));
        // A check is listed only by the boxed-king rule, which the mate meets.
        EXPECT_TRUE(Holds(collected, "b1b8"));
        EXPECT_TRUE(HasSafeForcingWhiteMove(position.Root()));
    }
    {
        // No threat, no check, no box.
        TSearchRoot position("7k/8/8/8/8/8/P7/K7 w - - 0 1", 7);
        TMove list[MOVE_LIST_SIZE];
        EXPECT_EQ(AppendThreatMoves(position.Root(), 0, list), 0);
        EXPECT_FALSE(HasSafeForcingWhiteMove(position.Root()));
    }
}

// The boxed-king rule after Bxa2, a quiet capture that threatens nothing:
// the black king keeps one flight (h7), so a black man other than the king
// must have a safe move; the king's own step to h7 does not count.
TEST(ForcingMoves, BoxedKingRuleAsksForASafeMoveBesideTheKing)
{
    struct TCase {
        const char* fen;
        bool bListed;
    } cases[] = {
        {"7k/5K2/8/p7/P7/8/n7/1B6 w - - 0 1", false}, // the a-pawn is blocked
        {"7k/5K2/8/p7/8/8/n7/1B6 w - - 0 1", true},   // a5-a4 is safe
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, 7);
        TMove forcing[MOVE_LIST_SIZE];
        const auto collected = Texts(forcing, CollectForcingWhiteMoves(position.Root(), forcing));
        EXPECT_EQ(Holds(collected, "b1a2"), c.bListed) << c.fen;
    }
}

TEST(ForcingMoves, RookTakesPawn)
{
    {
        // Nothing above the square, a white man, a defended pawn, no rook.
        TSearchRoot empty("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 9);
        EXPECT_EQ(TestRookTakesPawnOnFile(empty.Root(), Sq("d1")), 0);
        TSearchRoot white("4k3/8/3P4/8/8/8/8/R3K3 w - - 0 1", 9);
        EXPECT_EQ(TestRookTakesPawnOnFile(white.Root(), Sq("d1")), 0);
        TSearchRoot defended("4k3/4p3/3p4/8/8/8/8/R3K3 w - - 0 1", 9);
        EXPECT_EQ(TestRookTakesPawnOnFile(defended.Root(), Sq("d1")), 0);
        TSearchRoot noRook("4k3/8/3p4/8/8/8/8/B3K3 w - - 0 1", 9);
        EXPECT_EQ(TestRookTakesPawnOnFile(noRook.Root(), Sq("d1")), 0);
    }
    {
        // The black king on the pawn's file: the pawn's square, no search.
        TSearchRoot position("3k4/8/3p4/8/8/8/8/R3K3 w - - 0 1", 9);
        EXPECT_EQ(Unchanged(position.Root(), [&] { return TestRookTakesPawnOnFile(position.Root(), Sq("d1")); }), Sq("d6"));
    }
    {
        // A black pawn on the second rank sends the test to the played
        // capture.  With the tracked squares not trusted (and naming the
        // king's square) the rook is found on the board, and the node comes
        // back byte for byte with the same answer.
        TSearchRoot tracked("7k/8/8/3p4/8/8/p7/2R3K1 w - - 0 1", 9);
        const uint8_t expected = TestRookTakesPawnOnFile(tracked.Root(), Sq("d1"));
        TSearchRoot untracked("7k/8/8/3p4/8/8/p7/2R3K1 w - - 0 1", 9);
        TChessboard& node = untracked.Root();
        node.m_bWhitePieceSquaresValid = 0;
        node.m_whiteRookSquares[0] = static_cast<uint8_t>(Sq("g1"));
        EXPECT_EQ(Unchanged(node, [&] { return TestRookTakesPawnOnFile(node, Sq("d1")); }), expected);
        EXPECT_EQ(node.m_squares[Sq("g1")], WHITE_KING);
    }
    {
        // The played capture keeps the piece counts of the position before
        // it: with the g7 pawn still counted the trial finds no continuation
        // that Black cannot parry, so the pawn is not worth taking.
        TSearchRoot position("r3k2r/pp1nb1pp/1q2Q3/1B6/6P1/8/PPPp1R1P/5RK1 w - - 0 1", 5);
        EXPECT_EQ(Unchanged(position.Root(), [&] { return TestRookTakesPawnOnFile(position.Root(), Sq("g6")); }), 0);
    }
}

TEST(ForcingMoves, CheckCountsAndContactAttacks)
{
    struct TCase {
        const char* fen;
        uint8_t expected;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/7K/8/R7 w - - 0 1", 1},      // Ra8+ stands
        {"7k/8/1n6/8/8/7K/8/R7 w - - 0 1", 0},    // the knight takes on a8
        {"4k3/8/8/8/8/4K3/8/4R3 w - - 0 1", 6},   // every king step off the e-file uncovers
        {"7k/8/8/8/8/7K/8/R7 b - - 0 1", 1},      // after a Black pass
        {"R6k/8/8/8/8/7K/8/8 b - - 0 1", 0},      // Black in check: no pass, no count
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, c.fen[std::string(c.fen).find(' ') + 1] == 'w' ? 9 : 10);
        EXPECT_EQ(Unchanged(position.Root(), [&] { return CountUncapturableWhiteChecks(position.Root()); }), c.expected)
            << c.fen;
    }
    uint8_t marks[64] = {};
    marks[Sq("e5")] = 1;
    TSearchRoot queen("7k/8/8/4Q3/3r4/8/8/K7 w - - 0 1", 9);
    EXPECT_TRUE(IsPieceAttackedByMarkedPiece(queen.Root(), Sq("d4"), marks));
    TSearchRoot bishop("7k/8/8/4B3/3r4/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(IsPieceAttackedByMarkedPiece(bishop.Root(), Sq("d4"), marks));
    TSearchRoot rook("7k/8/8/4R3/3r4/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(IsPieceAttackedByMarkedPiece(rook.Root(), Sq("d4"), marks));
}

TEST(ForcingMoves, WinnableWhiteMen)
{
    // The queen attacked by a pawn; a defended rook attacked by a rook.
    TSearchRoot queen("7k/8/8/4p3/3Q4/8/8/K7 b - - 0 1", 10);
    EXPECT_EQ(FindWinnableWhitePiece(queen.Root()), Sq("d4"));
    TSearchRoot defended("3r3k/8/8/8/3R4/3K4/8/8 b - - 0 1", 10);
    EXPECT_EQ(FindWinnableWhitePiece(defended.Root()), 255);
    // Only the white king defends against two takers.
    TSearchRoot two("3r3k/8/8/5n2/3R4/3K4/8/8 b - - 0 1", 10);
    EXPECT_EQ(FindWinnableWhitePiece(two.Root()), Sq("d4"));
    TSearchRoot single("7k/8/8/8/8/8/8/K1n5 b - - 0 1", 10);
    EXPECT_FALSE(single.Root().HasSingleBlackLegalMove());
    TSearchRoot oneMove("k7/8/1K6/8/8/8/8/8 b - - 0 1", 10);
    EXPECT_TRUE(oneMove.Root().HasSingleBlackLegalMove());
}
