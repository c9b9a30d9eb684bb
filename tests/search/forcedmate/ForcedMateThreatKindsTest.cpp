// The threat kinds of the forced-mate search ("threat #1", "#1+", "#2"):
// their candidates hold every check and every threat a move-by-move brute
// force finds, and their search proves at least what a brute force over
// those moves proves and never more than the exhaustive oracle.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "search/ForcedMateFixtures.h"
#include "ForcedMateBruteForce.h"
#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "platform/TestTempDirectory.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/predicates/figures/NodePredicates.h"

using namespace test_support;

namespace {

// White's move made on child: a check, or a move after which a Black pass
// would be mated in one (kinds 3 and 4: the "#1+" test's check-then-mate
// part is not searched yet), in two as the plies allow (kind 5).  Every
// such move is among the kind's candidates.
bool IsThreatCandidate(int kind, TChessboard& child)
{
    if (child.m_blackKingChecker != NO_CHECK)
        return true;
    TChessboard& passed = board_scratch::MakePassChild(child, child.BlackKingSquare());
    if (OracleMatesWithin(passed, 1))
        return true;
    return kind == 5 && passed.m_shPliesLeft >= 3 && OracleMatesWithin(passed, 2);
}

// The search of a threat kind of n moves as the brute force sees it.
bool ThreatMateWithin(int kind, TChessboard& node, int n)
{
    return ffm_test::BruteForceMateWithin(node, n, [kind](const TChessboard&, TChessboard& child) {
        return IsThreatCandidate(kind, child);
    });
}

// One position at every depth up to n, in two variants of the registry:
// every mate the brute force proves is proved, and every mate proved is one.
void CheckAgainstBruteForce(const std::string& fen, int n)
{
    for (int m = 1; m <= n; ++m)
        for (uint8_t kind : {3, 4, 5}) {
        TSearchRoot position(fen, 2 * m - 1);
        TChessboard& root = position.Root();
        const bool expected = ThreatMateWithin(kind, root, m);
        for (TFFMSearchFn search : {FindFFMVariant(ffm_test::Variant(kind, 255, false, true, false, 9)), FindFFMVariant(ffm_test::Variant(kind, 1, true, true, false, 0x7fff))}) {
            ASSERT_NE(search, nullptr);
            const int8_t found = search(root, static_cast<uint16_t>(m));
            ASSERT_GE(found, expected ? 1 : 0) << fen << " in " << m << " kind " << int(kind);
            if (found == 1) {
                ASSERT_TRUE(OracleMatesWithin(root, m)) << fen << " in " << m;
            }
        }
    }
}

} // namespace

