#include <gtest/gtest.h>

#include <cstring>

#include "board/movegen/BoardScratch.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

namespace {

struct TAnswer {
    int8_t m_nVerdict;
    int32_t m_nReason;
};

// The end tests' verdict and reason on the position with `plies` left (White
// to move); the node must come back byte for byte.
TAnswer EndTests(const char* fen, int plies)
{
    TSearchRoot root(fen, 15);
    TChessboard& node = root.Root();
    node.m_shPliesLeft = static_cast<uint16_t>(plies);
    const TChessboard before = node;
    int32_t reason = 0;
    const int8_t verdict = RunPositionEndTests(node, &reason);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
    return {verdict, reason};
}

} // namespace

TEST(PositionEndTests, MaterialThatCannotMateInTime)
{
    struct Case {
        const char* fen;
        int plies;
        int8_t verdict;
        int32_t reason;
        const char* why;
    } cases[] = {
        {"8/8/8/3k4/8/8/8/R6K w - - 0 1", 3, PT_IMPOSSIBLE, -2, "rook against a central king, two moves"},
        {"8/8/8/3k4/8/8/8/R6K w - - 0 1", 15, PT_CONTINUE, 0, "the same with eight moves"},
        {"8/P7/8/3k4/8/8/8/R6K w - - 0 1", 1, PT_CONTINUE, 0, "a pawn about to promote: no test applies"},
        {"k7/8/8/8/8/8/8/5B1K w - - 0 1", 9, PT_IMPOSSIBLE, -3, "a lone bishop against a bare king never mates"},
        {"k7/8/8/8/8/8/p7/5B1K w - - 0 1", 9, PT_IMPOSSIBLE, -3, "the same with a black pawn far away"},
        {"k7/8/8/8/8/8/8/5NNK w - - 0 1", 3, PT_OUT_OF_REACH, -9, "two knights, the king far away"},
        {"k7/8/8/8/8/8/8/5NNK w - - 0 1", 13, PT_CONTINUE, 0, "two knights, time enough to come near"},
        {"7r/8/8/3k4/8/8/8/K1BB4 w - - 0 1", 9, PT_REJECTED, -12, "two bishops against a free rook"},
        {"6r1/8/8/3k4/8/8/8/K1BB4 w - - 0 1", 9, PT_CONTINUE, 0, "a rook on its king's diagonal is not free"},
        {"8/8/8/3k4/8/8/2r5/K1BB4 w - - 0 1", 9, PT_CONTINUE, 0, "nor is a rook that White attacks"},
        {"8/8/2k5/8/8/7q/8/K3Q3 w - - 0 1", 9, PT_REJECTED, -13, "queen against a free queen and a roomy king"},
        {"8/8/2k5/8/8/8/8/K3Q3 w - - 0 1", 9, PT_CONTINUE, 0, "queen against a bare king"},
    };
    for (const Case& c : cases) {
        const TAnswer a = EndTests(c.fen, c.plies);
        EXPECT_EQ(a.m_nVerdict, c.verdict) << c.why;
        EXPECT_EQ(a.m_nReason, c.reason) << c.why;
    }
}

// The two knights' rule judges by the kings' distance: it is no proof, for
// the knights mate at once a king its own bishop hems in, the white king
// three squares away.
TEST(PositionEndTests, TwoKnightsFarFromTheirKingMayStillMate)
{
    const char* fen = "k2K4/1b1N4/2N5/8/8/8/8/8 w - - 0 1";
    const TAnswer a = EndTests(fen, 1);
    EXPECT_EQ(a.m_nReason, -9);
    EXPECT_EQ(a.m_nVerdict, PT_OUT_OF_REACH);
    TSearchRoot root(fen, 1);
    EXPECT_TRUE(test_support::OracleMatesWithin(root.Root(), 1));
}

// The end tests run with an empty mask only below a long root; the logging
// form writes their reason code.
TEST(PositionEndTests, RunFromTheFrameWithTheirReason)
{
    TSearchRoot shortRoot("8/8/8/3k4/8/8/8/R6K w - - 0 1", 3);
    EXPECT_EQ(TestPositionByHeuristics<true>(shortRoot.Root(), nullptr), PT_PASSES);

    TSearchRoot longRoot("8/8/8/3k4/8/8/8/R6K w - - 0 1", 7);
    longRoot.Root().m_shPliesLeft = 3;
    SolveStateOf(longRoot.Root()).m_nDoubtReason = 0;
    EXPECT_EQ(TestPositionByHeuristics<true>(longRoot.Root(), nullptr), PT_IMPOSSIBLE);
    EXPECT_EQ(SolveStateOf(longRoot.Root()).m_nDoubtReason, -2);
}

