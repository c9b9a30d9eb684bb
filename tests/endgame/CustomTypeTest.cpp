// Custom position types (fixed men): the type number and string, the index
// over the free men, and a table filled level by level.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "endgame/CustomFilling.h"
#include "endgame/CustomType.h"
#include "endgame/TableStatus.h"
#include "endgame/TableType.h"
#include "board/node/SpecialHeuristics.h"
#include "support/BoardFixtures.h"
#include "support/MateOracle.h"
#include "TableTestSupport.h"
#include "board/movegen/AttackTests.h"

using namespace table_tests;

namespace {

std::set<uint8_t> Squares(std::initializer_list<const char*> names)
{
    std::set<uint8_t> out;
    for (const char* n : names)
        out.insert(static_cast<uint8_t>((n[0] - 'a') + 8 * (n[1] - '1')));
    return out;
}

TEST(CustomTypes, TheTypeStringNumberAndRanges)
{
    const TChessboard b = test_support::BoardFromFen("8/5p1p/6p1/4k3/8/8/3Q1PPP/6K1 w - - 0 1", 41);
    const std::set<uint8_t> fixed = Squares({"g1", "f2", "g2", "h2", "f7", "g6", "h7"});
    EXPECT_EQ(GetCustomPositionTypeString(b, fixed, false), "Qk+Kg1+Pf2g2h2+pf7g6h7");

    // A free black pawn ranges down its file from the top square it can
    // reach; written plain with bFreePawns.
    const TChessboard p = test_support::BoardFromFen("8/5p1p/6p1/4pk2/8/8/3QPPPP/6K1 w - - 0 1", 41);
    const std::set<uint8_t> fixedP = Squares({"g1", "e2", "f2", "g2", "h2", "f7", "g6", "h7"});
    EXPECT_EQ(GetCustomPositionTypeString(p, fixedP, false), "Qkp(e7)+Kg1+Pe2f2g2h2+pf7g6h7");
    EXPECT_EQ(GetCustomPositionTypeString(p, fixedP, true), "Qkp+Kg1+Pe2f2g2h2+pf7g6h7");
    std::set<uint8_t> claimed;
    EXPECT_EQ(GetBlackPawnRangeRank(36, p, fixedP, claimed), 6); // e5 up to e7
    EXPECT_TRUE(claimed.count(52));

    // The index runs over the free men: a ranged pawn takes 1 + the free
    // squares below its top square.
    TGlobalRegister reg(1, p, fixedP, false);
    EXPECT_EQ(reg.GetElementCount(), 56u * 56 * 5);
    EXPECT_EQ(reg.GetPieceCount(), 11);
    uint64_t index = 0;
    ASSERT_TRUE(reg.TryCustomIndexOfSquares(p.m_squares, index));
    uint8_t back[64];
    ASSERT_TRUE(reg.SquaresOfCustomIndex(index, back));
    EXPECT_TRUE(std::equal(back, back + 64, p.m_squares));
    EXPECT_EQ(index % 5, 2u); // e5 is two ranks below e7
    for (uint64_t i = 0; i < reg.GetElementCount(); i += 97) {
        if (!reg.SquaresOfCustomIndex(i, back))
            continue;
        uint64_t again = 0;
        ASSERT_TRUE(reg.TryCustomIndexOfSquares(back, again));
        ASSERT_EQ(again, i);
    }

    // Numbers are odd; more than seven free men give none.
    TCustomTypeLists lists;
    lists.m_fixed = fixedP;
    const uint64_t number = GetCustomPositionTypeNumber(p, lists);
    EXPECT_EQ(number & 1, 1u);
    lists.m_fixed.clear();
    EXPECT_EQ(GetCustomPositionTypeNumber(p, lists), 0u);
}

// Up to five men besides the kings the type is the simple one; with more,
// a board below the root of its search has no type.
TEST(CustomTypes, OnlyAtTheRoot)
{
    TCustomTypeLists lists;
    TChessboard small = test_support::BoardFromFen("8/8/8/3k4/8/8/1r6/Q3K3 w - - 0 1", 41);
    EXPECT_EQ(GetPositionTypeNumber(small, lists), 46u);
    TChessboard big = test_support::BoardFromFen("8/5p1p/6p1/4pk2/8/8/3QPPPP/6K1 w - - 0 1", 41);
    big.m_shPliesAtRoot = 43;
    EXPECT_EQ(GetPositionTypeNumber(big, lists), 0u);
    EXPECT_TRUE(lists.m_fixed.empty());
}

// With a single-queen-mate pattern set, the board of more than five men is
// of its custom type, asked from the menu as from a search.
TEST(CustomTypes, ASingleQueenMatePatternGivesTheCustomTypeToTheMenu)
{
    TRootPosition p("rn5k/8/8/8/8/8/5PPP/3Q2K1 w - - 0 1", 41);
    ASSERT_NE(p.Root().m_pContext, nullptr);
    TCustomTypeLists lists;
    EXPECT_EQ(GetPositionTypeNumberForMenu(p.Root(), lists), 0u);
    p.Root().m_pContext->Fields().m_bSingleQueenMatePawnMode = 0;
    const uint64_t search = GetPositionTypeNumber(p.Root(), lists);
    ASSERT_NE(search, 0u);
    EXPECT_EQ(GetPositionTypeNumberForMenu(p.Root(), lists), search);
    EXPECT_FALSE(lists.m_fixed.empty());
}

// A files walk resumed from a board of fixed men starts at its custom type
// (pawn ranges kept); from any other board at its simple type.
TEST(CustomTypes, TheFilesWalkStartsAtTheBoardsOwnType)
{
    const TChessboard small = test_support::BoardFromFen("8/8/8/3k4/8/8/1r6/Q3K3 w - - 0 1", 41);
    EXPECT_EQ(GetPositionTypeString(small), GetSimplePositionTypeString(small));
    // Ka1 under the a2 pawn, the officers boxed in by each other and the pawns.
    const TChessboard big = test_support::BoardFromFen("7k/8/8/3Q4/8/8/p1p1p1p1/Kbrbrbrb w - - 0 1", 41);
    TCustomTypeLists lists;
    ASSERT_NE(GetPositionTypeNumber(big, lists), 0u);
    ASSERT_FALSE(lists.m_fixed.empty());
    EXPECT_EQ(GetPositionTypeString(big), GetCustomPositionTypeString(big, lists.m_fixed, false));
    EXPECT_NE(GetPositionTypeString(big), GetSimplePositionTypeString(big));
}

// A small custom type filled level by level: its mates in one are the
// exhaustive search's, every entry is settled, and the files are written.
TEST(CustomTypes, FillingLevelByLevel)
{
    TDataFolder folder("custom");
    const TChessboard start = test_support::BoardFromFen("8/7R/8/8/8/pp6/PP6/K3Q2k w - - 0 1", 41);
    const std::set<uint8_t> fixed = Squares({"a1", "a2", "b2", "h7", "a3", "b3"});
    TGlobalRegister reg(1, start, fixed, true);
    EXPECT_EQ(reg.GetTypeString(), "Qk+Ka1+Rh7+Pa2b2+pa3b3");
    ASSERT_EQ(reg.GetElementCount(), 58u * 58);
    TFillRun run;
    std::vector<uint64_t> perLevel;
    run.m_levelDone = [&](uint16_t, uint64_t mates) { perLevel.push_back(mates); };
    std::string error;
    ASSERT_EQ(FillDataLevelByLevel(reg, run, error), 1) << error;
    ASSERT_FALSE(perLevel.empty());
    EXPECT_GT(perLevel[0], 0u);
    const std::string A = reg.GetFileName(TTableFileKind::Plain, false, false);
    EXPECT_EQ(A, (folder.Dir() / "CustomPrecalc" / "Qk_+Ka1+Rh7+Pa2b2+p_a3b3.precalc").string());
    EXPECT_TRUE(std::filesystem::exists(A + ".BAK"));
    EXPECT_TRUE(std::filesystem::exists(reg.GetFileName(TTableFileKind::Lz4, false, false)));
    // The finished table and its copy carry the records the loads ask for.
    EXPECT_EQ(CheckTableFile(reg, A), TTableCheck::Ok);
    EXPECT_EQ(CheckTableFile(reg, reg.GetFileName(TTableFileKind::Lz4, false, false)), TTableCheck::Ok);
    const std::vector<uint8_t> table = FileBytes(A);
    ASSERT_EQ(table.size(), reg.GetElementCount());
    int ones = 0;
    for (uint64_t i = 0; i < table.size(); ++i) {
        ASSERT_NE(table[i], 0xFF) << i;
        uint8_t squares[64];
        if (!reg.SquaresOfCustomIndex(i, squares))
            continue;
        char fen[64] = {};
        for (int s = 0; s < 64; ++s)
            fen[s] = squares[s] == WHITE_KING ? 'K' : squares[s] == BLACK_KING ? 'k' : LetterOfPieceCode(squares[s]);
        TChessboard node;
        try {
            node = test_support::BoardFromFen(test_support::PlacementOf(fen) + " w - - 0 1", 41);
        } catch (...) {
            continue;
        }
        if (IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank))
            continue;
        TRootPosition root(test_support::PlacementOf(fen) + " w - - 0 1", 41);
        ones += table[i] == 1;
        ASSERT_EQ(table[i] == 1, test_support::OracleMatesWithin(root.Root(), 1)) << test_support::PlacementOf(fen);
    }
    EXPECT_GT(ones, 0);
    // A second run asks whether to go on: Yes starts after the longest mate
    // the file holds, and nothing is left to do.
    perLevel.clear();
    TGlobalRegister again(1, start, fixed, true);
    EXPECT_EQ(FillDataLevelByLevel(again, run, error), 1) << error;
    EXPECT_TRUE(FileBytes(A) == table);
}

