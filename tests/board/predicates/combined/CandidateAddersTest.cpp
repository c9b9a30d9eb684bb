// The White candidate adders of the forced-mate searches: hand cases for the
// pin, check and guard rules, and over random-play nodes the promotions
// against the maker's legal moves, and every adder's moves legal, new, and
// appended only once.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board/predicates/combined/CandidateAdders.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/texts/Fen.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/nodetests/SmallPositionTests.h"

using namespace test_support;

namespace {

using TAdder = uint8_t (*)(TChessboard&, uint8_t, TMove*);

std::vector<std::string> Added(TChessboard& node, TAdder adder, const std::vector<std::string>& before = {})
{
    TMove list[MOVE_LIST_SIZE];
    uint8_t n = 0;
    for (const std::string& m : before)
        list[n++] = MoveOf(m);
    const uint8_t end = Unchanged(node, [&] { return adder(node, n, list); });
    std::vector<std::string> out;
    for (int i = n; i < end; ++i) {
        std::string text = std::string(1, 'a' + (list[i].m_from & 7)) + char('1' + (list[i].m_from >> 3)) +
                           char('a' + (list[i].m_to & 7)) + char('1' + (list[i].m_to >> 3));
        if (list[i].m_flags & MOVE_PROMOTION_MASK)
            text += 'q';
        out.push_back(text);
    }
    return out;
}

using TList = std::vector<std::string>;

} // namespace