// White checkmated ends the test whatever the mask; a check that a man can
// block, or that the king can leave, lets it go on.
TEST(PositionEndTests, MainGateSeesWhiteMated)
{
    struct Case {
        const char* fen;
        int8_t verdict;
    } cases[] = {
        {"6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", PT_IMPOSSIBLE},
        {"6k1/8/8/8/8/2B5/5PPP/r5K1 w - - 0 1", PT_PASSES},
        {"6k1/8/8/8/8/8/5PP1/r5K1 w - - 0 1", PT_PASSES},
        // Double check by rook and knight: the rook cannot be taken twice over.
        {"6k1/8/8/8/8/5n2/4QPPP/3r2K1 w - - 0 1", PT_IMPOSSIBLE},
    };
    for (const Case& c : cases) {
        TSearchRoot root(c.fen, 3);
        TChessboard& node = root.Root();
        const TChessboard before = node;
        EXPECT_EQ(TestPositionByHeuristics<false>(node, nullptr), c.verdict) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.fen;
    }
}

namespace {

constexpr int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// Whether a black man attacks s on the squares given, found by walking from s.
bool BlackAttacksByWalk(const TPieceCode* sq, int s)
{
    const int f = s & 7, r = s >> 3;
    auto at = [&](int df, int dr) { return OnBoard(f + df, r + dr) ? sq[MakeSquare(f + df, r + dr)] : TPieceCode{EMPTY}; };
    for (int df = -1; df <= 1; df += 2)
        if (IsBlackPawnCode(at(df, 1)))
            return true;
    static constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& d : kKnight)
        if (at(d[0], d[1]) == BLACK_KNIGHT)
            return true;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            if (at(df, dr) == BLACK_KING)
                return true;
            const TPieceCode slider = df && dr ? BLACK_BISHOP : BLACK_ROOK;
            for (int k = 1; OnBoard(f + k * df, r + k * dr); ++k) {
                const TPieceCode code = at(k * df, k * dr);
                if (code == EMPTY)
                    continue;
                if (code == slider || code == BLACK_QUEEN)
                    return true;
                break;
            }
        }
    return false;
}

// Whether White has a move that leaves its king unattacked: every step of
// every white man tried on a copy of the squares (the en-passant capture
// after Black's double step included; a promotion as the pawn itself, which
// shields alike).
bool WhiteCanMoveByWalk(const TChessboard& node)
{
    auto safeAfter = [&](int from, int to, int alsoEmptied) {
        TPieceCode sq[64];
        std::memcpy(sq, node.m_squares, sizeof sq);
        sq[to] = sq[from];
        sq[from] = EMPTY;
        if (alsoEmptied >= 0)
            sq[alsoEmptied] = EMPTY;
        const int king = node.m_squares[from] == WHITE_KING ? to : node.WhiteKingSquare();
        return !BlackAttacksByWalk(sq, king);
    };
    auto enterable = [&](int s) { return !IsWhitePiece(node.m_squares[s]) && node.m_squares[s] != BLACK_KING; };
    for (int from = 0; from < 64; ++from) {
        const TPieceCode code = node.m_squares[from];
        if (!IsWhitePiece(code))
            continue;
        const int f = from & 7, r = from >> 3;
        if (code == WHITE_PAWN) {
            if (r < 7 && node.m_squares[from + 8] == EMPTY &&
                (safeAfter(from, from + 8, -1) || (r == 1 && node.m_squares[from + 16] == EMPTY && safeAfter(from, from + 16, -1))))
                return true;
            for (int df = -1; df <= 1; df += 2) {
                if (r == 7 || !OnBoard(f + df, r + 1))
                    continue;
                const int to = from + 8 + df;
                if (IsBlackPiece(node.m_squares[to]) && node.m_squares[to] != BLACK_KING && safeAfter(from, to, -1))
                    return true;
                if (r == 4 && node.m_squares[to] == EMPTY && IsBlackPawnCode(node.m_squares[to - 8]) && node.m_pParent &&
                    node.m_lastMove.m_from == to + 8 && node.m_lastMove.m_to == to - 8 && safeAfter(from, to, to - 8))
                    return true;
            }
            continue;
        }
        const int kind = PieceKind(code);
        if (kind == KIND_KNIGHT || kind == KIND_KING) {
            static constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
            static constexpr int kKing[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
            for (const auto& d : kind == KIND_KNIGHT ? kKnight : kKing)
                if (OnBoard(f + d[0], r + d[1]) && enterable(MakeSquare(f + d[0], r + d[1])) &&
                    safeAfter(from, MakeSquare(f + d[0], r + d[1]), -1))
                    return true;
            continue;
        }
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((!df && !dr) || (df && dr ? !(kind & KIND_BISHOP) : !(kind & KIND_ROOK)))
                    continue;
                for (int k = 1; OnBoard(f + k * df, r + k * dr); ++k) {
                    const int to = MakeSquare(f + k * df, r + k * dr);
                    if (!enterable(to))
                        break;
                    if (safeAfter(from, to, -1))
                        return true;
                    if (node.m_squares[to] != EMPTY)
                        break;
                }
            }
    }
    return false;
}

