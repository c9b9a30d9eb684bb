// The kind-2 first try of the forced-mate kinds 7 to 9 and the counting
// node of their roots: when they run, and that what they prove is a mate.

#include "search/forcedmate/ForcedMateKind2PreTry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/main/LevelThreads.h"
#include "search/runtime/SearchProblem.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "settings/ProcessorCounts.h"

using namespace test_support;

namespace {

// The node after the moves of line played from the position, White to move.
TChessboard* PlayLine(TChessboard& root, const std::vector<std::string>& line)
{
    TChessboard* node = &root;
    for (const std::string& move : line) {
        node = PlayMove(*node, move);
        if (!node)
            return nullptr;
    }
    return node;
}

} // namespace

// The four conditions, each shut in turn: a node with a grandparent, White's
// last move took the black queen, the queen no promoted pawn (untraced two
// plies below the root), the heuristics fallback on.
TEST(ForcedMateKind2First, RunsOnlyAfterWhiteTookAnOriginalQueenWithTheFallbackOn)
{
    struct {
        const char* fen;
        std::vector<std::string> line;
        int playedOverride; // plies played claimed for the node; -1 the line's
        bool fallback, expected;
    } cases[] = {
        // White's first move took the queen.
        {"k7/8/8/3q4/8/8/6Q1/3R2K1 w - - 0 1", {"d1d5", "a8b8"}, -1, true, true},
        {"k7/8/8/3q4/8/8/6Q1/3R2K1 w - - 0 1", {"d1d5", "a8b8"}, -1, false, false},
        // A rook taken, a quiet move: no.
        {"k7/8/8/3r4/8/8/6Q1/3R2K1 w - - 0 1", {"d1d5", "a8b8"}, -1, true, false},
        {"k7/8/8/3q4/8/8/6Q1/3R2K1 w - - 0 1", {"d1d2", "a8b8"}, -1, true, false},
        // A queen promoted in the line and taken four plies down: no; the same
        // node counted as two plies down is not traced; a queen of the
        // position taken the same way is.
        {"7k/8/8/8/8/8/3p4/Q4RK1 w - - 0 1", {"g1h1", "d2d1q", "f1d1", "h8g8"}, -1, true, false},
        {"7k/8/8/8/8/8/3p4/Q4RK1 w - - 0 1", {"g1h1", "d2d1q", "f1d1", "h8g8"}, 2, true, true},
        {"7k/8/8/8/8/8/3q4/Q4RK1 w - - 0 1", {"g1h1", "d2d1", "f1d1", "h8g8"}, -1, true, true},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        TChessboard& root = position.Root();
        SolveStateOf(root).m_bEnableHeurFallback = c.fallback ? 1 : 0;
        EXPECT_FALSE(MayTryKind2First(root)) << c.fen;
        TChessboard* node = PlayLine(root, c.line);
        ASSERT_NE(node, nullptr) << c.fen;
        ASSERT_TRUE(node->IsWhiteToMove());
        if (c.playedOverride >= 0)
            node->m_shPliesAtRoot = static_cast<uint16_t>(node->m_shPliesLeft + c.playedOverride);
        EXPECT_EQ(MayTryKind2First(*node), c.expected) << c.fen << " after " << c.line.size() << " plies";
    }
}

namespace {

// The nodes two plies below the corpus positions (searched with `plies`)
// where White's first move took the black queen, White to move, the
// heuristics fallback on, at most `maxReplies` of each capture's replies.
template <class F>
int ForEachNodeAfterQueenCapture(int plies, int limit, int maxReplies, F&& visit)
{
    int nodes = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_fen.find('q') == std::string::npos)
            continue;
        TSearchRoot position(e.m_fen, plies);
        TChessboard& root = position.Root();
        SolveStateOf(root).m_bEnableHeurFallback = 1;
        TMove moves[1024];
        const int count = GeneratePseudoLegalMoves(root, moves);
        for (int i = 0; i < count && nodes < limit; ++i) {
            if (root.m_squares[moves[i].m_to] != BLACK_QUEEN)
                continue;
            TChessboard& child = CopyToChildSlot(root);
            TMove capture = moves[i];
            if (!child.MakeWhiteMove(capture))
                continue;
            TMove replies[1024];
            const int nReplies = GeneratePseudoLegalMoves(child, replies);
            for (int j = 0; j < nReplies && j < maxReplies && nodes < limit; ++j) {
                TChessboard& node = CopyToChildSlot(child);
                TMove reply = replies[j];
                if (node.MakeBlackMove(reply, false) != 1)
                    continue;
                ++nodes;
                visit(e.m_fen, node);
            }
        }
    }
    return nodes;
}

} // namespace

