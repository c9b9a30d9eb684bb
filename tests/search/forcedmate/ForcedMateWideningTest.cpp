// The run-time choice of a kind's candidates, and the wider net of the
// checks-first kinds 0 to 2 at a node whose line came back to an earlier
// position.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/nodetests/RepetitionTest.h"
#include "board/predicates/figures/NodePredicates.h"

using namespace test_support;

namespace {

using TList = std::vector<TMove>;

TList Candidates(TChessboard& node, uint8_t (*generate)(TChessboard&, TMove*))
{
    TMove moves[256];
    return TList(moves, moves + generate(node, moves));
}

// The candidates of a compiled kind, told whether the node repeats a
// position as the searching node tells them.
TList Candidates(TChessboard& node, uint8_t (*generate)(TChessboard&, TMove*, bool))
{
    TMove moves[256];
    return TList(moves, moves + generate(node, moves, IsPositionRepeated(node, 8)));
}

template <bool kFirstSet>
TList ByKind(TChessboard& node, uint8_t kind, bool bRepeated)
{
    TMove moves[MOVE_LIST_SIZE];
    return TList(moves, moves + GenerateFFMMovesByKind<kFirstSet>(node, kind, moves, bRepeated));
}

// The generator of a kind and set, called directly.
template <bool kFirstSet>
TList Own(TChessboard& node, uint8_t kind, bool bRepeated)
{
    TMove moves[256];
    switch (kind) {
    case 0: return Candidates(node, &GenerateFFMMovesKind0);
    case 1:
    case 2: return TList(moves, moves + GenerateFFMMovesKind1Or2(node, kind, kFirstSet, moves, bRepeated));
    default: return TList(moves, moves + GenerateFFMMovesForThreatKind(node, std::min<uint8_t>(kind, 9), kFirstSet, moves));
    }
}

template <bool kFirstSet>
void CheckDispatch(const std::string& fen)
{
    // Five plies keep the deep kinds' threat searches short.
    TSearchRoot position(fen, 5);
    TChessboard& node = position.Root();
    for (bool bRepeated : {false, true}) {
        for (uint8_t kind = 0; kind <= 12; ++kind)
            EXPECT_EQ(ByKind<kFirstSet>(node, kind, bRepeated), Own<kFirstSet>(node, std::min<uint8_t>(kind, 9), bRepeated))
                << fen << " kind " << int(kind);
        TMove untouched[MOVE_LIST_SIZE];
        untouched[0] = MoveOf("a1a2");
        for (uint8_t kind : {13, 200, 255}) {
            EXPECT_EQ(GenerateFFMMovesByKind<kFirstSet>(node, kind, untouched, bRepeated), 0);
            EXPECT_EQ(untouched[0], MoveOf("a1a2"));
        }
    }
}

} // namespace

// Kinds 0 to 8 go to their own generator, 9 to 12 to kind 9's, the rest to
// none, in both generator sets; White in check included.
TEST(ForcedMateWidening, DispatchReachesTheKindsGenerator)
{
    std::vector<std::string> fens = {"7k/8/8/8/8/8/1p2R3/R2K4 w - - 0 1", "6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1",
                                     "4k3/8/8/8/8/8/3q4/4K2R w K - 0 1"};
    std::mt19937 random(2412);
    for (int i = 0; i < 4; ++i)
        fens.push_back(short_test::RandomCrowdedPosition(random, 2 + i % 3, i % 2 == 0, i % 4 == 0));
    for (const auto& fen : fens) {
        CheckDispatch<true>(fen);
        CheckDispatch<false>(fen);
    }
}

