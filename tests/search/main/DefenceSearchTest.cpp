// The main search of the best-defence analysis (level kind 2): the same
// answers as the plain search, and the proof-node counts it keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "search/ShortTestSupport.h"
#include "board/texts/MoveText.h"
#include "board/node/NodeStack.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/main/DefenceBookkeeping.h"
#include "search/main/MainMateSearch.h"
#include "search/main/MainSearchNodeSteps.h"
#include "search/main/QuickerMates.h"
#include "search/runtime/ProofNodeCounts.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"

namespace {

// A problem that collects the refutations it is told of.
class TRefutationSink : public TSearchProblem {
public:
    bool TakesRefutations() const override { return true; }
    void OnRefutationFound(const TMove& reply, const char*) override
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        m_reported.push_back(reply);
        if (m_pWatched)
            m_levelSearchSeen.push_back(m_pWatched->m_nLevelSearchNesting);
    }
    std::mutex m_mtx;
    std::vector<TMove> m_reported;
    // The context whose level-search count each report records.
    const TBoardSolveFields* m_pWatched = nullptr;
    std::vector<uint8_t> m_levelSearchSeen;
};

struct TDefencePosition {
    TRefutationSink problem;
    TSearchRoot root;

    // pliesAtRoot above 9 puts the node deep in a problem that uses the
    // temporary register.
    TDefencePosition(const std::string& fen, int plies, int pliesAtRoot, bool bDefenceMode) : root(fen, plies)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        problem.m_wPlies = static_cast<uint16_t>(pliesAtRoot);
        problem.m_bDefenceAnalysis.store(bDefenceMode ? 1 : 0);
        root.Root().m_pProblem = &problem;
        root.Root().m_shPliesAtRoot = static_cast<uint16_t>(pliesAtRoot);
    }
    TChessboard& Node() { return root.Root(); }
    uint64_t ProofCount() const { return problem.m_nProofNodeCount.load(); }
};

const char* const kMateInTwo = "7B/5R2/3p3N/3P4/1K2k2r/4N3/4Q3/8 w - -";

} // namespace

// In and out of the analysis, with and without the register: a mate at the
// corpus depth, none one move shorter, as the plain search answers.
TEST(DefenceSearch, CorpusAnswersAsThePlainSearch)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        for (int pliesAtRoot : {0, 21}) {
            for (bool bDefence : {false, true}) {
                const int plies = 2 * e.m_nMoves - 1;
                TDefencePosition p(e.m_fen, plies, pliesAtRoot ? pliesAtRoot : plies, bDefence);
                EXPECT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE) << e.m_fen;
                TDefencePosition shorter(e.m_fen, plies - 2, pliesAtRoot ? pliesAtRoot : plies - 2, bDefence);
                EXPECT_LE(FindMateNode<TDefenceSearch>(shorter.Node(), 1), SR_NO_MATE) << e.m_fen;
            }
        }
    }
}

// The refuted White moves tried before the key no longer count: the node's
// proof counts what the Black step after the key counts by itself.
TEST(DefenceSearch, OnlyTheWorkingMoveCounts)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 2)
            continue;
        TDefencePosition p(e.m_fen, 3, 3, true);
        ASSERT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE);
        const uint64_t whole = p.ProofCount();
        EXPECT_GE(p.problem.m_nProgressNodes.load(), whole) << e.m_fen;

        // The key alone, from a fresh count.
        TDefencePosition q(e.m_fen, 3, 3, true);
        bool bFound = false;
        TMove moves[MOVE_LIST_SIZE];
        const int n = GenerateWhiteMovesBySquare(q.Node(), moves);
        for (int i = 0; i < n && !bFound; ++i) {
            TChessboard& child = CopyToChildSlot(q.Node());
            TMove move = moves[i];
            q.problem.m_nProofNodeCount.store(0);
            if (!child.MakeWhiteMove(move) || FindMateForAllReplies<TDefenceSearch>(child) <= 0)
                continue;
            bFound = true;
            EXPECT_EQ(q.ProofCount(), whole) << e.m_fen << " key " << MoveToCoordinates(move);
        }
        EXPECT_TRUE(bFound) << e.m_fen;
    }
}

