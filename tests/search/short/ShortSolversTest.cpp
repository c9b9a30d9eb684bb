#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "search/ShortTestSupport.h"
#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/search/ShortMateKeys.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/nodetests/RegisterKey.h"

using namespace test_support;

namespace {

// Calls visit(grandchild) for up to `limit` positions two plies below the
// root, in generation order.
template <class F>
void ForGrandchildren(TChessboard& root, int limit, F&& visit)
{
    TMove moves[1024];
    const int n = GeneratePseudoLegalMoves(root, moves);
    int seen = 0;
    for (int i = 0; i < n && seen < limit; ++i) {
        TChessboard& child = CopyToChildSlot(root);
        if (!child.MakeWhiteMove(moves[i]))
            continue;
        TMove replies[1024];
        const int k = GeneratePseudoLegalMoves(child, replies);
        for (int j = 0; j < k && seen < limit; ++j) {
            TChessboard& g = CopyToChildSlot(child);
            if (g.MakeBlackMove(replies[j], false) != BLACK_MOVE_MADE)
                continue;
            ++seen;
            visit(g);
        }
    }
}

// A problem with a temporary register of its own, linked to the position.
struct TRegisteredPosition {
    std::unique_ptr<TSearchProblem> m_pProblem = std::make_unique<TSearchProblem>();
    std::unique_ptr<TSearchRoot> m_pPosition;

    TRegisteredPosition(const std::string& fen, int plies, int pliesAtRoot)
    {
        m_pPosition = std::make_unique<TSearchRoot>(fen, plies);
        m_pProblem->m_TempRegister = CreateProblemTemporaryRegister(*m_pProblem);
        m_pProblem->m_TempRegister->SetHashTableSize(1 << 12, false);
        TChessboard& root = m_pPosition->Root();
        root.m_pProblem = m_pProblem.get();
        root.m_shPliesAtRoot = static_cast<uint16_t>(pliesAtRoot);
    }
    TChessboard& Root() { return m_pPosition->Root(); }
    TRegisterDepthWord Entry()
    {
        return m_pProblem->m_TempRegister->GetDepthWord(Root().m_squares);
    }
};

} // namespace

// Mates in two and three at the nodes two plies below the corpus roots.
TEST(ShortSolvers, MateInTwoAndThreeAgreeWithOracleInsideCorpusProblems)
{
    int two = 0, three = 0, mates = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves == 3) {
            TSearchRoot position(e.m_fen, 5);
            ForGrandchildren(position.Root(), 60, [&](TChessboard& g) {
                const bool oracle = OracleMatesWithin(g, 2);
                EXPECT_EQ(FindMateInTwo(g), oracle) << e.m_fen;
                ++two;
                mates += oracle;
            });
        } else if (e.m_nMoves == 4) {
            TSearchRoot position(e.m_fen, 7);
            ForGrandchildren(position.Root(), 6, [&](TChessboard& g) {
                const bool oracle = OracleMatesWithin(g, 3);
                EXPECT_EQ(FindMateInThree(g), oracle) << e.m_fen;
                ++three;
                mates += oracle;
            });
        }
    }
    EXPECT_GT(two, 800);
    EXPECT_GT(three, 300);
    EXPECT_GT(mates, 200);
}

// Nodes with more plies than a solver takes are searched to its own depth.
TEST(ShortSolvers, SolversCapTheirDepth)
{
    // Mate in two, not in one: the mate-in-one test says no whatever the plies.
    const char* fen = "8/8/8/8/8/8/4QRb1/R3K2k w Q - 0 1";
    TSearchRoot deep(fen, 9);
    TChessboard& root = deep.Root();
    EXPECT_FALSE(FindMateInOne(root));
    EXPECT_TRUE(FindMateInTwo(root));
    EXPECT_TRUE(FindMateInThree(root));
    EXPECT_TRUE(FindMateInFour(root));
    EXPECT_EQ(root.m_shPliesLeft, 9);
    // A #3 is no mate within two moves at any depth of the node.
    TSearchRoot three("1r5k/4NP1b/7K/8/6R1/8/8/8 w - - 0 1", 9);
    EXPECT_FALSE(FindMateInTwo(three.Root()));
    EXPECT_TRUE(FindMateInThree(three.Root()));
}

