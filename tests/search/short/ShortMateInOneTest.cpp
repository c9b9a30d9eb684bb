#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "search/ShortTestSupport.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/texts/MoveText.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/search/ShortMateKeys.h"
#include "search/short/ShortSolvers.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// Compares the leaf test with the oracle on one node; returns whether it mated.
bool ExpectSameMateInOne(TChessboard& node, const std::string& where)
{
    const bool oracle = OracleMatesWithin(node, 1);
    EXPECT_EQ(FindMateInOne(node), oracle) << where;
    return oracle;
}

} // namespace

// Positions reached inside the #2 and #3 problems: every node two plies below
// the root, so that a good share of them have a mate in one.
TEST(ShortMateInOne, AgreesWithOracleInsideCorpusProblems)
{
    int nodes = 0, mates = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        TChessboard& root = position.Root();
        TMove moves[1024];
        const int n = GeneratePseudoLegalMoves(root, moves);
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyToChildSlot(root);
            if (!child.MakeWhiteMove(moves[i]))
                continue;
            TMove replies[1024];
            const int k = GeneratePseudoLegalMoves(child, replies);
            for (int j = 0; j < k; ++j) {
                TChessboard& g = CopyToChildSlot(child);
                if (g.MakeBlackMove(replies[j], false) != BLACK_MOVE_MADE)
                    continue;
                ++nodes;
                mates += ExpectSameMateInOne(g, e.m_fen + " " + MoveToCoordinates(moves[i]) + " " + MoveToCoordinates(replies[j]));
            }
        }
    }
    EXPECT_GT(nodes, 10000);
    EXPECT_GT(mates, 1000);
}

TEST(ShortMateInOne, AgreesWithOracleInRandomPlay)
{
    uint32_t seed = 1;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 20, 80, seed++, [](TChessboard& node) {
            if (node.IsWhiteToMove())
                ExpectSameMateInOne(node, "random play");
        }, short_test::NewSearchStack);
}

// White in check: the crowded positions where a black man checks the white
// king, and the Black moves of random play that check it.  Only an answer to
// the check may mate there.
TEST(ShortMateInOne, AgreesWithOracleOutOfCheck)
{
    std::mt19937 random(17);
    int nodes = 0, mates = 0;
    for (int i = 0; i < 200000 && nodes < 4000; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, true);
        TSearchRoot position(fen, 1);
        if (position.Root().m_whiteKingChecker < 0)
            continue;
        ++nodes;
        mates += ExpectSameMateInOne(position.Root(), fen);
    }
    uint32_t seed = 31;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 20, 80, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove())
                return;
            TMove replies[1024];
            const int k = GeneratePseudoLegalMoves(node, replies);
            for (int j = 0; j < k; ++j) {
                TChessboard& child = CopyToChildSlot(node);
                if (child.MakeBlackMove(replies[j], false) != BLACK_MOVE_MADE || child.m_whiteKingChecker < 0)
                    continue;
                ++nodes;
                mates += ExpectSameMateInOne(child, "out of check after " + MoveToCoordinates(replies[j]));
            }
        }, short_test::NewSearchStack);
    EXPECT_GT(nodes, 4000);
    EXPECT_GT(mates, 5);
    // The answers that mate: the king steps off the rook's line, the
    // checking rook is taken with check.
    for (const char* fen : {"kr6/1p6/8/1p6/K7/8/8/R7 w - - 0 1", "3r3k/6pp/8/Q7/8/8/3K4/8 w - - 0 1"}) {
        TSearchRoot position(fen, 1);
        ASSERT_GE(position.Root().m_whiteKingChecker, 0) << fen;
        EXPECT_TRUE(OracleMatesWithin(position.Root(), 1)) << fen;
        EXPECT_TRUE(FindMateInOne(position.Root())) << fen;
    }
}

// Crowded black kings against few white pieces: the early rejection of the
// lone-piece cases and the rarer checks.
TEST(ShortMateInOne, AgreesWithOracleAroundCrowdedKings)
{
    std::mt19937 random(7);
    int mates = 0;
    for (int i = 0; i < 60000; ++i) {
        const int officers = i % 4;
        const std::string fen = short_test::RandomCrowdedPosition(random, officers, i % 5 == 0, i % 3 == 0);
        TSearchRoot position(fen, 1);
        mates += ExpectSameMateInOne(position.Root(), fen);
    }
    EXPECT_GT(mates, 250);
}

// No queen and at most one officer, the black king off the edge: the cases
// that the free squares of the black king may settle before any move.
TEST(ShortMateInOne, AgreesWithOracleWithLoneOfficer)
{
    std::mt19937 random(11);
    int mates = 0;
    for (int i = 0; i < 40000; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, i % 2, false, false, 6 + i % 4);
        TSearchRoot position(fen, 1);
        mates += ExpectSameMateInOne(position.Root(), fen);
    }
    EXPECT_GT(mates, 100);
}