// A stored position's count is credited on a register hit; a hit without a
// recorded count is searched again (and counts the same by search); the
// node without the entry probe searches whatever the register holds.
TEST(DefenceSearch, RegisterHitsCountTheRecordedProof)
{
    TDefencePosition p(kMateInTwo, 3, 21, true);
    ASSERT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE);
    const uint64_t proof = p.ProofCount();
    ASSERT_GT(proof, 0u);
    ASSERT_FALSE(p.problem.m_SubtreeSizes.empty());

    p.problem.m_nProofNodeCount.store(0);
    const uint64_t nodesBefore = p.problem.m_nProgressNodes.load();
    EXPECT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE);
    EXPECT_EQ(p.ProofCount(), proof);
    EXPECT_EQ(p.problem.m_nProgressNodes.load() - nodesBefore, proof); // the hit, not a search

    p.problem.m_nProofNodeCount.store(0);
    EXPECT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 0), SR_MATE);
    EXPECT_EQ(p.ProofCount(), proof);

    p.problem.ClearSubtreeSizes();
    p.problem.m_nProofNodeCount.store(0);
    EXPECT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE);
    EXPECT_EQ(p.ProofCount(), proof);
    EXPECT_FALSE(p.problem.m_SubtreeSizes.empty());
}

// A register hit credits the count stored under the node's own heuristics
// key only: the same squares under another mask or other params are
// unknown and leave the counters alone; the proof count moves only for the
// analysis' own searches.
TEST(DefenceSearch, RegisterHitCountsOnlyUnderItsOwnKey)
{
    struct TCase {
        uint32_t storedMask, storedParams;
        bool bProofCount;
        bool bKnown;
        uint64_t nodes, proof;
    };
    const TCase cases[] = {
        {0x10, 7, true, true, 12, 12},   // both counters
        {0x10, 7, false, true, 12, 0},   // the node counter only
        {0x11, 7, true, false, 0, 0},    // another mask
        {0x10, 8, true, false, 0, 0},    // other params
        {7, 0x10, true, false, 0, 0},    // the halves swapped
    };
    for (const TCase& c : cases) {
        TDefencePosition p(kMateInTwo, 3, 21, true);
        TChessboard& node = p.Node();
        node.m_specialHeuristics = 0x10;
        node.m_heurParams = 7;
        p.problem.m_nProofNodeCount.store(12);
        p.problem.RecordSubtreeSize(c.storedMask, c.storedParams, node, 0);
        p.problem.m_nProgressNodes.store(0);
        p.problem.m_nProofNodeCount.store(0);
        EXPECT_EQ(CountRegisterHits(p.problem, node, c.bProofCount), c.bKnown) << c.storedMask << "/" << c.storedParams;
        EXPECT_EQ(p.problem.m_nProgressNodes.load(), c.nodes) << c.storedMask << "/" << c.storedParams;
        EXPECT_EQ(p.ProofCount(), c.proof) << c.storedMask << "/" << c.storedParams;
    }
}

// The analysis' quicker-mate tests on a mate in three searched with a move
// to spare: bounded at three plies they miss it, with the bounded switch
// clear every shorter mate is tried; found or not, both counters are as
// the test found them.
TEST(DefenceSearch, QuickerMateTestsTryShorterMatesAndCountNothing)
{
    int tested = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3 || tested == 4)
            continue;
        ++tested;
        for (bool bBounded : {true, false}) {
            TDefencePosition p(e.m_fen, 7, 21, true);
            p.problem.m_bBoundedQuickerMate = bBounded ? 1 : 0;
            p.problem.m_nProgressNodes.store(100);
            p.problem.m_nProofNodeCount.store(50);
            EXPECT_EQ(LookForQuickerMateLevel<3>(p.Node()), bBounded ? 0 : 1) << e.m_fen << " bounded " << bBounded;
            EXPECT_EQ(p.Node().m_shPliesLeft, 7);
            if (!bBounded) {
                EXPECT_EQ(QuickMateTestLevel(p.Node()), 1) << e.m_fen;
            }
            EXPECT_EQ(p.problem.m_nProgressNodes.load(), 100u) << e.m_fen;
            EXPECT_EQ(p.ProofCount(), 50u) << e.m_fen;
        }
    }
    EXPECT_EQ(tested, 4);
}

