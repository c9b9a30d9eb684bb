// The guarded-figure probes: their undecided answer on a small fixture, the
// list rules behind it, and every mate they claim confirmed by the oracle.

#include <gtest/gtest.h>

#include <memory>

#include "board/node/Move.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolverSupport.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "search/short/GuardedFigureProbes.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"

using namespace test_support;

namespace {

// Lists figures (current square, entry square) and names the first as the
// one that moved.
void SetGuardedFigures(TChessboard& node, std::initializer_list<std::pair<int, int>> figures)
{
    TSolveState& st = SolveStateOf(node);
    int i = 0;
    for (auto [square, entry] : figures) {
        node.m_dontLetFigureUnblockSquares[i] = static_cast<uint8_t>(square);
        st.m_guardedFigures.m_currentSquares[i] = static_cast<uint8_t>(entry);
        st.m_guardedFigures.m_rootSquares[i++] = static_cast<uint8_t>(entry);
    }
    st.m_guardedFigures.m_nCount = static_cast<uint8_t>(i);
    st.m_nGuardedEntry = 0;
}

// Lists the black officer on the lowest square, if any, as the figure that
// moved, where it stands.
void ListFirstBlackOfficer(TChessboard& node)
{
    for (int figure = 0; figure < 64; ++figure)
        if (IsBlackPiece(node.m_squares[figure]) && PieceKind(node.m_squares[figure]) > KIND_PAWN) {
            SetGuardedFigures(node, {{figure, figure}});
            return;
        }
}

// A root deep enough below the start of the search for the register to
// keep its verdicts, short ones included.
struct TRegisteredRoot {
    std::unique_ptr<TSearchProblem> problem = std::make_unique<TSearchProblem>();
    TSearchRoot position;

    TRegisteredRoot(const std::string& fen, int plies) : position(fen, plies)
    {
        problem->m_TempRegister = CreateProblemTemporaryRegister(*problem);
        problem->m_TempRegister->SetHashTableSize(1 << 12, false);
        problem->m_TempRegister->m_bKeepShortResults.store(1);
        problem->m_wPlies = 21;
        Root().m_pProblem = problem.get();
        Root().m_shPliesAtRoot = 21;
    }
    TChessboard& Root() { return position.Root(); }
    // 0: stored as no mate in two; 1: as mate; 255: nothing known.
    uint8_t Known() { return short_solvers::LookUpResult(Root(), 3); }
};

} // namespace

// No mate in two, but a White move fails only to quiet replies: with the
// black bishop shut in at home (or one step from it) they are tolerated (2);
// listed far from home, where White cannot take it, they refute (0).
TEST(GuardedFigureProbes, QuietRepliesAreToleratedOnlyForAFigureAtHome)
{
    const char* fen = "1r5k/4NP1b/7K/8/6R1/8/8/8 w - - 0 1";
    const int h7 = 55, a1 = 0;
    const struct {
        int entry;
        uint8_t mateInTwo;
    } cases[] = {{h7, 2}, {h7 - 8, 2}, {a1, 0}};
    for (const auto& c : cases) {
        TSearchRoot root(fen, 3);
        TChessboard& node = root.Root();
        SetGuardedFigures(node, {{h7, c.entry}});
        EXPECT_EQ(Unchanged(node, [&] { return TestMateInTwoAfterUnblocking(node); }), c.mateInTwo) << c.entry;
        EXPECT_EQ(Unchanged(node, [&] { return TestForcingCheckAfterUnblocking(node); }), 0) << c.entry;
        EXPECT_FALSE(OracleMatesWithin(node, 2));
    }
    TSearchRoot root(fen, 5);
    TChessboard& node = root.Root();
    SetGuardedFigures(node, {{h7, h7}});
    EXPECT_EQ(TestMateInThreeAfterUnblocking(node), 1);
    EXPECT_TRUE(OracleMatesWithin(node, 3));
}

