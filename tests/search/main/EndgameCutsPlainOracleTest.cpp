// The minor-piece, pawn and wrong-bishop cuts of the Black move maker checked
// through the short solvers: random endings with White to move, the solvers'
// answer against a plain exhaustive search whose makers keep only the rules
// of the game.  White's captures and Black's replies lead into the endings,
// so the cut is met after the capture of a last defender as well as in a
// standing ending.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/node/ChessException.h"
#include "search/ShortTestSupport.h"
#include "registers/TemporaryRegister.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/search/ExhaustiveMateSearch.h"
#include "board/texts/MoveText.h"
#include "support/BoardFixtures.h"
#include "support/MateOracle.h"
#include "board/movegen/AttackTests.h"

using namespace test_support;

namespace {

// A random legal position, White to move and Black not in check: the black
// king on the edge (or next to it when bNearEdge), White's men within three
// squares of it and Black's men within blackNear (anywhere when 0).
std::string RandomEnding(std::mt19937& random, const std::string& white, const std::string& black, int blackNear, bool bNearEdge,
                         bool bBlackToMove = false)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (;;) {
        char board[64] = {};
        int bk;
        // A white rook pawn ('A' or 'H': a pawn on that file) puts the black
        // king near the pawn's promotion corner, where the wrong bishop draws.
        const int rookFile = white.find('A') != std::string::npos ? 0 : white.find('H') != std::string::npos ? 7 : -1;
        do {
            bk = pick(0, 63);
        } while (rookFile >= 0 ? (bk >> 3) < 5 || std::abs((bk & 7) - rookFile) > 2
                               : std::min({bk & 7, 7 - (bk & 7), bk >> 3, 7 - (bk >> 3)}) > (bNearEdge ? 1 : 0));
        board[bk] = 'k';
        bool ok = true;
        auto place = [&](char c, int near) {
            const int file = c == 'A' ? 0 : c == 'H' ? 7 : -1;
            if (file >= 0) {
                c = 'P';
                near = 0;
            }
            const bool pawn = c == 'P' || c == 'p';
            for (int tries = 0; tries < 200; ++tries) {
                const int s = pick(0, 63);
                if (board[s] || (pawn && (s < 8 || s >= 56)) || (near && SquareDistance(s, bk) > near) || (file >= 0 && (s & 7) != file))
                    continue;
                board[s] = c;
                return;
            }
            ok = false;
        };
        place('K', 3);
        for (char c : white)
            place(c, 3);
        for (char c : black)
            place(c, blackNear);
        if (!ok)
            continue;
        int wk = -1;
        for (int s = 0; s < 64; ++s)
            wk = board[s] == 'K' ? s : wk;
        if (SquareDistance(wk, bk) <= 1)
            continue;
        const std::string fen = PlacementOf(board) + (bBlackToMove ? " b - - 0 1" : " w - - 0 1");
        try {
            TSearchRoot position(fen, bBlackToMove ? 2 : 3);
            const TChessboard& b = position.Root();
            if (bBlackToMove ? !IsSquareAttackedByBlack(b, b.m_whiteKingFile, b.m_whiteKingRank)
                             : !IsSquareAttackedByWhite(b, b.m_blackKingFile, b.m_blackKingRank))
                return fen;
        } catch (const ChessException&) {
        }
    }
}

struct TEndingClass {
    const char* m_white; // besides the king
    const char* m_black;
    int m_nBlackNear;
    int m_nPositions;
};

struct TTally {
    int m_nTried = 0;
    int m_nMates = 0;
};

// The solver's answer for mate within `moves` moves against the plain oracle.
// bFlagged: the ending is marked at the root, as after the capture that
// brought it about, so that quiet replies meet the cuts as well.
void Compare(const std::string& fen, int moves, bool bFlagged, TTally& tally)
{
    TSearchRoot position(fen, 2 * moves - 1);
    TChessboard& root = position.Root();
    if (bFlagged)
        root.m_kingFlags |= KF_KNIGHTS_ENDING;
    const bool bOracle = OracleMatesWithin(root, moves, TCutPolicy::PlainMakers);
    const bool bSolver = MatesWithinPlies(root, static_cast<uint16_t>(2 * moves - 1));
    ++tally.m_nTried;
    tally.m_nMates += bOracle;
    EXPECT_EQ(bSolver, bOracle) << fen << " #" << moves;
    if (bOracle && std::getenv("TORVALE_CUTS_PRINT") && !OracleMatesWithin(root, moves - 1, TCutPolicy::PlainMakers))
        printf("MATE %s %d %d\n", fen.c_str(), moves, bFlagged);
}

} // namespace

