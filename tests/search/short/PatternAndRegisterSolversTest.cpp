// The captures of one white man, the pattern search for mates in one or two
// and the short solvers with register stores, against the oracle: a true
// answer is always a mate, a false one of the solvers never hides a mate in two.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

#include "search/ShortTestSupport.h"
#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/PatternMates.h"
#include "search/short/ShortRegisterSolvers.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"
#include "board/nodetests/RegisterKey.h"
#include "board/movegen/CoveringPieces.h"

using namespace test_support;

namespace {

std::vector<std::string> Texts(const TMove* moves, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(MoveToCoordinates(moves[i]));
    return out;
}

struct TRegistered {
    std::unique_ptr<TSearchProblem> problem = std::make_unique<TSearchProblem>();
    std::unique_ptr<TSearchRoot> position;
    TRegistered(const std::string& fen, int plies, int rootPlies)
    {
        position = std::make_unique<TSearchRoot>(fen, plies);
        problem->m_TempRegister = CreateProblemTemporaryRegister(*problem);
        problem->m_TempRegister->SetHashTableSize(1 << 12, false);
        Root().m_pProblem = problem.get();
        Root().m_shPliesAtRoot = static_cast<uint16_t>(rootPlies);
    }
    TChessboard& Root() { return position->Root(); }
    TRegisterDepthWord Entry() { return problem->m_TempRegister->GetDepthWord(Root().m_squares); }
};

} // namespace

TEST(CapturesOfWhitePiece, DispatchByMan)
{
    TMove out[16];
    TSearchRoot position("k7/8/1r3b2/8/3Q4/8/8/K2n4 w - - 0 1", 3);
    TChessboard& b = position.Root();
    EXPECT_EQ(b.GenerateCapturesOfWhitePiece(SquareOf("e4"), out), 0) << "empty";
    EXPECT_EQ(b.GenerateCapturesOfWhitePiece(SquareOf("b6"), out), 0) << "black man";
    const int n = b.GenerateCapturesOfWhitePiece(SquareOf("d4"), out);
    EXPECT_EQ(Texts(out, n), (std::vector<std::string>{"d4d1", "d4f6", "d4b6"})) << "rook rays first";
    TSearchRoot pawn("k1n1r3/3P4/8/8/8/8/8/K7 w - - 0 1", 3);
    const int p = pawn.Root().GenerateCapturesOfWhitePiece(SquareOf("d7"), out);
    EXPECT_EQ(Texts(out, p),
              (std::vector<std::string>{"d7c8q", "d7c8r", "d7c8b", "d7c8n", "d7e8q", "d7e8r", "d7e8b", "d7e8n"}));
    TSearchRoot king("k7/8/8/8/8/8/1r6/K6r w - - 0 1", 3);
    EXPECT_EQ(king.Root().GenerateCapturesOfWhitePiece(SquareOf("a1"), out), 1) << "a protected man is still taken";
}

TEST(PatternMates, LinePieceThroughOne)
{
    struct {
        const char* fen;
        bool expected;
    } cases[] = {
        {"k7/8/8/8/n7/8/8/R6K w - - 0 1", true},   // the knight can leave with check
        {"k7/8/8/8/r7/8/8/R6K w - - 0 1", false},  // the rook takes back along the file
        {"k7/8/8/8/8/8/8/R6K w - - 0 1", false},   // already checking
        {"k7/8/n7/8/n7/8/8/R6K w - - 0 1", false}, // two men between
        {"k7/8/8/8/8/8/8/B6K w - - 0 1", false},   // a bishop on the king's file
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 3);
        EXPECT_EQ(DoesLinePieceAimAtBlackKingThroughOne(position.Root(), SquareOf("a1")), c.expected) << c.fen;
    }
}