// A free black pawn written without its range may stand anywhere: the
// types its capture leads to are not known, so the filling is refused with
// its reason instead of ending on a longest mate that leaves them out.
TEST(CustomTypes, AFreeBlackPawnWithoutItsRangeIsRefused)
{
    TDataFolder folder("custom-free");
    const TChessboard start = test_support::BoardFromFen("8/7R/8/8/8/pp6/PP6/K3Q2k w - - 0 1", 41);
    const std::set<uint8_t> fixed = Squares({"a1", "a2", "b2", "h7", "a3"});
    TGlobalRegister reg(1, start, fixed, true);
    ASSERT_EQ(reg.GetTypeString().find("p("), std::string::npos) << reg.GetTypeString();
    std::string error;
    EXPECT_EQ(FillDataLevelByLevel(reg, TFillRun{}, error), 0);
    EXPECT_NE(error.find("Not implemented yet!!!"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(reg.GetFileName(TTableFileKind::Plain, false, false)));
}

// A custom table holds the single queen's mates, every other man standing
// where it is (its fixed men never move): here it reads a mate in 5 for a
// position that the rook helps to mate in 3.  A search node takes no answer
// from it, whether or not a single-queen mate is played (it would take "no
// mate within 5 plies" for a mate in 3); only a problem solved to make
// tables asks for it.  A board whose fixed men stand elsewhere shares the
// type's number but not its table.
TEST(CustomTypes, ASearchNodeTakesNoAnswerFromTheQueensTable)
{
    TDataFolder folder("customqueen");
    TRootPosition pattern("b3k3/1p6/1P6/8/8/3Q4/5p1p/5RbK w - - 0 1", 13);
    ASSERT_EQ(FillCustomTypeOf(pattern.Root()), "");
    TCustomTypeLists lists = CollectCustomTypeLists(pattern.Root());
    const uint64_t number = GetCustomPositionTypeNumber(pattern.Root(), lists);

    TRootPosition position("b3k3/1p6/1P6/8/8/8/5p1p/2Q2RbK w - - 0 1", 5);
    TChessboard& node = position.Root();
    ASSERT_TRUE(test_support::OracleMatesWithin(node, 3));
    node.m_shPliesAtRoot = 13; // below the root of a solve
    position.Stack().Fields().m_bSingleQueenMatePawnMode = 0;
    TCustomTypeLists nodeLists;
    ASSERT_EQ(GetPositionTypeNumber(node, nodeLists), number);
    node.m_specialHeuristics |= SH_SINGLEQUEENMATE;
    {
        TGlobalRegisterUse use = TGlobalRegister::GetForPositionType(node, true);
        ASSERT_TRUE(use) << "a problem solved to make tables";
        EXPECT_EQ(use->IsMateByIndex(node), 9) << "the queen alone mates in 5";
    }
    // The table is loaded now; search nodes still leave it out, and the
    // window's table commands show it as it stands.
    for (const uint32_t mask : {0u, static_cast<uint32_t>(SH_SINGLEQUEENMATE)}) {
        node.m_specialHeuristics = mask;
        EXPECT_FALSE(TGlobalRegister::GetForPositionTypeAtNode(node)) << mask;
        EXPECT_FALSE(TGlobalRegister::GetForPositionType(node)) << mask;
        EXPECT_EQ(PositionInfoText(node).substr(0, 3), "#5 ") << mask;
    }

    // The bishop on a7 in place of a8: the same number, another table.
    TRootPosition moved("4k3/bp6/1P6/8/8/8/5p1p/2Q2RbK w - - 0 1", 5);
    moved.Root().m_shPliesAtRoot = 13;
    moved.Root().m_specialHeuristics |= SH_SINGLEQUEENMATE;
    moved.Stack().Fields().m_bSingleQueenMatePawnMode = 0;
    TCustomTypeLists movedLists;
    EXPECT_EQ(GetPositionTypeNumber(moved.Root(), movedLists), number);
    EXPECT_FALSE(TGlobalRegister::GetForPositionType(moved.Root(), true));
}

} // namespace