TEST(EndgameCutsPlainOracle, SolversAgreeInMinorPieceEndings)
{
    const int scale = std::getenv("TORVALE_CUTS_SCALE") ? std::atoi(std::getenv("TORVALE_CUTS_SCALE")) : 1;
    const uint32_t seed = std::getenv("TORVALE_CUTS_SEED") ? std::atoi(std::getenv("TORVALE_CUTS_SEED")) : 20261228;
    const TEndingClass classes[] = {
        {"NN", "", 0, 40},     {"NN", "p", 2, 40},    {"NN", "pp", 2, 30},  {"NN", "n", 2, 30},   {"NN", "r", 2, 30},
        {"NNR", "r", 2, 20},   {"NNB", "b", 2, 20},   {"B", "p", 1, 40},    {"B", "pp", 1, 40},   {"B", "nr", 2, 30},
        {"B", "ppp", 2, 30},   {"BR", "r", 2, 20},    {"BN", "n", 2, 20},   {"N", "p", 1, 40},    {"N", "pp", 1, 40},
        {"N", "b", 1, 40},     {"N", "r", 1, 40},     {"N", "rb", 1, 30},   {"N", "pn", 1, 30},   {"NQ", "q", 2, 20},
        {"NR", "b", 2, 20},    {"P", "", 0, 40},      {"PP", "", 0, 40},    {"PP", "p", 1, 40},   {"PPP", "n", 2, 30},
        {"P", "pp", 1, 40},    {"PR", "r", 2, 20},    {"PB", "", 0, 40},    {"PB", "p", 1, 40},   {"PB", "pp", 1, 40},
        {"PPB", "b", 2, 20},   {"B", "pr", 1, 40},    {"B", "pb", 1, 40},   {"B", "rn", 1, 40},   {"B", "q", 1, 40},
        {"N", "rr", 1, 40},    {"N", "bp", 1, 40},    {"N", "q", 1, 40},    {"N", "pp", 1, 40},   {"B", "ppp", 1, 40},
        {"N", "ppp", 1, 40},   {"B", "pnb", 1, 40},   {"N", "prb", 1, 40},  {"NN", "b", 1, 40},   {"NN", "q", 1, 30},
        {"NN", "rp", 1, 30},   {"BA", "", 0, 40},     {"BH", "p", 0, 40},   {"BAA", "pp", 0, 40}, {"BH", "ppp", 2, 40},
        {"BAR", "r", 2, 30},
    };
    const int moves = std::getenv("TORVALE_CUTS_MOVES") ? std::atoi(std::getenv("TORVALE_CUTS_MOVES")) : 3;
    std::mt19937 random(seed);
    for (const TEndingClass& c : classes) {
        SCOPED_TRACE(std::string(c.m_white) + " v " + c.m_black);
        TTally tally;
        for (int i = 0; i < c.m_nPositions * scale; ++i) {
            const bool bNear = i % 3 == 2;
            const std::string fen = RandomEnding(random, c.m_white, c.m_black, c.m_nBlackNear, bNear);
            Compare(fen, moves, i % 2 == 0, tally);
        }
        if (std::getenv("TORVALE_CUTS_SCALE"))
            printf("%s v %s: %d tried, %d mates\n", c.m_white, c.m_black, tally.m_nTried, tally.m_nMates);
    }
}