TEST(ShortSolvers, StalemateIsNoMate)
{
    // Kf7 with Qg5: Qg6 and Qh6 would stalemate or allow escapes; the only
    // mates are queen checks along the edge, which the oracle confirms.
    TSearchRoot position("7k/5K2/8/6Q1/8/8/8/8 w - - 0 1", 3);
    TChessboard& root = position.Root();
    EXPECT_EQ(short_test::KeyTexts(ListShortMateKeys(root, 1)), short_test::KeyTexts(OracleMatingKeys(root, 1)));
    EXPECT_TRUE(FindMateInOne(root));
    // Only stalemating moves and no mate: Qg6 is the trap.
    TSearchRoot trap("7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 3);
    const auto keys = short_test::KeyTexts(ListShortMateKeys(trap.Root(), 1));
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "g1g6"), keys.end());
    // Black to move: the White tests answer no.
    TSearchRoot black("7k/8/5K2/8/8/8/8/6Q1 b - - 0 1", 2);
    EXPECT_FALSE(FindMateInOne(black.Root()));
    EXPECT_FALSE(FindMateInTwo(black.Root()));
    EXPECT_FALSE(FindMateInOneWithMove(black.Root()));
}

// The side to move follows the parity of the plies left: a node with four
// plies left has Black to move, and the mate searches of White answer no for
// it.  Searched as White's mate in two on a copy with three plies, the node
// would let White move twice running: Black takes the queen and no mate
// follows, while White to move mates at once (Qg7#).
TEST(ShortSolvers, ANodeWithFourPliesLeftIsNotSearchedForWhite)
{
    const char* placement = "7k/8/5K2/8/8/8/8/r5Q1";
    TSearchRoot black(std::string(placement) + " b - - 0 1", 4);
    ASSERT_FALSE(black.Root().IsWhiteToMove());
    EXPECT_FALSE(OracleAllRepliesMated(black.Root(), 3));
    EXPECT_FALSE(FindMateInThree(black.Root()));
    EXPECT_FALSE(FindMateInFour(black.Root()));
    TSearchRoot white(std::string(placement) + " w - - 0 1", 3);
    EXPECT_TRUE(OracleMatesWithin(white.Root(), 1));
    EXPECT_TRUE(FindMateInThree(white.Root()));
}

TEST(ShortSolvers, QuickerMateInstancesSearchWithinTheirBound)
{
    TSearchRoot position("1r5k/4NP1b/7K/8/6R1/8/8/8 w - - 0 1", 9);
    TChessboard& root = position.Root();
    const TChessboard before = root;
    EXPECT_EQ(LookForQuickerMate<1>(root), 0);
    EXPECT_EQ(LookForQuickerMate<3>(root), 0);
    EXPECT_EQ(LookForQuickerMate<5>(root), 1);
    EXPECT_EQ(LookForQuickerMate<9>(root), 1);
    EXPECT_EQ(std::memcmp(&before, &root, sizeof root), 0);
}