// Unbounded on a node of one ply: the look-up still tries the mate in one,
// the quick test tries nothing shorter than the node's own mate.
TEST(DefenceSearch, UnboundedQuickTestTriesNothingAtOnePly)
{
    TDefencePosition look("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, 21, true);
    look.problem.m_bBoundedQuickerMate = 0;
    EXPECT_EQ(LookForQuickerMateLevel<3>(look.Node()), 1);
    TDefencePosition quick("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, 21, true);
    quick.problem.m_bBoundedQuickerMate = 0;
    EXPECT_EQ(QuickMateTestLevel<2>(quick.Node()), 0);
}

// Unbounded, the level quicker-mate tests prove exactly the mates shorter
// than the node's plies that the exhaustive oracle finds; the quick test's
// level-kind-1 member (level kind 1's White nodes) as well, leaving the
// counters as it found them.
TEST(DefenceSearch, UnboundedQuickerMateAgreesWithTheOracle)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        for (int moves : {e.m_nMoves - 1, e.m_nMoves}) {
            const bool bOracle = [&] {
                TDefencePosition o(e.m_fen, 2 * moves + 1, 21, true);
                return test_support::OracleMatesWithin(o.Node(), moves);
            }();
            TDefencePosition p(e.m_fen, 2 * moves + 1, 21, true);
            p.problem.m_bBoundedQuickerMate = 0;
            EXPECT_EQ(LookForQuickerMateLevel<3>(p.Node()) != 0, bOracle) << e.m_fen << " within " << moves;
            EXPECT_EQ(p.problem.m_nProgressNodes.load(), 0u) << e.m_fen;
            EXPECT_EQ(p.ProofCount(), 0u) << e.m_fen;
            // The level-kind-1 test takes back the total count only.
            TDefencePosition q(e.m_fen, 2 * moves + 1, 21, true);
            q.problem.m_bBoundedQuickerMate = 0;
            EXPECT_EQ(QuickMateTestLevel<1>(q.Node()) != 0, bOracle) << e.m_fen << " within " << moves << ", level kind 1";
            EXPECT_EQ(q.problem.m_nProgressNodes.load(), 0u) << e.m_fen;
        }
    }
}

namespace {

using TMoveKeys = std::set<std::pair<int, int>>;

TMoveKeys KeysOf(const std::vector<TMove>& moves)
{
    TMoveKeys keys;
    for (const TMove& m : moves)
        keys.emplace(m.m_from * 64 + m.m_to, m.m_flags & MOVE_PROMOTION_MASK);
    return keys;
}

// The replies of a Black node that escape every mate within the node's
// plies, by the exhaustive oracle.
TMoveKeys OracleEscapes(TChessboard& black)
{
    const int moves = black.m_shPliesLeft / 2; // White's moves left after the reply
    std::vector<TMove> escapes;
    TMove replies[1024];
    const int n = test_support::GeneratePseudoLegalMoves(black, replies);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(black);
        TMove reply = replies[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, false); // legality tested
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES || !test_support::OracleMatesWithin(child, moves))
            escapes.push_back(replies[i]);
    }
    return KeysOf(escapes);
}

// The positions after White's first moves of the short corpus mates: the
// key and a few tries each.
template <class F>
void ForEachDefenceRoot(F&& visit)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        const int plies = 2 * e.m_nMoves - 1;
        TDefencePosition probe(e.m_fen, plies, 21, true);
        TMove moves[MOVE_LIST_SIZE];
        const int n = GenerateWhiteMovesBySquare(probe.Node(), moves);
        int tried = 0;
        for (int i = 0; i < n && tried < 6; ++i) {
            const bool bKey = std::find(e.m_keys.begin(), e.m_keys.end(), MoveToCoordinates(moves[i])) != e.m_keys.end();
            if (!bKey && i % 4 != 0)
                continue;
            TDefencePosition p(e.m_fen, plies, 21, true);
            TChessboard& black = CopyToChildSlot(p.Node());
            TMove move = moves[i];
            if (!black.MakeWhiteMove(move))
                continue;
            ++tried;
            visit(p, black, e.m_fen + " " + MoveToCoordinates(moves[i]));
        }
    }
}

} // namespace

