// White pawn races: the moves to an unstoppable promotion, the king's step
// into the race, the square rule, and Black's stops of a white pawn.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/PawnRaces.h"
#include "board/predicates/combined/PawnStops.h"

namespace {

template <class F>
auto Ask(const char* fen, int plies, F&& test)
{
    TRootPosition root(fen, plies);
    TChessboard& b = root.Root();
    const TChessboard before = b;
    const auto answer = test(b);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << fen;
    return answer;
}

uint8_t Race(const char* fen, int plies)
{
    return Ask(fen, plies, [](TChessboard& b) { return FindUnstoppableWhitePawn(b, true); });
}

} // namespace

TEST(PawnRaces, MovesToPromotion)
{
    EXPECT_EQ(Race("7k/1P6/8/8/8/8/8/K7 w - - 0 1", 9), 1);        // b8 is free
    EXPECT_EQ(Race("k7/1Q6/2K5/8/8/8/P7/8 b - - 0 1", 8), 1);      // Black is mated
    EXPECT_EQ(Race("7k/8/P7/8/8/8/8/K7 w - - 0 1", 9), 2);         // a6: two moves
    EXPECT_EQ(Race("7k/8/8/P7/8/8/8/K7 w - - 0 1", 9), 3);         // a5: three
    EXPECT_EQ(Race("7k/8/8/P7/8/8/8/K7 b - - 0 1", 8), 3);         // after Black's pass
    EXPECT_EQ(Race("7k/r7/8/P7/8/8/8/K7 w - - 0 1", 9), 255);      // a black rook is in play
    EXPECT_EQ(Race("7k/8/8/8/8/8/8/K7 w - - 0 1", 9), 255);        // no pawn
}

TEST(PawnRaces, KingStepAndSquareRule)
{
    // Kb2xc3 takes Black's only officer, then a6 needs two moves; with c3
    // covered by a black pawn on d4 there is no step.
    EXPECT_EQ(Ask("7k/8/P7/8/8/2r5/1K6/8 w - - 0 1", 9, [](TChessboard& b) { return TryWhiteKingStepForPawnRace(b, 18); }), 2);
    EXPECT_EQ(Ask("7k/8/P7/8/3p4/8/1K6/8 w - - 0 1", 9, [](TChessboard& b) { return TryWhiteKingStepForPawnRace(b, 18); }), 255);
    // The black king behind the h4 pawn, outside its square.
    EXPECT_TRUE(Ask("8/8/8/8/7P/8/8/k5K1 b - - 0 1", 8, [](TChessboard& b) { return HasUnstoppableWhitePawn(b); }));
    EXPECT_FALSE(Ask("7k/8/8/8/7P/8/8/6K1 b - - 0 1", 8, [](TChessboard& b) { return HasUnstoppableWhitePawn(b); }));
}

TEST(PawnRaces, BlackToMoveEveryReplyLetsThePawnThrough)
{
    const auto unstoppable = [](TChessboard& b) { return HasUnstoppableWhitePawn(b); };
    // A black knight keeps the square rule out; from h1 it never reaches a8.
    EXPECT_TRUE(Ask("8/P7/8/8/8/7k/8/2K4n b - - 0 1", 8, unstoppable));
    // From d5 it goes to b6 or c7 and guards a8.
    EXPECT_FALSE(Ask("8/P7/8/3n4/8/7k/8/2K5 b - - 0 1", 8, unstoppable));
    // Stalemate: no Black move, so nothing is claimed.
    EXPECT_FALSE(Ask("7k/P4Q2/6K1/8/8/8/6p1/6Nb b - - 0 1", 8, unstoppable));
}

TEST(PawnRaces, BlackStopsAWhitePawn)
{
    // A black pawn in front: stopped.
    EXPECT_TRUE(Ask("7k/8/8/8/3p4/3P4/8/K7 b - - 0 1", 8, [](TChessboard& b) { return CanBlackStopWhitePawn(b, 19); }));
    // Flanked by two white pawns Black cannot take: not stopped.
    EXPECT_FALSE(Ask("7k/8/8/8/2PPP3/8/8/K7 b - - 0 1", 8, [](TChessboard& b) { return CanBlackStopWhitePawn(b, 27); }));
    // The square ahead attacked twice: stopped.
    EXPECT_TRUE(Ask("7k/8/2n1n3/8/3P4/8/8/K7 b - - 0 1", 8, [](TChessboard& b) { return CanBlackStopWhitePawn(b, 27); }));
    // The c4 pawn guards d5; the knight that also bears on d5 is pinned by
    // the bishop, so the black king may take c4: stopped.
    EXPECT_TRUE(Ask("8/8/3b4/8/1kPP1N2/8/7K/8 b - - 0 1", 2, [](TChessboard& b) { return CanBlackStopWhitePawn(b, 27); }));
}