namespace {

// Every Black reply of the position that the maker cuts leaves White no mate
// within the plies that remain, by the plain oracle.  plies: the node's
// plies left, Black to move.  The count of cut replies.
int CheckCutReplies(const std::string& fen, int plies, bool bFlagged)
{
    TSearchRoot position(fen, plies);
    TChessboard& root = position.Root();
    if (bFlagged)
        root.m_kingFlags |= KF_KNIGHTS_ENDING;
    TMove replies[1024];
    const int n = GeneratePseudoLegalMoves(root, replies);
    int cuts = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(root);
        if (child.MakeBlackMove(replies[i], false) != BLACK_MOVE_REFUTES)
            continue;
        ++cuts;
        TChessboard& rebuilt = RebuildAfterCut(CopyToChildSlot(root), replies[i]);
        EXPECT_FALSE(OracleMatesWithin(rebuilt, (rebuilt.m_shPliesLeft + 1) / 2, TCutPolicy::PlainMakers))
            << fen << " after " << MoveToCoordinates(replies[i]) << " with " << plies << " plies";
    }
    return cuts;
}

} // namespace

TEST(EndgameCutsPlainOracle, CutRepliesLeaveNoMateInCrowdedEndings)
{
    const int scale = std::getenv("TORVALE_CUTS_SCALE") ? std::atoi(std::getenv("TORVALE_CUTS_SCALE")) : 1;
    const uint32_t seed = std::getenv("TORVALE_CUTS_SEED") ? std::atoi(std::getenv("TORVALE_CUTS_SEED")) : 20261228;
    const int plies = std::getenv("TORVALE_CUTS_MOVES") ? 2 * std::atoi(std::getenv("TORVALE_CUTS_MOVES")) : 6;
    const TEndingClass classes[] = {
        {"PP", "pppb", 2, 40},  {"PPP", "pppp", 2, 40}, {"P", "ppn", 1, 40},    {"PP", "ppr", 1, 40},
        {"B", "pppn", 1, 40},   {"B", "ppb", 1, 40},    {"B", "prr", 1, 40},    {"N", "pppb", 1, 40},
        {"N", "rbp", 1, 40},    {"N", "ppp", 1, 40},    {"NN", "pp", 1, 40},    {"NN", "bp", 1, 40},
        {"BP", "ppp", 2, 40},   {"BPP", "pp", 2, 40},   {"BR", "rp", 1, 30},    {"NQ", "qp", 1, 30},
        {"PR", "rpp", 2, 30},   {"NNR", "rp", 1, 30},   {"BA", "", 0, 40},      {"BH", "", 0, 40},
        {"BA", "p", 0, 40},     {"BH", "pp", 0, 40},    {"BAA", "p", 0, 40},    {"BH", "ppp", 2, 40},
        {"BBH", "pp", 0, 30},   {"BAR", "r", 2, 30},    {"BHN", "n", 2, 30},    {"NN", "", 0, 60},
        {"NN", "r", 1, 40},     {"NN", "q", 1, 40},     {"NNB", "b", 1, 30},    {"NNR", "r", 1, 30},
    };
    std::mt19937 random(seed);
    for (const TEndingClass& c : classes) {
        SCOPED_TRACE(std::string(c.m_white) + " v " + c.m_black);
        int cuts = 0;
        for (int i = 0; i < c.m_nPositions * scale; ++i) {
            const std::string fen = RandomEnding(random, c.m_white, c.m_black, c.m_nBlackNear, i % 3 == 2, true);
            cuts += CheckCutReplies(fen, plies, i % 2 == 0);
        }
        if (std::getenv("TORVALE_CUTS_SCALE"))
            printf("%s v %s: %d positions, %d cut replies\n", c.m_white, c.m_black, c.m_nPositions * scale, cuts);
    }
}

namespace {

// The root solve with all solutions: its keys, or none with a no-mate answer.
std::vector<std::string> RootSolveKeys(const std::string& fen, int n, TSearchResult& result)
{
    TSearchProblem problem;
    TSearchRoot position(fen, 2 * n - 1);
    TMoveVector solutions{true};
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_byMode = MODE_ALL_SOLUTIONS;
    problem.m_wPlies = static_cast<uint16_t>(2 * n - 1);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    result = SolvePosition<false>(root, root.m_shPliesLeft, &solutions, {});
    return short_test::KeyTexts(solutions.m_Moves);
}

} // namespace

