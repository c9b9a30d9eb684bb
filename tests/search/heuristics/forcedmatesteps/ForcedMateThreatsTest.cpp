// The threat tests of the longer forced-mate kinds against the corpus (whose
// lengths are exact) and the exhaustive oracle: a White move admitted as a
// threat of mate in k after a Black pass really threatens it.

#include "search/heuristics/forcedmatesteps/ThreatFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "board/texts/MoveText.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/runtime/SearchRoot.h"
#include "support/BoardFixtures.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// The corpus position with Black to move: passing gives back the problem.
std::string WithBlackToMove(const std::string& fen)
{
    // placement side castling en-passant: the side becomes b, en passant -.
    const size_t side = fen.find(' ');
    const size_t castling = fen.find(' ', side + 1);
    const size_t ep = fen.find(' ', castling + 1);
    return fen.substr(0, side) + " b" + fen.substr(castling, ep - castling) + " - 0 1";
}

// The oracle's answer after a Black pass on node (Black to move).
using short_test::OracleMatesAfterPass;

// With Black to move in a corpus position of exact length m, the pass hands
// White the problem: the kind of reach M (6: three moves, 7 to 9: kind - 4)
// finds the threat when m <= M (kind 6 surely for m <= 2), and a threat
// admitted for a longer problem is confirmed by the oracle (never, the
// lengths being exact).  Positions with castling or en-passant rights are
// left out: a pass does not hand those back unchanged.  Every stride-th
// position; the whole corpus in the long suite.
void CheckCorpusThreats(int stride)
{
    int checked = 0, index = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (index++ % stride != 0)
            continue;
        {
            TSearchRoot white(e.m_fen, 1);
            if (white.Root().m_whiteKingChecker != NO_CHECK)
                continue; // with Black to move the position would be illegal
        }
        if (e.m_fen.find(" - -") == std::string::npos)
            continue;
        const std::string fen = WithBlackToMove(e.m_fen);
        for (uint8_t kind = 6; kind <= 9; ++kind) {
            const int reach = kind == 6 ? 3 : kind - 4;
            TSearchRoot position(fen, 2 * reach);
            TChessboard& node = position.Root();
            const bool threat = IsThreatAfterBlackPass(node, ThreatLevelOfKind(kind));
            if (e.m_nMoves <= (kind == 6 ? 2 : reach)) {
                EXPECT_TRUE(threat) << fen << " kind " << int(kind);
            } else if (threat) {
                EXPECT_LE(e.m_nMoves, reach) << fen << " kind " << int(kind);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 320 / stride);
}

} // namespace

TEST(ForcedMateThreats, CorpusProblemsAfterAPassAreThreats)
{
    CheckCorpusThreats(8);
}

TEST(ForcedMateThreatsLong, CorpusProblemsAfterAPassAreThreats)
{
    CheckCorpusThreats(1);
}

// Every White move of random crowded positions: a move the "#2+" test
// admits threatens mate in three by the exact "#3" test and no move it
// refuses threatens mate in one; a move the "#4" test admits threatens mate
// in four by the oracle; a check is never a threat.
TEST(ForcedMateThreats, AdmittedMovesThreatenMateByTheOracle)
{
    std::mt19937 random(2609);
    int admitted = 0, admittedFour = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 2 + i % 2, i % 3 == 0, i % 4 == 0);
        TSearchRoot position(fen, 9);
        TChessboard& root = position.Root();
        TMove moves[1024];
        const int n = GeneratePseudoLegalMoves(root, moves);
        for (int j = 0; j < n; ++j) {
            TChessboard& child = CopyToChildSlot(root);
            TMove move = moves[j];
            if (!child.MakeWhiteMove(move))
                continue;
            const bool twoPlus = IsThreatAfterBlackPass(child, TThreatLevel::TwoPlus);
            const bool three = IsThreatAfterBlackPass(child, TThreatLevel::Three);
            const bool four = IsThreatAfterBlackPass(child, TThreatLevel::Four);
            if (child.m_blackKingChecker != NO_CHECK) {
                EXPECT_FALSE(twoPlus || three || four) << fen;
                continue;
            }
            if (twoPlus) {
                ++admitted;
                EXPECT_TRUE(three) << fen << " move " << j;
            } else {
                EXPECT_FALSE(OracleMatesAfterPass(child, 1)) << fen << " move " << j;
            }
            if (four && !three) {
                ++admittedFour;
                EXPECT_TRUE(OracleMatesAfterPass(child, 4)) << fen << " move " << j;
            }
        }
    }
    EXPECT_GT(admitted, 0);
    EXPECT_GT(admittedFour, 0);
}