// The candidates hold every legal move the brute force admits (checks and
// the kind's threats), each candidate once and each legal but the captures
// the steps append untried (the move maker judges those); the filter also
// refuses many quiet moves that threaten nothing.
TEST(ForcedMateThreatKinds, CandidatesHoldTheChecksAndTheKindsThreats)
{
    const auto corpus = short_test::LoadCorpus();
    int quietThreats = 0, refused = 0;
    for (const auto& e : corpus) {
        TSearchRoot position(e.m_fen, 7);
        TChessboard& root = position.Root();
        for (int kind : {3, 4, 5}) {
            for (bool bFirstSet : {false, true}) {
                TMove list[256];
                const int count = GenerateFFMMovesForThreatKind(root, static_cast<uint8_t>(kind), bFirstSet, list);
                for (int i = 0; i < count; ++i) {
                    ASSERT_EQ(std::find(list, list + i, list[i]), list + i) << e.m_fen << " kind " << kind;
                    TChessboard& child = CopyToChildSlot(root);
                    TMove move = list[i];
                    if (!child.MakeWhiteMove(move))
                        ASSERT_NE(root.m_squares[list[i].m_to], EMPTY) << e.m_fen << " kind " << kind;
                }
                TMove moves[1024];
                const int total = GeneratePseudoLegalMoves(root, moves);
                for (int i = 0; i < total; ++i) {
                    TChessboard& child = CopyToChildSlot(root);
                    TMove move = moves[i];
                    if (!child.MakeWhiteMove(move))
                        continue;
                    const bool bQuiet = child.m_blackKingChecker == NO_CHECK && root.m_squares[moves[i].m_to] == EMPTY;
                    const bool bAdmitted = IsThreatCandidate(kind, child);
                    const bool bListed = std::find(list, list + count, moves[i]) != list + count;
                    if (bAdmitted) {
                        ASSERT_TRUE(bListed) << e.m_fen << " move " << i << " kind " << kind;
                    }
                    quietThreats += bAdmitted && bQuiet;
                    refused += bQuiet && !bListed;
                }
            }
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
    const TTestWorkingDirectory folder; // the searches with a log write it here
    for (const auto& c : cases)
        CheckAgainstBruteForce(c.fen, c.n);
}

// The corpus of mates in one to three and random crowded positions.
TEST(ForcedMateThreatKinds, AgreesWithBruteForceOnCorpusAndRandomPositions)
{
    const auto corpus = short_test::LoadCorpus();
    ASSERT_GT(corpus.size(), 100u);
    const TTestWorkingDirectory folder; // the searches with a log write it here
    for (const auto& e : corpus)
        if (e.m_nMoves <= 3)
            CheckAgainstBruteForce(e.m_fen, e.m_nMoves);
    std::mt19937 random(25);
    for (int i = 0; i < 200; ++i)
        CheckAgainstBruteForce(short_test::RandomCrowdedPosition(random, 2 + i % 3, i % 2 == 0, i % 4 == 0), 3);
}

// The same on a few thousand generated positions as mates in three.
TEST(ForcedMateThreatKindsLong, AgreesWithBruteForceOnGeneratedPositions)
{
    const TTestWorkingDirectory folder;
    std::mt19937 random(2523);
    for (int i = 0; i < 2000; ++i)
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
        ASSERT_GE(found, ThreatMateWithin(3, root, 4) ? 1 : 0) << e.m_fen;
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
        EXPECT_EQ(ThreatLevelOfKindAt(node, 5), c.bWide ? TThreatLevel::TwoPlus : TThreatLevel::Two);
        EXPECT_EQ(ThreatLevelOfKindAt(node, 6), TThreatLevel::TwoPlus);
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
    ASSERT_TRUE(RepeatsEarlierPositionExceptCapturedPawn(*back));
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

    // The deep pre-search of the depth-9 plan looks 13 plies ahead at both
    // widened nodes, and by its usual rule at the others.
    EXPECT_EQ(ffm_detail::ChoosePreSearchBound<TFFMInstanceParams{}>(*back, 17, back->m_shPliesLeft), 13);
    EXPECT_EQ(ffm_detail::ChoosePreSearchBound<TFFMInstanceParams{}>(*after, 17, after->m_shPliesLeft), 13);
    EXPECT_EQ(ffm_detail::ChoosePreSearchBound<TFFMInstanceParams{}>(plain.Root(), 17, plain.Root().m_shPliesLeft), 9);

    // The kind-3 search takes kind 5's list there, which is not its own.
    const auto same = [](TChessboard& n, uint8_t (*generate)(TChessboard&, TMove*), uint8_t (*other)(TChessboard&, TMove*)) {
        TMove a[256], b[256];
        const int na = generate(n, a);
        const int nb = other(n, b);
        return na == nb && std::equal(a, a + na, b);
    };
    const auto kind3 = [](TChessboard& n, TMove* list) { return GenerateFFMMovesForThreatKind(n, 3, false, list); };
    const auto kind5 = [](TChessboard& n, TMove* list) { return GenerateFFMMovesForThreatKind(n, 5, false, list); };
    // Kind 3 reads no repetition flag.
    const auto own3 = [](TChessboard& n, TMove* list) { return GenerateFFMCandidates<3>(n, list, false); };
    EXPECT_TRUE(same(*back, own3, kind5));
    EXPECT_FALSE(same(*back, own3, kind3));
    EXPECT_TRUE(same(plain.Root(), own3, kind3));
}

// The setting "add captures of fig.in bl.king neighborh.in FFM #2/#2+..."
// (the one field the dialog and the automatic set-up write) gives the
// candidates of kinds 5 to 9 White's captures of an undefended black officer
// next to the black king, and only while it is on.
TEST(ForcedMateThreatKinds, TheAddCapturesSettingReachesTheCandidates)
{
    TSearchRoot position("2N2B2/2N1r3/8/3nQ2R/1k6/8/2B5/R3K3 w Q - 0 1", 7);
    TChessboard& root = position.Root();
    TSolveState& st = SolveStateOf(root);
    // The queen's capture of the knight next to the king: pinned on the
    // e-file, it is appended untried, and no threat filter lists it.
    const TMove capture = MoveOf("e5d5");
    for (uint8_t kind : {5, 7, 9}) {
        TMove with[256], without[256];
        st.m_bFFMAddCaptures = 1;
        const int n = GenerateFFMMovesForThreatKind(root, kind, false, with);
        st.m_bFFMAddCaptures = 0;
        const int m = GenerateFFMMovesForThreatKind(root, kind, false, without);
        EXPECT_NE(std::find(with, with + n, capture), with + n) << int(kind);
        EXPECT_EQ(std::find(without, without + m, capture), without + m) << int(kind);
    }
}