// The best-defence root weighs every reply: each reply the oracle finds
// escaping is reported once at least and listed as a refutation, none
// other is, and the root is mated exactly when none escapes; then the
// best-looking defence is the one marked entry of the defence list.
TEST(DefenceRoot, ReportsEveryEscapeTheOracleFinds)
{
    int refuted = 0, mated = 0;
    ForEachDefenceRoot([&](TDefencePosition& p, TChessboard& black, const std::string& where) {
        const TMoveKeys escapes = OracleEscapes(black);
        // A stalemate has no escape and is no mate either.
        const bool bMated = test_support::OracleAllRepliesMated(black, black.m_shPliesLeft / 2 + 1);
        const TSearchResult result = SearchDefenceRoot(black);
        EXPECT_EQ(result, bMated ? SR_MATE : SR_NO_MATE) << where;
        std::vector<TMove> listedRefutations;
        int marked = 0;
        for (size_t i = 0; i < p.problem.m_MarkedMoves.size(); ++i) {
            if (i < p.problem.m_MoveMarks.size() && p.problem.m_MoveMarks[i])
                ++marked;
            else
                listedRefutations.push_back(p.problem.m_MarkedMoves[i]);
        }
        EXPECT_EQ(KeysOf(p.problem.m_reported), escapes) << where;
        EXPECT_EQ(KeysOf(listedRefutations), escapes) << where;
        EXPECT_EQ(marked, bMated ? 1 : 0) << where;
        (bMated ? mated : refuted)++;
    });
    EXPECT_GT(refuted, 10);
    EXPECT_GT(mated, 5);
}

// The defence root runs as the level search of its context: every report
// of an escape comes from inside it, and the context is clear of it after.
TEST(DefenceRoot, RunsAsTheLevelSearch)
{
    int reports = 0;
    ForEachDefenceRoot([&](TDefencePosition& p, TChessboard& black, const std::string& where) {
        const TBoardSolveFields& fields = black.m_pContext->Fields();
        p.problem.m_pWatched = &fields;
        SearchDefenceRoot(black);
        for (const uint8_t seen : p.problem.m_levelSearchSeen)
            EXPECT_EQ(seen, 1) << where;
        reports += static_cast<int>(p.problem.m_levelSearchSeen.size());
        EXPECT_EQ(fields.m_nLevelSearchNesting, 0) << where;
    });
    EXPECT_GT(reports, 10);
}

// A second run on the same root: the known refutations are not searched
// again (nothing new is reported) and keep the root refuted; the
// best-looking defence of a mated root is unlisted, searched again, and a
// defence is marked again.
TEST(DefenceRoot, ASecondRunSkipsKnownRefutationsAndSearchesTheDefenceAgain)
{
    int refuted = 0, mated = 0;
    ForEachDefenceRoot([&](TDefencePosition& p, TChessboard& black, const std::string& where) {
        const TSearchResult first = SearchDefenceRoot(black);
        const std::vector<TMove> listed = p.problem.m_MarkedMoves;
        p.problem.m_reported.clear();
        EXPECT_EQ(SearchDefenceRoot(black), first) << where;
        EXPECT_TRUE(p.problem.m_reported.empty()) << where;
        if (first == SR_MATE) {
            // Chosen again from this run's records, which register hits
            // may make cheaper than the first run's.
            ASSERT_EQ(p.problem.m_MarkedMoves.size(), 1u) << where;
            EXPECT_TRUE(p.problem.m_MoveMarks[0]) << where;
        } else {
            EXPECT_EQ(KeysOf(p.problem.m_MarkedMoves), KeysOf(listed)) << where;
        }
        (first == SR_MATE ? mated : refuted)++;
    });
    EXPECT_GT(refuted, 10);
    EXPECT_GT(mated, 5);
}