namespace {

// A position of few men, White to move and Black not in check: king and
// queen against the bare king or a king with a pawn.  Few men keep the
// oracle's mates in five short, and a lone queen often needs all five moves
// (with a rook beside it "#4" already admits nearly every threat).
std::string RandomFewMenPosition(std::mt19937& random, int i)
{
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (;;) {
        char board[64];
        std::fill(board, board + 64, '.');
        const int bk = pick(0, 63);
        int wk;
        do
            wk = pick(0, 63);
        while (SquareDistance(wk, bk) < 2);
        board[bk] = 'k';
        board[wk] = 'K';
        auto place = [&](char piece, int lo, int hi) {
            int square;
            do
                square = pick(lo, hi);
            while (board[square] != '.');
            board[square] = piece;
        };
        place('Q', 0, 63);
        if (i % 3 == 2)
            place('p', 8, 55);
        const std::string fen = test_support::PlacementOf(board) + " w - -";
        try {
            if (test_support::BoardFromFen(fen).m_blackKingChecker < 0)
                return fen;
        } catch (const std::exception&) {
        }
    }
}

} // namespace

// Every White move of positions with few men: a move the "#5" test admits
// threatens mate in five by the oracle, a move it refuses has no mate in one
// after the pass (the test asks that first), and a check is never a threat.
// Some moves must be admitted by "#5" that "#4" refuses, or the test shows
// nothing beyond the shorter one.
TEST(ForcedMateThreatsLong, FiveAdmitsOnlyMatesInFiveByTheOracle)
{
    std::mt19937 random(2614);
    int admittedFiveOnly = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string fen = RandomFewMenPosition(random, i);
        TSearchRoot position(fen, 11);
        TChessboard& root = position.Root();
        TMove moves[1024];
        const int n = GeneratePseudoLegalMoves(root, moves);
        for (int j = 0; j < n; ++j) {
            TChessboard& child = CopyToChildSlot(root);
            TMove move = moves[j];
            if (!child.MakeWhiteMove(move))
                continue;
            const bool five = IsThreatAfterBlackPass(child, TThreatLevel::Five);
            if (child.m_blackKingChecker != NO_CHECK) {
                EXPECT_FALSE(five) << fen;
                continue;
            }
            const std::string text = MoveToCoordinates(moves[j]);
            if (!five) {
                EXPECT_FALSE(OracleMatesAfterPass(child, 1)) << fen << " " << text;
                continue;
            }
            // A mate in four, where "#4" admits the move too, is the cheaper proof.
            const bool four = IsThreatAfterBlackPass(child, TThreatLevel::Four);
            EXPECT_TRUE((four && OracleMatesAfterPass(child, 4)) || OracleMatesAfterPass(child, 5)) << fen << " " << text;
            admittedFiveOnly += !four;
        }
    }
    EXPECT_GT(admittedFiveOnly, 0);
}

namespace {

template <uint8_t kKind>
int8_t RunKind(TChessboard& node, int n)
{
    constexpr TFFMInstanceParams kVariant = ffm_test::Variant(kKind, 255, false, true, false, 9);
    return FindForcedMate<kVariant>(node, static_cast<uint16_t>(n));
}

// One position as a mate in n: each kind with quiet candidates proves only
// what the oracle confirms and at least what the checks-only kind proves
// (checks are among its candidates).  Returns whether kind 7 proved a mate
// the checks-only kind did not.
bool CheckThreatKindsOn(const std::string& fen, int n, bool bDeepKinds)
{
    const int plies = 2 * n - 1;
    int8_t checksOnly;
    {
        TSearchRoot position(fen, plies);
        checksOnly = RunKind<0>(position.Root(), n);
    }
    int8_t found[4] = {};
    auto run = [&](auto kindSearch, int slot) {
        TSearchRoot position(fen, plies);
        found[slot] = kindSearch(position.Root(), n);
        if (found[slot] == 1) {
            TSearchRoot check(fen, plies);
            EXPECT_TRUE(OracleMatesWithin(check.Root(), n)) << fen << " kind " << 6 + slot;
        }
        EXPECT_GE(found[slot], checksOnly) << fen << " kind " << 6 + slot;
    };
    run(&RunKind<6>, 0);
    run(&RunKind<7>, 1);
    if (bDeepKinds) {
        run(&RunKind<8>, 2);
        run(&RunKind<9>, 3);
    }
    return found[1] == 1 && checksOnly == 0;
}

} // namespace

