#include <gtest/gtest.h>

#include "search/heuristics/seasnake/WhitePieceDuties.h"
#include "search/runtime/SearchRoot.h"

namespace {

struct TDutyCheck {
    TSearchRoot position;
    TSeaSnakeRecord record;
    TSquareList guards, attackers, stuck, others;
    TGuardDutyMap duties;
    TSeaSnakeEscortRoute escort;

    explicit TDutyCheck(const char* fen) : position(fen, 9) {}
    bool Run() { return CheckWhitePieceDuties(position.Root(), record, guards, attackers, stuck, others, duties, escort); }
};

} // namespace

TEST(WhitePieceDuties, BoxedRookAndNearKnightNeedNoDuty)
{
    // The rook on a1 is boxed in by its pawn and knight; the knight stands two
    // squares from the black king; the pawn has a black pawn in front of it.
    TDutyCheck check("7K/8/8/8/8/p2k4/P7/RN6 w - - 0 1");
    EXPECT_TRUE(check.Run());
    EXPECT_TRUE(check.duties.empty());
    EXPECT_EQ(check.stuck.m_nCount, 0);
    EXPECT_TRUE(check.escort.Empty());
    EXPECT_EQ(check.record.m_sqGuardRook, 255);
}

TEST(WhitePieceDuties, FreePieceWithoutDutyFails)
{
    // A knight four squares away must have a duty; it has none.
    TDutyCheck far("7K/8/8/8/3k4/8/8/N7 w - - 0 1");
    far.others.m_squares[far.others.m_nCount++] = 63;
    EXPECT_FALSE(far.Run());
    // A piece listed among the attackers has its duty already.
    TDutyCheck listed("7K/8/8/8/3k4/8/8/N7 w - - 0 1");
    listed.attackers.m_squares[listed.attackers.m_nCount++] = 0;
    EXPECT_TRUE(listed.Run());
}

TEST(WhitePieceDuties, PawnFreedom)
{
    const struct {
        const char* fen;
        int pawn;
        bool bFree;
        uint8_t bGuards;
        const char* why;
    } cases[] = {
        {"7k/8/8/8/3p4/1n6/P1P5/K7 w - - 0 1", 8, true, 0, "a2 can take on b3"},
        {"7k/8/8/2p5/8/8/2P5/K7 w - - 0 1", 10, false, 0, "a black pawn ahead on the file"},
        {"7k/8/8/8/8/8/2P5/K7 w - - 0 1", 10, true, 0, "a passed pawn"},
        // Pinned on the long diagonal, b2 cannot take on a3 beside the black
        // king, and nothing else of White reaches it: the pawn guards it.
        {"8/8/8/8/1k1b4/8/1P6/K7 w - - 0 1", 9, false, 1, "pinned, guarding a3"},
        // Blocked on e4, the pawn alone guards f5 beside the black king: it
        // is not a stuck pawn.  A knight on g3 can go to f5, and then it is.
        {"8/8/5k2/4p3/4P3/8/8/K7 w - - 0 1", 28, false, 1, "alone on f5"},
        {"8/8/5k2/4p3/4P3/6N1/8/K7 w - - 0 1", 28, false, 0, "the knight shares f5"},
        // The f5 pawn can step to f6 beside the king: the e5 pawn is not
        // alone there and is free.  A white knight on f6 no white man can go
        // to: the pawn alone holds that square, whoever defends the knight.
        {"8/6k1/8/4PP2/8/8/8/K7 w - - 0 1", 36, true, 0, "f5 steps to f6"},
        {"8/6k1/5N2/4P3/8/8/8/K4R2 w - - 0 1", 36, false, 1, "the knight on f6"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        uint8_t bGuards = 7;
        EXPECT_EQ(IsWhitePawnFree(position.Root(), c.pawn, bGuards), c.bFree) << c.why;
        EXPECT_EQ(bGuards, c.bGuards) << c.why;
    }
}

// The key bishop, recorded as shuttling c8-b7, stands on c6: the squares it
// reaches from both c8 and b7 are closed to the white king (a6 here), not the
// ones it reaches from where it stands and from c8 (b7, d7).  The king walks
// a7-b7-c8 beside the bishop on a1 that keeps the g7 rook pinned.
TEST(WhitePieceDuties, EscortRouteAvoidsWhatTheKeyFigureReachesFromBothItsSquares)
{
    TSearchRoot position("1N3N1k/K3N1r1/2b5/8/8/8/8/B7 w - - 0 1", 9);
    TSeaSnakeRecord record;
    record.m_sqKeyFigure = 58;       // c8
    record.m_sqKeyFigureTarget = 49; // b7
    record.m_pcKeyFigure = BLACK_BISHOP;
    TSeaSnakeEscortRoute escort;
    ASSERT_TRUE(BuildBishopEscortRoute(position.Root(), 0, 54, record, escort));
    ASSERT_EQ(escort.m_nCount, 3);
    EXPECT_EQ(escort.m_steps[0].m_square, 48);
    EXPECT_EQ(escort.m_steps[1].m_square, 49);
    EXPECT_EQ(escort.m_steps[2].m_square, 58);
}