// The temporary register answers and learns only at roots of more than 9
// plies, at complete keys and while no stop, abort or suppression applies.
TEST(ShortSolvers, RegisterStoresOnlyWhenAllowed)
{
    const char* mateInThree = "1r5k/4NP1b/7K/8/6R1/8/8/8 w - - 0 1";
    {
        TRegisteredPosition p(mateInThree, 5, 9);
        EXPECT_TRUE(FindMateInThree(p.Root()));
        EXPECT_EQ(p.Entry(), 0u) << "a root of 9 plies stores nothing";
    }
    {
        TRegisteredPosition p(mateInThree, 5, 11);
        EXPECT_TRUE(FindMateInThree(p.Root()));
        EXPECT_EQ(MateDepth(p.Entry()), 5);
        EXPECT_FALSE(FindMateInTwo(p.Root()));
        EXPECT_EQ(NoMateDepth(p.Entry()), 3);
    }
    {
        TRegisteredPosition p(mateInThree, 5, 11);
        p.m_pProblem->Cancel();
        EXPECT_TRUE(FindMateInThree(p.Root()));
        EXPECT_EQ(p.Entry(), 0u) << "nothing is stored after a stop for all";
    }
    {
        TRegisteredPosition p(mateInThree, 5, 11);
        SolveStateOf(p.Root()).m_nAbortLevel.Set(2);
        EXPECT_TRUE(FindMateInThree(p.Root()));
        EXPECT_EQ(p.Entry(), 0u);
        SolveStateOf(p.Root()).m_nAbortLevel.Set(0);
        SolveStateOf(p.Root()).m_nSuppressRegisterStore.Set(1);
        EXPECT_TRUE(FindMateInThree(p.Root()));
        EXPECT_EQ(p.Entry(), 0u);
    }
    {
        // An entry answers at once: a planted mate is believed.
        TRegisteredPosition p("7k/8/8/8/8/8/8/K7 w - - 0 1", 5, 11);
        p.m_pProblem->m_TempRegister->Store(5, p.Root(), true);
        EXPECT_TRUE(FindMateInThree(p.Root()));
    }
}