// The king's box, which decides how far those cases are searched, counts
// the free squares that the brute-force attack test finds and gives their
// shape: two on one diagonal, three on one rank.
TEST(ShortMateInOne, KingBoxCountsTheFreeSquaresOfALoneOfficer)
{
    std::mt19937 random(23);
    int shapes[4] = {};
    for (int i = 0; i < 20000; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, i % 2, false, false, 6 + i % 4);
        TSearchRoot position(fen, 1);
        TChessboard& b = position.Root();
        if (!b.m_bWhitePieceSquaresValid)
            continue;
        int free[8], n = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int s = b.BlackKingSquare() + df + 8 * dr;
                if ((df || dr) && !IsBlackPiece(b.m_squares[s]) && !AttackedByMoves(b, s, true))
                    free[n++] = s;
            }
        uint8_t pair = 9, row = 9;
        ASSERT_EQ(AnalyzeBlackKingBox(b, &pair, &row), n) << fen;
        if (n == 2) {
            const int df = (free[0] & 7) - (free[1] & 7), dr = (free[0] >> 3) - (free[1] >> 3);
            EXPECT_EQ(pair, df == dr || df == -dr ? 1 : 0) << fen;
            ++shapes[pair];
        }
        if (n == 3) {
            EXPECT_EQ(row, (free[0] >> 3) == (free[1] >> 3) && (free[1] >> 3) == (free[2] >> 3) ? 1 : 0) << fen;
            ++shapes[2 + row];
        }
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(shapes[k], 10) << k;
}

// Mates that a construction limited to the usual checking patterns misses.
TEST(ShortMateInOne, FindsRareMatingChecks)
{
    const struct {
        const char* m_fen;
        const char* m_mate;
    } cases[] = {
        // The castled rook checks along the first rank.
        {"8/8/8/8/8/5N2/1pp5/1nk1K2R w K - 0 1", "e1g1"},
        // A capture-promotion checks back along the diagonal the pawn left.
        {"4n3/5P2/R7/6pk/7p/5P2/8/2K5 w - - 0 1", "f7e8b"},
        // A contact check guarded only through the square the queen left.
        {"7k/7p/8/8/6Q1/8/8/6RK w - - 0 1", "g4g8"},
        // A contact check guarded by a knight.
        {"7k/8/8/6N1/8/3Q4/8/K7 w - - 0 1", "d3h7"},
        // The one man that could take the queen is pinned to its king.
        {"R4n1k/8/8/6N1/8/8/2Q5/K7 w - - 0 1", "c2h7"},
        // A double check: taking the knight leaves the rook's check.
        {"3qkb2/3p1pp1/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4f6"},
        // The knight unmasks the rook and takes the one man that could take it.
        {"RN5k/6pp/2b5/8/8/8/8/K7 w - - 0 1", "b8c6"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.m_fen, 1);
        TChessboard& root = position.Root();
        EXPECT_TRUE(OracleMatesWithin(root, 1)) << c.m_fen;
        EXPECT_TRUE(FindMateInOne(root)) << c.m_fen;
        const auto keys = short_test::KeyTexts(ListShortMateKeys(root, 1));
        EXPECT_NE(std::find(keys.begin(), keys.end(), c.m_mate), keys.end()) << c.m_fen;
        EXPECT_EQ(keys, short_test::KeyTexts(OracleMatingKeys(root, 1))) << c.m_fen;
    }
}