// The main gate on the node after Black's move from `from` to `to`.
int8_t GateAfterBlackMove(const char* fen, int from, int to)
{
    TSearchRoot root(fen, 4);
    TChessboard& child = CopyToChildSlot(root.Root());
    TMove move = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    EXPECT_EQ(child.MakeBlackMove(move, false), 1) << fen;
    bool bDoubtful = false;
    return TestPositionMainGate(child, nullptr, bDoubtful);
}

} // namespace

// A check that only a capture parries: by a pawn on the edge of the board,
// which no line through the king pins, or en passant of the pawn that has
// just given check by its double step; without that capture White is mated.
TEST(PositionEndTests, MainGateSeesTheCapturesThatParryACheck)
{
    struct TCase {
        const char* fen;
        int8_t verdict;
    } cases[] = {
        // The bishop b4, held by the pawn a5, checks the king on c3 among
        // its own men; the pawn a3 takes it.
        {"7k/8/8/p7/1bPP4/PPKP4/1PPP4/8 w - - 0 1", PT_CONTINUE},
        {"7k/8/8/p7/1bPP4/1PKP4/1PPP4/8 w - - 0 1", PT_IMPOSSIBLE},
    };
    for (const TCase& c : cases) {
        TSearchRoot root(c.fen, 3);
        TChessboard& node = root.Root();
        ASSERT_GE(node.m_whiteKingChecker, 0) << c.fen;
        bool bDoubtful = false;
        EXPECT_EQ(TestPositionMainGate(node, nullptr, bDoubtful), c.verdict) << c.fen;
        EXPECT_EQ(c.verdict == PT_CONTINUE, WhiteCanMoveByWalk(node)) << c.fen;
    }
    // d7-d5 checks the king on e4; the pawn c6 holds d5.  The pawn e5 takes
    // en passant; a knight there cannot.
    EXPECT_EQ(GateAfterBlackMove("7k/3p4/2p5/4PP2/3PKP2/3PPP2/8/8 b - - 0 1", Sq("d7"), Sq("d5")), PT_CONTINUE);
    EXPECT_EQ(GateAfterBlackMove("7k/3p4/2p5/4NP2/3PKP2/3PPP2/8/8 b - - 0 1", Sq("d7"), Sq("d5")), PT_IMPOSSIBLE);
}

// The gate against every white move tried by hand, on the positions of
// random play in which White is in check.
TEST(PositionEndTests, MainGateAgreesWithEveryMoveTried)
{
    int checks = 0, mates = 0;
    uint32_t seed = 40;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 150, 80, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || node.m_whiteKingChecker == NO_CHECK)
                return;
            ++checks;
            bool bDoubtful = false;
            const TChessboard before = node;
            const int8_t verdict = TestPositionMainGate(node, nullptr, bDoubtful);
            EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
            const bool bCanMove = WhiteCanMoveByWalk(node);
            mates += !bCanMove;
            EXPECT_EQ(verdict == PT_IMPOSSIBLE, !bCanMove) << fen << " checker " << int(node.m_whiteKingChecker);
        });
    EXPECT_GT(checks, 1000);
    EXPECT_GT(mates, 10);
}

namespace {

// The SH_3MOVESTOMATE block's verdict on the node after Black's move from
// `from` to `to` in the Black-to-move position with plies + 1 left.
int8_t AfterBlackMove(const char* fen, int plies, int from, int to)
{
    TSearchRoot root(fen, plies + 1);
    TChessboard& child = CopyToChildSlot(root.Root());
    TMove move = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    EXPECT_EQ(child.MakeBlackMove(move, false), 1) << fen;
    child.m_specialHeuristics = SH_3MOVESTOMATE;
    const TChessboard before = child;
    const int8_t verdict = TestPositionByHeuristics<false>(child, nullptr);
    EXPECT_EQ(std::memcmp(&before, &child, sizeof before), 0) << fen;
    return verdict;
}

} // namespace