// The corpus mates in two and three and random crowded positions searched
// as mates in three: the kinds with quiet candidates never prove a mate the
// oracle denies, and they find problems with quiet keys that the checks-only
// kind misses.
TEST(ForcedMateThreatKinds, ProvedMatesAreMatesAndQuietKeysAreFound)
{
    int quietOnly = 0;
    for (const auto& e : short_test::LoadCorpus())
        if (e.m_nMoves >= 2 && e.m_nMoves <= 3 && CheckThreatKindsOn(e.m_fen, e.m_nMoves, e.m_nMoves == 2))
            ++quietOnly;
    EXPECT_GT(quietOnly, 0);
    std::mt19937 random(2611);
    for (int i = 0; i < 16; ++i)
        CheckThreatKindsOn(short_test::RandomCrowdedPosition(random, 2 + i % 2, i % 2 == 0, i % 4 == 0), 3, false);
}

// Kinds 6 to 9 on a few thousand generated positions as mates in three:
// only mates the oracle confirms, never less than the checks-only kind.
TEST(ForcedMateThreatKindsLong, ProvedMatesAreMatesOnGeneratedPositions)
{
    std::mt19937 random(2612);
    for (int i = 0; i < 2000; ++i)
        CheckThreatKindsOn(short_test::RandomCrowdedPosition(random, 2 + i % 3, i % 2 == 0, i % 4 == 0), 3, true);
}

// A lone black queen (no rook beside it) is taken by every White man that
// reaches it, whatever that threatens; a move already listed stays single.
TEST(ForcedMateThreatKinds, LoneQueenCapturesOnlyWithoutABlackRook)
{
    struct {
        const char* fen;
        int expected;
    } cases[] = {
        {"4k3/8/8/3q4/8/8/B2R4/4K1N1 w - - 0 1", 2}, // bishop and rook take, the knight does not reach
        {"4k3/8/8/3q4/8/8/B2R4/r3K1N1 w - - 0 1", 0}, // a black rook too
        {"4k3/8/8/3q4/8/8/B2R4/q3K1N1 w - - 0 1", 0}, // two queens
        {"4k3/8/8/8/8/8/B2R4/4K1N1 w - - 0 1", 0},    // none
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 5);
        TMove list[256];
        EXPECT_EQ(AddLoneBlackQueenCaptures(position.Root(), 0, list), c.expected) << c.fen;
    }
    TSearchRoot position(cases[0].fen, 5);
    TMove list[256];
    list[0] = MoveOf("d2d5");
    const uint8_t n = AddLoneBlackQueenCaptures(position.Root(), 1, list);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[1], MoveOf("a2d5"));

    // A list one short of the engine's capacity takes one capture, and
    // nothing is written past the capacity.
    TMove full[256];
    const TMove filler{0, 1, 0, 0}, untouched{63, 62, 0, 0};
    std::fill(full, full + MAX_MOVES - 1, filler);
    std::fill(full + MAX_MOVES - 1, full + 256, untouched);
    EXPECT_EQ(AddLoneBlackQueenCaptures(position.Root(), MAX_MOVES - 1, full), MAX_MOVES);
    EXPECT_TRUE(full[MAX_MOVES - 1] == MoveOf("d2d5") || full[MAX_MOVES - 1] == MoveOf("a2d5"));
    for (int i = MAX_MOVES; i < 256; ++i)
        EXPECT_EQ(full[i], untouched) << i;
}

// The kinds 6 to 9 take every move their level's threat filter admits, in
// the filter's order, once each; the VerifyHeuristics-1 member only adds.
TEST(ForcedMateThreatKinds, LongKindsListTheirFiltersMovesOnce)
{
    std::mt19937 random(2613);
    for (int i = 0; i < 6; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 2 + i % 2, i % 2 == 0, i % 3 == 0);
        for (uint8_t kind : {6, 7}) {
            TSearchRoot position(fen, 9);
            TChessboard& root = position.Root();
            TMove list[256], first[256], filtered[256];
            const int n = GenerateFFMMovesForThreatKind(root, kind, false, list);
            const int nFirst = GenerateFFMMovesForThreatKind(root, kind, true, first);
            const int nFiltered = AddThreatMoves(root, ThreatLevelOfKind(kind), false, 0, filtered);
            for (int a = 0; a < n; ++a)
                for (int b = a + 1; b < n; ++b)
                    EXPECT_FALSE(list[a] == list[b]) << fen;
            int at = 0;
            for (int a = 0; a < n && at < nFiltered; ++a)
                at += list[a] == filtered[at];
            EXPECT_EQ(at, nFiltered) << fen << " kind " << int(kind);
            for (int a = 0; a < n; ++a)
                EXPECT_NE(std::find(first, first + nFirst, list[a]), first + nFirst) << fen;
        }
    }
}