// The line takes the pawn b2 and comes back: at the returning node with 13
// plies or more left kinds 0 to 2 take the candidates of kind + 2; two plies
// on, with the return at the grandparent, those of kind + 1; with fewer than
// 13 plies left their own.
TEST(ForcedMateWidening, ChecksFirstKindsWidenAfterAReturningLine)
{
    const char* fen = "7k/8/8/8/8/8/1p2R3/R2K4 w - - 0 1";
    const std::vector<std::string> back = {"d1c2", "h8g8", "c2b2", "g8h8", "b2c1", "h8g8", "c1d1", "g8h8"};
    struct {
        int plies;       // at the root
        int extra;       // plies played after the return
        uint8_t widened; // over the node's own kind
    } cases[] = {{23, 0, 2}, {23, 2, 1}, {21, 0, 2}, {21, 2, 0}, {19, 0, 0}};
    for (const auto& c : cases) {
        TSearchRoot position(fen, c.plies);
        position.Context().m_state.m_pRootBoard = &position.Root();
        TChessboard* node = &position.Root();
        std::vector<std::string> line = back;
        if (c.extra)
            line.insert(line.end(), {"e2e3", "h8g8"});
        for (const auto& m : line) {
            node = PlayMove(*node, m);
            ASSERT_NE(node, nullptr) << m;
        }
        const bool bRepeated = IsPositionRepeated(*node, 8);
        const auto check = [&](uint8_t kind, TList got, TList own) {
            const uint8_t expected = static_cast<uint8_t>(kind + c.widened);
            EXPECT_EQ(got, expected == kind ? own : ByKind<false>(*node, expected, bRepeated))
                << c.plies << "/" << c.extra << " kind " << int(kind);
        };
        check(0, Candidates(*node, &GenerateFFMCandidates<0>), Own<false>(*node, 0, bRepeated));
        check(1, Candidates(*node, &GenerateFFMCandidates<1>), Own<false>(*node, 1, bRepeated));
        check(2, Candidates(*node, &GenerateFFMCandidates<2>), Own<false>(*node, 2, bRepeated));
        TList first = Candidates(*node, &GenerateFFMCandidates<2, true>);
        EXPECT_EQ(first, c.widened ? ByKind<true>(*node, 2 + c.widened, bRepeated) : Own<true>(*node, 2, bRepeated));
    }
    // The widened lists differ from the own ones here: the test sees the switch.
    TSearchRoot position(fen, 23);
    position.Context().m_state.m_pRootBoard = &position.Root();
    TChessboard* node = &position.Root();
    for (const auto& m : back)
        node = PlayMove(*node, m);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(Own<false>(*node, 1, false), Own<false>(*node, 3, false));
    EXPECT_NE(Own<false>(*node, 2, false), Own<false>(*node, 4, false));
}

// The earlier position may be one the line passed through, not the root:
// here the node two plies below the root, with the rook already on e3.
TEST(ForcedMateWidening, AReturnToANodeOfTheLineWidensToo)
{
    TSearchRoot position("7k/8/8/8/8/8/1p2R3/R2K4 w - - 0 1", 25);
    position.Context().m_state.m_pRootBoard = &position.Root();
    TChessboard* node = &position.Root();
    for (const char* m : {"e2e3", "h8g8", "d1c2", "g8h8", "c2b2", "h8g8", "b2c1", "g8h8", "c1d1", "h8g8"}) {
        node = PlayMove(*node, m);
        ASSERT_NE(node, nullptr) << m;
    }
    ASSERT_TRUE(RepeatsEarlierPositionExceptCapturedPawn(*node));
    EXPECT_EQ(Candidates(*node, &GenerateFFMCandidates<1>), ByKind<false>(*node, 3, IsPositionRepeated(*node, 8)));
}

// Eight knight checks have brought the line back to where it stood, a pawn
// down: the node repeats a position, and there the kind-2 search takes the
// threats of mate in two among its candidates.  That finds the quiet mate
// the same squares without the line leave unfound.
TEST(ForcedMateWidening, ARepeatedPositionWidensTheSearch)
{
    const char* const start = "5b1k/5pnp/7N/8/8/1B6/1Q6/K7 w - - 0 1";
    const char* const alone = "5b1k/6np/7N/8/8/1B6/1Q6/K7 w - - 0 1";
    TSearchRoot line(start, 21);
    TChessboard* node = &line.Root();
    for (int i = 0; i < 4; ++i)
        for (const char* m : {"h6f7", "h8g8", "f7h6", "g8h8"}) {
            node = PlayMove(*node, m);
            ASSERT_NE(node, nullptr) << m;
        }
    ASSERT_TRUE(IsPositionRepeated(*node, 8));
    TSearchRoot plain(alone, 5);
    ASSERT_TRUE(OracleMatesWithin(plain.Root(), 3));
    SolveStateOf(*node).m_nFFMKind = 2;
    SolveStateOf(plain.Root()).m_nFFMKind = 2;
    EXPECT_EQ((FindForcedMate<ffm_test::Variant(2, 255, false, false, false, 9)>(*node, 3)), 1);
    EXPECT_EQ((FindForcedMate<ffm_test::Variant(2, 255, false, false, false, 9)>(plain.Root(), 3)), 0);
}
