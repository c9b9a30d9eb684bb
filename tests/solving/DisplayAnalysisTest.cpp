// The outcome of every move of a table position, from the tables alone,
// against the exhaustive oracle on a king-and-queen ending.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "SolvingFixtures.h"
#include "search/FixedAnswerTable.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableGenerator.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"
#include "solving/DisplayAnalysis.h"
#include "support/MateOracle.h"

using namespace solving_test;
using namespace test_support;

namespace {

class DisplayAnalysis : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_tables.Ready()) << m_tables.Error(); }
    TQueenTableFolder m_tables;
};

// Moves the oracle mates within three moves must carry that number; the
// others a larger one or "no mate".
void ExpectOracleLengths(TChessboard& node, const TDisplayMap& map, bool bWhite)
{
    size_t judged = 0;
    for (const auto& [key, moves] : map)
        for (const TDisplayMove& m : moves) {
            ASSERT_NE(key, DISPLAY_NOT_AVAILABLE) << m.m_sText;
            TChessboard* after = Play(node, m.m_move, bWhite);
            ASSERT_NE(after, nullptr);
            int oracle = 0;
            for (int n = 1; n <= 3 && oracle == 0; ++n)
                if (bWhite ? OracleAllRepliesMated(*after, n) : OracleMatesWithin(*after, n))
                    oracle = n;
            // Longer mates and "no mate" (a stalemate, the queen lost) lie
            // beyond what the oracle is asked here.
            if (oracle != 0)
                EXPECT_EQ(key, oracle) << m.m_sText;
            else
                EXPECT_GT(key, 3) << m.m_sText;
            ++judged;
        }
    EXPECT_GT(judged, 0u);
}

} // namespace

TEST_F(DisplayAnalysis, EveryMoveOfATableEndingHasTheOraclesLength)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #4\n{\n  FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TDisplayMap white;
    EXPECT_TRUE(AnalyzePositionForDisplay(start, white));
    ExpectOracleLengths(start, white, true);

    // Black to move after Qb1-b2: every king move with White's mate length.
    TChessboard* after = Play(start, PackMove(1, 9), true);
    ASSERT_NE(after, nullptr);
    TDisplayMap black;
    EXPECT_TRUE(AnalyzePositionForDisplay(*after, black));
    ExpectOracleLengths(*after, black, false);

    // Too few plies: nothing.
    TChessboard* last = Play(*after, PackMove(63, 55), false); // Kh8-h7
    ASSERT_NE(last, nullptr);
    last->m_shPliesLeft = 1;
    TDisplayMap none;
    EXPECT_FALSE(AnalyzePositionForDisplay(*last, none));
    EXPECT_TRUE(none.empty());
}

namespace {

// The node after the given moves (coordinates of from and to squares) from
// the position of a #4 problem, White to move first; the moves are made
// with plain legality, as the display makes them.
TChessboard& After(TProblemCollection& collection, const std::string& fen, const std::vector<TMove>& moves)
{
    LoadText(collection, "UTF-8\n1 #4\n{\n  FEN: " + fen + "\n}\n");
    TChessboard* node = &PreparedStart(collection, 1);
    for (const TMove& m : moves) {
        TChessboard& child = CopyToChildSlot(*node);
        TMove move = m;
        EXPECT_TRUE(child.MakeMoveChecked(move)) << fen;
        node = &child;
    }
    return *node;
}

} // namespace

