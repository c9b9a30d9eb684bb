#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/QuietMateThreats.h"

namespace {

std::vector<std::string> Texts(const TMove* list, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(MoveToCoordinates(list[i]));
    std::sort(out.begin(), out.end());
    return out;
}

bool Holds(const std::vector<std::string>& v, const char* s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

} // namespace

TEST(QuietMateThreats, RookMovesThatThreatenMate)
{
    // White Kg6, Ra1; Black Kh8.  Ra8 mates at once (a check: not collected);
    // Ra7 threatens it quietly.
    TSearchRoot position("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TMove list[256];
    const uint8_t n = CollectQuietMateThreats(position.Root(), 0, 0, list);
    const auto texts = Texts(list, n);
    EXPECT_TRUE(Holds(texts, "a1a7")) << n;
    EXPECT_FALSE(Holds(texts, "a1a8"));
    // A second call with the list adds nothing.
    EXPECT_EQ(CollectQuietMateThreats(position.Root(), 0, n, list), n);
    // A black knight on b5 takes on a7 (and guards nothing else here).
    TSearchRoot guarded("7k/8/6K1/1n6/8/8/8/R7 w - - 0 1", 5);
    const uint8_t m = CollectQuietMateThreats(guarded.Root(), 0, 0, list);
    EXPECT_FALSE(Holds(Texts(list, m), "a1a7"));
    // With one ply after the pass only a mate-in-one threat counts: none here
    // for the king.
    TSearchRoot kingOnly("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 3);
    const uint8_t k = CollectQuietMateThreats(kingOnly.Root(), kingOnly.Root().WhiteKingSquare(), 0, list);
    for (const auto& t : Texts(list, k))
        EXPECT_EQ(t.substr(0, 2), "f6");
}

TEST(QuietMateThreats, PawnDoubleStepThatBlackTakesEnPassant)
{
    // Ra8# is threatened whatever White plays quietly; b2-b4 still does not
    // count while the pawn on c4 can take it en passant.
    TSearchRoot open("7k/R7/6K1/8/2p5/8/1P6/8 w - - 0 1", 5);
    TMove list[256];
    const uint8_t n = CollectQuietMateThreats(open.Root(), 9, 0, list);
    EXPECT_FALSE(Holds(Texts(list, n), "b2b4"));
    TSearchRoot closed("7k/R7/6K1/8/8/8/1P6/8 w - - 0 1", 5);
    const uint8_t m = CollectQuietMateThreats(closed.Root(), 9, 0, list);
    EXPECT_TRUE(Holds(Texts(list, m), "b2b4"));
}

TEST(QuietMateThreats, BlackPawnsReadyToPromote)
{
    struct TCase {
        const char* m_placement;
        int m_count;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/8/1p6/K7", 1},  // b1 empty
        {"7k/8/8/8/8/8/1p6/1N5K", 0}, // b1 taken, nothing to take
        {"7k/8/8/8/8/8/1p6/NN5K", 1}, // a1 can be taken
        {"7k/8/8/8/8/8/pp6/1N5K", 1}, // a2 steps to a1 (or takes b1); b2 is stuck
    };
    for (const TCase& c : cases) {
        TSearchRoot position(std::string(c.m_placement) + " w - - 0 1", 3);
        EXPECT_EQ(CountBlackPawnsAbleToPromote(position.Root().m_squares), c.m_count) << c.m_placement;
    }
}