TEST(PatternMates, NeverAMateTheOracleRefutes)
{
    int mates = 0, positions = 0;
    auto check = [&](const std::string& fen) {
        TSearchRoot position(fen, 3);
        TChessboard& root = position.Root();
        if (root.m_whiteKingChecker != NO_CHECK && root.m_blackKingChecker != NO_CHECK)
            return;
        ++positions;
        const bool found = Unchanged(root, [&] { return FindMateInTwoByPatterns(root); });
        if (found) {
            ++mates;
            EXPECT_TRUE(OracleMatesWithin(root, 2)) << fen;
        }
    };
    for (const auto& e : short_test::LoadCorpus())
        if (e.m_nMoves <= 2)
            check(e.m_fen);
    std::mt19937 random(17);
    for (int i = 0; i < 3000; ++i)
        check(short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 4 == 0, i % 2 == 0));
    EXPECT_GT(mates, 30);
    EXPECT_GT(positions, 3000);
    // A quiet capture that puts the rook's masked line to work: Nxb6 leaves
    // the knight in front of the a-file rook, and every reply allows mate.
    TSearchRoot battery("k7/8/1p6/N7/8/8/8/R5K1 w - - 0 1", 3);
    EXPECT_EQ(FindMateInTwoByPatterns(battery.Root()), OracleMatesWithin(battery.Root(), 2));
}

// Which checks may be the first move of a mate in two: a plain direct check
// of a man only mates at once, while a promotion may force mate next move even
// when Black can take the new piece.
TEST(PatternMates, DirectChecksMateAtOnceOtherShapesMayForceMate)
{
    struct {
        const char* fen;
        bool expected;
    } cases[] = {
        {"k7/8/8/5Q2/8/8/8/2B1KN2 w - - 0 1", false},         // Qc8+ Ka7 Be3#: a quiet queen check
        {"4q3/K1kP2R1/bp2n3/1B6/3P1P2/4P3/8/8 w - - 0 1", true}, // d8=Q+ though Black may take on d8
        {"7k/6p1/4P3/8/7N/8/8/1K5R w - - 0 1", true},            // Ng6++ Kg8 Rh8#: a double check is also discovered
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 3);
        ASSERT_TRUE(OracleMatesWithin(position.Root(), 2)) << c.fen;
        EXPECT_FALSE(OracleMatesWithin(position.Root(), 1)) << c.fen;
        EXPECT_EQ(FindMateInTwoByPatterns(position.Root()), c.expected) << c.fen;
    }
}

namespace {

// Every corpus position of the given mate lengths in every solver.
int CheckSolversOnCorpus(int minMoves, int maxMoves)
{
    int mates = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < minMoves || e.m_nMoves > maxMoves)
            continue;
        for (int solver = 0; solver < (e.m_nMoves <= 2 ? 3 : 2); ++solver) {
            const int plies = solver == 2 ? 7 : 5;
            TRegistered r(e.m_fen, plies, 21);
            TChessboard& root = r.Root();
            const bool found = Unchanged(root, [&] {
                return solver == 0   ? SolveShortWithRegisterByChecks(root)
                       : solver == 1 ? SolveShortWithRegisterEx2(root)
                                     : SolveShortWithRegisterEx(root);
            });
            const int n = (plies + 1) / 2;
            if (found) {
                ++mates;
                // Every corpus position mates within its length: only a
                // recorded move outside the keys needs the oracle.
                // The recorded first move mates.
                TChessboard& child = CopyToChildSlot(root);
                TMove key = SolveStateOf(root).m_moveMateFound;
                EXPECT_TRUE(child.MakeWhiteMove(key)) << e.m_fen;
                const bool listed =
                    std::find(e.m_keys.begin(), e.m_keys.end(), MoveToCoordinates(key)) != e.m_keys.end();
                EXPECT_TRUE(listed || OracleAllRepliesMated(child, n)) << e.m_fen << " " << MoveToCoordinates(key);
            } else {
                EXPECT_FALSE(OracleMatesWithin(root, 2)) << e.m_fen << ": false hides a mate in two";
            }
            // Mates without continuation are stored with depth 3, with one 5 or 9.
            const TRegisterDepthWord word = r.Entry();
            if (!IsRegisterKeyComplete(root)) {
                EXPECT_EQ(word, 0u) << e.m_fen << ": an open en passant or castling right keeps it out";
                continue;
            }
            EXPECT_NE(word, 0u) << e.m_fen;
            if (found)
                EXPECT_TRUE(MateDepth(word) == 3 || MateDepth(word) == (solver == 2 ? 9 : 5)) << e.m_fen;
            else
                EXPECT_EQ(NoMateDepth(word), 3) << e.m_fen;
        }
    }
    return mates;
}

} // namespace