// Thin material without a table: the material alone rules White's mate out
// (a lone minor piece, two knights against the bare king off the edge), so
// every move is "no mate", as the oracle agrees, never "not available".
// Whether Black could mate instead is ruled out only by Black's material.
TEST_F(DisplayAnalysis, ThinMaterialWithoutATableIsNoMate)
{
    struct TCase {
        const char* fen;
        std::vector<TMove> moves;
        bool bComplete;
    };
    const TCase cases[] = {
        // White to move: after every move and reply White has K+N, Black
        // the bare king, who cannot mate either.
        {"7k/8/5K2/8/8/8/8/1N6", {}, true},
        // Black to move against K+B and K+N+N: the swapped position has no
        // table, so Black's own mate is not ruled out.
        {"7k/8/5K2/8/8/8/8/1B6", {PackMove(1, 10)}, false},
        {"8/8/8/4k3/8/8/8/KN4N1", {PackMove(0, 8)}, false},
    };
    for (const TCase& c : cases) {
        TProblemCollection collection;
        TChessboard& node = After(collection, c.fen, c.moves);
        TDisplayMap map;
        EXPECT_EQ(AnalyzePositionForDisplay(node, map), c.bComplete) << c.fen;
        ASSERT_EQ(map.size(), 1u) << c.fen;
        EXPECT_EQ(map.begin()->first, DISPLAY_NO_MATE) << c.fen;
        for (const TDisplayMove& m : map.begin()->second) {
            TChessboard& after = CopyToChildSlot(node);
            TMove move = m.m_move;
            ASSERT_TRUE(after.MakeMoveChecked(move)) << m.m_sText;
            for (int n = 1; n <= 3; ++n)
                EXPECT_FALSE(after.IsWhiteToMove() ? OracleMatesWithin(after, n) : OracleAllRepliesMated(after, n))
                    << c.fen << " " << m.m_sText << " #" << n;
        }
    }
}

namespace {

// The key under which the map files the move from `from` to `to`, or 0 when
// the move is not in the map.
int KeyOf(const TDisplayMap& map, int from, int to)
{
    for (const auto& [key, moves] : map)
        for (const TDisplayMove& m : moves)
            if (m.m_move.m_from == from && m.m_move.m_to == to)
                return key;
    return 0;
}

} // namespace

// A reply the search would cut as hopeless for White is still a position of
// the game: when neither the tables nor the quick tests judge it, the White
// move is "not available", never a verdict of no mate.
TEST_F(DisplayAnalysis, AReplyTheSearchWouldCutIsJudgedLikeAnyOther)
{
    struct TCase {
        const char* fen;
        int from, to;
    };
    const TCase cases[] = {
        // Rg7-a7 Ra8:a7: the rook is gone, but Black keeps castling short.
        {"r3k2r/6R1/4K3/8/8/8/8/8", 54, 48},
        // Nf3-g5 g6:h5: a knight against a pawn, no table for it.
        {"K1k5/8/6p1/7N/8/5N2/8/8", 21, 38},
    };
    for (const TCase& c : cases) {
        TProblemCollection collection;
        TChessboard& node = After(collection, c.fen, {});
        TDisplayMap map;
        AnalyzePositionForDisplay(node, map);
        EXPECT_EQ(KeyOf(map, c.from, c.to), DISPLAY_NOT_AVAILABLE) << c.fen;
    }
}

// Thin White material after a Black move is ruled "no mate" only where White
// has no mate at once: a king that walks into a mate with the two knights,
// or a single black piece that blocks its own king's flight against a lone
// knight, leaves White a mate in one, which the display shows as such.
TEST_F(DisplayAnalysis, ABlackMoveIntoAMateAgainstThinMaterialIsAMate)
{
    struct TCase {
        const char* fen;
        TMove white;   // White's move to the analysed position
        int from, to;  // Black's move into the mate
    };
    const TCase cases[] = {
        // Nc6-e7+ Kg8-h8, then Nd6-f7#.
        {"6k1/8/2NN2K1/8/8/8/8/8", PackMove(42, 52), 62, 63},
        // Nc4-e5 Bf7-g8, then Ne5-g6#.
        {"7k/5b2/7K/8/2N5/8/8/8", PackMove(26, 36), 53, 62},
    };
    for (const TCase& c : cases) {
        TProblemCollection collection;
        TChessboard& node = After(collection, c.fen, {c.white});
        TDisplayMap map;
        AnalyzePositionForDisplay(node, map);
        EXPECT_EQ(KeyOf(map, c.from, c.to), 1) << c.fen;
    }
}