// A pause holds a solve; it does not end it.  A reply whose search answered
// "no mate" while a pause is in force for every worker is still a
// refutation: it is reported and keeps the root refuted.  Only a jump or a
// stop makes such an answer meaningless.
TEST(DefenceRoot, AReplyRefutingDuringAPauseStillRefutes)
{
    for (const uint8_t command : {CMD_RUN, CMD_PAUSE, CMD_JUMP, CMD_STOP}) {
        TDefencePosition p(kMateInTwo, 3, 21, true);
        TChessboard& black = CopyToChildSlot(p.Node());
        TMove key = test_support::MoveOf("e3g4");
        ASSERT_TRUE(black.MakeWhiteMove(key));
        SolveStateOf(black).m_wDefenceRootPly = black.m_shPliesLeft;
        main_search::TDefenceBookkeeping book(black);
        ASSERT_TRUE(book.IsRoot());
        p.problem.m_shSelector.store(ALL_WORKERS);
        p.problem.m_nCommand.store(command);
        TMove reply = test_support::MoveOf("e4d4");
        book.WeighsFailure(reply, SR_NO_MATE);
        const bool bEnds = command == CMD_JUMP || command == CMD_STOP;
        EXPECT_EQ(book.Result(SR_MATE), bEnds ? SR_MATE : SR_NO_MATE) << int(command);
        EXPECT_EQ(p.problem.m_reported.size(), bEnds ? 0u : 1u) << int(command);
    }
}

// The mate-recording entry nodes of both level kinds record with their
// stored mate what its proof counted below them: a later hit on the same
// position credits exactly that count.
// The count belongs to the store the rules allowed, also when a full
// register drops it: a later hit on a copy kept elsewhere still finds it.
TEST(DefenceSearch, AStoreAFullRegisterDropsStillRecordsItsCount)
{
    TDefencePosition p(kMateInTwo, 3, 21, true);
    TAggregatedTemporaryChessboardRegister& reg = *p.problem.m_TempRegister;
    TSearchRoot other("k7/8/8/8/8/8/8/K7 w - -", 3);
    ASSERT_TRUE(reg.Store(3, other.Root(), false));
    // Full, and just emptied: no room is made.
    reg.m_nMaxElements.store(1);
    reg.m_nLastEmptyTime.store(std::numeric_limits<uint64_t>::max() / 2);
    ASSERT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE);
    EXPECT_EQ(reg.GetElementsCount(), 1u) << "the node's store was dropped";
    EXPECT_FALSE(p.problem.m_SubtreeSizes.empty());
}

TEST(DefenceSearch, RecordingEntryNodesRecordTheirProofCount)
{
    struct TCase {
        const char* name;
        TSearchResult (*search)(TChessboard&, char);
    } const cases[] = {
        {"level kind 1", &FindMateNode<TRecordingSearch<1>>},
        {"level kind 2", &FindMateNode<TRecordingSearch<2>>},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDefencePosition p(kMateInTwo, 3, 21, true);
        p.problem.m_nProofNodeCount.store(0);
        ASSERT_EQ(c.search(p.Node(), 1), SR_MATE);
        const uint64_t proof = p.ProofCount();
        ASSERT_GT(proof, 0u);
        p.problem.m_nProofNodeCount.store(0);
        EXPECT_TRUE(CountRegisterHits(p.problem, p.Node(), true));
        EXPECT_EQ(p.ProofCount(), proof);
    }
}

// The defence search's proofs order Black's replies quickly; the search with
// the moves log orders with the member that logs the refuting reply.
TEST(DefenceSearch, TheLoggingSearchOrdersWithTheLoggingQuickMember)
{
    constexpr TOrderingMember plain = main_search::OrderingMemberOf<TDefenceSearch>();
    constexpr TOrderingMember logged = main_search::OrderingMemberOf<TDefenceSearchLog>();
    EXPECT_EQ(plain.family, TOrderingFamily::Quick);
    EXPECT_FALSE(plain.bLog);
    EXPECT_EQ(logged.family, TOrderingFamily::Quick);
    EXPECT_TRUE(logged.bLog);
    EXPECT_FALSE(logged.bReports);
}
