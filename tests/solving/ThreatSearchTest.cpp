// White's threats after a key and the unique-continuation test, each against
// the exhaustive oracle on the short mates of the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "SolvingFixtures.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/SpecialHeuristics.h"
#include "problems/BoardVerdicts.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/ProgressCallback.h"
#include "solving/ThreatSearch.h"
#include "support/MateOracle.h"

using namespace solving_test;
using namespace test_support;

namespace {

std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> Squares(const std::vector<TMove>& moves)
{
    std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> out;
    for (const TMove& m : moves)
        out.emplace_back(m.m_from, m.m_to, static_cast<uint8_t>(m.m_flags & 0x1F));
    std::sort(out.begin(), out.end());
    return out;
}

// The oracle's threat: after a Black pass, the White moves of the fewest
// moves that mate, up to min(plies, maxPlies); the plies and the moves.
std::pair<int, std::vector<TMove>> OracleThreat(TChessboard& blackToMove, int maxPlies)
{
    TChessboard& passed = board_scratch::MakePassChild(blackToMove, blackToMove.BlackKingSquare());
    for (int plies = 1; plies <= std::min<int>(maxPlies, passed.m_shPliesLeft); plies += 2) {
        std::vector<TMove> keys = OracleMatingKeys(passed, (plies + 1) / 2);
        if (!keys.empty())
            return {plies, keys};
    }
    return {0, {}};
}

// Black to move: some reply leaves White one key, and so on to the mate; a
// mated node has no reply and answers false.
bool OracleUniqueContinuation(TChessboard& node)
{
    TMove replies[1024];
    const int n = GeneratePseudoLegalMoves(node, replies);
    for (int i = 0; i < n; ++i) {
        TChessboard* child = Play(node, replies[i], false);
        if (!child)
            continue;
        const std::vector<TMove> keys = OracleMatingKeys(*child, (child->m_shPliesLeft + 1) / 2);
        if (keys.size() != 1)
            continue;
        if (child->m_shPliesLeft == 1)
            return true;
        TChessboard* after = Play(*child, keys.front(), true);
        if (after && OracleUniqueContinuation(*after))
            return true;
    }
    return false;
}

} // namespace

// After the key of each short mate the threat found is the oracle's: the same
// length and the same moves, and nothing recorded at any other length.
TEST(ThreatSearch, ThreatAfterTheKeyIsTheOraclesShortestMateAfterAPass)
{
    TCorpusProblems problems;
    const std::vector<TShortMate> cases = problems.ShortMates(16, 2, 4);
    ASSERT_GE(cases.size(), 10u);
    size_t withThreat = 0;
    for (const auto& [problem, start, n, fen] : cases) {
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        ASSERT_FALSE(keys.empty()) << fen;
        TChessboard* afterKey = Play(start, keys.front(), true);
        ASSERT_NE(afterKey, nullptr);
        TThreatMap threats;
        const int count = FindThreatsAfterWhiteMove(start, keys.front(), threats);
        if (EvaluateAfterMove(*afterKey, false) != VERDICT_NONE || afterKey->m_blackKingChecker >= 0) {
            EXPECT_EQ(count, 0) << fen;
            EXPECT_TRUE(threats.empty()) << fen;
            continue;
        }
        const auto [plies, expected] = OracleThreat(*afterKey, 7);
        EXPECT_EQ(count, static_cast<int>(expected.size())) << fen;
        if (plies == 0) {
            EXPECT_TRUE(threats.empty()) << fen;
            continue;
        }
        ++withThreat;
        ASSERT_EQ(threats.size(), 1u) << fen;
        EXPECT_EQ(threats.begin()->first, plies) << fen;
        std::vector<TMove> found;
        for (const TThreatRecord& r : threats.begin()->second) {
            found.push_back(r.m_move);
            EXPECT_FALSE(r.m_sText.empty());
        }
        EXPECT_EQ(Squares(found), Squares(expected)) << fen;
    }
    EXPECT_GT(withThreat, 3u) << "the corpus keys mostly threaten";
}

// A small fixture for each edge: a threat of mate in one is recorded at one
// ply only; Black in check has no threat; a key that mates has none; the
// depth asked is lowered below the plies that remain.
TEST(ThreatSearch, EdgesOfTheThreatSearch)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n"
                         "1 #3\n{\n  FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n"
                         "2 #2\n{\n  FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    auto start = [&](uint32_t number) -> TChessboard& { return PreparedStart(collection, number); };
    TChessboard& three = start(1);
    // 1. Rb1-b7: Rb7-b8 mates at once, and nothing is searched deeper.
    TThreatMap threats;
    EXPECT_EQ(FindThreatsAfterWhiteMove(three, PackMove(1, 49), threats), 1);
    ASSERT_EQ(threats.size(), 1u);
    EXPECT_EQ(threats.begin()->first, 1);
    EXPECT_EQ(threats.begin()->second.front().m_move.m_from, 49);
    EXPECT_EQ(threats.begin()->second.front().m_move.m_to, 57);
    EXPECT_EQ(threats.begin()->second.front().m_sText, "Rb7-b8");
    // 1. Rb1-b8 mates: no threat.
    threats.clear();
    EXPECT_EQ(FindThreatsAfterWhiteMove(three, PackMove(1, 57), threats), 0);
    EXPECT_TRUE(threats.empty());
    // Nor a unique continuation: the mated side has no reply to go on from.
    EXPECT_FALSE(HasUniqueContinuationAfterMove(three, PackMove(1, 57)));

    // Black in check: no threat is computed.
    TChessboard& two = start(2);
    TChessboard* inCheck = Play(two, PackMove(1, 7), true); // Rb1-h1+
    ASSERT_NE(inCheck, nullptr);
    ASSERT_GE(inCheck->m_blackKingChecker, 0);
    EXPECT_EQ(FindThreats(*inCheck, 7, threats), 0);
    EXPECT_TRUE(threats.empty());

    // Two plies left after the move: a depth of nine is searched at one ply.
    TChessboard* waiting = Play(two, PackMove(1, 49), true);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(FindThreats(*waiting, 9, threats), 1);
    ASSERT_EQ(threats.size(), 1u);
    EXPECT_EQ(threats.begin()->first, 1);
}