namespace {

// A table of one answer that notes, at each probe, how many holds the
// manager counts on it.
class TUseNotingTable final : public TGlobalRegister {
public:
    uint16_t IsMateByIndex(const TChessboard&) const override
    {
        m_Uses.push_back(TGlobalRegisterManager::Instance().GetUseCount(this));
        return 0;
    }
    mutable std::vector<int32_t> m_Uses;
};

} // namespace

// Black's chances are probed in the colour-swapped position, whose table
// stays loaded for the whole probe: each look-up of its replies finds it
// held besides its own use, so no other load can push it out meanwhile.
// The probe says no mate (the table's answer), and the hold is given back.
TEST_F(DisplayAnalysis, TheSwappedPositionsTableIsHeldWhileItsRepliesAreProbed)
{
    TProblemCollection collection;
    // Black to move against K+B: after each king move White cannot mate.
    TChessboard& node = After(collection, "7k/8/5K2/8/8/8/8/1B6", {PackMove(1, 10)});
    TChessboard swapped = node;
    SwapColorsAndMirror(swapped);
    ASSERT_TRUE(swapped.RecountPieces(true));
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    auto owned = std::make_unique<TUseNotingTable>();
    TUseNotingTable* table = owned.get();
    manager.AddLoaded(GetPositionTypeNumberSimple(swapped), std::move(owned));
    TDisplayMap map;
    EXPECT_TRUE(AnalyzePositionForDisplay(node, map));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, DISPLAY_NO_MATE);
    ASSERT_FALSE(table->m_Uses.empty());
    for (const int32_t uses : table->m_Uses)
        EXPECT_EQ(uses, 2);
    EXPECT_EQ(manager.GetUseCount(table), 0);
    manager.ReleaseAll(false);
}

// The tables hold a length for the squares and know nothing of a capture en
// passant.  After Ra4-a5 g7-g5 White mates at once with f5xg6 (the rook's
// rank opens), a move the squares alone do not show: their length, which the
// oracle finds on the same squares without the capture right, is longer.  A
// position with an open en-passant capture is therefore not judged by the
// tables: the move is "not available", never the squares' longer mate.
TEST_F(DisplayAnalysis, AMoveThatOpensAnEnPassantCaptureIsNotJudgedByTheTables)
{
    TProblemCollection collection;
    TChessboard& node = After(collection, "5B2/4N1p1/8/5P1k/R7/6K1/8/8", {PackMove(24, 32)}); // Ra4-a5
    TChessboard* pushed = Play(node, PackMove(54, 38), false);                                // g7-g5
    ASSERT_NE(pushed, nullptr);
    ASSERT_TRUE(OracleMatesWithin(*pushed, 1, TCutPolicy::PlainMakers));

    // The same squares, White to move, without the capture right.
    TProblemCollection squaresOnly;
    TChessboard& same = After(squaresOnly, "5B2/4N3/8/R4Ppk/8/6K1/8/8", {});
    ASSERT_FALSE(OracleMatesWithin(same, 1, TCutPolicy::PlainMakers));
    int moves = 0;
    for (int n = 2; n <= 3 && moves == 0; ++n)
        if (OracleMatesWithin(same, n, TCutPolicy::PlainMakers))
            moves = n;
    ASSERT_GT(moves, 1) << "the squares alone must mate, later";

    // The table of the type answers the squares' length for every position.
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    manager.AddLoaded(GetPositionTypeNumberSimple(*pushed),
                      std::make_unique<TFixedAnswerTable>(static_cast<uint16_t>(2 * moves - 1)));
    TDisplayMap map;
    AnalyzePositionForDisplay(node, map);
    manager.ReleaseAll(false);
    const int key = KeyOf(map, 54, 38);
    EXPECT_TRUE(key == DISPLAY_NOT_AVAILABLE || key == 1) << key;
    EXPECT_NE(key, moves) << "the squares' length is not the position's";
}