TEST(PatternMates, LittleMaterialAndAFreeKingEndsAtOnce)
{
    // King and pawns only, the black king in the middle with free squares:
    // false before any move is made (the child slot is not written).
    TSearchRoot position("8/8/3k4/8/8/3P4/8/K7 w - - 0 1", 3);
    TChessboard& root = position.Root();
    TChessboard& slot = root.m_pContext->Slot(root.m_shPliesLeft);
    std::memset(static_cast<void*>(&slot), 0x5A, sizeof slot);
    EXPECT_FALSE(FindMateInTwoByPatterns(root));
    for (size_t i = 0; i < sizeof slot; ++i)
        ASSERT_EQ(reinterpret_cast<const uint8_t*>(&slot)[i], 0x5A);
}

TEST(ShortRegisterSolvers, AgreeWithTheOracleOnMatesInOneAndTwo)
{
    EXPECT_GT(CheckSolversOnCorpus(1, 2), 40);
}

TEST(ShortRegisterSolversLong, AgreeWithTheOracleOnMatesInThree)
{
    EXPECT_GT(CheckSolversOnCorpus(3, 3), 10);
}

TEST(ShortRegisterSolvers, StoreOnlyWhereAllowed)
{
    const std::string fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    TRegistered shallow(fen, 5, 9);
    EXPECT_TRUE(SolveShortWithRegisterEx2(shallow.Root()));
    EXPECT_EQ(shallow.Entry(), 0u) << "plies at the root of 9 or fewer";
    EXPECT_EQ(MoveToCoordinates(SolveStateOf(shallow.Root()).m_moveMateFound), "a1a8");
    TRegistered deep(fen, 5, 21);
    EXPECT_TRUE(SolveShortWithRegisterByChecks(deep.Root()));
    EXPECT_EQ(MateDepth(deep.Entry()), 3);
    // Just after a black double step beside a white pawn: answered, not stored.
    TRegistered ep("7k/6pp/8/4Pp2/8/8/8/R5K1 w - f6 0 1", 5, 21);
    EXPECT_TRUE(SolveShortWithRegisterEx2(ep.Root()));
    EXPECT_EQ(ep.Entry(), 0u);
}

// The one reply White answers by taking the checker may be a pawn's double
// step, taken en passant: here each position mates in four only because the
// capture of the pawn that checked on its way past is tried.
TEST(ShortRegisterSolvers, TheCheckingDoubleStepIsTakenEnPassant)
{
    for (const char* fen : {"8/1Q3p2/8/4P3/2k1K3/8/8/3b3R w - - 0 1", "8/2p5/8/QP6/3K4/P1N5/8/2k5 w - - 0 1"}) {
        TRegistered r(fen, 7, 21);
        TChessboard& root = r.Root();
        ASSERT_TRUE(SolveShortWithRegisterEx(root)) << fen;
        TChessboard& child = CopyToChildSlot(root);
        TMove key = SolveStateOf(root).m_moveMateFound;
        ASSERT_TRUE(child.MakeWhiteMove(key)) << fen;
        EXPECT_TRUE(OracleAllRepliesMated(child, 4)) << fen << " " << MoveToCoordinates(key);
    }
}