TEST(PositionEndTests, ThreeMovesToMateWithThinForce)
{
    // Five plies, a knight: the king on c3 has eight flights, on c4 it had eight.
    EXPECT_EQ(AfterBlackMove("7K/8/8/8/2k5/8/8/7N b - - 0 1", 5, Sq("c4"), Sq("c3")), PT_REJECTED);
    // Two rooks: the block stands aside.
    EXPECT_EQ(AfterBlackMove("7K/8/8/8/2k5/8/8/6RR b - - 0 1", 5, Sq("c4"), Sq("c3")), PT_PASSES);
    // A rook with the king one step from the edge: eight flights now and
    // before fire the table; a queen there never does.
    EXPECT_EQ(AfterBlackMove("7K/8/8/8/2k5/8/8/7R b - - 0 1", 5, Sq("c4"), Sq("b3")), PT_REJECTED);
    EXPECT_EQ(AfterBlackMove("7K/8/8/8/2k5/8/8/7Q b - - 0 1", 5, Sq("c4"), Sq("b3")), PT_PASSES);
    // On the edge, a lone knight, kings more than n + 2 apart, no men near.
    EXPECT_EQ(AfterBlackMove("7K/8/8/k7/8/8/8/6N1 b - - 0 1", 7, Sq("a5"), Sq("a4")), PT_REJECTED);
    // The same with the white king near enough: the block lets it pass, and
    // the end tests see that a lone knight cannot mate.
    EXPECT_EQ(AfterBlackMove("8/8/8/k7/8/2K5/8/6N1 b - - 0 1", 7, Sq("a5"), Sq("a4")), PT_IMPOSSIBLE);
}

// A rook and one minor piece with three plies left, the black king in the
// centre far from White's: the block rejects while at most one black man
// stands in the box two squares round the king, the king not counted.
TEST(PositionEndTests, ThreeMovesToMateRookAndMinorCountTheMenRoundTheKing)
{
    struct TCase {
        const char* fen;
        int8_t verdict;
    } cases[] = {
        {"8/8/8/4k3/8/8/N7/K6R w - - 0 1", PT_REJECTED},     // no man beside the king
        {"8/2p5/8/4k3/8/8/N7/K6R w - - 0 1", PT_REJECTED},   // one
        {"8/2p3p1/8/4k3/8/8/N7/K6R w - - 0 1", PT_PASSES},   // two
    };
    for (const TCase& c : cases) {
        TSearchRoot root(c.fen, 3);
        TChessboard& node = root.Root();
        node.m_specialHeuristics = SH_3MOVESTOMATE;
        const TChessboard before = node;
        EXPECT_EQ(TestPositionByHeuristics<false>(node, nullptr), c.verdict) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.fen;
    }
}

// Soundness against the corpus: after a key and any Black reply White still
// mates in the moves left, so neither the gate nor the end tests may call
// the position impossible (a rejection is a heuristic's right).
TEST(PositionEndTests, NeverImpossibleWhereAMateIsKnown)
{
    int nodes = 0;
    for (const auto& e : test_support::LoadCorpus()) {
        if (e.m_nMoves < 2)
            continue;
        for (const std::string& key : e.m_keys) {
            TSearchRoot root(e.m_fen, 2 * e.m_nMoves - 1);
            TChessboard* afterKey = test_support::PlayMove(root.Root(), key);
            ASSERT_NE(afterKey, nullptr) << e.m_fen << " " << key;
            TMove replies[256];
            const uint8_t n = afterKey->GenerateBlackMoves(replies);
            for (int i = 0; i < n; ++i) {
                TChessboard& node = CopyToChildSlot(*afterKey);
                TMove reply = replies[i];
                if (node.MakeBlackMove(reply, false) != 1)
                    continue;
                ++nodes;
                bool bDoubtful = false;
                EXPECT_NE(TestPositionMainGate(node, nullptr, bDoubtful), PT_IMPOSSIBLE) << e.m_fen << " " << key;
                int32_t reason = 0;
                const int8_t verdict = RunPositionEndTests(node, &reason);
                EXPECT_TRUE(verdict != PT_IMPOSSIBLE && verdict != PT_OUT_OF_REACH) << e.m_fen << " " << key << " reason " << reason;
            }
        }
    }
    EXPECT_GT(nodes, 500);
}