// A search that tried every White move and found none mating stores the
// position as no mate in two; an undecided answer, the checks-only form and
// one-colour play set up at the root (whose maker refuses moves the rules
// allow, on squares that carry no mark of it) store nothing.  One-colour
// play of a removed bishop is marked on the squares, and stores its failure.
TEST(GuardedFigureProbes, OnlyAnExhaustiveFailureIsStoredAsNoMate)
{
    const char* fen = "1r5k/4NP1b/7K/8/6R1/8/8/8 w - - 0 1";
    const int h7 = 55, a1 = 0;
    using TProbe = uint8_t (*)(TChessboard&);
    const struct {
        TProbe probe;
        int plies, entry, oneColor;
        uint8_t result, known;
    } cases[] = {
        {&TestMateInTwoAfterUnblocking, 3, a1, 0, 0, 0},
        {&TestMateInTwoAfterUnblocking, 3, h7, 0, 2, 255},
        {&TestForcingCheckAfterUnblocking, 3, a1, 0, 0, 255},
        {&TestMateInTwoAfterUnblocking, 3, a1, 3, 0, 255},
        {&TestMateInTwoAfterUnblocking, 3, a1, 1, 0, 0},
        {&TestMateInTwoAfterUnblocking, 3, a1, 2, 0, 0},
    };
    for (const auto& c : cases) {
        TRegisteredRoot root(fen, c.plies);
        TChessboard& node = root.Root();
        node.m_moveFlags = static_cast<uint8_t>((node.m_moveFlags & ~MF_ONE_COLOR_MASK) | c.oneColor);
        SetGuardedFigures(node, {{h7, c.entry}});
        EXPECT_EQ(c.probe(node), c.result) << &c - cases;
        EXPECT_EQ(root.Known(), c.known) << &c - cases;
        node.m_moveFlags = static_cast<uint8_t>(node.m_moveFlags & ~MF_ONE_COLOR_MASK);
        const bool bMarked = c.oneColor == 1 || c.oneColor == 2;
        EXPECT_EQ(root.Known(), bMarked ? 255 : c.known) << "the mark keeps the modes apart: " << &c - cases;
    }
    // The three-move form stores its failure at the same depth.
    TRegisteredRoot bare("7k/7b/8/8/8/8/8/K7 w - - 0 1", 5);
    SetGuardedFigures(bare.Root(), {{h7, a1}});
    EXPECT_EQ(TestMateInThreeAfterUnblocking(bare.Root()), 0);
    EXPECT_EQ(bare.Known(), 0);
}

// Every no-mate the probes store is confirmed by the oracle.
TEST(GuardedFigureProbes, EveryStoredNoMateIsReal)
{
    int stored = 0;
    for (const std::string& fen : CorpusFens()) {
        for (const int plies : {3, 5}) {
            TRegisteredRoot root(fen, plies);
            TChessboard& node = root.Root();
            ListFirstBlackOfficer(node);
            if (plies == 3) {
                TestMateInTwoAfterUnblocking(node);
                TestForcingCheckAfterUnblocking(node);
            } else {
                TestMateInThreeAfterUnblocking(node);
            }
            if (root.Known() == 0 && ++stored) {
                EXPECT_FALSE(OracleMatesWithin(node, 2)) << fen;
            }
        }
    }
    EXPECT_GT(stored, 5);
}