TEST(ShortSolvers, RegisterKeyIsIncompleteWithOpenRights)
{
    // After the double step d7-d5 with a white pawn on e5.
    TSearchRoot enPassant("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", 5);
    EXPECT_FALSE(IsRegisterKeyComplete(enPassant.Root()));
    TSearchRoot noTaker("4k3/8/8/3p4/8/8/8/4K3 w - d6 0 2", 5);
    EXPECT_TRUE(IsRegisterKeyComplete(noTaker.Root()));
    // King and rook at home but the right is gone: not the key the squares suggest.
    TSearchRoot noRight("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 5);
    EXPECT_FALSE(IsRegisterKeyComplete(noRight.Root()));
    TSearchRoot right("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 5);
    EXPECT_TRUE(IsRegisterKeyComplete(right.Root()));
}

// The recording solvers leave the mate in one they found last.
TEST(ShortSolvers, RecordingSolversLeaveTheMatingMove)
{
    // Only 0-0 mates: the king's steps off the first rank are blocked.
    TSearchRoot castling("8/8/8/8/8/5N2/1ppPPP2/1nk1K2R w K - 0 1", 3);
    TChessboard& root = castling.Root();
    TSolveState& state = SolveStateOf(root);
    state.m_moveMateFound = PackMove(1, 2, 0, 77);
    ASSERT_TRUE(FindMateInOneRecordingMove(root));
    EXPECT_EQ(state.m_moveMateFound.m_from, 4);
    EXPECT_EQ(state.m_moveMateFound.m_to, 6);
    EXPECT_EQ(state.m_moveMateFound.m_flags, 0);
    EXPECT_EQ(state.m_moveMateFound.m_score, 77) << "castling keeps the score byte";

    // The first White move that succeeds mates at once (Ra2-Ra7 each allow a
    // flight square, met by the first reply): no mate in one was found, so
    // nothing is recorded.
    TSearchRoot atOnce("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
    TSolveState& s2 = SolveStateOf(atOnce.Root());
    s2.m_moveMateFound = PackMove(9, 9);
    ASSERT_TRUE(FindMateInTwoRecordingMove(atOnce.Root()));
    EXPECT_EQ(MoveToCoordinates(s2.m_moveMateFound), "b2b2");

    // A real mate in two: the move recorded mates the position after the
    // last answered reply.
    TSearchRoot two("8/8/8/8/8/8/4QRb1/R3K2k w Q - 0 1", 3);
    EXPECT_FALSE(FindMateInOneRecordingMove(two.Root()));
    SolveStateOf(two.Root()).m_moveMateFound = PackMove(9, 9);
    EXPECT_TRUE(FindMateInTwoRecordingMove(two.Root()));
    EXPECT_NE(MoveToCoordinates(SolveStateOf(two.Root()).m_moveMateFound), "b2b2");
}

// A mating check: at once with one ply, or a check Black cannot take after
// which every reply allows a mate in one.
TEST(ShortSolvers, MateInOneWithMoveRecordsTheFirstMatingCheck)
{
    TSearchRoot one("7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 1);
    TChessboard& root = one.Root();
    ASSERT_TRUE(FindMateInOneWithMove(root));
    const TMove m = SolveStateOf(root).m_moveMateFound;
    EXPECT_EQ(m.m_from, SquareOf("g1"));
    EXPECT_TRUE(m.m_to == SquareOf("g7") || m.m_to == SquareOf("b8") || m.m_to == SquareOf("a1") ||
                m.m_to == SquareOf("g8") || m.m_to == SquareOf("h1") || m.m_to == SquareOf("h2"))
        << MoveToCoordinates(m);

    // Mate in two by a check: Rh1+ Kg8 Rh8# style nets are found with three
    // plies, never with one.
    const char* net = "6k1/5ppp/8/8/8/8/8/1R4K1 w - - 0 1";
    TSearchRoot shallow(net, 1);
    EXPECT_TRUE(FindMateInOneWithMove(shallow.Root()));
    TSearchRoot forcing("5k2/5ppp/8/8/8/8/R7/1R4K1 w - - 0 1", 3);
    EXPECT_FALSE(OracleMatesWithin(forcing.Root(), 1));
    EXPECT_EQ(FindMateInOneWithMove(forcing.Root()), OracleMatesWithin(forcing.Root(), 2));
    TSearchRoot forcingOne("5k2/5ppp/8/8/8/8/R7/1R4K1 w - - 0 1", 1);
    EXPECT_FALSE(FindMateInOneWithMove(forcingOne.Root()));
}

// With one ply the recording scan answers exactly the mate-in-one question.
TEST(ShortSolvers, MateInOneWithMoveAgreesWithMateInOne)
{
    std::mt19937 random(23);
    for (int i = 0; i < 20000; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, i % 4, i % 3 == 0, i % 2 == 0, i % 10);
        TSearchRoot position(fen, 1);
        TChessboard& root = position.Root();
        const bool mate = FindMateInOne(root);
        ASSERT_EQ(FindMateInOneWithMove(root), mate) << fen;
        if (mate) {
            TMove found = SolveStateOf(root).m_moveMateFound;
            TChessboard& child = CopyToChildSlot(root);
            ASSERT_TRUE(child.MakeWhiteMove(found)) << fen;
            EXPECT_TRUE(child.m_blackKingChecker >= 0 && !child.CanBlackEscapeCheck()) << fen;
        }
    }
}

// With the register in use (a root of more than 9 plies) the answers are the
// same: results stored under one first move are found again under others.
TEST(ShortSolvers, RegisterKeepsTheAnswersOfTheCorpus)
{
    int stored = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        TRegisteredPosition p(e.m_fen, 2 * e.m_nMoves - 1, 11);
        EXPECT_EQ(short_test::KeyTexts(ListShortMateKeys(p.Root(), e.m_nMoves)), e.m_keys) << e.m_fen;
        EXPECT_EQ(short_test::KeyTexts(ListShortMateKeys(p.Root(), e.m_nMoves)), e.m_keys) << e.m_fen << " (again)";
        EXPECT_FALSE(FindShortMate(p.Root(), e.m_nMoves - 1)) << e.m_fen;
        EXPECT_TRUE(FindShortMate(p.Root(), e.m_nMoves)) << e.m_fen;
        stored += static_cast<int>(p.m_pProblem->m_TempRegister->GetElementsCount());
    }
    EXPECT_GT(stored, 1000);
}

// A lone bishop whose black king has two free squares not on one diagonal
// gets no direct checks in the mate in two by checks, even where one (Bxf6+)
// forces the mate: only pawns check directly and every man by uncovering.
TEST(ShortSolvers, MateInTwoByChecksLoneBishopTwoFreeSquaresOffOneDiagonal)
{
    TSearchRoot position("8/4Kpkp/3PPppp/8/7B/8/8/8 w - - 0 1", 3);
    TChessboard& root = position.Root();
    EXPECT_TRUE(TryMatingCheckWithKind(root, SquareOf("h4"), SquareOf("f6"), 0));
    EXPECT_FALSE(IsMateInTwoByChecks(root));
}

// The mate in two by checks is the recording test without the record: the
// same answer, and every claim a mate within two moves by the oracle.
TEST(ShortSolvers, MateInTwoByChecksIsSoundAndMatchesTheRecordingTest)
{
    std::mt19937 random(31);
    int nClaims = 0;
    for (int i = 0; i < 6000; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, i % 4, i % 3 == 0, i % 2 == 0, i % 10);
        TSearchRoot position(fen, 3);
        TChessboard& root = position.Root();
        const TChessboard before = root;
        const bool claim = IsMateInTwoByChecks(root);
        EXPECT_EQ(std::memcmp(&before, &root, sizeof root), 0) << fen;
        EXPECT_EQ(FindMateInOneWithMove(root), claim) << fen;
        if (claim) {
            ++nClaims;
            EXPECT_TRUE(OracleMatesWithin(root, 2)) << fen;
        }
    }
    EXPECT_GT(nClaims, 50);
}

// The mate tests of one White move against the oracle on every White move of
// random positions: the first form asks for a check that mates, the others
// also for a check after which every reply allows a mate in one (more than
// one ply left).  A quiet move is never a mate; the node is left unchanged.
TEST(ShortSolvers, TryMoveGivesMateAgreesWithTheOracle)
{
    std::mt19937 random(41);
    int atOnce = 0, inTwo = 0;
    for (int i = 0; i < 600; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, true, i % 10);
        for (int plies : {1, 3}) {
            TSearchRoot position(fen, plies);
            TChessboard& root = position.Root();
            const TChessboard before = root;
            TMove moves[1024];
            const int n = GeneratePseudoLegalMoves(root, moves);
            for (int k = 0; k < n; ++k) {
                const TMove m = moves[k];
                TChessboard& child = CopyToChildSlot(root);
                TMove made = m;
                const bool bCheck = child.MakeWhiteMove(made) && child.m_blackKingChecker >= 0;
                const bool bMates = bCheck && OracleAllRepliesMated(child, 1);
                const bool bForces = bCheck && OracleAllRepliesMated(child, plies > 1 ? 2 : 1);
                const uint8_t kind = m.m_flags & MOVE_PROMOTION_MASK;
                const std::string text = fen + " " + MoveToCoordinates(m) + " plies " + std::to_string(plies);
                EXPECT_EQ(TryMoveGivesMate(root, m.m_from & 7, m.m_from >> 3, m.m_to & 7, m.m_to >> 3), kind ? false : bMates) << text;
                EXPECT_EQ(kind ? TryMoveGivesMate(root, m.m_from, m.m_to, kind) : TryMoveGivesMate(root, m.m_from, m.m_to), bForces) << text;
                // The mating-check trial asks more of the check: its mates are among these.
                if (TryMatingCheckWithKind(root, m.m_from, m.m_to, kind)) {
                    EXPECT_TRUE(bForces) << text;
                }
                atOnce += bMates;
                inTwo += bForces && !bMates;
            }
            EXPECT_EQ(std::memcmp(&before, &root, sizeof root), 0) << fen;
        }
    }
    EXPECT_GT(atOnce, 10);
    EXPECT_GT(inTwo, 10);
}

