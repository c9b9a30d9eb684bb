// The king hunt and the forcing line of single defences that leads to it.

#include <gtest/gtest.h>

#include <cstring>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/preselection/KingHuntPattern.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "board/makers/HeurParams.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// The hunted king h8 with the rook h7 beside it; White's queen checks
// safely on e5 or e8, the pawns a2 and b2 and the queen shut out every
// rook check, and the white king walks to h8 by g6 and h7.
constexpr const char* kHunt = "7k/7r/8/8/8/8/PP6/K3Q3 w - - 0 1";

// Guards the rook on h7 under SH_DONTLETFIGUREUNBLOCK.
void GuardRook(TChessboard& node, int rook)
{
    node.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    node.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(rook);
    SolveStateOf(node).m_guardedFigures.m_nCount = 1;
    node.m_heurParams = ComputeHeurParams(node);
}

} // namespace

TEST(KingHuntPattern, EachConditionCanFail)
{
    const struct {
        const char* fen;
        bool bHunt;
        const char* why;
    } cases[] = {
        {kHunt, true, "the hunt"},
        {"7k/8/8/8/8/8/PP6/K3Q3 w - - 0 1", false, "no black rook or queen"},
        {"7k/7r/5K2/8/8/8/PP6/4Q3 w - - 0 1", false, "the kings three squares apart"},
        {"6bk/6pr/8/8/8/8/PP6/K3Q3 w - - 0 1", false, "the black king has no flight square"},
        {"7k/7r/8/8/8/8/PP6/K1NNQ3 w - - 0 1", false, "three white officers, none tied"},
        {"7k/7r/8/8/8/8/1P6/K3Q3 w - - 0 1", false, "Black checks on the a-file"},
        {"7k/6pr/8/8/8/8/PP6/K3Q3 w - - 0 1", false, "the pawn beside the king has a saving move"},
        {"6nk/7r/8/8/8/8/PP6/K3Q3 w - - 0 1", false, "two black officers can move"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 19);
        TChessboard& node = position.Root();
        const TChessboard before = node;
        EXPECT_EQ(IsBlackKingFarFromWhiteKing(node, false), c.bHunt) << c.why;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.why;
    }
}

TEST(KingHuntPattern, GuardedFiguresAndTheExcludedSquares)
{
    TSearchRoot position(kHunt, 19);
    TChessboard& node = position.Root();
    // The guarded form asks for SH_DONTLETFIGUREUNBLOCK and a guarded figure
    // that can still move.
    EXPECT_FALSE(IsBlackKingFarFromWhiteKing(node, true));
    GuardRook(node, Sq("h7"));
    EXPECT_TRUE(IsBlackKingFarFromWhiteKing(node, true));
    node.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(Sq("h7") | 0x80);
    EXPECT_FALSE(IsBlackKingFarFromWhiteKing(node, true));
    node.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(Sq("h7"));
    // Black's forced king line closes g8 and h7: the white king has no way
    // in (g7 is the rook's).
    TSquareList64& excluded = SolveStateOf(node).m_kingPathSquares;
    excluded.m_squares[0] = static_cast<uint8_t>(Sq("g8"));
    excluded.m_squares[1] = static_cast<uint8_t>(Sq("h7"));
    excluded.m_nCount = 2;
    EXPECT_FALSE(IsBlackKingFarFromWhiteKing(node, true));
    excluded.m_nCount = 1;
    EXPECT_TRUE(IsBlackKingFarFromWhiteKing(node, true));
    // The walk must fit into White's moves left.
    excluded.m_nCount = 0;
    node.m_shPliesLeft = 13;
    EXPECT_FALSE(IsBlackKingFarFromWhiteKing(node, true));
}

// Qe8+ leaves Black only Kg7 (the rook cannot interpose), after which the
// hunt holds: the queen checks safely from e5 and the bishop c1 shuts the
// rook out of the first rank.
TEST(KingHuntPattern, ForcingLineToTheHunt)
{
    TSearchRoot position("7k/7r/8/8/8/8/PP6/K1B1Q3 w - - 0 1", 21);
    TChessboard& node = position.Root();
    EXPECT_FALSE(IsMateInOneForAnyWhiteMove(node, 1)) << "no guarded figure";
    GuardRook(node, Sq("h7"));
    const TChessboard before = node;
    EXPECT_TRUE(IsMateInOneForAnyWhiteMove(node, 1));
    EXPECT_TRUE(IsMateInOneForAnyWhiteMove(node, 0));
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    node.m_shPliesLeft = 3;
    EXPECT_FALSE(IsMateInOneForAnyWhiteMove(node, 1)) << "three plies left";
}