// Small endings with a mate in three that passes through the material the
// cuts judge: knights and a lone minor piece against a king hemmed in by its
// own men (smothered, corners, edges), pawns that mate or queen with check,
// the wrong bishop with Black's pawns, and captures of Black's last defender.
// The root solve and the short solvers find the keys the plain oracle finds.
TEST(EndgameCutsPlainOracle, RootSolveKeysInSmallEndings)
{
    const struct {
        const char* m_fen;
        bool m_bFlagged; // the ending marked at the root, as after a capture
    } cases[] = {
        {"k1N5/1pK5/N7/8/8/8/8/8 w - - 0 1", false},          {"4N2k/5p1N/6pK/8/8/8/8/8 w - - 0 1", false},
        {"8/8/8/8/2p5/pN6/kNK5/8 w - - 0 1", false},          {"8/8/8/8/8/nK1N4/4N3/1k6 w - - 0 1", false},
        {"8/8/8/R7/K1N5/N7/k1r5/8 w - - 0 1", false},         {"8/8/8/8/4RN2/5K2/6r1/6Nk w - - 0 1", false},
        {"7k/4Bb2/5N2/5N1K/8/8/8/8 w - - 0 1", true},         {"8/8/8/8/4R3/5K2/7B/6rk w - - 0 1", true},
        {"5nN1/5K1k/7B/8/8/8/8/8 w - - 0 1", false},          {"8/8/8/8/8/4N2p/5K1k/8 w - - 0 1", false},
        {"8/8/8/8/N7/8/p1K5/kn6 w - - 0 1", true},            {"4K3/5q2/7k/7N/8/6Q1/8/8 w - - 0 1", false},
        {"1Nk5/8/1K2b3/4R3/8/8/8/8 w - - 0 1", true},         {"8/6P1/5K2/7k/8/8/8/8 w - - 0 1", false},
        {"1k6/3PP3/3K4/8/8/8/8/8 w - - 0 1", true},           {"k1K5/1p1P4/3P4/8/8/8/8/8 w - - 0 1", false},
        {"5k2/4n2P/3K1P2/3P4/8/8/8/8 w - - 0 1", true},       {"7k/5Ppp/5K2/8/8/8/8/8 w - - 0 1", true},
        {"7k/4K1R1/6r1/5P2/8/8/8/8 w - - 0 1", true},         {"7k/4PB2/4K3/8/8/8/8/8 w - - 0 1", false},
        {"8/6P1/8/4B3/7k/5Kp1/8/8 w - - 0 1", true},          {"8/4P2B/7p/7k/5Kp1/8/8/8 w - - 0 1", true},
        {"6bk/7p/4K2B/8/8/8/8/8 w - - 0 1", false},           {"8/8/8/4K3/6pp/7k/7p/7B w - - 0 1", true},
        {"8/8/6pp/5K1k/7p/7N/8/8 w - - 0 1", true},           {"8/8/8/8/8/4KB2/6np/6bk w - - 0 1", false},
        {"8/8/8/8/3N4/8/b1K5/kN6 w - - 0 1", false},          {"k7/3B4/P1K5/8/8/8/8/8 w - - 0 1", false},
        {"6k1/4B3/7P/6K1/8/6p1/8/8 w - - 0 1", false},        {"k1B5/8/P2p4/K7/8/P7/2p5/8 w - - 0 1", false},
        {"5K1k/6pB/5p1p/7P/8/8/8/8 w - - 0 1", true},         {"k7/B7/2r5/1K1R4/8/P7/8/8 w - - 0 1", true},
        {"k7/2BR4/2r5/2K5/8/P7/8/8 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_fen);
        TSearchRoot position(c.m_fen, 5);
        TChessboard& root = position.Root();
        if (c.m_bFlagged)
            root.m_kingFlags |= KF_KNIGHTS_ENDING;
        const std::vector<std::string> keys = short_test::KeyTexts(OracleMatingKeys(root, 3, TCutPolicy::PlainMakers));
        ASSERT_FALSE(keys.empty());
        EXPECT_FALSE(OracleMatesWithin(root, 2, TCutPolicy::PlainMakers));
        EXPECT_TRUE(MatesWithinPlies(root, 5));
        TSearchResult result;
        EXPECT_EQ(RootSolveKeys(c.m_fen, 3, result), keys);
        EXPECT_EQ(result, SR_MATE);
    }
}