TEST(PawnRaces, VerificationIsArmedWhereARaceOrALoneQueenMayMislead)
{
    constexpr uint32_t kEdge = SH_KEEPKINGONTHEEDGE;
    constexpr uint32_t kPawnMass = SH_DONTLETBLACKQUEENCHECKTWICE | SH_DONTLETPROMOTEDQUEENMOVE;
    const struct {
        const char* m_fen;
        uint32_t m_mask;
        uint16_t m_blackMaterial;
        uint8_t m_verify; // selector A after the call
        uint8_t m_param;  // the verifying run's parameter after the call
        const char* m_why;
    } cases[] = {
        {"7k/8/5K2/8/8/8/8/Q7 w - - 0 1", kEdge, 9, 1, 1, "edge king near White's: the kind's parameter is copied"},
        {"7k/3K4/8/8/8/8/8/Q7 w - - 0 1", kEdge, 9, 255, 0, "kings four files apart: nothing"},
        {"7k/8/5K2/8/8/8/ppp5/Q7 w - - 0 1", kEdge | SH_DONTLETPROMOTEDQUEENMOVE, 25, 1, 3, "black pawn mass: 3 in place of 1"},
        {"7k/8/5K2/8/8/8/ppp5/Q7 w - - 0 1", kEdge | SH_DONTLETPROMOTEDQUEENMOVE, 24, 1, 1, "too little black material"},
        {"7k/5K2/8/8/8/8/ppp5/4R3 w - - 0 1", kPawnMass, 3, 1, 1, "boxed king, no white queen"},
        {"7k/5K2/8/8/8/8/ppp5/4R3 w - - 0 1", SH_DONTLETBLACKQUEENCHECKTWICE, 3, 255, 0, "no promoted-man switch"},
        {"7k/5K2/8/8/8/8/pp6/4R3 w - - 0 1", kPawnMass, 2, 255, 0, "two pawns on the second rank"},
        {"7k/8/4K3/8/8/8/ppp5/4R3 w - - 0 1", kPawnMass, 3, 255, 0, "three flights for the black king"},
        {"7k/P4K2/8/8/8/8/ppp5/4R3 w - - 0 1", kPawnMass, 3, 255, 0, "a pawn that promotes by force"},
        {"7k/5K2/8/8/8/8/ppp5/4Q3 w - - 0 1", kPawnMass, 3, 255, 0, "a queen Black does not attack"},
        {"7k/5K2/8/8/8/8/ppp5/4R3 b - - 0 1", kPawnMass, 3, 1, 1, "Black to move, boxed king"},
        {"7k/P4K2/8/8/8/8/1ppp4/4R3 b - - 0 1", kPawnMass, 3, 255, 0, "Black to move: every reply lets a7 promote"},
        {"7k/P4K2/8/8/8/8/ppp5/4R3 b - - 0 1", kPawnMass, 3, 1, 1, "Black to move: a1=Q guards a8"},
    };
    for (const auto& c : cases) {
        TRootPosition root(c.m_fen, std::strstr(c.m_fen, " w ") ? 9 : 8);
        TChessboard& b = root.Root();
        b.m_specialHeuristics = c.m_mask;
        TBoardSolveFields& st = b.m_pContext->Fields();
        st.m_byFFMKindParam = 1;
        st.m_wBlackMaterial = c.m_blackMaterial;
        const TChessboard before = b;
        DecideHeuristicsVerification(b);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << c.m_why;
        EXPECT_EQ(st.m_byVerifyHeuristics, c.m_verify) << c.m_why;
        EXPECT_EQ(st.m_byFFMVerifyParam, c.m_param) << c.m_why;
    }
}

TEST(PawnRaces, PromotionRunInCheck)
{
    const auto unstoppable = [](TChessboard& b) { return HasUnstoppableWhitePawn(b); };
    // In check from d8, cxd8 is answered by the knight: the e7 pawn's retake
    // would come a move too late.
    EXPECT_FALSE(Ask("3r3k/1nP1P3/8/8/8/8/8/3K4 w - - 0 1", 3, unstoppable));
    // Not in check the partner's retake does count: c7xd8 with e7 behind it.
    EXPECT_TRUE(Ask("3r3k/1nP1P3/8/8/8/8/8/K7 w - - 0 1", 3, unstoppable));
}

// The rook behind the f6 pawn sees f7 and f8 only through the pawn: f7 does
// not get past the king on g8, which blockades on f8.
TEST(PawnRaces, ALinePieceBehindThePawnDoesNotEscortIt)
{
    const auto unstoppable = [](TChessboard& b) { return HasUnstoppableWhitePawn(b); };
    EXPECT_FALSE(Ask("n5k1/8/5P2/8/8/8/8/K4R2 w - - 0 1", 9, unstoppable));
}
