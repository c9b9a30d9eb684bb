#include <gtest/gtest.h>

#include "board/node/PieceCodes.h"
#include "search/heuristics/preselectionpredicates/SortIndicationMatching.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

namespace {

using test_support::PlayMove;

TSortIndication To(const char* square, bool bChain = false)
{
    TSortIndication r;
    r.m_sqTo = static_cast<uint8_t>(test_support::SquareOf(square));
    r.m_bChain = bChain;
    return r;
}

TChessboard* Line(TChessboard& root, std::initializer_list<const char*> moves) { return test_support::PlayLine(root, moves); }

} // namespace

TEST(SortIndicationMatching, Patterns)
{
    TSearchRoot bare("7k/8/8/8/8/8/8/K7 w - - 0 1", 9);
    TSearchRoot pawns("7k/pp6/8/8/5p2/8/8/K7 w - - 0 1", 9);
    TSearchRoot knight("7k/8/8/8/8/8/8/K5N1 w - - 0 1", 9);
    EXPECT_TRUE(MatchesFenPattern(bare.Root().m_squares, "7k/8/8/8/8/8/8/K7"));
    EXPECT_TRUE(MatchesFenPattern(pawns.Root().m_squares, "7k/8/8/8/8/8/8/K7")); // digits also cover black pawns
    EXPECT_FALSE(MatchesFenPattern(knight.Root().m_squares, "7k/8/8/8/8/8/8/K7"));
    // A letter that names no piece stands for an empty square.
    EXPECT_TRUE(MatchesFenPattern(bare.Root().m_squares, "x6k/8/8/8/8/8/8/K7"));
    EXPECT_FALSE(MatchesFenPattern(bare.Root().m_squares, "7x/8/8/8/8/8/8/K7"));
    // Patterns that overrun a rank or end before rank 1 is covered are
    // refused, never read past.
    for (const char* bad : {"9/8/8/8/8/8/8/K7", "7k/8/8/8/8/8/8", "7k/8/8/8/8/8/8/K6", "", "7k/8/8/8/8/8/8/K", "7k/8/8/8/8/8/8/K8"}) {
        EXPECT_FALSE(MatchesFenPattern(bare.Root().m_squares, bad)) << bad;
    }
    // Once a rank is covered its next character separates it from the next,
    // whatever it is, and nothing after rank 1 is read.
    for (const char* good : {"7k/8/8/8/8/8/8/K7", "7k/8/8/8/8/8/8/K7/8", "7k/8/8/8/8/8/8/K71", "7k/8/8/8/8/8/8/K7 w",
                             "7k 8 8 8 8 8 8 K7"}) {
        EXPECT_TRUE(MatchesFenPattern(bare.Root().m_squares, good)) << good;
    }
}

TEST(SortIndicationMatching, EarlierMoves)
{
    TSearchRoot p("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 41);
    TChessboard* third = Line(p.Root(), {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"});
    ASSERT_NE(third, nullptr);
    TSortIndicationRules rules;
    rules[3].push_back(To("c4"));
    // The smallest key has nothing before it.
    EXPECT_TRUE(MatchEarlierSortIndications(rules, 3, *third));
    rules[1].push_back(To("d4"));
    EXPECT_FALSE(MatchEarlierSortIndications(rules, 3, *third));
    rules[1].push_back(To("e4"));
    EXPECT_TRUE(MatchEarlierSortIndications(rules, 3, *third));
    // A record of move 1 that does not fit, then one of any move that does.
    TSortIndicationRules fallback;
    fallback[0].push_back(To("e4"));
    fallback[1].push_back(To("d4"));
    fallback[3].push_back(To("c4"));
    EXPECT_TRUE(MatchEarlierSortIndications(fallback, 3, *third));
    // Keys 0 and 3 only: true at once.
    TSortIndicationRules direct;
    direct[0].push_back(To("h8"));
    direct[3].push_back(To("c4"));
    EXPECT_TRUE(MatchEarlierSortIndications(direct, 3, *third));
    // A line that begins later than the indications: nothing to walk back to.
    TChessboard* first = Line(p.Root(), {"e2e4"});
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(MatchEarlierSortIndications(rules, 3, *first));
    // A variant shorter than the line asked for.
    const TSortVariant variant = {test_support::MoveOf("e2e4")};
    EXPECT_TRUE(DoesLineMatchVariant(&variant, *first, 1));
    EXPECT_FALSE(DoesLineMatchVariant(&variant, *third, 5));
    EXPECT_FALSE(DoesLineMatchVariant(&variant, p.Root(), 1));
}

TEST(SortIndicationMatching, CapturesAndSafety)
{
    // En passant counts as a capture.
    TSearchRoot ep("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 9);
    TChessboard* taken = Line(ep.Root(), {"d5e6"});
    ASSERT_NE(taken, nullptr);
    TSortIndication capture = To("e6");
    capture.m_chCapture = 1;
    TSortIndicationRules none;
    EXPECT_TRUE(DoesIndicationFit(none, capture, 1, *taken));
    capture.m_chCapture = 0;
    EXPECT_FALSE(DoesIndicationFit(none, capture, 1, *taken));
    // "*": the pawn's double step is safe next to a black pawn pinned on its
    // file, not next to a free one.
    TSortIndication safe = To("e4");
    safe.m_bSafe = true;
    TSearchRoot pinned("3k4/8/8/8/3p4/8/4P3/3RK3 w - - 0 1", 9);
    TChessboard* a = Line(pinned.Root(), {"e2e4"});
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(DoesIndicationFit(none, safe, 1, *a));
    TSearchRoot free("3k4/8/8/8/3p4/8/4P3/4K3 w - - 0 1", 9);
    TChessboard* b = Line(free.Root(), {"e2e4"});
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(DoesIndicationFit(none, safe, 1, *b));
}