// Another listed figure freed by the move that left g7: an equal one counts
// only for the no-weaker test, a more valuable one for both; a pinned one
// and a captured figure with nothing else listed never do.
TEST(GuardedFigureProbes, OtherFiguresFreedByTheMove)
{
    const int g7 = 54, e6 = 44, f8 = 61, g8 = 62;
    const struct {
        const char* fen;
        int other;
        bool bNoWeaker, bStronger;
    } cases[] = {
        {"5b1k/8/4n3/8/8/8/8/K7 w - - 0 1", f8, true, false},
        {"6rk/8/4n3/8/8/8/8/K7 w - - 0 1", g8, true, true},
        {"3k1b1R/8/4n3/8/8/8/8/K7 w - - 0 1", f8, false, false},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 3);
        TChessboard& node = root.Root();
        node.m_lastMove = PackMove(g7, e6);
        SetGuardedFigures(node, {{e6, g7}, {c.other, c.other}});
        EXPECT_EQ(IsNoWeakerGuardedFigureFreed(node, 0), c.bNoWeaker) << c.fen;
        EXPECT_EQ(IsStrongerGuardedFigureFreed(node, 0), c.bStronger) << c.fen;
    }
    {
        // A rook can move toward the knight's entry square g5 though its own
        // pawn on g6 stops it short of it: g7 is free.
        const int g5 = 38, a1 = 0, a2 = 8;
        TSearchRoot root("6rk/8/4n1p1/8/8/8/8/K7 w - - 0 1", 3);
        TChessboard& node = root.Root();
        node.m_lastMove = PackMove(a2, a1);
        SetGuardedFigures(node, {{e6, g5}, {g8, g8}});
        EXPECT_TRUE(IsStrongerGuardedFigureFreed(node, 0));
        node.m_squares[g8 - 8] = BLACK_PAWN;
        EXPECT_FALSE(IsStrongerGuardedFigureFreed(node, 0)) << "g7 held too";
    }
    TSearchRoot root("5b1k/8/8/8/8/8/8/K7 w - - 0 1", 3);
    TChessboard& node = root.Root();
    SetGuardedFigures(node, {{255, g7}});
    EXPECT_FALSE(TestGuardedFigureAfterReply(node, 0)) << "captured, nothing stronger listed";
    EXPECT_TRUE(TestGuardedFigureAfterReply(node, 3)) << "an index outside the list refutes";
}

// A list set below the root: each figure is judged from the square where it
// stood when it was listed, not from the square it held at the root; a
// figure that was taken is valued by the man on that square in the root
// board.
TEST(GuardedFigureProbes, AFigureListedBelowTheRootIsJudgedFromWhereItWasListed)
{
    const int h7 = 55, b1 = 1, g7 = 54, b2 = 9, f8 = 61;
    {
        // The bishop came to h7 from b1 before it was listed there: quiet
        // replies beside h7 are tolerated (2); listed on b1 after coming from
        // h7, they refute (0).
        const struct {
            int listed, atRoot;
            uint8_t mateInTwo;
        } cases[] = {{h7, b1, 2}, {b1, h7, 0}};
        for (const auto& c : cases) {
            TSearchRoot root("1r5k/4NP1b/7K/8/6R1/8/8/8 w - - 0 1", 3);
            TChessboard& node = root.Root();
            SetGuardedFigures(node, {{h7, c.listed}});
            SolveStateOf(node).m_guardedFigures.m_rootSquares[0] = static_cast<uint8_t>(c.atRoot);
            EXPECT_EQ(TestMateInTwoAfterUnblocking(node), c.mateInTwo) << "listed on " << c.listed;
        }
    }
    // A figure listed on g7 (it stood on b2 at the root) was taken; the
    // guarded bishop on f8 can now go to g7.  The root board holds a knight
    // on g7 and a queen on b2: the figure is worth the knight, which the
    // bishop equals (freed, but no stronger).  With g7 empty in the root
    // board the figure is worth nothing and the bishop is stronger.
    const struct {
        const char* rootFen;
        bool bNoWeaker, bStronger;
    } cases[] = {
        {"5b1k/6n1/8/8/8/8/1q6/K7 w - - 0 1", true, false},
        {"5b1k/8/8/8/8/8/1n6/K7 w - - 0 1", true, true},
    };
    for (const auto& c : cases) {
        TSearchRoot start(c.rootFen, 5);
        TSearchRoot root("5b1k/8/8/8/8/8/8/K7 w - - 0 1", 3);
        TChessboard& node = root.Root();
        SetGuardedFigures(node, {{255, g7}, {f8, f8}});
        SolveStateOf(node).m_guardedFigures.m_rootSquares[0] = static_cast<uint8_t>(b2);
        SolveStateOf(node).m_pRootBoard = &start.Root();
        EXPECT_EQ(IsNoWeakerGuardedFigureFreed(node, 0), c.bNoWeaker) << c.rootFen;
        EXPECT_EQ(IsStrongerGuardedFigureFreed(node, 0), c.bStronger) << c.rootFen;
    }
}

