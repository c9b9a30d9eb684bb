// The threat kinds of the forced-mate search ("threat #1", "#1+", "#2"):
// their candidates against a move-by-move brute force, and their search
// against a brute force of the same candidate rule and against the
// exhaustive oracle.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "ForcedMateBruteForce.h"
#include "ShortTestSupport.h"
#include "board/BoardScratch.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// White to move: a legal check after which every legal reply is met by a
// mate in one.
bool OracleCheckThenMateInOne(TChessboard& node)
{
    if (node.m_shPliesLeft < 3)
        return false;
    TMove moves[1024];
    const int count = GeneratePseudoLegalMoves(node, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (child.MakeWhiteMove(move) && child.m_blackKingChecker != NO_CHECK && OracleAllRepliesMated(child, 2))
            return true;
    }
    return false;
}

// White's move made on child: the kind admits it when White was in check,
// when it checks, or when White would reach the kind's threat after a Black
// pass: a mate in one (kind 3), that or a check then mate in one (kind 4),
// a mate in two as the plies allow (kind 5).
bool IsThreatCandidate(int kind, const TChessboard& node, TChessboard& child)
{
    if (node.m_whiteKingChecker != NO_CHECK || child.m_blackKingChecker != NO_CHECK)
        return true;
    TChessboard& passed = board_scratch::MakePassChild(child, child.BlackKingSquare());
    if (OracleMatesWithin(passed, 1))
        return true;
    if (kind == 4)
        return OracleCheckThenMateInOne(passed);
    if (kind == 5)
        return passed.m_shPliesLeft >= 3 && OracleMatesWithin(passed, 2);
    return false;
}

// The search of a threat kind of n moves as the brute force sees it.
bool ThreatMateWithin(int kind, TChessboard& node, int n)
{
    return ffm_test::BruteForceMateWithin(node, n, [kind](const TChessboard& parent, TChessboard& child) {
        return IsThreatCandidate(kind, parent, child);
    });
}

// One position at every depth up to n, in two variants of the registry: the
// answer is the brute force's, and every mate proved is a mate.
void CheckAgainstBruteForce(const std::string& fen, int n)
{
    for (int m = 1; m <= n; ++m)
        for (uint8_t kind : {3, 4, 5}) {
        TSearchRoot position(fen, 2 * m - 1);
        TChessboard& root = position.Root();
        const bool expected = ThreatMateWithin(kind, root, m);
        for (TFFMSearchFn search : {FindFFMVariant({kind, 255, false, true, false, 9}), FindFFMVariant({kind, 1, true, true, false, 0x7fff})}) {
            ASSERT_NE(search, nullptr);
            const int8_t found = search(root, static_cast<uint16_t>(m));
            ASSERT_EQ(found, expected ? 1 : 0) << fen << " in " << m << " kind " << int(kind);
            if (found == 1) {
                ASSERT_TRUE(OracleMatesWithin(root, m)) << fen << " in " << m;
            }
        }
    }
}

} // namespace

// The candidates are exactly the legal moves the brute force admits, in
// generation order: checks and the kind's threats, every evasion when White
// is in check, never a quiet move that threatens nothing.
TEST(ForcedMateThreatKinds, CandidatesAreChecksAndTheKindsThreats)
{
    const auto corpus = short_test::LoadCorpus();
    int quietThreats = 0, refused = 0;
    for (const auto& e : corpus) {
        // The admission test plays three plies below the node: the search
        // generates candidates only where four plies or more remain.
        TSearchRoot position(e.m_fen, 7);
        TChessboard& root = position.Root();
        for (int kind : {3, 4, 5}) {
        TMove list[256];
        const int count = kind == 3 ? GenerateFFMMovesKind3(root, list)
                          : kind == 4 ? GenerateFFMMovesKind4(root, list)
                                      : GenerateFFMMovesKind5(root, list);
        TMove moves[1024];
        const int total = GeneratePseudoLegalMoves(root, moves);
        int next = 0;
        for (int i = 0; i < total; ++i) {
            TChessboard& child = CopyToChildSlot(root);
            TMove move = moves[i];
            if (!child.MakeWhiteMove(move))
                continue;
            const bool bAdmitted = IsThreatCandidate(kind, root, child);
            const bool bListed = std::find(list, list + count, moves[i]) != list + count;
            ASSERT_EQ(bListed, bAdmitted) << e.m_fen << " move " << i << " kind " << kind;
            refused += !bAdmitted;
            quietThreats += bAdmitted && root.m_whiteKingChecker == NO_CHECK && child.m_blackKingChecker == NO_CHECK;
            if (bListed)
                ++next;
        }
        ASSERT_EQ(next, count) << e.m_fen;
        }
    }
    EXPECT_GT(quietThreats, 50);
    EXPECT_GT(refused, 500);
}

// A quiet key threatening mate in one (the kind's reason to be), a
// stalemating "threat" that is no mate, and White in check.
TEST(ForcedMateThreatKinds, QuietThreatKeysStalemateAndCheck)
{
    struct {
        const char* fen;
        int n;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", 3},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 3},
        {"k7/2K5/8/1Q6/8/8/8/8 w - - 0 1", 3},
        {"4k3/8/8/8/8/8/4r3/4KR2 w - - 0 1", 3},
    };
    for (const auto& c : cases)
        CheckAgainstBruteForce(c.fen, c.n);
}