// Nodes right after White took the black queen, searched by kinds 7 to 9
// with the fallback on and off: every mate proved is one by the oracle, and
// the try never loses a mate the kind proves without it.
TEST(ForcedMateKind2First, ProvesOnlyMatesAfterTheQueenFell)
{
    int proved = 0;
    const int nodes = ForEachNodeAfterQueenCapture(9, 60, 8, [&](const std::string& fen, TChessboard& node) {
        TSolveState& st = SolveStateOf(node);
        ASSERT_TRUE(MayTryKind2First(node)) << fen;
        const bool mates = OracleMatesWithin(node, 3);
        for (uint8_t kind : {7, 8, 9}) {
            int8_t found[2];
            for (int fallback : {0, 1}) {
                st.m_bEnableHeurFallback = static_cast<uint8_t>(fallback);
                const TFFMSearchFn search = FindFFMVariant(ffm_test::Variant(kind, 255, false, true, false, 11));
                ASSERT_NE(search, nullptr);
                found[fallback] = search(node, 3);
                if (found[fallback] == 1) {
                    ++proved;
                    ASSERT_TRUE(mates) << fen << " kind " << int(kind);
                }
            }
            st.m_bEnableHeurFallback = 1;
            EXPECT_GE(found[1], found[0]) << fen << " kind " << int(kind);
        }
    });
    EXPECT_GT(nodes, 10);
    EXPECT_GT(proved, 0);
}


// The counting node of every family and depth group proves only mates, and
// the move it names is a key by the oracle; a group without a counting node
// and a family outside the axes throw.
TEST(ForcedMateCountNode, ProvesOnlyMatesAndNamesAKey)
{
    int proved = 0, named = 0;
    const int nodes = ForEachNodeAfterQueenCapture(7, 40, 6, [&](const std::string& fen, TChessboard& node) {
        const bool mates = OracleMatesWithin(node, 3);
        for (TVerifyHeuristics vh : FFM_VERIFY_HEURISTICS)
            for (TFFMDepthGroup depth : {TFFMDepthGroup::Depth11, TFFMDepthGroup::Unlimited}) {
                TMove key{};
                if (FindForcedMateCountNode(node, vh, depth, &key) != 1) {
                    EXPECT_EQ(key.m_from, key.m_to) << fen;
                    continue;
                }
                ++proved;
                ASSERT_TRUE(mates) << fen;
                if (key.m_from == key.m_to)
                    continue;
                ++named;
                TChessboard& child = CopyToChildSlot(node);
                TMove made = key;
                ASSERT_TRUE(child.MakeWhiteMove(made)) << fen;
                EXPECT_TRUE(OracleAllRepliesMated(child, 3)) << fen;
            }
    });
    EXPECT_GT(nodes, 10);
    EXPECT_GT(named, 0);
    EXPECT_GE(proved, named);
    TSearchRoot position("6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", 5);
    EXPECT_THROW(FindForcedMateCountNode(position.Root(), TVerifyHeuristics{2}, TFFMDepthGroup::Depth11, nullptr),
                 std::runtime_error);
    EXPECT_THROW(FindForcedMateCountNode(position.Root(), TVerifyHeuristics::WithoutOthers, TFFMDepthGroup::Depth9, nullptr),
                 std::runtime_error);
}

// The counting-node step of the runs of kinds 7 to 9 proves a first move
// only when the node was proved by that move: never a move the oracle
// refutes, and at most one move of a node.
TEST(ForcedMateCountNode, RootStepProvesOnlyTheMoveItProved)
{
    int steps = 0;
    ForEachNodeAfterQueenCapture(7, 25, 6, [&](const std::string& fen, TChessboard& node) {
        const std::vector<TMove> keys = OracleMatingKeys(node, 3);
        TMove moves[1024];
        const int count = GeneratePseudoLegalMoves(node, moves);
        int accepted = 0;
        for (int i = 0; i < count; ++i) {
            if (!ProvedByCountNode(node, moves[i], ffm_test::Variant(7, 0, false, true, false, 11)))
                continue;
            ++accepted;
            EXPECT_NE(std::find(keys.begin(), keys.end(), moves[i]), keys.end()) << fen;
        }
        EXPECT_LE(accepted, 1) << fen;
        steps += accepted;
    });
    EXPECT_GT(steps, 0);
}

// With two multithreading levels a counting node one White move below the
// top hands its candidates to workers running the same node (their records
// carry its mode); it answers as it does alone.
TEST(ForcedMateCountNode, ThreadLevelAnswersAsOneThread)
{
    NumberOfThreads.store(4);
    const uint64_t levelsBefore = g_nFFMThreadLevels.load();
    int compared = 0;
    ForEachNodeAfterQueenCapture(15, 12, 4, [&](const std::string& fen, TChessboard& node) {
        if (!OracleMatesWithin(node, 2))
            return;
        int8_t answers[2];
        for (int levels : {0, 2}) {
            ffm_test::TRegisterProblem registerProblem(15, levels);
            node.m_pProblem = &registerProblem.problem;
            answers[levels / 2] = FindForcedMateCountNode(node, TVerifyHeuristics::PartlyWithOthers, TFFMDepthGroup::Unlimited, nullptr);
            EXPECT_FALSE(registerProblem.problem.m_bSearchFailed.load()) << fen;
            node.m_pProblem = nullptr;
        }
        EXPECT_EQ(answers[0], answers[1]) << fen;
        ++compared;
    });
    EXPECT_GT(compared, 0);
    EXPECT_GT(g_nFFMThreadLevels.load(), levelsBefore);
}
