// The moves of the quick mate test: the pass threat, the candidate list and
// the safe captures of a queen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/texts/MoveText.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/NodeTests.h"
#include "search/short/QuickMateMoves.h"

namespace {

std::vector<std::string> Texts(const TMove* list, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(MoveToCoordinates(list[i]));
    return out;
}

bool Holds(const std::vector<std::string>& v, const char* s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

} // namespace

TEST(QuickMateTestMoves, MateAfterABlackPass)
{
    // Black in check: false at once.
    TSearchRoot check("R6k/8/6K1/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_FALSE(IsMateInTwoAfterBlackPass(check.Root()));
    // Ra8# after a pass.
    TSearchRoot one("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 2);
    EXPECT_TRUE(IsMateInTwoAfterBlackPass(one.Root()));
    // Only a mate in two after a pass (Kf6-g6... the king must come first):
    // found with three plies after the pass, not with one.
    const char* twoMoves = "7k/8/5K2/8/8/8/8/1R6 b - - 0 1";
    TSearchRoot deep(twoMoves, 8);
    EXPECT_TRUE(IsMateInTwoAfterBlackPass(deep.Root()));
    TSearchRoot shallow(twoMoves, 2);
    EXPECT_FALSE(IsMateInTwoAfterBlackPass(shallow.Root()));
}

TEST(QuickMateTestMoves, CandidateList)
{
    // White: Kg6, Ra1; Black: Kh8, Pa7.  Rxa7 threatens Ra8# and Rf1 Rf8#;
    // Kf5 lets the king out and threatens nothing soon.
    TSearchRoot position("7k/p7/6K1/8/8/8/8/R7 w - - 0 1", 21);
    TMove list[256];
    const auto texts = Texts(list, ListWhiteMovesForQuickMateTest(position.Root(), 0, list));
    EXPECT_TRUE(Holds(texts, "a1a7"));
    EXPECT_TRUE(Holds(texts, "a1f1"));
    EXPECT_FALSE(Holds(texts, "g6f5"));
    // A check always stays: Qh5-h7+ is taken by the king and threatens
    // nothing, yet it is listed.
    TSearchRoot check("6k1/8/8/7Q/8/8/8/K7 w - - 0 1", 21);
    const auto c = Texts(list, ListWhiteMovesForQuickMateTest(check.Root(), 0, list));
    EXPECT_TRUE(Holds(c, "h5h7"));
}

TEST(QuickMateTestMoves, SafeCapturesOfAQueen)
{
    // The queen on g7 checks the white king; the king and Rb7 can take it,
    // Rg1 cannot (its own king is in the way).  At most one capture is added.
    TSearchRoot position("7k/1R4q1/6K1/8/8/8/8/6R1 w - - 0 1", 21);
    TMove list[256];
    const int n = AddSafeWhiteCapturesThreateningMate(position.Root(), 54, 0, list);
    const auto texts = Texts(list, n);
    EXPECT_LE(n, 1);
    for (const auto& t : texts)
        EXPECT_TRUE(t == "b7g7" || t == "g6g7") << t;
    // Adding again changes nothing; a square off the board adds nothing.
    EXPECT_EQ(AddSafeWhiteCapturesThreateningMate(position.Root(), 54, static_cast<uint8_t>(n), list), n);
    EXPECT_EQ(AddSafeWhiteCapturesThreateningMate(position.Root(), 255, 3, list), 3);
}