// The corpus of mates in one to three and random crowded positions.
TEST(ForcedMateThreatKinds, AgreesWithBruteForceOnCorpusAndRandomPositions)
{
    const auto corpus = short_test::LoadCorpus();
    ASSERT_GT(corpus.size(), 100u);
    for (const auto& e : corpus)
        if (e.m_nMoves <= 3)
            CheckAgainstBruteForce(e.m_fen, e.m_nMoves);
    std::mt19937 random(25);
    for (int i = 0; i < 200; ++i)
        CheckAgainstBruteForce(short_test::RandomCrowdedPosition(random, 2 + i % 3, i % 2 == 0, i % 4 == 0), 3);
}

// The position test's short search is the kind-3 search: it proves the
// corpus's mates in up to four moves that the brute force proves, and only
// real ones.
TEST(ForcedMateKind3Long, PositionTestSearchFindsThreatMates)
{
    int proved = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        TSearchRoot position(e.m_fen, 7);
        TChessboard& root = position.Root();
        const int8_t found = FindForcedMateForPositionTest(root);
        ASSERT_EQ(found, ThreatMateWithin(3, root, 4) ? 1 : 0) << e.m_fen;
        if (found == 1) {
            ++proved;
            ASSERT_TRUE(OracleMatesWithin(root, 4)) << e.m_fen;
        }
    }
    EXPECT_GT(proved, 30);
}

// Kind 5 widens its threat to a mate in three only near the root of a long
// problem: a #12 (23 plies) in its first five plies, never a #11.
TEST(ForcedMateThreatKinds, Kind5WidensItsThreatOnlyNearTheRootOfALongProblem)
{
    struct {
        uint16_t pliesAtRoot, pliesLeft;
        bool bWide;
    } cases[] = {
        {23, 23, true}, {23, 19, true}, {23, 18, true}, {23, 17, false}, {23, 5, false},
        {21, 21, false}, {21, 17, false}, {25, 21, true}, {25, 19, false},
    };
    TSearchRoot position("6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", 5);
    TChessboard& node = position.Root();
    for (const auto& c : cases) {
        node.m_shPliesAtRoot = c.pliesAtRoot;
        node.m_shPliesLeft = c.pliesLeft;
        EXPECT_EQ(UsesMateInTwoPlusThreat(node), c.bWide) << c.pliesAtRoot << " " << c.pliesLeft;
    }
}

// A threat kind widens its candidates after a line that took a pawn by the
// black king and came back: two kinds up at the node that returns, one kind
// up two plies later, never past kind 9, and only with 13 plies or more left.
TEST(ForcedMateThreatKinds, ThreatKindsWidenTheirCandidatesAfterAReturningLine)
{
    const char* fen = "7k/8/8/8/8/8/1p2R3/R2K4 w - - 0 1";
    const std::initializer_list<const char*> circle = {"d1c2", "h8g8", "c2b2", "g8h8", "b2c1", "h8g8", "c1d1", "g8h8"};
    const auto play = [](TChessboard& root, std::initializer_list<const char*> moves) {
        TChessboard* node = &root;
        for (const char* m : moves)
            if (node)
                node = PlayMove(*node, m);
        return node;
    };
    TSearchRoot deep(fen, 23), shallow(fen, 19), plain(fen, 23);
    deep.Context().m_state.m_pRootBoard = &deep.Root();
    shallow.Context().m_state.m_pRootBoard = &shallow.Root();
    TChessboard* back = play(deep.Root(), circle);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->RepeatsEarlierPositionExceptCapturedPawn());
    TChessboard* after = play(*back, {"e2e3", "h8g8"}); // 13 plies left, its grandparent returned
    TChessboard* late = play(shallow.Root(), circle);   // returned with 11 plies left
    ASSERT_NE(after, nullptr);
    ASSERT_NE(late, nullptr);

    struct {
        TChessboard* node;
        uint8_t kind, chosen;
    } cases[] = {
        {back, 3, 5}, {back, 4, 6}, {back, 5, 7}, {back, 8, 9}, {back, 9, 9},
        {after, 3, 4}, {after, 5, 6}, {after, 9, 9},
        {late, 3, 3}, {late, 7, 7}, {&plain.Root(), 3, 3}, {&plain.Root(), 6, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFFMThreatKind(*c.node, c.kind), c.chosen) << int(c.kind) << " at " << c.node->m_shPliesLeft;

    // The kind-3 search takes kind 5's list there, which is not its own.
    const auto same = [](TChessboard& n, uint8_t (*generate)(TChessboard&, TMove*), uint8_t (*other)(TChessboard&, TMove*)) {
        TMove a[256], b[256];
        const int na = generate(n, a);
        const int nb = other(n, b);
        return na == nb && std::equal(a, a + na, b);
    };
    EXPECT_TRUE(same(*back, &GenerateFFMCandidates<3>, &GenerateFFMMovesKind5));
    EXPECT_FALSE(same(*back, &GenerateFFMCandidates<3>, &GenerateFFMMovesKind3));
    EXPECT_TRUE(same(plain.Root(), &GenerateFFMCandidates<3>, &GenerateFFMMovesKind3));
}