// Whatever figure is listed, a mate the probes claim is a mate.
TEST(GuardedFigureProbes, EveryClaimedMateIsReal)
{
    int claimed = 0, undecided = 0;
    for (const std::string& fen : CorpusFens()) {
        TSearchRoot root(fen, 3);
        TChessboard& node = root.Root();
        ListFirstBlackOfficer(node);
        for (const auto probe : {&TestMateInTwoAfterUnblocking, &TestForcingCheckAfterUnblocking}) {
            const uint8_t r = probe(node);
            undecided += r == 2;
            if (r == 1 && ++claimed) {
                EXPECT_TRUE(OracleMatesWithin(node, 2)) << fen;
            }
        }
        node.m_shPliesLeft = 5;
        if (TestMateInThreeAfterUnblocking(node) == 1 && ++claimed) {
            EXPECT_TRUE(OracleMatesWithin(node, 3)) << fen;
        }
        node.m_shPliesLeft = 3;
    }
    EXPECT_GT(claimed, 10);
    EXPECT_GT(undecided, 10);
}

// Black's move was forced when no king step, pawn move, knight move or
// capture by a line piece remains besides it; a quiet rook move does not
// count as another.
TEST(GuardedFigurePatterns, ForcedBlackMoves)
{
    const TMove rookDown = PackMove(55, 7); // h7-h1
    const struct {
        const char* fen;
        bool bForced;
        const char* why;
    } cases[] = {
        {"7k/7r/4NN2/8/8/8/8/K7 b - - 0 1", true, "the rook has only quiet moves besides"},
        {"7k/3P3r/4NN2/8/8/8/8/K7 b - - 0 1", false, "the rook could take the pawn on d7"},
        {"7k/7r/4NNN1/8/8/8/8/K7 b - - 0 1", false, "Black is in check"},
        {"7k/7r/5N2/8/8/8/8/K7 b - - 0 1", false, "the king has g7"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 4);
        EXPECT_EQ(WasBlackMoveForced(root.Root(), rookDown), c.bForced) << c.why;
    }
    TSearchRoot zone("7k/7r/4NN2/8/8/8/8/K7 b - - 0 1", 4);
    EXPECT_EQ(CountWhitePiecesGuardingKingZone(zone.Root()), 2);
}

// The defenders of e5: the pawn d6 with the bishop behind it (x-ray, +128),
// a knight and a rook; a pinned pawn defends only along its pin.
TEST(GuardedFigurePatterns, DefendersOfASquare)
{
    TSearchRoot root("1b2k3/8/3p4/8/8/5n2/8/K3r3 w - - 0 1", 3);
    uint8_t out[64];
    ASSERT_EQ(TestPawnSupportNearSquare(root.Root(), 4, 4, out), 4);
    EXPECT_EQ(out[0], 43);
    EXPECT_EQ(out[1], 57 + 128);
    EXPECT_EQ(out[2], 21);
    EXPECT_EQ(out[3], 4);
    // The pawn d5, pinned on b7-f3, may take on e4 along the pin but not
    // on c4 off it.
    TSearchRoot pin("8/1k6/8/3p4/8/5B2/8/K7 w - - 0 1", 3);
    EXPECT_EQ(TestPawnSupportNearSquare(pin.Root(), 4, 3, out), 1);
    EXPECT_EQ(TestPawnSupportNearSquare(pin.Root(), 2, 3, out), 0);
}
