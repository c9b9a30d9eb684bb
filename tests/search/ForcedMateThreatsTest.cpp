// The threat tests of the longer forced-mate kinds against the corpus (whose
// lengths are exact) and the exhaustive oracle: a White move admitted as a
// threat of mate in k after a Black pass really threatens it.

#include "search/forcedmate/ForcedMateThreats.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ShortTestSupport.h"
#include "board/BoardScratch.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"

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
bool OracleMatesAfterPass(TChessboard& node, int moves)
{
    return OracleMatesWithin(board_scratch::MakePassChild(node, node.BlackKingSquare()), moves);
}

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
            const bool threat = ThreatensMateForKind(node, kind);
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

// Every White move of random crowded positions: a move admitted by a threat
// test threatens mate within the test's reach by the oracle, and the kind-6
// test never misses a threat of mate in one; a check is never a threat.
TEST(ForcedMateThreats, AdmittedMovesThreatenMateByTheOracle)
{
    std::mt19937 random(2609);
    int admitted = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 2 + i % 2, i % 3 == 0, i % 4 == 0);
        TSearchRoot position(fen, 7);
        TChessboard& root = position.Root();
        TMove moves[1024];
        const int n = GeneratePseudoLegalMoves(root, moves);
        for (int j = 0; j < n; ++j) {
            TChessboard& child = CopyToChildSlot(root);
            TMove move = moves[j];
            if (!child.MakeWhiteMove(move))
                continue;
            const bool kind6 = ThreatensMateKind6(child);
            const bool kind7 = ThreatensMateInMoves(child, 3);
            if (child.m_blackKingChecker != NO_CHECK) {
                EXPECT_FALSE(kind6 || kind7) << fen;
                continue;
            }
            EXPECT_EQ(kind7, OracleMatesAfterPass(child, 3)) << fen << " move " << j;
            if (kind6) {
                ++admitted;
                EXPECT_TRUE(kind7) << fen << " move " << j;
            } else {
                EXPECT_FALSE(OracleMatesAfterPass(child, 1)) << fen << " move " << j;
            }
        }
    }
    EXPECT_GT(admitted, 0);
}

namespace {

template <uint8_t kKind>
int8_t RunKind(TChessboard& node, int n)
{
    return FindForcedMate<kKind, 255, false, true, false, 9>(node, static_cast<uint16_t>(n));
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