// The promotion and castling forms, and a move the maker refuses.
TEST(ShortSolvers, TryMoveGivesMateByPromotionAndCastling)
{
    TSearchRoot promotion("k7/2P5/1K6/8/8/8/8/8 w - - 0 1", 3);
    TChessboard& p = promotion.Root();
    EXPECT_TRUE(TryMoveGivesMate(p, SquareOf("c7"), SquareOf("c8"), 12)); // c8=Q#
    EXPECT_TRUE(TryMoveGivesMate(p, SquareOf("c7"), SquareOf("c8"), 8));  // c8=R#
    EXPECT_FALSE(TryMoveGivesMate(p, SquareOf("c7"), SquareOf("c8"), 16)); // a knight gives no check
    EXPECT_FALSE(TryMoveGivesMate(p, SquareOf("b6"), SquareOf("b7"))); // the king may not go next to the king
    // O-O: the rook on f1 mates along the f-file, f7 held by the bishop.
    const char* castling = "4rkr1/4p1p1/8/8/8/1B6/8/4K2R w K - 0 1";
    TSearchRoot castle(castling, 1);
    EXPECT_TRUE(TryMoveGivesMate(castle.Root(), SquareOf("g1")));
    TSearchRoot noRight("4rkr1/4p1p1/8/8/8/1B6/8/4K2R w - - 0 1", 1);
    EXPECT_FALSE(TryMoveGivesMate(noRight.Root(), SquareOf("g1"))) << "castling without the right is refused";
}

