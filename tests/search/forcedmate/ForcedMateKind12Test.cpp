// The forced-mate kinds 1 and 2: their candidates widen the checks-only
// kind, so they prove at least what it proves, and every mate they prove is
// one by the exhaustive oracle.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"

using namespace test_support;

namespace {

// The answers of the three kinds on one position at every depth up to n,
// in the variant forms of the settings (both quicker-mate groups, each
// generator set).
// bAllForms false: only the default form (VerifyHeuristics 255, depth 9).
void CheckKindsOnPosition(const std::string& fen, int n, bool bAllForms = true)
{
    for (int m = 1; m <= n; ++m) {
        for (uint8_t vh : {255, 0, 1})
            for (uint16_t depth : {9, 0x7fff}) {
                if (!bAllForms && (vh != 255 || depth != 9))
                    continue;
                int8_t found[3];
                for (uint8_t kind = 0; kind <= 2; ++kind) {
                    TSearchRoot position(fen, 2 * m - 1);
                    const TFFMSearchFn search = FindFFMVariant(ffm_test::Variant(kind, vh, false, true, false, depth));
                    ASSERT_NE(search, nullptr);
                    found[kind] = search(position.Root(), static_cast<uint16_t>(m));
                    ASSERT_TRUE(found[kind] == 0 || found[kind] == 1);
                    if (found[kind] == 1) {
                        ASSERT_TRUE(OracleMatesWithin(position.Root(), m)) << fen << " kind " << int(kind) << " in " << m;
                    }
                }
                EXPECT_LE(found[0], found[1]) << fen << " in " << m;
                EXPECT_LE(found[1], found[2]) << fen << " in " << m;
            }
    }
}

} // namespace

// The corpus of mates in one to three and random crowded positions.
TEST(ForcedMateKind12, WidenChecksOnlyAndProveOnlyMates)
{
    for (const auto& e : short_test::LoadCorpus())
        if (e.m_nMoves <= 3)
            CheckKindsOnPosition(e.m_fen, e.m_nMoves);
    std::mt19937 random(24);
    for (int i = 0; i < 150; ++i)
        CheckKindsOnPosition(short_test::RandomCrowdedPosition(random, 2 + i % 3, i % 2 == 0, i % 4 == 0), 3);
}

TEST(ForcedMateKind12Long, WidenChecksOnlyAndProveOnlyMates)
{
    for (const auto& e : short_test::LoadCorpus())
        if (e.m_nMoves == 4)
            CheckKindsOnPosition(e.m_fen, e.m_nMoves, false);
    std::mt19937 random(2424);
    for (int i = 0; i < 600; ++i)
        CheckKindsOnPosition(short_test::RandomCrowdedPosition(random, 2 + i % 3, i % 2 == 0, i % 4 == 0), 3);
}

// Black to move after White's candidate: a mate proves, a stalemate never
// does; a quiet candidate counts only in the kinds beyond checks only, and
// then only when every legal reply is answered.
TEST(ForcedMateKind12, QuietCandidatesNeedEveryReplyAndNoStalemate)
{
    struct {
        TMove move;
        int8_t checksOnly, quiet;
    } cases[] = {
        {{13, 61, 0, 0}, 1, 1}, // Qf2-f8 mate
        {{13, 53, 0, 0}, 0, 0}, // Qf2-f7 stalemate
        {{13, 12, 0, 0}, 0, 1}, // Qf2-e2: Black has Kg8, answered here
    };
    for (const auto& c : cases) {
        TSearchRoot position("7k/8/6K1/8/8/8/5Q2/8 w - - 0 1", 3);
        TChessboard& child = CopyToChildSlot(position.Root());
        TMove made = c.move;
        ASSERT_TRUE(child.MakeWhiteMove(made));
        int replies = 0;
        const auto answer = [&replies](TChessboard&) { return ++replies, int8_t{1}; };
        constexpr TVerifyHeuristics kPartly = TVerifyHeuristics::PartlyWithOthers;
        EXPECT_EQ((ffm_detail::AnswerEveryReplyToCheck<false, kPartly>(child, answer)), c.checksOnly) << int(c.move.m_to);
        EXPECT_EQ((ffm_detail::AnswerEveryReply<false, kPartly>(child, answer)), c.quiet) << int(c.move.m_to);
        const auto refuse = [](TChessboard&) { return int8_t{0}; };
        EXPECT_EQ((ffm_detail::AnswerEveryReply<false, kPartly>(child, refuse)), c.move.m_to == 61 ? 1 : 0);
    }
}

// A legal reply that the move maker refuses only because of a heuristic
// (the blocked-pawns level: no black pawn move at that ply) was not searched,
// so it escapes: the replies the maker made being all answered proves
// nothing.  After Ng6+ the only reply, h7xg6, is refused, which leaves Black
// in check with no reply made; after f5xe6, no check, the king's step Ke8 is
// made and mated, while e7xd6, refused, escapes.  Neither position is a mate
// in three, so the kind-1 members, which take quiet candidates, find none.
TEST(ForcedMateKind12, ARefusedLegalReplyEscapesTheKind1Node)
{
    struct {
        const char* fen;
        TMove candidate;
        int made; // replies the maker makes under the heuristic
    } cases[] = {
        {"6rk/6pp/8/8/5N2/8/8/K7 w - - 0 1", {29, 46, 0, 0}, 0}, // Nf4-g6+, h7xg6 refused
        {"3k4/1P2p3/3Pq3/4NPP1/8/8/1K6/8 w - - 0 1", {37, 44, 0, 0}, 1}, // f5xe6, Ke8 mated, e7xd6 refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        for (const uint8_t vh : {255, 0}) {
            SCOPED_TRACE(int(vh));
            TSearchRoot position(c.fen, 5);
            TChessboard& root = position.Root();
            ASSERT_FALSE(OracleMatesWithin(root, 3));
            ffm_test::BarBlackPawnsAt(root, 4, 1);
            {
                // The reply step on White's candidate: every reply the maker
                // makes is mated within two, and still the move is no mate.
                TChessboard& child = CopyToChildSlot(root);
                TMove made = c.candidate;
                ASSERT_TRUE(child.MakeWhiteMove(made));
                TMove replies[ffm_detail::FFM_LIST_ROOM];
                bool bPass;
                const int count = ffm_detail::CollectLegalReplies(child, replies, bPass);
                int nMade = 0;
                for (int i = 0; i < count; ++i) {
                    TChessboard& next = CopyToChildSlot(child);
                    TMove reply = replies[i];
                    if (next.MakeBlackMove(reply, true) != 1)
                        continue;
                    ++nMade;
                    EXPECT_TRUE(OracleMatesWithin(next, 2)) << MoveToCoordinates(reply);
                }
                EXPECT_EQ(nMade, c.made);
                EXPECT_GT(count, nMade);
                const auto mated = [](TChessboard& next) { return int8_t{OracleMatesWithin(next, 2)}; };
                const int8_t result = vh == 255
                                          ? ffm_detail::AnswerEveryReply<false, TVerifyHeuristics::PartlyWithOthers>(child, mated)
                                          : ffm_detail::AnswerEveryReply<false, TVerifyHeuristics::WithoutOthers>(child, mated);
                EXPECT_EQ(result, 0);
            }
            const TFFMSearchFn search = FindFFMVariant(ffm_test::Variant(1, vh, false, true, false, 9));
            ASSERT_NE(search, nullptr);
            EXPECT_EQ(search(root, 3), 0);
        }
    }
}
