// The forms of the checks-first kinds 0 to 2: every combination of moves
// log, register look-up, queen cap and quicker-mate group exists and is
// reached by its workers; the queen cap's bound; and the forms prove only
// mates.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ForcedMateWorker.h"
#include "ShortTestSupport.h"
#include "search/forcedmate/ForcedMateQueenCap.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

template <class F>
void ForEachForm(F&& f)
{
    for (uint8_t kind = 0; kind <= 2; ++kind)
        for (uint8_t vh : {255, 0, 1})
            for (bool log : {false, true})
                for (bool lookUp : {false, true})
                    for (bool cap : {false, true})
                        for (uint16_t depth : {9, 11, 0x7fff})
                            f(TFFMVariant{kind, vh, log, lookUp, cap, depth});
}

} // namespace

// Each of the 216 forms is a row, resolves to the search of its own six
// values, and a worker whose record names it runs it on its share.
TEST(ForcedMateForms, EveryFormOfKindsZeroToTwoIsBuiltAndReachedByItsWorkers)
{
    struct {
        TFFMVariant v;
        TFFMSearchFn fn;
    } spelled[] = {
        {{0, 0, false, false, true, 11}, &FindForcedMate<0, 0, false, false, true, 11>},
        {{1, 255, true, true, true, 9}, &FindForcedMate<1, 255, true, true, true, 9>},
        {{2, 1, false, false, false, 0x7fff}, &FindForcedMate<2, 1, false, false, false, 0x7fff>},
        {{2, 255, false, true, false, 11}, &FindForcedMate<2, 255, false, true, false, 11>},
    };
    for (const auto& s : spelled)
        EXPECT_EQ(FindFFMVariant(s.v), s.fn);

    const std::string fen = "6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1";
    int forms = 0;
    ForEachForm([&](const TFFMVariant& v) {
        ++forms;
        ASSERT_NE(FindFFMVariant(v), nullptr) << int(v.m_nKind) << " " << int(v.m_byVerifyHeuristics) << " " << v.m_bLog
                                              << v.m_bTempRegLookup << v.m_bQueenMoveDepthCap << " " << v.m_wQuickerMateDepth;
        TSearchRoot position(fen, 5);
        TFFMThreadParams record;
        record.m_nKind = v.m_nKind;
        record.m_byVerifyHeuristics = v.m_byVerifyHeuristics;
        record.m_bLog = 0; // the log form is the procedure's; no file is written
        record.m_bTempRegLookup = v.m_bTempRegLookup;
        record.m_bQueenMoveDepthCap = v.m_bQueenMoveDepthCap ? 2 : 0; // any non-zero byte is true
        record.m_shLookForQuickerMateDepth = static_cast<int16_t>(v.m_wQuickerMateDepth);
        ffm_test::RunFFMWorker(record, position.Root());
        EXPECT_EQ(record.m_nResult.load(), SR_MATE);
        EXPECT_EQ(record.m_bFailed.load(), 0) << record.m_sError;
    });
    EXPECT_EQ(forms, 216);
}

// The replies to a White queen move get at most four moves under the cap
// while fewer than three black officers stand free inside the board: edge
// men and guarded ones do not count, a promotion to a queen is a queen move.
TEST(ForcedMateForms, QueenCapBoundsTheRepliesAfterAQueenMove)
{
    struct {
        const char* fen;
        const char* move;
        uint16_t nMoves;
        int guarded; // square of a guarded figure, or -1
        uint16_t capped, uncapped;
    } cases[] = {
        {"k7/8/2n2n2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 9, -1, 4, 8},       // two officers inside
        {"k7/8/2n1bn2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 9, -1, 8, 8},      // three
        {"k7/8/2n2n2/r7/8/8/8/3Q3K w - - 0 1", "d1d4", 9, -1, 4, 8},      // the rook on the edge
        {"k7/8/2n1bn2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 9, 44, 4, 8},      // the bishop guarded
        {"k7/8/2n2n2/8/8/8/8/3R3K w - - 0 1", "d1d4", 9, -1, 8, 8},       // a rook move
        {"k7/4P3/2n2n2/8/8/8/8/7K w - - 0 1", "e7e8q", 9, -1, 4, 8},      // a new queen
        {"k7/8/2n2n2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 5, -1, 4, 4},       // no deeper anyway
        {"k7/8/2n2n2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 4, -1, 3, 3},
        {"k7/8/2n2n2/8/8/8/8/3Q3K w - - 0 1", "d1d4", 0x7fff, -1, 4, 0x7ffe}, // a worker's search
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 17);
        TChessboard& node = position.Root();
        if (c.guarded >= 0) {
            position.Context().Fields().m_guardedFigures.m_nCount = 1;
            node.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(c.guarded);
        }
        TChessboard* child = PlayMove(node, c.move);
        ASSERT_NE(child, nullptr) << c.fen << " " << c.move;
        EXPECT_EQ(CapRepliesAfterQueenMove(*child, static_cast<uint16_t>(c.nMoves - 1)), c.capped) << c.fen << " " << c.move;
    }
}

namespace {

// The forms of one kind on a White-to-move position searched as a worker
// does (nMoves 0x7fff, bounded by the plies left): every proof a mate by
// the oracle, and, on problems this short, every form as the default one
// (the look-up needs more than nine plies at the root, the cap more than
// four moves left, the depth groups differ only above fifteen plies).
void CheckFormsOnPosition(const std::string& fen, int n)
{
    for (uint8_t kind = 0; kind <= 2; ++kind) {
        TSearchRoot base(fen, 2 * n - 1);
        const int8_t expected = FindFFMVariant({kind, 255, false, true, false, 9})(base.Root(), 0x7fff);
        if (expected == 1) {
            ASSERT_TRUE(OracleMatesWithin(base.Root(), n)) << fen << " kind " << int(kind);
        }
        ForEachForm([&](const TFFMVariant& v) {
            if (v.m_nKind != kind || v.m_bLog)
                return;
            TSearchRoot position(fen, 2 * n - 1);
            EXPECT_EQ(FindFFMVariant(v)(position.Root(), 0x7fff), expected)
                << fen << " kind " << int(kind) << " " << int(v.m_byVerifyHeuristics) << v.m_bTempRegLookup
                << v.m_bQueenMoveDepthCap << " " << v.m_wQuickerMateDepth;
        });
    }
}

} // namespace

TEST(ForcedMateForms, ShortProblemsAnswerAlikeInEveryFormAndOnlyWithMates)
{
    for (const auto& e : short_test::LoadCorpus())
        if (e.m_nMoves <= 3)
            CheckFormsOnPosition(e.m_fen, e.m_nMoves);
    std::mt19937 random(2416);
    for (int i = 0; i < 60; ++i)
        CheckFormsOnPosition(short_test::RandomCrowdedPosition(random, 2 + i % 3, i % 2 == 0, i % 4 == 0), 3);
}