TEST(CandidateAdders, Promotions)
{
    struct TCase {
        const char* fen;
        TList added;
    } cases[] = {
        // Double check: nothing.
        {"4r2k/1P6/8/8/8/8/8/4K2q w", {}},
        // The queen on a8 has two moves (b8 and the capture on b7): it takes
        // on b8 and c8, but not on a8 where it stands.
        {"q1n4k/pP6/8/8/8/8/8/K7 w", {"b7a8q"}},
        // With a third move (a7) it no longer counts.
        {"q1n4k/1P6/p7/8/8/8/8/K7 w", {"b7b8q", "b7a8q", "b7c8q"}},
        // Pinned along the diagonal: only the capture of the pinner.
        {"1b5k/2P5/8/4K3/8/8/8/8 w", {"c7b8q"}},
        // A rook checks along the eighth rank: b8 blocks it, g8 does not.
        {"K3r3/1P4P1/8/8/8/8/8/7k w", {"b7b8q"}},
        // The boxed-in queen on h8 stands behind the rook: it cannot take on
        // b8, so the promotion counts.
        {"4r2q/1P4pp/3k4/8/8/8/8/K7 w", {"b7b8q"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(std::string(c.fen) + " - - 0 1");
        EXPECT_EQ(Added(root.Root(), AddWhitePawnPromotions), c.added);
        // Moves already listed are not appended again.
        EXPECT_EQ(Added(root.Root(), AddWhitePawnPromotions, c.added), TList{});
    }
}

TEST(CandidateAdders, SixthRankAdvancesAndBatteries)
{
    // e7 and e8 touch the king on f8: the rook must guard both once the pawn has gone.
    TRootPosition guarded("5k2/8/4P3/8/8/8/8/4R1K1 w - - 0 1");
    EXPECT_EQ(Added(guarded.Root(), GenerateWhitePawnAdvances), TList{"e6e7"});
    TRootPosition unguarded("5k2/8/4P3/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(Added(unguarded.Root(), GenerateWhitePawnAdvances), TList{});
    // The bishop that would guard f7 is pinned to its king along the fourth rank.
    TRootPosition pinned("4k3/3N4/5P2/8/K1B4r/8/8/8 w - - 0 1");
    EXPECT_EQ(Added(pinned.Root(), GenerateWhitePawnAdvances), TList{});

    // The rook behind the knight can be taken by the bishop: it retreats
    // along the file, between the knight and itself and beyond.
    TRootPosition battery("4k3/8/8/8/4N1b1/8/4R3/K7 w - - 0 1");
    EXPECT_EQ(Added(battery.Root(), GenerateWhiteMoves3), (TList{"e2e3", "e2e1"}));
    TRootPosition safe("4k3/8/8/8/4N3/8/4R3/K7 w - - 0 1");
    EXPECT_EQ(Added(safe.Root(), GenerateWhiteMoves3), TList{});
    // In check there are no battery moves.
    TRootPosition check("4k3/8/8/8/4N1b1/8/4R3/K6r w - - 0 1");
    EXPECT_EQ(Added(check.Root(), GenerateWhiteMoves3), TList{});
}

TEST(CandidateAdders, EvasionsThatKeepTheAttack)
{
    // Only the block on f2 checks; no pawn can promote.
    TRootPosition block("5k2/8/8/8/3b4/8/R7/6K1 w - - 0 1");
    EXPECT_EQ(Added(block.Root(), GenerateWhiteMoves2), TList{"a2f2"});
    // With a pawn on b7 every way out keeps a checking promotion on b8.
    TRootPosition pawn("5k2/1P6/8/8/3b4/8/R7/6K1 w - - 0 1");
    const TList all = Added(pawn.Root(), GenerateWhiteMoves2);
    EXPECT_EQ(std::count(all.begin(), all.end(), "a2f2"), 1);
    EXPECT_EQ(all.size(), MovesAcceptedByMaker(pawn.Root()).size());
}

TEST(CandidateAdders, AgreeWithTheMoveMaker)
{
    int promotions = 0, added = 0;
    auto check = [&](TChessboard& node) {
        if (!node.IsWhiteToMove() || MayRefuseForMaterial(node))
            return;
        const std::vector<TMove> legal = MovesAcceptedByMaker(node);
        // Queen promotions: the legal ones, less those onto a square that a
        // boxed-in black queen covers, and none in double check.
        std::set<uint32_t> expected;
        for (const TMove& m : legal) {
            if ((m.m_flags & MOVE_PROMOTION_MASK) != KIND_QUEEN || node.m_whiteKingChecker == DOUBLE_CHECK)
                continue;
            uint8_t attackers[20];
            const int na = ListBlackPiecesReachingSquareExt(node, m.m_to & 7, m.m_to >> 3, attackers);
            bool bBoxedQueen = false;
            for (int i = 0; i < na; ++i)
                bBoxedQueen = bBoxedQueen || (node.m_squares[attackers[i] & 63] == BLACK_QUEEN &&
                                              HasBlackQueenAtMostTwoMoves(node, attackers[i] & 63));
            if (!bBoxedQueen)
                expected.insert(PackMove(m.m_from, m.m_to, KIND_QUEEN).AsWord());
        }
        TMove list[MOVE_LIST_SIZE];
        const uint8_t n = Unchanged(node, [&] { return AddWhitePawnPromotions(node, 0, list); });
        std::set<uint32_t> got;
        for (int i = 0; i < n; ++i)
            got.insert(list[i].AsWord());
        ASSERT_EQ(got.size(), n) << "a promotion twice";
        ASSERT_EQ(got, expected);
        promotions += n;

        std::vector<TAdder> adders = {GenerateWhitePawnAdvances, GenerateWhiteMoves3};
        if (node.m_whiteKingChecker != NO_CHECK)
            adders.push_back(GenerateWhiteMoves2);
        for (TAdder adder : adders) {
            TMove moves[MOVE_LIST_SIZE];
            const uint8_t first = Unchanged(node, [&] { return adder(node, 0, moves); });
            for (int i = 0; i < first; ++i) {
                const TMove m = moves[i];
                ASSERT_TRUE(std::find(legal.begin(), legal.end(), m) != legal.end()) << int(m.m_from) << "-" << int(m.m_to) << " " << ToFen(node, false);
                ASSERT_TRUE(std::find(moves, moves + i, m) == moves + i) << "twice";
            }
            ASSERT_EQ(adder(node, first, moves), first) << "appended again";
            added += first;
        }
    };
    uint32_t seed = 133;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 6, 80, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 1, 12, seed++, check);
    EXPECT_GT(promotions, 50);
    EXPECT_GT(added, 100);
}