// The unique-continuation test agrees with the oracle after every first move
// of the short mates.
TEST(ThreatSearch, UniqueContinuationAgreesWithTheOracle)
{
    TCorpusProblems problems;
    const std::vector<TShortMate> cases = problems.ShortMates(8);
    ASSERT_GE(cases.size(), 6u);
    size_t unique = 0, notUnique = 0;
    for (const auto& [problem, start, n, fen] : cases) {
        TMove moves[1024];
        const int count = std::min(GeneratePseudoLegalMoves(start, moves), 12);
        for (int i = 0; i < count; ++i) {
            TChessboard* after = Play(start, moves[i], true);
            if (!after)
                continue;
            const bool bExpected = OracleUniqueContinuation(*after);
            EXPECT_EQ(HasUniqueContinuationAfterMove(start, moves[i]), bExpected) << fen << " move " << i;
            ++(bExpected ? unique : notUnique);
        }
    }
    EXPECT_GT(unique, 0u);
    EXPECT_GT(notUnique, 0u);
}

namespace {

// A user's stop, given as soon as a solve reports its first progress.
void StopAtFirstProgress(TChessboard* node, uint64_t)
{
    if (node && node->m_pProblem)
        node->m_pProblem->m_nCommand.store(CMD_STOP);
}

} // namespace

// After 1. Rc1 each Black reply leaves White two mates (Rch1 and Rbh2): no
// continuation is unique.  A solve stopped after its first mating move has
// found one key of two; taking that for the only key would claim a unique
// continuation that no solve proved.
TEST(ThreatSearch, AStoppedSolveProvesNoUniqueContinuation)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2\n{\n  FEN: 7k/p4K2/8/8/8/8/1R6/1R6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    const TMove move = PackMove(1, 2); // Rb1-c1
    TChessboard* after = Play(start, move, true);
    ASSERT_NE(after, nullptr);
    ASSERT_FALSE(OracleUniqueContinuation(*after));
    EXPECT_FALSE(HasUniqueContinuationAfterMove(start, move));
    bool bUnique = true;
    {
        // The stopping callback and the stop go again whatever happens here,
        // so that no later test runs with them.
        struct TRestore {
            TChessProblem& problem;
            ~TRestore()
            {
                g_pProgressCallback.store(nullptr);
                problem.m_nCommand.store(CMD_RUN);
            }
        } restore{problem};
        g_pProgressCallback.store(&StopAtFirstProgress);
        bUnique = HasUniqueContinuationAfterMove(start, move);
        EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP) << "the solves were stopped";
    }
    EXPECT_FALSE(bUnique);
}

// The threat search stores through the problem's temporary register, which
// it first sizes for the problem's depth and keeps its entries.
TEST(ThreatSearch, TheTemporaryRegisterIsSizedForTheProblem)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #8\n{\n  FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    ASSERT_NE(problem.m_TempRegister.get(), nullptr);
    TAggregatedTemporaryChessboardRegister& reg = *problem.m_TempRegister.get();
    const uint32_t want = TemporaryRegisterHashSize(start.m_shPliesAtRoot);
    reg.SetHashTableSize(want / 2, true);
    ASSERT_EQ(reg.m_hashTable.m_nBuckets, want / 2);
    TThreatMap threats;
    EXPECT_GT(FindShortestMatingMoves(start, 3, threats), 0);
    EXPECT_EQ(reg.m_hashTable.m_nBuckets, want);
}

// Threats are mates the short solvers prove, so none is longer than nine
// plies: a deeper one could only be claimed untested.  With the black king
// in the middle a rook and king need more than six moves, and no move is
// listed however many plies are asked for.
TEST(ThreatSearch, NoThreatIsClaimedBeyondTheShortSolvers)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #8\n{\n  FEN: 8/8/8/3k4/8/8/8/R3K3\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    EXPECT_TRUE(OracleMatingKeys(start, 6).empty());
    TThreatMap threats;
    EXPECT_EQ(FindShortestMatingMoves(start, 15, threats), 0);
    EXPECT_TRUE(threats.empty());
}

// The block-pawns heuristic refuses a7's steps: after b3 or b4 Black has no
// reply the node admits and is not in check, which is no mate.
TEST(ThreatSearch, RepliesAllRefusedWithoutCheckAreNoMate)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2\n{\n  FEN: 5N1k/p4K2/8/8/8/8/1P6/8\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    ASSERT_EQ(start.m_shPliesLeft, 3);
    start.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
    start.m_pContext->Fields().m_nBlockPawnsPly = 2;
    TThreatMap threats;
    EXPECT_EQ(FindShortestMatingMoves(start, 3, threats), 0);
    EXPECT_TRUE(threats.empty());
}
