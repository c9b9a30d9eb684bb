// Mates by checks with a single reply: fixed cases, and every mate it claims
// confirmed by the oracle on the corpus and in random play.

#include <gtest/gtest.h>

#include "search/ShortTestSupport.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/CheckChains.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"

using namespace test_support;

TEST(ChecksWithSingleReply, FixedCases)
{
    const struct {
        const char* fen;
        uint16_t depth;
        bool bMate;
        const char* why;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/K3R3 w - - 0 1", 1, true, "Re8 mates at once, at any depth"},
        {"5k2/5ppp/8/8/8/8/8/K3R3 w - - 0 1", 3, false, "Re8+ Kxe8 and nothing follows"},
        {"2r3k1/5ppp/8/8/8/8/4R3/K3R3 w - - 0 1", 1, false, "one ply: no mate in one"},
        {"2r3k1/5ppp/8/8/8/8/4R3/K3R3 w - - 0 1", 3, true, "Re8+ Rxe8 forced, Rxe8 mates"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 7);
        TChessboard& node = root.Root();
        EXPECT_EQ(Unchanged(node, [&] { return FindCheckingMateSequenceDeep(node, c.depth); }), c.bMate) << c.why;
    }
}

// The sequence from the node itself, within five plies: no mate in one asked
// first, so with one ply left it finds nothing where the deeper form finds
// the mate in one.
TEST(ChecksWithSingleReply, TheSequenceFromTheNodeTakesFivePlies)
{
    const struct {
        const char* fen;
        uint16_t plies;
        bool bMate;
        const char* why;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/K3R3 w - - 0 1", 1, false, "one ply left: no sequence"},
        {"6k1/5ppp/8/8/8/8/8/K3R3 w - - 0 1", 3, true, "Re8 mates"},
        {"2r3k1/5ppp/8/8/8/8/4R3/K3R3 w - - 0 1", 3, true, "Re8+ Rxe8 forced, Rxe8 mates"},
        {"5k2/5ppp/8/8/8/8/8/K3R3 w - - 0 1", 5, false, "Re8+ Kxe8 and nothing follows"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, c.plies);
        TChessboard& node = root.Root();
        EXPECT_EQ(Unchanged(node, [&] { return FindCheckingMateSequence(node); }), c.bMate) << c.why;
    }
    TSearchRoot one("6k1/5ppp/8/8/8/8/8/K3R3 w - - 0 1", 1);
    EXPECT_TRUE(FindCheckingMateSequenceDeep(one.Root(), 5));
}

// The same chain with its check filter, its second chance and the
// quiet-threat search: where each answers differently.
TEST(ChecksWithSingleReply, FilteredFormsAndQuietThreats)
{
    // Re8+ can only be met by Rxe8, so the filtered forms never follow it.
    const char* takeBack = "2r3k1/5ppp/8/8/8/8/4R3/K3R3 w - - 0 1";
    // Rxf8+ Nxf8 Qxf8#: the rook can be taken, but it captures, White keeps
    // a queen and the king has no flight square.
    const char* secondChance = "5r1k/3n2pp/8/8/8/8/B4R2/K4Q2 w - - 0 1";
    // Mate in one, but every quiet move lets the king out.
    const char* onlyChecks = "6k1/5ppp/8/8/8/8/8/K3R3 w - - 0 1";
    // Ra7 (or Rb1): no flight, no check, mate threatened and not parried;
    // Ra8 mates at once as well.
    const char* quiet = "7k/5K1p/8/8/8/8/8/R7 w - - 0 1";
    const struct {
        const char* fen;
        int plies;
        bool bPlain, bFiltered, bSafe, bExt, bQuiet;
    } cases[] = {
        {takeBack, 3, true, false, false, false, false},
        {secondChance, 3, true, false, true, true, false},
        {onlyChecks, 3, true, true, true, true, false},
        {quiet, 3, true, true, true, true, true},
        {quiet, 1, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, c.plies);
        TChessboard& node = root.Root();
        EXPECT_EQ(Unchanged(node, [&] { return FindCheckingMateSequenceDeep(node, 7); }), c.bPlain) << c.fen;
        EXPECT_EQ(Unchanged(node, [&] { return FindMateByChecksSingleEscape(node, 7); }), c.bFiltered) << c.fen;
        EXPECT_EQ(Unchanged(node, [&] { return FindMateBySafeChecksWithSingleReply(node, 7); }), c.bSafe) << c.fen;
        EXPECT_EQ(Unchanged(node, [&] { return FindMateByChecksSingleEscapeExt(node); }), c.bExt) << c.fen;
        EXPECT_EQ(Unchanged(node, [&] { return FindMateByQuietThreats(node); }), c.bQuiet) << c.fen;
    }
}

// Qg7+ lands beside the king; only the rook on g1 guards g7.  A rook pinned
// along the first rank still guards it: the king may not step into its
// attack, so it cannot take.
TEST(ChecksWithSingleReply, APinnedManStillGuardsTheCheckingSquare)
{
    const struct {
        const char* fen;
        bool bTakeable;
    } cases[] = {
        {"7k/8/8/8/8/2Q5/8/4K1Rr w - - 0 1", false},
        {"7k/8/8/8/8/2Q5/7r/4K1R1 w - - 0 1", false},
        {"7k/8/8/8/8/2Q5/8/4K3 w - - 0 1", true},
        {"7k/8/5K2/8/8/2Q5/8/8 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 3);
        EXPECT_EQ(CanTakeChecker(root.Root(), PackMove(18, 54)), c.bTakeable) << c.fen;
    }
}

// exd6 e.p. empties e5 and d5 and uncovers the rook on a5 against the king
// on h5: the check is answered by taking the rook, not the pawn.
TEST(ChecksWithSingleReply, EnPassantCheckIsJudgedByTheUncoveredRook)
{
    const struct {
        const char* fen;
        bool bTakeable;
    } cases[] = {
        {"r7/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1", true},
        {"8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1", false},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 3);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return CanTakeChecker(root.Root(), PackMove(36, 43)); }), c.bTakeable) << c.fen;
    }
}

TEST(ChecksWithSingleReply, EveryClaimedMateIsReal)
{
    int claimed = 0;
    const auto check = [&](TChessboard& node, const std::string& fen) {
        const uint16_t plies = node.m_shPliesLeft;
        node.m_shPliesLeft = 5;
        const bool found[] = {FindCheckingMateSequenceDeep(node, 5), FindMateByChecksSingleEscape(node, 5),
                              FindMateBySafeChecksWithSingleReply(node, 5), FindMateByQuietThreats(node)};
        for (bool bFound : found)
            if (bFound) {
                ++claimed;
                EXPECT_TRUE(OracleMatesWithin(node, 3)) << fen;
            }
        node.m_shPliesLeft = plies;
    };
    for (const std::string& fen : CorpusFens()) {
        TSearchRoot root(fen, 7);
        check(root.Root(), fen);
    }
    uint32_t seed = 5501;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 4, 60, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove())
                check(node, fen);
        }, short_test::NewSearchStack);
    EXPECT_GT(claimed, 10);
}