// Under one-colour play White may not move onto squares of the removed
// bishop's colour, nor double-step a pawn: a mate on such a square is none.
TEST(ShortMateInOne, RespectsOneColorPlay)
{
    TSearchRoot refused("7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 1);
    refused.Root().m_moveFlags |= 1;
    EXPECT_FALSE(FindMateInOne(refused.Root()));
    EXPECT_FALSE(OracleMatesWithin(refused.Root(), 1));
    TSearchRoot allowed("7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 1);
    allowed.Root().m_moveFlags |= 2;
    EXPECT_TRUE(FindMateInOne(allowed.Root()));

    // Random play under both modes agrees with the oracle.
    std::mt19937 random(7);
    int nodes = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        for (int mode = 1; mode <= 2; ++mode) {
            for (int game = 0; game < 4; ++game) {
                TSearchRoot position(fen, 41);
                TChessboard* node = &position.Root();
                node->m_moveFlags = static_cast<uint8_t>((node->m_moveFlags & ~MF_ONE_COLOR_MASK) | mode);
                for (int ply = 0; ply < 30 && node->m_shPliesLeft > 1; ++ply) {
                    if (node->IsWhiteToMove()) {
                        ++nodes;
                        ExpectSameMateInOne(*node, fen + " mode " + std::to_string(mode));
                    }
                    std::vector<TMove> moves = MovesAcceptedByMaker(*node);
                    if (moves.empty())
                        break;
                    TMove move = moves[random() % moves.size()];
                    TChessboard& child = CopyToChildSlot(*node);
                    const bool made = node->IsWhiteToMove() ? child.MakeWhiteMove(move) : child.MakeBlackMove(move, false) == BLACK_MOVE_MADE;
                    if (!made)
                        break;
                    node = &child;
                }
            }
        }
    }
    EXPECT_GT(nodes, 200);
}

TEST(ShortMateInOne, MateInTwoUnderOneColorPlayAgreesWithOracle)
{
    int problems = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 2)
            continue;
        for (int mode = 1; mode <= 2; ++mode) {
            TSearchRoot position(e.m_fen, 3);
            TChessboard& root = position.Root();
            root.m_moveFlags = static_cast<uint8_t>((root.m_moveFlags & ~MF_ONE_COLOR_MASK) | mode);
            std::vector<TMove> keys = ListShortMateKeys(root, 2);
            std::vector<TMove> expected = OracleMatingKeys(root, 2);
            ASSERT_EQ(keys.size(), expected.size()) << e.m_fen << " mode " << mode;
            for (size_t i = 0; i < keys.size(); ++i)
                EXPECT_EQ(keys[i], expected[i]) << e.m_fen << " mode " << mode;
            ++problems;
        }
    }
    EXPECT_GT(problems, 20);
}

// The recording twin: the same answer as the oracle, the node left as it
// was, and the move it records is one of the oracle's mating moves.
TEST(ShortMateInOne, RecordingTwinRecordsAMatingMove)
{
    std::mt19937 random(5);
    int mates = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, i % 4, i % 3 == 0, i % 2 == 0);
        TSearchRoot position(fen, 1);
        TChessboard& root = position.Root();
        const bool oracle = OracleMatesWithin(root, 1);
        TSolveState& state = SolveStateOf(root);
        state.m_moveMateFound = PackMove(0, 0);
        ASSERT_EQ(Unchanged(root, [&] { return FindMateInOneRecordingMove(root); }), oracle) << fen;
        if (!oracle)
            continue;
        ++mates;
        const auto keys = short_test::KeyTexts(OracleMatingKeys(root, 1));
        ASSERT_NE(std::find(keys.begin(), keys.end(), MoveToCoordinates(state.m_moveMateFound)), keys.end()) << fen;
    }
    EXPECT_GT(mates, 150);
}

// When several moves mate, the one recorded is the first in the scan: the
// king's discovered checks in its generator's order, castling last, even when
// the castled rook gives the check along the first rank; a pawn's en passant
// that opens a line before its push.
TEST(ShortMateInOne, RecordsTheFirstMateOfTheScan)
{
    struct {
        const char* fen;
        const char* expected;
    } cases[] = {
        {"3rkr2/3p1p2/8/8/4K3/3P4/8/4R3 w - - 0 1", "e4f3"}, // down-right before left
        {"8/8/8/8/5N2/6B1/8/R3K2k w Q - 0 1", "e1e2"},       // before 0-0-0
        // e6 mates too, but the en passant that opens the bishop's line comes
        // first (Bxd5+ is met by cxd5).
        {"4rrn1/4bkp1/2p2pp1/2NpP3/2B5/8/8/K7 w - d6 0 1", "e5d6"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 1);
        TChessboard& root = position.Root();
        ASSERT_TRUE(FindMateInOneRecordingMove(root)) << c.fen;
        EXPECT_EQ(MoveToCoordinates(SolveStateOf(root).m_moveMateFound), c.expected) << c.fen;
    }
}

TEST(ShortMateInOne, AKeptPromotionIsNotTriedForAnotherMan)
{
    // A sibling mated by b7xa8=R; here the white king stands on b7, and no
    // move mates.  The kept move must not become a king that promotes.
    TSearchRoot position("4kN2/1K1N4/PP3B1p/P5p1/2B2p1b/4p2r/8/8 w - - 0 5", 1);
    for (const uint8_t kind : {KIND_ROOK, KIND_QUEEN, KIND_KNIGHT}) {
        SolveStateOf(position.Root()).m_MateInOneFirstTry[1] = PackMove(49, 56, kind);
        EXPECT_FALSE(FindMateInOne(position.Root())) << int(kind);
        EXPECT_FALSE(OracleMatesWithin(position.Root(), 1));
    }
}