// Mate within five moves: the proved #5 (no #4) at nine plies and not at
// seven, where the solver keeps to the node's plies; the corpus's #4 within
// five; no mate where the exhaustive oracle finds none; Black to move no.
TEST(ShortSolvers, MateInFiveAgreesWithProvedLengths)
{
    struct TCase {
        const char* m_fen;
        int m_nPlies;
        bool m_bMate;
    };
    const TCase cases[] = {
        {"1B6/1B6/8/1k6/8/1K6/1P6/8 w - - 0 1", 9, true},
        {"1B6/1B6/8/1k6/8/1K6/1P6/8 w - - 0 1", 7, false},
        {"5K1k/7b/3P2p1/8/7R/5n2/8/8 w - - 0 1", 9, true},
        {"5K1k/7b/3P2p1/8/7R/5n2/8/8 w - - 0 1", 7, false},
        {"1B6/1B6/8/1k6/8/1K6/1P6/8 b - - 0 1", 8, false},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.m_fen, c.m_nPlies);
        EXPECT_EQ(FindMateInFive(position.Root()), c.m_bMate) << c.m_fen << " at " << c.m_nPlies;
        EXPECT_EQ(position.Root().m_shPliesLeft, c.m_nPlies);
    }
    // A pawn five moves from promoting, and a pawn ending: the oracle's word.
    for (const char* fen : {"4k3/8/8/8/8/8/P7/K7 w - - 0 1", "8/8/1p6/8/kP6/8/1K6/8 w - - 0 1"}) {
        TSearchRoot position(fen, 9);
        EXPECT_EQ(FindMateInFive(position.Root()), OracleMatesWithin(position.Root(), 5)) << fen;
    }
    int fours = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 4 || ++fours > 2)
            continue;
        TSearchRoot position(e.m_fen, 9);
        EXPECT_TRUE(FindMateInFive(position.Root())) << e.m_fen;
    }
}

// The mate-in-one scan without its record, the move trial's and position
// test's first test: every mate in one is found, and every answer is a mate
// within two moves that the exhaustive search confirms; the node stays.
TEST(ShortSolvers, MatingCheckScanAgreesWithTheOracle)
{
    std::mt19937 random(31);
    int found = 0, deeper = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, i % 4, i % 3 == 0, i % 2 == 0, i % 10);
        TSearchRoot position(fen, 3);
        TChessboard& root = position.Root();
        const TChessboard before = root;
        const bool bScan = IsMateInTwoByChecks(root);
        ASSERT_EQ(std::memcmp(&before, &root, sizeof root), 0) << fen;
        if (OracleMatesWithin(root, 1))
            ASSERT_TRUE(bScan) << fen;
        if (bScan) {
            ASSERT_TRUE(OracleMatesWithin(root, 2)) << fen;
            ++found;
            deeper += !OracleMatesWithin(root, 1);
        }
    }
    EXPECT_GT(found, 0);
    EXPECT_GT(deeper, 0) << "no mate in two by a check was met";
}
