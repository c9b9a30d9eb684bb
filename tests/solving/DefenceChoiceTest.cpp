// Which of Black's replies the analysis shows: the staged elimination by
// short mates and the choice among replies that hold out equally long, both
// against the exhaustive oracle on the short mates of the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <map>

#include "SolvingFixtures.h"
#include "board/node/ChessException.h"
#include "board/node/Locks.h"
#include "board/node/NodeStack.h"
#include "problems/BoardVerdicts.h"
#include "problems/MoveNotation.h"
#include "problems/StartingPositions.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "settings/Options.h"
#include "solving/AnalysisSteps.h"
#include "solving/AnalysisTexts.h"
#include "solving/DefenceChoice.h"
#include "solving/DefenceNodeSearch.h"
#include "solving/PositionAnalysis.h"
#include "solving/ScopedRestore.h"
#include "solving/SolvingCommands.h"
#include "search/main/MainMateSearch.h"
#include "search/runtime/SearchContext.h"
#include "solving/SolvingHost.h"
#include "solving/ThreatSearch.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace solving_test;
using namespace test_support;

namespace {

// The count as the detailed choice runs it: every mating first move counts
// and the window hears of none.
template <typename TProblem, typename... TArgs>
TMove CountDefences(TProblem& problem, TArgs&&... args)
{
    TRestoreOnExit<uint8_t> mode(problem.m_byMode, MODE_ALL_SOLUTIONS);
    TRestoreOnExit<TFoundMoveCallback> sink(problem.m_pfnFoundMove, nullptr);
    return FindBestDefenceWithShortMates(problem, std::forward<TArgs>(args)...);
}

std::vector<TMove> Sorted(std::vector<TMove> moves)
{
    for (TMove& m : moves) {
        m.m_flags &= MOVE_PROMOTION_MASK;
        m.m_score = 0;
    }
    std::sort(moves.begin(), moves.end(), [](const TMove& a, const TMove& b) { return a.AsWord() < b.AsWord(); });
    return moves;
}

// The positions after every White move of the corpus' mates in three and
// four, Black to move, with Black's legal replies.
template <typename TVisit>
void ForEveryPositionAfterAWhiteMove(size_t count, TVisit&& visit)
{
    ForEveryWhiteFirstMove(count, 3, 4, visit);
}

// The positions of ForEveryPositionAfterAWhiteMove where every reply is
// mated and several hold out as long, with the defence found there.
template <typename TVisit>
void ForEveryTie(size_t count, TVisit&& visit)
{
    ForEveryPositionAfterAWhiteMove(count, [&](TChessProblem& problem, TChessboard& start, const TMove& key, int,
                                               const std::string& what) {
        TChessboard* after = Play(start, key, true);
        const TBestDefence d = FindBestDefence(problem, *after);
        if (!d.m_bRefutes && !d.m_bNoReply && !d.m_Equivalent.empty())
            visit(problem, start, key, d, what);
    });
}

// White's mating first moves within `moves` after Black's reply.
size_t OracleMatesAfter(TChessboard& node, const TMove& reply, int moves)
{
    TChessboard* child = Play(node, reply, false);
    return child ? OracleMatingKeys(*child, moves).size() : 0;
}

} // namespace

// The elimination drops only replies the oracle mates within the stage, and
// the replies it names as dropped last are mated in exactly the stage.
TEST(DefenceChoice, EliminationDropsOnlyRepliesMatedWithinTheStage)
{
    size_t separated = 0;
    ForEveryPositionAfterAWhiteMove(8, [&](TChessProblem& problem, TChessboard& start, const TMove& key, int n,
                                           const std::string& what) {
        TChessboard* after = Play(start, key, true);
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = after->GenerateBlackMoves(replies);
        const std::optional<TEliminatedDefence> e = ChooseDefenceByElimination(problem, *after, replies, nReplies);
        if (!e || !e->m_bSeparated)
            return;
        ++separated;
        const int stageMoves = (e->m_wStage + 1) / 2;
        for (int i = 0; i < nReplies; ++i) {
            if (replies[i] == e->m_survivor)
                continue;
            after = Play(start, key, true);
            TChessboard* child = Play(*after, replies[i], false);
            if (!child)
                continue;
            const int m = OracleShortestMate(*child, n - 1);
            EXPECT_TRUE(m != 0 && m <= stageMoves) << what << " " << MoveToCoordinates(replies[i]);
            if (std::find(e->m_LastDropped.begin(), e->m_LastDropped.end(), replies[i]) != e->m_LastDropped.end()) {
                EXPECT_EQ(m, stageMoves) << what << " " << MoveToCoordinates(replies[i]);
            }
        }
        after = Play(start, key, true);
        TChessboard* survivor = Play(*after, e->m_survivor, false);
        // Every earlier stage asked the survivor too.
        if (survivor && !e->m_bRefutes && stageMoves > 1) {
            EXPECT_EQ(OracleShortestMate(*survivor, stageMoves - 1), 0) << what << ": mated at an earlier stage";
        }
    });
    EXPECT_GT(separated, 20u);
}

// Among replies that hold out equally long, the one shown leaves White the
// fewest mating first moves (by the oracle), and where that ties, the ones
// whose only mate is the threat come last.  The equivalent moves are the
// others of that choice: a reply as long that leaves White more mates than
// the shown one is not named.
TEST(DefenceChoice, TheShownDefenceLeavesWhiteTheFewestMates)
{
    size_t ties = 0;
    size_t reordered = 0;
    size_t leftOut = 0;
    ForEveryTie(24, [&](TChessProblem&, TChessboard& start, const TMove& key, const TBestDefence& d,
                        const std::string& what) {
        ++ties;
        TChessboard* after = Play(start, key, true);
        const int moves = (d.m_wMatePlies + 1) / 2;
        std::vector<TMove> all{d.m_move};
        all.insert(all.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
        std::vector<TMove> longest;
        ASSERT_EQ(OracleLongestResistance(*after, moves, longest), moves) << what;
        after = Play(start, key, true);
        const size_t shownCount = OracleMatesAfter(*after, d.m_move, moves);
        for (const TMove& reply : longest) {
            const size_t count = OracleMatesAfter(*after, reply, moves);
            EXPECT_GE(count, shownCount) << what;
            if (std::find(all.begin(), all.end(), reply) == all.end()) {
                EXPECT_GT(count, shownCount) << what << ": an equal reply left out";
                ++leftOut;
            }
        }
        for (const TMove& reply : all)
            EXPECT_NE(std::find(longest.begin(), longest.end(), reply), longest.end()) << what;
        // The search alone lists them in generation order.
        TMove replies[MOVE_LIST_SIZE];
        after = Play(start, key, true);
        const int nReplies = after->GenerateBlackMoves(replies);
        for (int i = 0; i < nReplies; ++i)
            if (std::find(all.begin(), all.end(), replies[i]) != all.end()) {
                reordered += replies[i] == d.m_move ? 0 : 1;
                break;
            }
        // The reply's answer is a quickest mate after it.
        ASSERT_TRUE(d.m_answer) << what;
        after = Play(start, key, true);
        TChessboard* child = Play(*after, d.m_move, false);
        ASSERT_NE(child, nullptr) << what;
        const std::vector<TMove> quickest = OracleMatingKeys(*child, moves);
        EXPECT_NE(std::find(quickest.begin(), quickest.end(), *d.m_answer), quickest.end()) << what;
    });
    EXPECT_GT(ties, 5u);
    EXPECT_GT(reordered, 0u) << "no tie where the generation order's first reply leaves more mates";
    EXPECT_GT(leftOut, 0u) << "no tie where a reply as long leaves White more mates";
}

// Asked of every reply with White's longest resistance as the plies, the
// count keeps exactly the replies the oracle mates no sooner that leave
// White the fewest mating first moves: every reply mated sooner is left out
// by the cheap tests, whatever its count.  (With five plies after the reply
// a single mate may count as none for its unique continuation: there only
// the records are checked.)
TEST(DefenceChoice, TheCountOverEveryReplyKeepsTheLongestWithFewestMates)
{
    size_t compared = 0, sooner = 0;
    ForEveryPositionAfterAWhiteMove(24, [&](TChessProblem& problem, TChessboard& start, const TMove& key, int n,
                                           const std::string& what) {
        TChessboard* after = Play(start, key, true);
        std::vector<TMove> longest;
        const int resistance = OracleLongestResistance(*after, n - 1, longest);
        if (resistance <= 0)
            return;
        const uint16_t plies = static_cast<uint16_t>(2 * resistance - 1);
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = after->GenerateBlackMoves(replies);
        size_t fewest = ~size_t{0};
        std::map<TMove, size_t, TMoveLess> counts;
        for (const TMove& r : longest) {
            counts[r] = OracleMatesAfter(*Play(start, key, true), r, resistance);
            fewest = std::min(fewest, counts[r]);
        }
        bool bSoonerWithFewer = false;
        for (int i = 0; i < nReplies; ++i)
            if (std::find(longest.begin(), longest.end(), replies[i]) == longest.end()) {
                after = Play(start, key, true);
                const size_t c = OracleMatesAfter(*after, replies[i], resistance);
                bSoonerWithFewer = bSoonerWithFewer || (c != 0 && c < fewest);
            }
        sooner += bSoonerWithFewer ? 1 : 0;
        ++compared;
        after = Play(start, key, true);
        TMoveTexts list;
        const TMove best =
            CountDefences(problem, *after, plies, [] { return std::optional<TMove>{}; }, &list);
        ASSERT_FALSE(list.empty()) << what;
        EXPECT_EQ(best, list.front().m_move) << what;
        std::vector<TMove> listed;
        for (const TMoveText& t : list) {
            listed.push_back(t.m_move);
            ASSERT_TRUE(counts.count(t.m_move)) << what << ": " << MoveToCoordinates(t.m_move) << " is mated sooner";
        }
        if (after->m_shPliesLeft - 1 >= 5 && fewest == 1)
            return;
        std::vector<TMove> expected;
        for (const auto& [r, c] : counts)
            if (c == fewest)
                expected.push_back(r);
        EXPECT_EQ(Sorted(listed), Sorted(expected)) << what;
    });
    EXPECT_GT(compared, 20u);
    EXPECT_GT(sooner, 0u) << "no position where a reply mated sooner leaves White fewer mates";
}

// Where replies each leave White a single mate, those whose mate is the
// expected move are flagged (a sole such reply too) and go last, so that the
// answer is a reply whose mate is another; the records stay the same.
TEST(DefenceChoice, RepliesMatedOnlyByTheExpectedMoveGoLast)
{
    size_t split = 0, sole = 0;
    ForEveryPositionAfterAWhiteMove(24, [&](TChessProblem& problem, TChessboard& start, const TMove& key, int n,
                                           const std::string& what) {
        TChessboard* after = Play(start, key, true);
        std::vector<TMove> longest;
        const int resistance = OracleLongestResistance(*after, n - 1, longest);
        if (resistance <= 0)
            return;
        const uint16_t plies = static_cast<uint16_t>(2 * resistance - 1);
        after = Play(start, key, true);
        TMoveTexts plain;
        std::vector<TMove> answers;
        CountDefences(problem, *after, plies, [] { return std::optional<TMove>{}; }, &plain, &answers);
        if (plain.empty() || OracleMatesAfter(*Play(start, key, true), plain.front().m_move, resistance) != 1)
            return;
        sole += plain.size() == 1 ? 1 : 0;
        const TMove expected = answers.front();
        const bool bOtherMate =
            std::any_of(answers.begin(), answers.end(), [&](const TMove& m) { return !(m == expected); });
        after = Play(start, key, true);
        TMoveTexts flagged;
        std::vector<TMove> flaggedAnswers;
        const TMove best = CountDefences(problem, *after, plies, [&] { return std::optional<TMove>(expected); },
                                                         &flagged, &flaggedAnswers);
        ASSERT_EQ(flagged.size(), plain.size()) << what;
        std::vector<TMove> a, b;
        for (size_t i = 0; i < plain.size(); ++i) {
            a.push_back(plain[i].m_move);
            b.push_back(flagged[i].m_move);
            EXPECT_EQ(flagged[i].m_byFlag, flaggedAnswers[i] == expected ? 1 : 0) << what;
            if (i > 0) {
                EXPECT_LE(flagged[i - 1].m_byFlag, flagged[i].m_byFlag) << what;
            }
        }
        EXPECT_EQ(Sorted(a), Sorted(b)) << what;
        EXPECT_EQ(best, flagged.front().m_move) << what;
        if (bOtherMate) {
            ++split;
            EXPECT_FALSE(flaggedAnswers.front() == expected) << what;
        }
    });
    EXPECT_GT(split, 0u) << "no position where two single mates differ";
    EXPECT_GT(sole, 0u) << "no position with a sole reply leaving a single mate";
}

namespace {

std::atomic<int> g_nCountFailures{0};

// A failure inside the count of White's mates after each reply (the only
// search here that asks every solution).
void FailInTheCount(TChessboard* node, uint64_t)
{
    if (node && node->m_pProblem && (node->m_pProblem->m_byMode & MODE_ALL_SOLUTIONS) != 0) {
        g_nCountFailures.fetch_add(1);
        throw std::string("count failed");
    }
}

} // namespace

// A failure inside the choice among replies that hold out equally long
// leaves the defence the search proved: the same length and the same
// replies (those the choice shows among them), each mated in exactly that
// length by the oracle.
TEST(DefenceChoice, AFailureInsideTheChoiceLeavesTheSearchedDefence)
{
    size_t failed = 0;
    ForEveryTie(24, [&](TChessProblem& problem, TChessboard& start, const TMove& key, const TBestDefence& d,
                        const std::string& what) {
        TChessboard* after = Play(start, key, true);
        const int before = g_nCountFailures.load();
        SetProgressCallback(&FailInTheCount);
        TBestDefence e;
        EXPECT_NO_THROW(e = FindBestDefence(problem, *after)) << what;
        SetProgressCallback(nullptr);
        if (g_nCountFailures.load() == before)
            return;
        ++failed;
        EXPECT_FALSE(e.m_bRefutes) << what;
        EXPECT_EQ(e.m_wMatePlies, d.m_wMatePlies) << what;
        std::vector<TMove> chosen{d.m_move}, got{e.m_move};
        chosen.insert(chosen.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
        got.insert(got.end(), e.m_Equivalent.begin(), e.m_Equivalent.end());
        for (const TMove& m : chosen)
            EXPECT_NE(std::find(got.begin(), got.end(), m), got.end()) << what << " " << MoveToCoordinates(m);
        const int moves = (e.m_wMatePlies + 1) / 2;
        for (const TMove& m : got) {
            after = Play(start, key, true);
            TChessboard* child = Play(*after, m, false);
            ASSERT_NE(child, nullptr) << what;
            EXPECT_EQ(OracleShortestMate(*child, moves), moves) << what << " " << MoveToCoordinates(m);
        }
    });
    EXPECT_GT(failed, 0u) << "no count reached the failure";
}

// Counting a reply's mating moves with the ones the search already proved
// taken as found gives the same defence list, the same answers and no more
// nodes; with every mate the oracle knows taken as found, the list stays too.
TEST(DefenceChoice, ACountTakesTheProvedMatesAsFound)
{
    size_t compared = 0;
    uint64_t nodesSearched = 0, nodesTaken = 0;
    ForEveryPositionAfterAWhiteMove(24, [&](TChessProblem& problem, TChessboard& start, const TMove& key, int,
                                           const std::string& what) {
        TChessboard* after = Play(start, key, true);
        const TBestDefence d = FindBestDefence(problem, *after);
        if (d.m_bRefutes || d.m_bNoReply || d.m_ProvedAnswers.empty())
            return;
        ++compared;
        std::vector<TMove> candidates{d.m_move};
        candidates.insert(candidates.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
        for (const auto& [reply, answer] : d.m_ProvedAnswers)
            if (std::find(candidates.begin(), candidates.end(), reply) == candidates.end())
                candidates.push_back(reply);
        const int moves = (d.m_wMatePlies + 1) / 2;
        std::vector<std::pair<TMove, TMove>> oracle;
        for (const TMove& reply : candidates) {
            after = Play(start, key, true);
            TChessboard* child = Play(*after, reply, false);
            ASSERT_NE(child, nullptr) << what;
            for (const TMove& m : OracleMatingKeys(*child, moves))
                oracle.emplace_back(reply, m);
        }
        for (const auto& proved : d.m_ProvedAnswers)
            EXPECT_NE(std::find(oracle.begin(), oracle.end(), proved), oracle.end()) << what << ": not a quickest mate";
        // Each count runs on a problem of its own, loaded afresh, so that
        // the nodes compare: nothing an earlier search of the position left
        // behind answers for it.
        const std::string fen = what.substr(0, what.find(' '));
        auto count = [&](const std::vector<std::pair<TMove, TMove>>& proved, uint64_t& nodes) {
            TProblemCollection fresh;
            LoadText(fresh, "UTF-8\n1 #" + std::to_string((problem.m_wPlies + 1) / 2) + "\n{\n  FEN: " + fen + "\n}\n");
            TChessProblem& own = *fresh.Find(1);
            TChessboard* node = Play(PreparedStart(fresh, 1), key, true);
            const uint64_t before = own.m_nProgressNodes.load();
            TMoveTexts list;
            CountDefences(own, *node, d.m_wMatePlies, [] { return std::optional<TMove>{}; }, &list,
                                          nullptr, proved);
            nodes += own.m_nProgressNodes.load() - before;
            return list;
        };
        const TMoveTexts searched = count({}, nodesSearched);
        ASSERT_FALSE(searched.empty()) << what;
        EXPECT_EQ(count(d.m_ProvedAnswers, nodesTaken), searched) << what;
        uint64_t ignored = 0;
        EXPECT_EQ(count(oracle, ignored), searched) << what;
    });
    EXPECT_GT(compared, 5u);
    EXPECT_LE(nodesTaken, nodesSearched);
    EXPECT_GT(nodesSearched, 0u);
}

// The queen promotion goes before an underpromotion on the same squares when
// its flag is no worse; other records stay where they are.
TEST(DefenceChoice, TheQueenPromotionIsShownBeforeAnUnderpromotion)
{
    const TMove knight = PackMove(9, 1, 16), queen = PackMove(9, 1, 12), rook = PackMove(9, 1, 8);
    const TMove otherQueen = PackMove(10, 2, 12), quiet = PackMove(50, 42);
    const struct {
        TMoveTexts list;
        TMove front;
    } cases[] = {
        {{{knight, "N", 0}, {quiet, "q", 0}, {queen, "Q", 0}}, queen},
        {{{knight, "N", 1}, {queen, "Q", 0}}, queen},
        {{{knight, "N", 0}, {queen, "Q", 1}}, knight},
        {{{rook, "R", 1}, {queen, "Q", 1}}, queen},
        {{{knight, "N", 0}, {otherQueen, "Q", 0}}, knight},
        {{{queen, "Q", 0}, {knight, "N", 0}}, queen},
        {{{quiet, "q", 0}, {queen, "Q", 0}}, quiet},
    };
    for (const auto& c : cases) {
        TMoveTexts list = c.list;
        TakeFirstDefenceRecord(list);
        EXPECT_EQ(list.front().m_move, c.front) << c.list.front().m_sText << " " << c.list.size();
        EXPECT_EQ(list.size(), c.list.size());
    }
    const TMoveTexts list{{knight, "N", 0}, {queen, "Q", 1}, {quiet, "q", 0}};
    EXPECT_EQ(CountUnflaggedMoveTexts(list.begin(), list.end()), 2u);
    EXPECT_EQ(FindMoveText(list.begin(), list.end(), TMoveText{queen, "", 1}) - list.begin(), 1);
    EXPECT_EQ(FindMoveText(list.begin(), list.end(), TMoveText{queen, "", 0}), list.end());
}

// Among the replies that leave White the fewest mates, the one the root
// search counted the most nodes for goes first, in a swap; ties go to the
// first in move order, the threat group never moves up, and without values
// the list stays as it was.
TEST(DefenceChoice, TheHardestOfTheFewestMatesGroupIsShownFirst)
{
    TChessProblem problem;
    const TMove a = PackMove(63, 62), b = PackMove(63, 54), c = PackMove(48, 40), t = PackMove(48, 32);
    const struct {
        std::map<TMove, uint64_t, TMoveLess> values;
        uint8_t threatFlag;
        std::vector<TMove> order;
    } cases[] = {
        {{{a, 5}, {b, 9}, {c, 2}}, 0, {b, a, c, t}},
        {{{a, 5}, {b, 9}, {c, 9}}, 0, {c, b, a, t}}, // a7-a6 before Kh8-g7 in move order
        {{{b, 3}, {t, 50}}, 1, {b, a, c, t}},        // t is in the threat group
        {{{t, 50}}, 1, {a, b, c, t}},
        {{}, 0, {a, b, c, t}},
    };
    for (const auto& k : cases) {
        TMoveTexts list{{a, "a", 0}, {b, "b", 0}, {c, "c", 0}, {t, "t", k.threatFlag}};
        problem.m_ReplyValues = k.values;
        PutHardestDefenceRecordFirst(problem, list);
        std::vector<TMove> order;
        for (const TMoveText& r : list)
            order.push_back(r.m_move);
        EXPECT_EQ(order, k.order) << k.values.size();
        EXPECT_EQ(list.back().m_byFlag, k.threatFlag);
    }
}

namespace {

// Stores in the problem's temporary register, for the position after
// `reply` at `node`, White's mate within `plies` (bMate) or none for them.
bool StoreAfterReply(TChessProblem& problem, TChessboard& node, const TMove& reply, uint16_t plies, bool bMate)
{
    TChessboard* child = Play(node, reply, false);
    if (!child || IsRegisterKeyAmbiguous(*child))
        return false;
    TPassMarkerGuard marker(*child);
    problem.m_TempRegister->Store(plies, *child, bMate);
    const TRegisterDepthWord word = problem.m_TempRegister->GetDepthWord(child->m_squares);
    return bMate ? MateDepth(word) == plies : NoMateDepth(word) >= plies;
}

// Black's legal replies at `node` with the oracle's fewest White moves after
// each (0: no mate within maxMoves).
std::vector<std::pair<TMove, int>> OracleReplyLengths(TChessboard& node, int maxMoves)
{
    std::vector<std::pair<TMove, int>> out;
    TMove replies[MOVE_LIST_SIZE];
    const int n = node.GenerateBlackMoves(replies);
    for (int i = 0; i < n; ++i)
        if (TChessboard* child = Play(node, replies[i], false))
            out.emplace_back(replies[i], OracleShortestMate(*child, maxMoves));
    return out;
}

} // namespace

// The classification without a search: after a key of a mate in three,
// given twelve plies, the short solvers know every reply exactly and the
// longest are the oracle's; after a try, the replies no short mate answers
// decide nothing until the temporary register proves their escape.
TEST(DefenceChoice, ClassificationOfShortMatesAgreesWithTheOracle)
{
    TCorpusProblems problems;
    size_t tries = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(8, 3, 3)) {
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        problem.m_TempRegister->SetHashTableSize(0x4000, true);
        CheckStartingPosition(start, 13, true, nullptr);
        TChessboard* after = Play(start, keys.front(), true);
        ASSERT_NE(after, nullptr) << fen;
        const TReplyClassification c = ClassifyBlackReplies(problem, *after, true);
        std::vector<TMove> longest;
        const int resistance = OracleLongestResistance(*after, n - 1, longest);
        ASSERT_EQ(c.m_verdict, TReplyVerdict::AllMated) << fen;
        EXPECT_EQ(c.m_wMatePlies, 2 * resistance - 1) << fen;
        EXPECT_EQ(Sorted(c.m_Replies), Sorted(longest)) << fen;

        // A try: the first White move that some reply escapes for three moves.
        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves && tries < 3; ++i) {
            TChessboard* tryNode = Play(start, moves[i], true);
            if (!tryNode || IsRegisterKeyAmbiguous(*tryNode))
                continue;
            std::vector<TMove> escapes;
            const auto lengths = OracleReplyLengths(*tryNode, 3);
            bool bUsable = !lengths.empty();
            for (const auto& [reply, moves3] : lengths) {
                if (moves3 == 0)
                    escapes.push_back(reply);
                tryNode = Play(start, moves[i], true);
                const TChessboard* child = Play(*tryNode, reply, false);
                bUsable = bUsable && child && !IsRegisterKeyAmbiguous(*child);
            }
            if (!bUsable || escapes.empty())
                continue;
            ++tries;
            tryNode = Play(start, moves[i], true);
            EXPECT_EQ(ClassifyBlackReplies(problem, *tryNode, true).m_verdict, TReplyVerdict::Undecided) << fen;
            for (const TMove& e : escapes) {
                tryNode = Play(start, moves[i], true);
                bUsable = StoreAfterReply(problem, *tryNode, e, 11, false) && bUsable;
            }
            ASSERT_TRUE(bUsable) << fen;
            tryNode = Play(start, moves[i], true);
            const TReplyClassification d = ClassifyBlackReplies(problem, *tryNode, true);
            EXPECT_EQ(d.m_verdict, TReplyVerdict::Defence) << fen;
            EXPECT_EQ(Sorted(d.m_Replies), Sorted(escapes)) << fen;
            break;
        }
    }
    EXPECT_GT(tries, 0u);
}

// The replies after a key of a mate in four that White mates in three
// moves more, and whether every reply is mated within three.
struct TLongestAfterKey {
    std::vector<TMove> longest;
    bool bAllMated = true;
};

TLongestAfterKey MatesInThreeAfter(TChessboard& node)
{
    TLongestAfterKey out;
    for (const auto& [reply, moves] : OracleReplyLengths(node, 3)) {
        out.bAllMated = out.bAllMated && moves > 0;
        if (moves == 3)
            out.longest.push_back(reply);
    }
    return out;
}

// A mate the temporary register holds within the plies left classes a reply
// at once, before any short solver: after a key of a mate in four, the
// replies of a mate in three more stored with the bound of the plies left
// are listed with that bound, as no register proof lowers it.  Where one of
// them keeps its exact class of five plies, the quicker-mate test of that
// class mates every stored one sooner, and nothing is decided.
TEST(DefenceChoice, ClassificationTakesTheRegistersBoundsAndTheQuickerMateTest)
{
    TCorpusProblems problems;
    size_t listed = 0, emptied = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(12, 4, 4)) {
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        problem.m_TempRegister->SetHashTableSize(0x4000, true);
        CheckStartingPosition(start, 13, true, nullptr);
        TChessboard* after = Play(start, keys.front(), true);
        ASSERT_NE(after, nullptr) << fen;
        if (IsRegisterKeyAmbiguous(*after))
            continue;
        const TLongestAfterKey oracle = MatesInThreeAfter(*after);
        ASSERT_TRUE(oracle.bAllMated) << fen;
        ASSERT_FALSE(oracle.longest.empty()) << fen;
        for (const bool bKeepOneExact : {false, true}) {
            if (bKeepOneExact && oracle.longest.size() < 2)
                continue;
            problem.m_TempRegister->Clear(1, true);
            bool bStored = true;
            for (size_t i = bKeepOneExact ? 1 : 0; i < oracle.longest.size(); ++i) {
                after = Play(start, keys.front(), true);
                bStored = StoreAfterReply(problem, *after, oracle.longest[i], 11, true) && bStored;
            }
            ASSERT_TRUE(bStored) << fen;
            after = Play(start, keys.front(), true);
            const TReplyClassification c = ClassifyBlackReplies(problem, *after, true);
            if (bKeepOneExact) {
                EXPECT_EQ(c.m_verdict, TReplyVerdict::Undecided) << fen;
                ++emptied;
            } else {
                ASSERT_EQ(c.m_verdict, TReplyVerdict::AllMated) << fen;
                EXPECT_EQ(c.m_wMatePlies, 11) << fen;
                EXPECT_EQ(Sorted(c.m_Replies), Sorted(oracle.longest)) << fen;
                ++listed;
            }
        }
        if (listed >= 2 && emptied >= 1)
            break;
    }
    EXPECT_GT(listed, 0u);
    EXPECT_GT(emptied, 0u);
}

// Long classes: the two longest one move apart are not told apart, and
// asked for no approximation no long class is; farther apart, the longest
// class goes through the quicker-mate test of thirteen plies at most, which
// here mates its reply sooner, so the node stays undecided too.
TEST(DefenceChoice, LongClassesAreToldApartOnlyRoughly)
{
    TCorpusProblems problems;
    size_t checked = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(12, 4, 4)) {
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        problem.m_TempRegister->SetHashTableSize(0x4000, true);
        CheckStartingPosition(start, 21, true, nullptr);
        TChessboard* after = Play(start, keys.front(), true);
        ASSERT_NE(after, nullptr) << fen;
        if (IsRegisterKeyAmbiguous(*after))
            continue;
        const TLongestAfterKey oracle = MatesInThreeAfter(*after);
        if (oracle.longest.size() < 2)
            continue;
        struct TCase {
            uint16_t first, second;
            bool bNoApproximation;
        };
        for (const TCase& k : {TCase{17, 15, false}, TCase{17, 15, true}, TCase{19, 15, true}, TCase{19, 15, false}}) {
            problem.m_TempRegister->Clear(1, true);
            bool bStored = true;
            for (size_t i = 0; i < oracle.longest.size(); ++i) {
                after = Play(start, keys.front(), true);
                bStored = StoreAfterReply(problem, *after, oracle.longest[i], i == 0 ? k.first : k.second, true) &&
                          bStored;
            }
            ASSERT_TRUE(bStored) << fen;
            after = Play(start, keys.front(), true);
            EXPECT_EQ(ClassifyBlackReplies(problem, *after, k.bNoApproximation).m_verdict, TReplyVerdict::Undecided)
                << fen << " " << k.first << "/" << k.second << " " << k.bNoApproximation;
        }
        ++checked;
        break;
    }
    EXPECT_GT(checked, 0u);
}

// A verdict the classification settles is proved and kept for the node in
// the problem's register, as a searched one is, but only where enough plies
// are left for the record to pay.
TEST(DefenceChoice, AClassifiedDefenceIsKeptInTheRegister)
{
    TCorpusProblems problems;
    size_t kept = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(8, 3, 3)) {
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        for (const int rootPlies : {13, 15}) {
            CheckStartingPosition(start, rootPlies, true, nullptr);
            TChessboard* after = Play(start, keys.front(), true);
            ASSERT_NE(after, nullptr) << fen;
            if (IsRegisterKeyAmbiguous(*after) || OnlyReply(*after))
                break;
            const uint16_t p = static_cast<uint16_t>(after->m_shPliesLeft);
            ASSERT_EQ(problem.m_Register->FindDepth(p, after->m_squares, nullptr), REGISTER_UNKNOWN) << fen;
            const TReplyClassification c = ClassifyBlackReplies(problem, *after, false);
            ASSERT_EQ(c.m_verdict, TReplyVerdict::AllMated) << fen;
            after = Play(start, keys.front(), true);
            const TBestDefence d = FindBestDefenceOfNode(problem, *after, true, nullptr);
            EXPECT_FALSE(d.m_bRefutes) << fen;
            // The defence list names the classification's first reply alone.
            EXPECT_EQ(problem.m_MarkedMoves, std::vector<TMove>{d.m_move}) << fen;
            const uint8_t stored = problem.m_Register->FindDepth(p, after->m_squares, nullptr);
            if (p < 13) {
                EXPECT_EQ(stored, REGISTER_UNKNOWN) << fen;
            } else {
                EXPECT_EQ(stored, REGISTER_NO_MATE) << fen << ": Black has no defence within " << p << " plies";
                ++kept;
            }
        }
    }
    EXPECT_GT(kept, 0u);
}

// A refutation the search over the whole node proves is kept for the node
// in the problem's register, as a classified one is: after 1. Rb1-b7 the
// black rook holds out (it may even take White's), which no classification
// of the replies settles.
TEST(DefenceChoice, ASearchedRefutationIsKeptInTheRegister)
{
    // More men than the precalculated tables hold: they decide nothing.
    TRookDefence rook;
    TChessProblem& problem = rook.problem;
    TChessboard* after = rook.After();
    ASSERT_NE(after, nullptr);
    const uint16_t p = static_cast<uint16_t>(after->m_shPliesLeft);
    ASSERT_EQ(p, 14);
    ASSERT_EQ(problem.m_Register->FindDepth(p, after->m_squares, nullptr), REGISTER_UNKNOWN);
    ASSERT_FALSE(ClassifiedDefence(problem, *after, true));
    ASSERT_EQ(SearchDefenceNode(problem, *after).m_verdict, TNodeDefenceVerdict::Refuted);
    ASSERT_EQ(problem.m_Register->FindDepth(p, after->m_squares, nullptr), REGISTER_UNKNOWN);
    after = rook.After();
    const TBestDefence d = FindBestDefenceOfNode(problem, *after, true, nullptr);
    ASSERT_TRUE(d.m_bRefutes);
    EXPECT_FALSE(d.m_bFromRegister);
    TMove stored{};
    EXPECT_EQ(problem.m_Register->FindDepth(p, after->m_squares, &stored), REGISTER_MATE)
        << "Black's defence is kept";
    EXPECT_EQ(stored, d.m_move);
}

// A search a jump touched skipped a line of White's, and a reply it would
// call a refutation may be mated along that line: even with the problem's
// command back to running, such a search proves nothing, its run ends as
// stopped, and nothing of it is kept in the register.
TEST(DefenceChoice, ASearchThatSkippedALineKeepsNothing)
{
    TRookDefence rook;
    TChessProblem& problem = rook.problem;
    TChessboard* after = rook.After();
    ASSERT_NE(after, nullptr);
    const uint16_t p = static_cast<uint16_t>(after->m_shPliesLeft);
    problem.m_bLineSkipped.store(1);
    ASSERT_EQ(problem.m_nCommand.load(), CMD_RUN);
    const TBestDefence d = FindBestDefenceOfNode(problem, *after, true, nullptr);
    problem.m_bLineSkipped.store(0);
    EXPECT_TRUE(d.m_bStopped);
    EXPECT_EQ(problem.m_Register->FindDepth(p, after->m_squares, nullptr), REGISTER_UNKNOWN);
}

// The equivalent replies are named as the position after each of them
// names its last move: a capture en passant reads as a capture, a
// promotion with its piece, a step as a step, and Black's pass as "-".
// Every reply of the node is compared with the text of its own child.
TEST(DefenceChoice, TheEquivalentsAreNamedAsThePositionAfterEachNamesIt)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n  FEN: 4k3/8/8/8/3p4/8/4P1p1/4K2R\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessboard* node = test_support::PlayMove(start, "e2e4");
    ASSERT_NE(node, nullptr);
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = node->GenerateBlackMoves(replies);
    ASSERT_GE(nReplies, 3);
    TBestDefence d;
    d.m_nReplies = static_cast<uint16_t>(nReplies);
    d.m_move = replies[0];
    d.m_wMatePlies = 3;
    std::string expected = "\nEquivalent moves: ";
    bool bEnPassant = false, bPromotion = false;
    for (int i = 1; i < nReplies; ++i) {
        TChessboard after = *node;
        after.m_pParent = node;
        TMove reply = replies[i];
        ASSERT_TRUE(after.MakeMoveChecked(reply)) << MoveToCoordinates(replies[i]);
        const std::string text = after.GetMoveText().second;
        expected += (i > 1 ? ", " : "") + text;
        d.m_Equivalent.push_back(replies[i]);
        bEnPassant |= text == "d4:e3";
        bPromotion |= (replies[i].m_flags & MOVE_PROMOTION_MASK) != 0;
    }
    ASSERT_TRUE(bEnPassant) << expected;
    ASSERT_TRUE(bPromotion) << expected;
    // Black's pass: from and to the king's square.
    const TMove pass = PackMove(60, 60);
    d.m_Equivalent.push_back(pass);
    expected += ", -";
    const std::string text = DefenceText(d, *node);
    ASSERT_NE(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find('\n')), expected);
    // The list of the shown reply names a capture by the square it takes
    // on, so an en-passant reply shown reads as a pawn's step there.
    for (int i = 0; i < nReplies; ++i)
        if (replies[i].m_from == 27 && replies[i].m_to == 20) {
            d.m_move = replies[i];
            d.m_Equivalent.clear();
            EXPECT_EQ(DefenceText(d, *node), "Not found any defence against mate. The best looks: d4-e3");
        }
}

// The status text of the shown defence: the wording of each verdict, and
// " | " before the replies whose only mate is the threat.
TEST(DefenceChoice, TheReportWordsEachVerdict)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n  FEN: 7k/p7/8/8/8/8/1R6/K7\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessboard* node = Play(start, PackMove(0, 1), true); // Ka1-b1
    ASSERT_NE(node, nullptr);
    const TMove g8 = PackMove(63, 62), g7 = PackMove(63, 54), a6 = PackMove(48, 40), a5 = PackMove(48, 32);
    auto defence = [&](bool bRefutes) {
        TBestDefence d;
        d.m_nReplies = 4;
        d.m_move = g8;
        d.m_bRefutes = bRefutes;
        d.m_wMatePlies = bRefutes ? 0 : 3;
        return d;
    };
    TBestDefence best = defence(false);
    best.m_Equivalent = {a6, a5, g7};
    best.m_nSeparator = 2;
    TBestDefence shortMate = defence(false);
    shortMate.m_bOnlyAvoidsShortMate = true;
    TBestDefence refutes = defence(true);
    refutes.m_bOnlyAvoidsShortMate = true;
    TBestDefence stopped = defence(true);
    stopped.m_bStopped = true;
    TBestDefence registered = defence(true);
    registered.m_bFromRegister = true;
    // A sole reply that was searched is worded by what the search proved.
    TBestDefence soleRefutes = defence(true);
    soleRefutes.m_nReplies = 1;
    TBestDefence soleMated = defence(false);
    soleMated.m_nReplies = 1;
    // The refutations a search found are all the answer, a stop's mark
    // after the last; of the tables' refutations one is the answer and the
    // others are equivalent to it.
    TBestDefence searched = defence(true);
    searched.m_Equivalent = {a6, a5};
    TBestDefence searchStopped = searched;
    searchStopped.m_bStopped = true;
    TBestDefence tables = searched;
    tables.m_bFromTables = true;
    TBestDefence classified = searched;
    classified.m_bClassified = true;
    const struct {
        const TBestDefence& d;
        std::string text;
    } cases[] = {
        {best, "Not found any defence against mate. The best looks: Kh8-g8\nEquivalent moves: a7-a6 | a7-a5, Kh8-g7"},
        {shortMate, "The only reply that prevents short mate (not a defence against mate) : Kh8-g8"},
        {refutes, "Mate in the requested stipulation was refuted with: Kh8-g8"},
        {stopped, "Mate in the requested stipulation was refuted with: Kh8-g8 (stopped by user)"},
        {registered, "Mate in the requested stipulation was refuted with: Kh8-g8 (from register)"},
        {soleRefutes, "Mate in the requested stipulation was refuted with: Kh8-g8"},
        {soleMated, "The only reply (not a defence against mate) : Kh8-g8"},
        {searched, "Mate in the requested stipulation was refuted with: Kh8-g8, a7-a6, a7-a5"},
        {searchStopped, "Mate in the requested stipulation was refuted with: Kh8-g8, a7-a6, a7-a5 (stopped by user)"},
        {tables, "Mate in the requested stipulation was refuted with: Kh8-g8\nEquivalent moves: a7-a6, a7-a5"},
        {classified, "Mate in the requested stipulation was refuted with: Kh8-g8\nEquivalent moves: a7-a6, a7-a5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefenceText(c.d, *node), c.text) << c.text;
}

// The keys of an analysis grouped by depth: ", " in a group, " | " between
// groups, each group but the last labelled with its White moves; the
// register's depths are bounds, labelled as such when it named every key,
// and left unlabelled beside searched keys.  A move found again at a
// smaller depth leaves its old group whatever its marks.
TEST(DefenceChoice, TheAnalysisGroupsItsKeysByDepth)
{
    TDepthTexts texts{{3, {"Rb2-b8+", "Ka1-b1"}}, {5, {"Rb2-h2+"}}, {7, {}}};
    EXPECT_EQ(JoinDepthGroupTexts(texts, false), "Rb2-b8+, Ka1-b1 (#2)  | Rb2-h2+");
    EXPECT_EQ(JoinDepthGroupTexts(texts, true), "Rb2-b8+, Ka1-b1 | Rb2-h2+");
    RemoveMoveTextAtDepth(texts, 3, "Rb2-b8x");
    RemoveMoveTextAtDepth(texts, 5, "Ka1-b1");
    EXPECT_EQ(JoinDepthGroupTexts(texts, false), "Ka1-b1 (#2)  | Rb2-h2+");
    for (const auto& [text, stripped] : std::vector<std::pair<std::string, std::string>>{
             {"Rb2-b8+", "Rb2-b8"}, {"Rb2-b8x model mate", "Rb2-b8"}, {"b7-b8=Q", "b7-b8"}, {"Ka1-b1", "Ka1-b1"}})
        EXPECT_EQ(StripMoveTextSuffix(text), stripped) << text;
    EXPECT_EQ(CountDepthsBeyondShortMates({1, 3, 5, 7, 9, 13}), 2);
    EXPECT_EQ(CountDepthsBeyondShortMates({3, 9}), 1);

    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n  FEN: 7k/p7/8/8/8/8/1R6/K7\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TWhiteAnalysis a;
    a.m_verdict = TMateVerdict::Mate;
    a.m_Keys = {{PackMove(9, 57), 3}, {PackMove(0, 1), 3}, {PackMove(9, 15), 5}};
    // The text the analysis built stands; without one (the tables'
    // answer) the groups are exact lengths, unlabelled.
    EXPECT_EQ(WhiteAnalysisText(a, start, 5, 0, {}), "Rb2-b8+, Ka1-b1 | Rb2-h2+ (0 sec.)");
    a.m_sText = "Rb2-b8+, Ka1-b1 (#2 or less)  | Rb2-h2+";
    EXPECT_EQ(WhiteAnalysisText(a, start, 5, 0, {}), "Rb2-b8+, Ka1-b1 (#2 or less)  | Rb2-h2+ (0 sec.)");

    // A key that mates at once carries the mate's grade; a text without keys
    // names the longer mates plain.
    TProblemCollection mates;
    LoadText(mates, "UTF-8\n1 #3\n{\n  FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    TChessboard& rook = PreparedStart(mates, 1);
    TWhiteAnalysis graded;
    graded.m_verdict = TMateVerdict::Mate;
    graded.m_Keys = {{PackMove(1, 57), 1}};
    EXPECT_EQ(WhiteAnalysisText(graded, rook, 5, 0, {}), "Rb1-b8x ideal mate (0 sec.)");
    // The position's threat follows the time, introduced as such.
    TThreatMap threat;
    threat[1] = {{PackMove(1, 57), "Rb1-b8"}};
    EXPECT_EQ(WhiteAnalysisText(graded, rook, 5, 0, threat), "Rb1-b8x ideal mate (0 sec.); threat: Rb1-b8 (#1)");
    TWhiteAnalysis none;
    none.m_verdict = TMateVerdict::NoMate;
    none.m_Longer = {{PackMove(1, 57), 7}};
    EXPECT_EQ(WhiteAnalysisText(none, rook, 5, 0, {}), " >> #4 Rb1-b8x (0 sec.)");
    // The box says there is no solution; an analysis that proved neither
    // says that instead, in the box and in the status line alike.
    // The bracket holds the status line's groups as they stand, and the
    // note on the switched-off pass after them.
    const std::string note = " NOTE: Pass without heuristics is currently switched off (see heuristics selection dialog box)";
    EXPECT_EQ(NoSolutionText(none, rook, 5, false), "No solution found ( >> #4 Rb1-b8x)");
    EXPECT_EQ(NoSolutionText(none, rook, 5, true), "No solution found ( >> #4 Rb1-b8x; " + note + ")");
    TWhiteAnalysis bare;
    bare.m_verdict = TMateVerdict::NoMate;
    EXPECT_EQ(NoSolutionText(bare, rook, 5, false), "No solution found");
    EXPECT_EQ(NoSolutionText(bare, rook, 5, true), "No solution found (" + note + ")");
    TWhiteAnalysis undecided;
    undecided.m_verdict = TMateVerdict::Unproved;
    for (const std::string& text : {NoSolutionText(undecided, rook, 5, false), WhiteAnalysisText(undecided, rook, 5, 0, {})}) {
        EXPECT_EQ(text.rfind("Neither a mate nor its absence was proved", 0), 0u) << text;
        EXPECT_EQ(text.find("No solution found"), std::string::npos) << text;
    }
}

// The one reply that avoids every short mate, against the oracle: a reply
// escapes when the oracle finds no mate shorter than the plies left after
// it (at most a mate in four); it is named when it alone escapes.
TEST(DefenceChoice, TheOnlyReplyAvoidingShortMateAgreesWithTheOracle)
{
    size_t named = 0, positions = 0;
    ForEveryPositionAfterAWhiteMove(12, [&](TChessProblem& problem, TChessboard& start, const TMove& key, int,
                                           const std::string& what) {
        TChessboard* after = Play(start, key, true);
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = after->GenerateBlackMoves(replies);
        std::vector<TMove> escapes;
        for (int i = 0; i < nReplies; ++i) {
            after = Play(start, key, true);
            TChessboard* child = Play(*after, replies[i], false);
            if (!child)
                continue;
            const int c = child->m_shPliesLeft;
            int shortest = 1;
            while (shortest < 4 && 2 * (shortest + 1) - 1 < c)
                ++shortest;
            if (OracleShortestMate(*child, shortest) == 0)
                escapes.push_back(replies[i]);
        }
        after = Play(start, key, true);
        const std::optional<TMove> only = FindOnlyReplyAvoidingShortMate(*after);
        ++positions;
        ASSERT_EQ(only.has_value(), escapes.size() == 1) << what;
        if (only) {
            EXPECT_EQ(MoveToCoordinates(*only), MoveToCoordinates(escapes.front())) << what;
            // Asked for one solution, the defence analysis names it at once.
            if (++named == 1 && nReplies > 1) {
                after = Play(start, key, true);
                const TBestDefence d = FindBestDefenceOfNode(problem, *after, true, nullptr);
                EXPECT_TRUE(d.m_bUnsearched && d.m_bOnlyAvoidsShortMate) << what;
                EXPECT_EQ(MoveToCoordinates(d.m_move), MoveToCoordinates(*only)) << what;
                EXPECT_EQ(DefenceText(d, *after).rfind("The only reply that prevents short mate: ", 0), 0u)
                    << DefenceText(d, *after);
            }
        }
    });
    EXPECT_GT(named, 5u);
    EXPECT_GT(positions, named + 20);
}

// The short-mate test of the only reply runs with the parameters of the
// position itself: a board that carries stale ones (a line played on the
// board after a solve) has them recomputed, and the named reply is the same
// as from a fresh board.
TEST(DefenceChoice, TheShortMateTestOfTheOnlyReplyRecomputesTheParameters)
{
    size_t checked = 0;
    ForEveryPositionAfterAWhiteMove(6, [&](TChessProblem&, TChessboard& start, const TMove& key, int,
                                          const std::string& what) {
        TChessboard* after = Play(start, key, true);
        TMove replies[MOVE_LIST_SIZE];
        if (after->GenerateBlackMoves(replies) < 2)
            return;
        const uint32_t own = ComputeHeurParams(*after);
        const std::optional<TBestDefence> fresh = OnlyReply(*after);
        after = Play(start, key, true);
        after->m_heurParams = ~own;
        const std::optional<TBestDefence> stale = OnlyReply(*after);
        EXPECT_EQ(after->m_heurParams, own) << what;
        ASSERT_EQ(stale.has_value(), fresh.has_value()) << what;
        if (fresh)
            EXPECT_EQ(MoveToCoordinates(stale->m_move), MoveToCoordinates(fresh->m_move)) << what;
        ++checked;
    });
    EXPECT_GT(checked, 3u);
}

// Asked for every solution, the node is classified after all where the
// register knows nothing of White's mate after the one reply that avoids
// every short mate: the report still names it as that reply.  After 1. Qd5+
// with a move more to spare, the king's capture alone escapes a mate in
// four (the oracle), and White still mates after it.
TEST(DefenceChoice, TheClassifiedNodeKeepsTheOnlyReplyAvoidingShortMate)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2\n{\n  FEN: 5R2/1N3p2/3pk3/6PR/3Q4/B3K3/8/8\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    CheckStartingPosition(start, 13, true, nullptr);
    const TMove key = MoveOf("d4d5");
    TChessboard* after = Play(start, key, true);
    ASSERT_NE(after, nullptr);
    std::vector<std::string> escapes;
    for (const auto& [reply, moves] : OracleReplyLengths(*after, 4))
        if (moves == 0)
            escapes.push_back(MoveToCoordinates(reply));
    ASSERT_EQ(escapes, std::vector<std::string>{"e6d5"});
    // The search proves White's mate after it within the plies left, as the
    // root search would have before the defence is asked.
    after = Play(start, key, true);
    TChessboard* escaped = Play(*after, MoveOf("e6d5"), false);
    ASSERT_NE(escaped, nullptr);
    ASSERT_EQ(analysis_steps::AnalyzeAtDepths(problem, *escaped, {9, 11}, false).m_verdict, TMateVerdict::Mate);
    after = Play(start, key, true);
    const std::optional<TBestDefence> classified = ClassifiedDefence(problem, *after, false);
    ASSERT_TRUE(classified && !classified->m_bRefutes);
    after = Play(start, key, true);
    const TBestDefence d = FindBestDefenceOfNode(problem, *after, false, nullptr);
    EXPECT_FALSE(d.m_bUnsearched || d.m_bRefutes);
    EXPECT_EQ(MoveToCoordinates(d.m_move), "e6d5");
    EXPECT_EQ(DefenceText(d, *after), "The only reply that prevents short mate (not a defence against mate) : Ke6:d5");
}

// The length the shown-defence choice takes for White's mate after the
// chosen reply comes from the short tests.  With a move more to spare than
// the corpus mates need, the best defence after each key still allows a mate
// shorter than the plies left, which the tests must find: their length is
// the one the defence search proved for that reply.
TEST(DefenceChoice, TheShortTestsGiveTheProvedMateLengthAfterTheReply)
{
    TCorpusCollection corpus = CorpusCollection("");
    std::string text = "UTF-8\n";
    std::vector<const test_support::TCorpusEntry*> entries;
    for (const test_support::TCorpusEntry& e : corpus.m_Entries)
        if (e.m_nMoves >= 2 && e.m_nMoves <= 3 && entries.size() < 16) {
            entries.push_back(&e);
            text += std::to_string(entries.size()) + " #" + std::to_string(e.m_nMoves + 1) + "\n{\n  FEN: " +
                    e.m_fen.substr(0, e.m_fen.find(' ')) + "\n}\n";
        }
    TProblemCollection collection;
    LoadText(collection, text);
    int compared = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
        TChessboard& start = PreparedStart(collection, static_cast<uint32_t>(k + 1));
        TChessProblem& problem = *collection.Find(static_cast<uint32_t>(k + 1));
        for (const std::string& key : entries[k]->m_keys) {
            TChessboard* after = Play(start, MoveOf(key), true);
            ASSERT_NE(after, nullptr) << entries[k]->m_fen << " " << key;
            const TBestDefence d = FindBestDefence(problem, *after);
            if (d.m_bRefutes || d.m_bNoReply || d.m_bUndecided)
                continue;
            after = Play(start, MoveOf(key), true);
            EXPECT_LT(d.m_wMatePlies + 1, after->m_shPliesLeft) << entries[k]->m_fen << " " << key;
            EXPECT_EQ(MatePliesByShortTests(*after, d.m_move), d.m_wMatePlies) << entries[k]->m_fen << " " << key;
            ++compared;
        }
    }
    EXPECT_GT(compared, 10);
}

// The status a stop with nothing found leaves, in each language.
TEST(DefenceChoice, AStopWithNothingFoundSaysSoInEachLanguage)
{
    const int32_t language = LanguageId.load();
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Analiza przerwana przez użytkownika"},
        {1, "Analysis stopped by user"},
        {2, "Аналіз зупинений користувачем"},
    };
    for (const auto& [id, text] : cases) {
        LanguageId.store(id);
        EXPECT_EQ(StoppedByUserText(), text) << id;
    }
    LanguageId.store(language);
}

namespace {

// Black's replies to White's move in problem 1 (a mate in `moves`, three
// unless given) of `fen`, with the node after the move; none when the move
// is refused.
struct TRepliesAfter {
    TProblemCollection collection;
    TChessboard* node = nullptr;
    TMove replies[MOVE_LIST_SIZE];
    int n = 0;

    TRepliesAfter(const std::string& fen, const TMove& white, int moves = 3, const std::string& options = "")
    {
        LoadText(collection, "UTF-8\n1 #" + std::to_string(moves) + options + "\n{\n  FEN: " + fen + "\n}\n");
        node = Play(PreparedStart(collection, 1), white, true);
        if (node)
            n = node->GenerateBlackMoves(replies);
    }

    // The first reply in generation order that the rules allow.
    std::optional<TMove> FirstLegal()
    {
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyToChildSlot(*node);
            TMove reply = replies[i];
            if (child.MakeBlackMove(reply, true) != BLACK_MOVE_REFUSED)
                return replies[i];
        }
        return std::nullopt;
    }

    // Every reply the rules allow, in generation order.
    std::vector<TMove> Legal()
    {
        std::vector<TMove> legal;
        for (int i = 0; i < n; ++i)
            if (Play(*node, replies[i], false))
                legal.push_back(replies[i]);
        return legal;
    }

    // The search's answer where every legal reply is mated in the same
    // plies: the first shown, the others equivalent.
    TBestDefence EqualDefence(const std::vector<TMove>& legal, uint16_t plies) const
    {
        TBestDefence d;
        d.m_nReplies = n;
        d.m_move = legal[0];
        d.m_Equivalent.assign(legal.begin() + 1, legal.end());
        d.m_wMatePlies = plies;
        return d;
    }
};

} // namespace

// The elimination always names a reply Black may play: the sole legal one
// without a test, a reply after which White's material cannot mate as soon
// as it is met, and the first reply standing when no stage tells them apart
// (then with no claim that the others are mated).
TEST(DefenceChoice, TheEliminationAlwaysAnswersALegalReply)
{
    struct TCase {
        const char* what;
        const char* fen;
        TMove white;
        std::optional<TMove> survivor; // none: the first legal reply
        bool bRefutes;
        bool bSeparated;
    };
    const TCase cases[] = {
        // Kh8-g8 alone is legal, and Ra8 mates after it.
        {"sole legal reply", "7k/7p/5K1P/8/8/8/R7/8", PackMove(8, 0), PackMove(63, 62), false, true},
        // Rh8xh2 leaves the lone king; the king's moves come first and stand.
        {"material refutation", "3k3r/8/8/8/8/8/7R/K7", PackMove(0, 1), PackMove(63, 15), true, false},
        // No reply is mated within two moves.
        {"no stage separates", "7k/p7/8/8/8/8/1R6/K7", PackMove(0, 1), std::nullopt, false, false},
    };
    for (const TCase& c : cases) {
        TRepliesAfter after(c.fen, c.white);
        ASSERT_NE(after.node, nullptr) << c.what;
        const std::optional<TMove> first = after.FirstLegal();
        ASSERT_TRUE(first) << c.what;
        const std::optional<TEliminatedDefence> e =
            ChooseDefenceByElimination(*after.collection.Find(1), *after.node, after.replies, after.n);
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->m_survivor, c.survivor.value_or(*first)) << c.what;
        EXPECT_EQ(e->m_bRefutes, c.bRefutes) << c.what;
        EXPECT_EQ(e->m_bSeparated, c.bSeparated) << c.what;
        if (!c.bSeparated) {
            // Every reply the elimination kept is indeed not mated in two.
            for (int i = 0; i < after.n; ++i)
                if (TChessboard* child = Play(*after.node, after.replies[i], false)) {
                    EXPECT_EQ(OracleShortestMate(*child, 2), 0) << c.what << " " << MoveToCoordinates(after.replies[i]);
                }
        }
    }
    // A stalemated Black has no reply to name.
    TRepliesAfter stalemate("k7/8/1Q6/8/8/8/8/K7", PackMove(0, 1));
    ASSERT_NE(stalemate.node, nullptr);
    EXPECT_FALSE(
        ChooseDefenceByElimination(*stalemate.collection.Find(1), *stalemate.node, stalemate.replies, stalemate.n));
}

// A stop during the count of White's mates throws "Thread stopped"; the
// shown-defence choice then leaves the proved defence as the search gave it
// (a defence settled without a search is not lost to a pending stop).
TEST(DefenceChoice, AStopDuringTheCountEndsTheChoice)
{
    TRepliesAfter after("7k/p7/8/8/8/8/1R6/K7", PackMove(0, 1));
    ASSERT_NE(after.node, nullptr);
    TChessProblem& problem = *after.collection.Find(1);
    const std::vector<TMove> legal = after.Legal();
    ASSERT_GE(legal.size(), 2u);
    problem.m_nCommand = CMD_STOP;
    try {
        CountDefences(problem, *after.node, 3, [] { return std::optional<TMove>{}; }, nullptr);
        ADD_FAILURE() << "no throw on a stop";
    } catch (const ChessException& e) {
        EXPECT_EQ(e.Message(), "Thread stopped");
    }
    TBestDefence d = after.EqualDefence(legal, 3);
    const std::vector<TMove> equal = d.m_Equivalent;
    ChooseShownDefence(problem, *after.node, d, false);
    problem.m_nCommand = 0;
    EXPECT_FALSE(d.m_bStopped);
    EXPECT_EQ(d.m_move, legal[0]);
    EXPECT_EQ(d.m_Equivalent, equal);
}

namespace {

void HearMate(uint32_t, const char*, int32_t, const char*, int64_t) {}

// A window whose status lock notes each node the work changed there.
class TStatusLockHost final : public TSolvingHost {
public:
    explicit TStatusLockHost(TChessboard& node) : m_node(node) {}
    void RunUnderStatusLock(const std::function<void()>& work) override
    {
        work();
        const TChessboard& child = NextNodeSlot(m_node);
        if (child.m_pParent == &m_node)
            m_Played.push_back(child.m_lastMove);
    }
    bool HasWindow() const override { return true; }
    TChessboard& m_node;
    std::vector<TMove> m_Played;
};

} // namespace

// The reply the detailed choice measures is played on the node's child slot
// under the lock the status and progress lines are read under; the
// problem's mode and found-move callback are its own again afterwards.
TEST(DefenceChoice, TheDetailedChoicePlaysItsReplyUnderTheStatusLock)
{
    TRepliesAfter after("7k/p7/8/8/8/8/1R6/K7", PackMove(0, 1));
    ASSERT_NE(after.node, nullptr);
    TChessProblem& problem = *after.collection.Find(1);
    const std::vector<TMove> legal = after.Legal();
    ASSERT_GE(legal.size(), 2u);
    TBestDefence d = after.EqualDefence(legal, 3);
    problem.m_byMode = MODE_FIRST_SOLUTION;
    problem.m_pfnFoundMove = HearMate;
    TStatusLockHost host(*after.node);
    InstallSolvingHost(&host);
    ChooseShownDefence(problem, *after.node, d, false);
    InstallSolvingHost(nullptr);
    ASSERT_FALSE(host.m_Played.empty());
    EXPECT_EQ(host.m_Played.front().m_from, legal[0].m_from);
    EXPECT_EQ(host.m_Played.front().m_to, legal[0].m_to);
    EXPECT_EQ(problem.m_byMode, MODE_FIRST_SOLUTION);
    EXPECT_EQ(problem.m_pfnFoundMove, HearMate);
    problem.m_pfnFoundMove = nullptr;
}

// The count's nested solves are no solve of the problem: the progress shown
// does not move while they run, and the defence-analysis mark they run
// under is given back after them, also on a stop.
TEST(DefenceChoice, TheCountLeavesTheProgressAlone)
{
    TRepliesAfter after("7k/p7/8/8/8/8/1R6/K7", PackMove(0, 1));
    ASSERT_NE(after.node, nullptr);
    TChessProblem& problem = *after.collection.Find(1);
    std::vector<TMove> legal;
    for (int i = 0; i < after.n; ++i)
        if (Play(*after.node, after.replies[i], false))
            legal.push_back(after.replies[i]);
    ASSERT_GE(legal.size(), 2u);
    for (const uint8_t bStop : {0, 1}) {
        problem.m_bDefenceAnalysis.store(0);
        problem.m_nFirstMovesTried.store(0);
        problem.m_fProgress.store(0.0f);
        problem.m_nCommand = bStop ? CMD_STOP : CMD_RUN;
        try {
            CountDefences(problem, *after.node, 3, [] { return std::optional<TMove>{}; }, nullptr);
            EXPECT_FALSE(bStop);
        } catch (const ChessException&) {
            EXPECT_TRUE(bStop);
        }
        problem.m_nCommand = CMD_RUN;
        EXPECT_EQ(problem.m_nFirstMovesTried.load(), 0u) << int(bStop);
        EXPECT_EQ(problem.m_fProgress.load(), 0.0f) << int(bStop);
        EXPECT_EQ(problem.m_bDefenceAnalysis.load(), 0) << int(bStop);
    }
}

// The temporary register's mates drop replies: where the main search of a
// stage reaches the plies left after the reply, through its own look-up;
// beyond the last stage (more than 13 plies left after the reply), in the
// register's stage, with no claim on how soon the others are mated.  The
// reply it does not know survives, and where it escapes it is the defence
// the search proves.  What the problem's register of solved positions holds
// is not asked.
TEST(DefenceChoice, TheRegistersDropTheRepliesTheyKnowMated)
{
    const char* fen = "8/8/8/4k3/8/8/8/K6R";
    const struct {
        int moves;
        bool bTemporary;
        bool bSeparated;
        bool bByRegisters;
    } cases[] = {
        {6, false, false, false},
        {6, true, true, false},
        {9, false, false, false},
        {9, true, true, true},
    };
    for (const auto& c : cases) {
        TRepliesAfter after(fen, PackMove(0, 1), c.moves);
        ASSERT_NE(after.node, nullptr);
        TChessProblem& problem = *after.collection.Find(1);
        ASSERT_TRUE(problem.m_Register && problem.m_TempRegister);
        std::vector<TMove> legal;
        for (int i = 0; i < after.n; ++i)
            if (Play(*after.node, after.replies[i], false))
                legal.push_back(after.replies[i]);
        ASSERT_GE(legal.size(), 3u);
        const TMove unknown = legal[2];
        const uint16_t left = static_cast<uint16_t>(after.node->m_shPliesLeft - 1);
        SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies),
                                          true);
        for (const TMove& reply : legal)
            if (!(reply == unknown)) {
                TChessboard* child = Play(*after.node, reply, false);
                if (c.bTemporary)
                    ASSERT_TRUE(problem.m_TempRegister->StoreLoaded(left, child->m_squares, true));
                else
                    problem.m_Register->Insert(left, child->m_squares, true, nullptr, false);
            }
        const std::optional<TEliminatedDefence> e =
            ChooseDefenceByElimination(problem, *after.node, after.replies, after.n);
        ASSERT_TRUE(e) << c.moves;
        EXPECT_EQ(e->m_bSeparated, c.bSeparated) << c.moves << " " << c.bTemporary;
        EXPECT_EQ(e->m_bByRegisters, c.bByRegisters) << c.moves << " " << c.bTemporary;
        if (!c.bSeparated)
            continue;
        EXPECT_EQ(e->m_survivor, unknown) << c.moves;
        EXPECT_EQ(e->m_wStage, c.bByRegisters ? left : std::min<uint16_t>(left, 13)) << c.moves;
        EXPECT_EQ(e->m_LastDropped.empty(), c.bByRegisters) << c.moves;
        if (c.moves == 6) {
            // The lone rook does not mate the central king in five.
            EXPECT_TRUE(FindBestDefence(problem, *after.node).m_bRefutes);
        }
    }
}

// The mate-in-five test keeps to the node's plies and stores what it searched:
// at seven plies it finds no mate in five (its replies are answered within the
// plies left), so it must not leave "no mate within nine plies" in the
// register, where a later search would take it for a proof.
TEST(DefenceChoice, TheMateInFiveTestStoresNoMoreThanItSearched)
{
    TProblemCollection collection;
    // A proved mate in five with no mate in four.
    LoadText(collection, "UTF-8\n1 #6\n{\n FEN: 1B6/1B6/8/1k6/8/1K6/1P6/8\n}\n");
    TChessboard& node = PreparedStart(collection, 1);
    TChessProblem& problem = *collection.Find(1);
    SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies), true);
    node.m_shPliesLeft = 7;
    EXPECT_FALSE(FindMateInFive(node));
    EXPECT_NE(short_solvers::LookUpResult(node, 9), 0);
    node.m_shPliesLeft = 9;
    EXPECT_TRUE(FindMateInFive(node));
}

// The mate-in-five test is a search of its own at its node: every White
// move and every reply, whatever the temporary register holds for the node,
// and it stores nothing for it.  A register entry for the node that claims a
// mate the exhaustive search does not find (the pawn is six moves from
// promoting) does not make one, and a mate in five found is not stored for
// later searches.
TEST(DefenceChoice, TheMateInFiveTestNeitherReadsNorWritesItsNodesEntry)
{
    struct TCase {
        const char* fen;
        bool bClaimed; // a mate within nine plies put into the register first
    };
    const TCase cases[] = {
        {"1B6/1B6/8/1k6/8/1K6/1P6/8", false},
        {"4k3/8/8/8/8/8/P7/K7", true},
        {"4k3/8/8/8/8/8/P7/K7", false},
    };
    for (const TCase& c : cases) {
        TProblemCollection collection;
        LoadText(collection, std::string("UTF-8\n1 #6\n{\n FEN: ") + c.fen + "\n}\n");
        TChessboard& node = PreparedStart(collection, 1);
        TChessProblem& problem = *collection.Find(1);
        SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies),
                                          true);
        node.m_shPliesLeft = 9;
        const bool bOracle = OracleMatesWithin(node, 5);
        if (c.bClaimed) {
            ASSERT_TRUE(problem.m_TempRegister->StoreLoaded(9, node.m_squares, true));
            ASSERT_EQ(short_solvers::LookUpResult(node, 9), 1) << c.fen;
        }
        EXPECT_EQ(FindMateInFive(node), bOracle) << c.fen;
        EXPECT_EQ(node.m_shPliesLeft, 9);
        if (!c.bClaimed) {
            EXPECT_EQ(short_solvers::LookUpResult(node, 9), 255) << c.fen;
        }
    }
}

// Four plies left and every reply mated in one (Rb1-b8 after each): the
// count asked for one-ply mates must not drop the replies that a mate in one
// answers, or no candidate would ever be left and the choice would never
// end.  Every reply leaves White one mate, so all are shown, in the order
// the node generates them.  Where a reply
// escapes the mate in one (Kh8-h7 after Kg6-f6), no reply qualifies: one
// sweep, and the zero move, for no later sweep could find a mate in one
// after it either.
TEST(DefenceChoice, TheCountOfOnePlyMatesEnds)
{
    TRepliesAfter after("7k/p7/6K1/8/8/8/1R6/8", PackMove(9, 1));
    ASSERT_NE(after.node, nullptr);
    TChessProblem& problem = *after.collection.Find(1);
    ASSERT_EQ(after.node->m_shPliesLeft, 4);
    const std::vector<TMove> replies{PackMove(63, 62), PackMove(48, 40), PackMove(48, 32)};
    for (const TMove& r : replies) {
        TChessboard* child = Play(*after.node, r, false);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(OracleShortestMate(*child, 2), 1) << MoveToCoordinates(r);
    }
    std::vector<TMove> answers;
    TMoveTexts list;
    const TMove best =
        CountDefences(problem, *after.node, 1, [] { return std::optional<TMove>(); }, &list, &answers);
    ASSERT_EQ(list.size(), replies.size());
    EXPECT_EQ(best, list.front().m_move);
    std::vector<TMove> listed;
    for (size_t i = 0; i < list.size(); ++i) {
        listed.push_back(list[i].m_move);
        EXPECT_EQ(answers[i], PackMove(1, 57));
    }
    std::vector<TMove> generated;
    for (int i = 0; i < after.n; ++i)
        if (Play(*after.node, after.replies[i], false))
            generated.push_back(after.replies[i]);
    EXPECT_EQ(Sorted(generated), Sorted(replies));
    EXPECT_EQ(listed, generated);
    {
        TRepliesAfter escape("7k/p7/6K1/8/8/8/1R6/8", PackMove(46, 45));
        ASSERT_NE(escape.node, nullptr);
        TChessboard* child = Play(*escape.node, PackMove(63, 55), false);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(OracleShortestMate(*child, 1), 0);
        TMoveTexts none{{PackMove(63, 55), "stale", 0}};
        EXPECT_EQ(CountDefences(*escape.collection.Find(1), *escape.node, 1,
                                                [] { return std::optional<TMove>(); }, &none),
                  TMove{});
        EXPECT_TRUE(none.empty());
    }
    // The whole analysis of the node shows the first of them, the others as
    // equivalent.
    after.node = Play(PreparedStart(after.collection, 1), PackMove(9, 1), true);
    const TBestDefence d = FindBestDefenceOfNode(problem, *after.node, true, nullptr);
    EXPECT_FALSE(d.m_bRefutes);
    EXPECT_EQ(d.m_wMatePlies, 1);
    EXPECT_EQ(Sorted(std::vector<TMove>{d.m_move, d.m_Equivalent.at(0), d.m_Equivalent.at(1)}), Sorted(replies));
}

// A count whose solve leaves a first move undecided (here: a line was
// skipped, so what the solve stored may rest on lines nobody searched) could
// be missing a mating move, and a reply would look harder than it is: the
// count names no reply, and the shown defence stays as the search gave it.
TEST(DefenceChoice, ACountTheSolveLeftUnsettledChoosesNothing)
{
    TRepliesAfter after("7k/p7/6K1/8/8/8/1R6/8", PackMove(9, 1));
    ASSERT_NE(after.node, nullptr);
    TChessProblem& problem = *after.collection.Find(1);
    std::vector<TMove> legal;
    for (int i = 0; i < after.n; ++i)
        if (Play(*after.node, after.replies[i], false))
            legal.push_back(after.replies[i]);
    ASSERT_EQ(legal.size(), 3u);
    for (const uint8_t bSkipped : {0, 1}) {
        problem.m_bLineSkipped.store(bSkipped);
        TMoveTexts list{{legal[0], "stale", 0}};
        const TMove best =
            CountDefences(problem, *after.node, 1, [] { return std::optional<TMove>(); }, &list);
        EXPECT_EQ(best == TMove{}, bSkipped != 0) << int(bSkipped);
        EXPECT_EQ(list.empty(), bSkipped != 0) << int(bSkipped);
        // The search's order puts the last generated reply first; the count
        // would show the first.  A mate the register of solved positions
        // gave is shown by the same choice.
        for (const bool bFromRegister : {false, true}) {
            TBestDefence d;
            d.m_nReplies = after.n;
            d.m_move = legal[2];
            d.m_Equivalent = {legal[0], legal[1]};
            d.m_wMatePlies = 1;
            d.m_bFromRegister = bFromRegister;
            ChooseShownDefence(problem, *after.node, d, false);
            EXPECT_EQ(d.m_move, bSkipped ? legal[2] : legal[0]) << int(bSkipped) << bFromRegister;
        }
    }
    problem.m_bLineSkipped.store(0);
}

namespace {

// A window that only notes the messages shown to it.
class TMessageHost final : public TSolvingHost {
public:
    void ShowMessage(const std::string& caption, const std::string& text, TMessageIcon) override
    {
        m_Messages.push_back(caption + ": " + text);
    }
    bool HasWindow() const override { return true; }
    std::vector<std::string> m_Messages;
};

} // namespace

// The lone rook against the central king: no short stage tells the king's
// moves apart.  Deep in the stipulation with nothing known of any reply the
// user is warned once that the reply named may be a poor one; nearer the
// end, or with a reply known, nothing is said.
TEST(DefenceChoice, TheEliminationWarnsOnceWhenNothingIsKnownDeepDown)
{
    const char* fen = "8/8/8/4k3/8/8/8/K6R";
    const struct {
        int moves;
        bool bKnown;
        size_t warnings;
    } cases[] = {{9, false, 1}, {7, false, 0}, {9, true, 0}};
    const int32_t language = LanguageId.load();
    LanguageId.store(1);
    for (const auto& c : cases) {
        TMessageHost host;
        InstallSolvingHost(&host);
        TRepliesAfter after(fen, PackMove(0, 1), c.moves);
        ASSERT_NE(after.node, nullptr);
        TChessProblem& problem = *after.collection.Find(1);
        const std::optional<TMove> first = after.FirstLegal();
        ASSERT_TRUE(first);
        if (c.bKnown) {
            // Known to escape: the temporary register has a no-mate for the
            // last reply.
            TChessboard* child = Play(*after.node, after.replies[after.n - 1], false);
            ASSERT_NE(child, nullptr);
            SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies),
                                              true);
            ASSERT_TRUE(problem.m_TempRegister->StoreLoaded(static_cast<uint16_t>(after.node->m_shPliesLeft - 1),
                                                            child->m_squares, false));
        }
        const std::optional<TEliminatedDefence> e =
            ChooseDefenceByElimination(problem, *after.node, after.replies, after.n);
        InstallSolvingHost(nullptr);
        ASSERT_TRUE(e) << c.moves;
        EXPECT_FALSE(e->m_bSeparated) << c.moves;
        EXPECT_EQ(e->m_survivor, *first) << c.moves;
        ASSERT_EQ(host.m_Messages.size(), c.warnings) << c.moves << " " << c.bKnown;
        if (c.warnings != 0)
            EXPECT_EQ(host.m_Messages.front(), "Warning: No data in temporary register.\n\nDefence by black that will be "
                                               "presented may be incorrect.");
    }
    LanguageId.store(language);
}

// After 1. Bc8-b7 Black's king has two moves: Ka5-b5 meets the two bishops'
// mate in five (exactly five, no mate in four), Ka5-b6 holds out.  Only a
// stage beyond the mate in four tells them apart, and its survivor is the
// defence the weighing of every reply finds.
TEST(DefenceChoice, TheEliminationGoesOnPastAMateInFour)
{
    TRepliesAfter after("1BB5/8/8/k7/8/1K6/1P6/8", PackMove(58, 49), 8);
    ASSERT_NE(after.node, nullptr);
    ASSERT_EQ(after.node->m_shPliesLeft, 14);
    TChessProblem& problem = *after.collection.Find(1);
    const TMove toB5 = PackMove(32, 33), toB6 = PackMove(32, 41);
    const std::optional<TEliminatedDefence> e = ChooseDefenceByElimination(problem, *after.node, after.replies, after.n);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->m_bSeparated);
    EXPECT_EQ(e->m_wStage, 9);
    EXPECT_EQ(e->m_survivor, toB6);
    EXPECT_EQ(e->m_LastDropped, std::vector<TMove>{toB5});
    after.node = Play(PreparedStart(after.collection, 1), PackMove(58, 49), true);
    const TBestDefence d = FindBestDefence(problem, *after.node);
    EXPECT_EQ(d.m_move, toB6);
    EXPECT_TRUE(d.m_bRefutes);
}

// Ten plies left, too many for the detailed choice and too few for the
// classification: the root search over the whole node proves every reply
// mated and marks Ka8xb8, the reply it counted the most nodes for, as its
// best-looking defence, though White mates sooner after it than after
// Black's best reply.  The defence shown is the oracle's longest resistance,
// not the marked reply.
TEST(DefenceChoice, TheShownDefenceIsTheLongestNotTheMostSearched)
{
    TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    TRepliesAfter after("kN6/8/8/8/K7/8/8/2Q5", PackMove(24, 32), 5);
    ASSERT_NE(after.node, nullptr);
    TChessProblem& problem = *after.collection.Find(1);
    CheckStartingPosition(*problem.GetStartBoard(), 11, true, nullptr);
    auto node = [&] { return Play(*problem.GetStartBoard(), PackMove(24, 32), true); };
    ASSERT_EQ(node()->m_shPliesLeft, 10);
    std::vector<TMove> longest;
    const int resistance = OracleLongestResistance(*node(), 4, longest);
    ASSERT_GT(resistance, 0);

    problem.m_ReplyValues.clear();
    const TBestDefence d = FindBestDefenceOfNode(problem, *node(), true, nullptr);
    ASSERT_FALSE(d.m_bRefutes);
    EXPECT_NE(std::find(longest.begin(), longest.end(), d.m_move), longest.end()) << MoveToCoordinates(d.m_move);
    EXPECT_EQ(d.m_wMatePlies, 2 * resistance - 1);

    // The root search over every reply, without heuristics, marks the reply
    // it counted the most nodes for as its best-looking defence.
    problem.ClearMarkedMoves();
    problem.m_MoveMarks.clear();
    problem.m_bDefenceAnalysis.store(1);
    problem.m_wSearchPlies = 10;
    TChessboard* root = node();
    SolveStateOf(*root).ResetPerPlyTables();
    root->m_passState = PASS_FINAL;
    root->m_specialHeuristics = 0;
    root->m_heurParams = ComputeHeurParams(*root);
    ASSERT_EQ(SearchDefenceRoot(*root), SR_MATE);
    problem.m_bDefenceAnalysis.store(0);
    ASSERT_EQ(problem.m_MarkedMoves.size(), 1u);
    const std::optional<TMove> laboured = problem.m_MarkedMoves.front();
    EXPECT_EQ(*laboured, PackMove(56, 57));
    TChessboard* child = Play(*node(), *laboured, false);
    ASSERT_NE(child, nullptr);
    EXPECT_LT(OracleShortestMate(*child, 4), resistance);
}

// Sixteen plies left with a queen against the lone king: the temporary
// register holds a true bound, a mate within fifteen plies, after every
// reply, so the classification finds every reply mated in one length class
// and names the first in move order.  The tables know each reply's exact
// length: their verdict is the one shown, a reply that holds out longest
// (each reply's own table length), with every reply counted mated.
TEST(DefenceChoice, TheTablesVerdictIsShownBeforeTheClassification)
{
    TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #9\n{\n  FEN: 8/8/8/3k4/8/8/8/K1Q5\n}\n");
    TChessProblem& problem = *collection.Find(1);
    TChessboard& start = PreparedStart(collection, 1);
    problem.m_TempRegister->SetHashTableSize(0x4000, true);
    size_t differing = 0;
    for (const char* white : {"a1b2", "c1e1", "c1e3", "c1g5"}) {
        for (const bool bOne : {true, false}) {
            const std::string what = std::string(white) + (bOne ? " one" : " all");
            auto node = [&] { return Play(start, MoveOf(white), true); };
            problem.m_TempRegister->Clear(1, true);
            TMove replies[MOVE_LIST_SIZE];
            const int n = node()->GenerateBlackMoves(replies);
            uint16_t longest = 0;
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(StoreAfterReply(problem, *node(), replies[i], 15, true)) << what;
                TChessboard* child = Play(*node(), replies[i], false);
                child->m_shPliesLeft = 15;
                const std::optional<uint16_t> d = analysis_steps::TableMateAfterReply(*child);
                ASSERT_TRUE(d && *d > 0 && *d <= 15) << what;
                longest = std::max(longest, *d);
            }
            const std::optional<TBestDefence> classified = ClassifiedDefence(problem, *node(), bOne);
            ASSERT_TRUE(classified && !classified->m_bRefutes) << what;
            const TBestDefence d = FindBestDefenceOfNode(problem, *node(), bOne);
            EXPECT_TRUE(d.m_bFromTables) << what;
            EXPECT_FALSE(d.m_bRefutes) << what;
            EXPECT_EQ(d.m_wMatePlies, longest) << what;
            std::vector<TMove> shown{d.m_move};
            shown.insert(shown.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
            for (const TMove& m : shown) {
                TChessboard* child = Play(*node(), m, false);
                ASSERT_NE(child, nullptr) << what;
                child->m_shPliesLeft = 15;
                EXPECT_EQ(analysis_steps::TableMateAfterReply(*child), std::optional<uint16_t>(longest)) << what << " " << MoveToCoordinates(m);
            }
            differing += classified->m_move != d.m_move ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 0u);
}

// The classification's classes are bounds: with a true bound of fifteen
// plies after every reply of the queen's mate above, and no tables to
// tell the lengths apart, it finds every reply mated and names the first
// in move order, which White mates sooner than other replies.  The defence
// shown holds out longest (each reply's length by the tables, asked before
// they are taken away): the classification proves the mate, not the reply.
TEST(DefenceChoice, AClassifiedMateShowsTheLongestReply)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #9\n{\n  FEN: 8/8/8/3k4/8/8/8/K1Q5\n}\n");
    TChessProblem& problem = *collection.Find(1);
    TChessboard& start = PreparedStart(collection, 1);
    problem.m_TempRegister->SetHashTableSize(0x4000, true);
    const TMove white = MoveOf("a1b2");
    auto node = [&] { return Play(start, white, true); };
    std::map<TMove, uint16_t, TMoveLess> lengths;
    uint16_t longest = 0;
    {
        TQueenTableFolder tables;
        ASSERT_TRUE(tables.Ready()) << tables.Error();
        TMove replies[MOVE_LIST_SIZE];
        const int n = node()->GenerateBlackMoves(replies);
        for (int i = 0; i < n; ++i) {
            TChessboard* child = Play(*node(), replies[i], false);
            child->m_shPliesLeft = 15;
            const std::optional<uint16_t> d = analysis_steps::TableMateAfterReply(*child);
            ASSERT_TRUE(d && *d > 0 && *d <= 15);
            lengths[replies[i]] = *d;
            longest = std::max(longest, *d);
        }
    }
    std::vector<TMove> tableless;
    ASSERT_EQ(FindDefenceByTables(*node(), tableless, true), -1);
    for (const auto& [reply, length] : lengths)
        ASSERT_TRUE(StoreAfterReply(problem, *node(), reply, 15, true));
    const std::optional<TBestDefence> classified = ClassifiedDefence(problem, *node(), true);
    ASSERT_TRUE(classified && !classified->m_bRefutes);
    ASSERT_LT(lengths[classified->m_move], longest) << MoveToCoordinates(classified->m_move);
    const TBestDefence d = FindBestDefenceOfNode(problem, *node(), true);
    ASSERT_FALSE(d.m_bRefutes || d.m_bUndecided || d.m_bStopped);
    EXPECT_EQ(d.m_wMatePlies, longest);
    std::vector<TMove> shown{d.m_move};
    shown.insert(shown.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
    for (const TMove& m : shown)
        EXPECT_EQ(lengths[m], longest) << MoveToCoordinates(m);
}

// Asked for replies mated in two, the count meets four of them (the pawn's
// steps and two knight moves) before Ne8-f6, after which White has no mate
// in two: the replies counted before it are mated sooner than that defence,
// and none of them is a candidate, now or in a later sweep.  The count
// names no reply and leaves no list (a list of them would show a reply
// mated in two as the best defence).
TEST(DefenceChoice, RepliesCountedBeforeALongerDefenceAreNoCandidates)
{
    TRepliesAfter after("4n2k/p7/6K1/8/8/8/8/1R6", PackMove(1, 9));
    ASSERT_NE(after.node, nullptr);
    ASSERT_EQ(after.node->m_shPliesLeft, 4);
    size_t matedInTwoFirst = 0;
    for (int i = 0; i < after.n; ++i) {
        TChessboard* child = Play(*after.node, after.replies[i], false);
        if (!child)
            continue;
        const int m = OracleShortestMate(*child, 2);
        if (after.replies[i] == PackMove(60, 45)) {
            EXPECT_EQ(m, 0) << "Ne8-f6 holds out beyond a mate in two";
            break;
        }
        matedInTwoFirst += m == 2 ? 1 : 0;
    }
    ASSERT_GE(matedInTwoFirst, 2u);
    TChessProblem& problem = *after.collection.Find(1);
    TMoveTexts list{{after.replies[0], "stale", 0}};
    const TMove best =
        CountDefences(problem, *after.node, 3, [] { return std::optional<TMove>(); }, &list);
    EXPECT_EQ(best, TMove{}) << MoveToCoordinates(best);
    EXPECT_TRUE(list.empty()) << list.size();
}

namespace {

// How many progress reports of the searches came while their problem's
// defence-analysis flag was off, or on.
std::atomic<int> s_nReportsOutside{0}, s_nReportsInside{0};

void CountProgressReport(TChessboard* node, uint64_t)
{
    if (node && node->m_pProblem)
        (node->m_pProblem->m_bDefenceAnalysis.load() ? s_nReportsInside : s_nReportsOutside).fetch_add(1);
}

} // namespace

// The whole verdict of the defence thread runs as the defence analysis, the
// weighing of each reply after the search of the whole node included: every
// search it starts reports its progress while the flag is on, and the flag
// is off again afterwards.
TEST(DefenceChoice, TheRepliesAreWeighedAsTheDefenceAnalysis)
{
    TCorpusProblems problems;
    size_t weighed = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(6, 3, 4)) {
        const std::vector<TMove> keys = OracleMatingKeys(start, n);
        TChessboard* after = Play(start, keys.front(), true);
        ASSERT_NE(after, nullptr) << fen;
        if (OnlyReply(*after))
            continue;
        s_nReportsOutside.store(0);
        s_nReportsInside.store(0);
        SetProgressCallback(&CountProgressReport);
        const TBestDefence d = FindBestDefenceOfNode(problem, *after, true, nullptr);
        SetProgressCallback(nullptr);
        ASSERT_FALSE(d.m_bRefutes) << fen;
        EXPECT_EQ(s_nReportsOutside.load(), 0) << fen;
        EXPECT_EQ(problem.m_bDefenceAnalysis.load(), 0) << fen;
        weighed += s_nReportsInside.load() > 0 ? 1 : 0;
    }
    EXPECT_GT(weighed, 0u);
}

namespace {

// The node whose whole-node search is watched, and the passes its
// refutations were announced in.
std::atomic<TChessboard*> s_pSearched{nullptr};
std::atomic<int> s_nFinalPassRefutations{0}, s_nHeuristicsPassRefutations{0};

void CountRefutationByPass(uint32_t, const char*, int32_t, const char*, int64_t)
{
    if (TChessboard* node = s_pSearched.load())
        (node->m_passState == PASS_FINAL ? s_nFinalPassRefutations : s_nHeuristicsPassRefutations).fetch_add(1);
}

} // namespace

// The search of the whole node ends with its run under no special heuristic
// where that run settles the node: after the tries of these mates the
// escapes that run finds are the answer, and the pass without heuristics is
// left out.  Each verdict is the oracle's.
TEST(DefenceChoice, ARunWithoutSpecialHeuristicsSettlesTheNode)
{
    TCorpusProblems problems;
    size_t settled = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(4, 2, 3)) {
        TRestoreOnExit<TFoundMoveCallback> watch(problem.m_pfnFoundRefutation, &CountRefutationByPass);
        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves; ++i) {
            TChessboard* after = Play(start, moves[i], true);
            std::vector<TMove> longest;
            if (!after || OracleLongestResistance(*after, n - 1, longest) != 0)
                continue;
            after = Play(start, moves[i], true);
            s_nFinalPassRefutations.store(0);
            s_nHeuristicsPassRefutations.store(0);
            s_pSearched.store(after);
            const TNodeDefenceSearch whole = SearchDefenceNode(problem, *after);
            s_pSearched.store(nullptr);
            const std::string what = fen + " " + MoveToCoordinates(moves[i]);
            ASSERT_NE(whole.m_verdict, TNodeDefenceVerdict::Mated) << what;
            if (whole.m_verdict == TNodeDefenceVerdict::Refuted) {
                EXPECT_EQ(Sorted(whole.m_Refutations), Sorted(longest)) << what;
            }
            if (s_nHeuristicsPassRefutations.load() > 0 && s_nFinalPassRefutations.load() == 0)
                ++settled;
        }
    }
    EXPECT_GT(settled, 10u);
}

// Ten plies left with every solution asked: after Nd7-b6 Black's longest
// resistance is a7-b6 or Kc7-b8 (White mates in nine plies), while after
// e2-d1=Q or e2-d1=B White mates in seven yet has fewer ways to mate within
// nine.  The reply shown must be one of the longest, as the analysis that
// asks one solution (which leaves the order to the search) proves them, and
// White must not mate it within seven plies.
TEST(DefenceChoiceLong, TheShownDefenceAtTenPliesIsOneOfTheLongest)
{
    const std::string fen = "1N3b2/p1kN3p/K4PPP/P1p1P3/2R2P2/1P1P4/3pppBB/3Q1R2";
    auto analyse = [&](const std::string& options) {
        TRepliesAfter after(fen, MoveOf("d7b6"), 6, options);
        EXPECT_NE(after.node, nullptr);
        EXPECT_EQ(after.node->m_shPliesLeft, 10);
        return FindBestDefence(*after.collection.Find(1), *after.node);
    };
    const TBestDefence one = analyse("");
    ASSERT_FALSE(one.m_bRefutes);
    ASSERT_FALSE(one.m_bUndecided);
    ASSERT_EQ(one.m_wMatePlies, 9);
    std::vector<TMove> longest{one.m_move};
    longest.insert(longest.end(), one.m_Equivalent.begin(), one.m_Equivalent.end());
    EXPECT_EQ(Sorted(longest), Sorted({MoveOf("a7b6"), MoveOf("c7b8")}));

    const TBestDefence all = analyse(" AllSolutions");
    ASSERT_FALSE(all.m_bRefutes);
    EXPECT_EQ(all.m_wMatePlies, 9);
    EXPECT_NE(std::find(longest.begin(), longest.end(), all.m_move), longest.end()) << MoveToCoordinates(all.m_move);
    std::vector<TMove> shown{all.m_move};
    shown.insert(shown.end(), all.m_Equivalent.begin(), all.m_Equivalent.end());
    // The equivalents are the defence list's: each one of the longest.
    for (const TMove& m : shown)
        EXPECT_NE(std::find(longest.begin(), longest.end(), m), longest.end()) << MoveToCoordinates(m);

    TRepliesAfter after(fen, MoveOf("d7b6"), 6, " AllSolutions");
    TChessboard* child = Play(*after.node, all.m_move, false);
    ASSERT_NE(child, nullptr);
    TMoveVector sooner(true);
    SolveAtDepth(*after.collection.Find(1), *child, 7, false, sooner, false, PASS_FINAL);
    EXPECT_TRUE(sooner.Empty()) << MoveToCoordinates(all.m_move) << " is mated within seven plies";
}

// A count that a reply holding out beyond the plies asked ends with no
// choice hands back no candidate either: the replies it had counted before
// are mated sooner than that reply, and a record of them would be shown as
// Black's defence.  Each sweep meets them again, so a list kept across the
// sweeps would name them over and over.  The oracle: after White's move a
// reply met before the defender is mated in exactly three moves, the
// defender in no three.
TEST(DefenceChoice, ACountEndedByALongerDefenceNamesNoCandidate)
{
    const struct {
        const char* fen;
        TMove white;
    } cases[] = {{"1B2n3/8/2R5/5p2/3kp1n1/4p3/B3K3/8", PackMove(8, 17)},
                 {"1B5b/1p1N4/1Pp5/2P3p1/K1pk3p/2N5/2nP1p2/1b3B2", PackMove(57, 50)}};
    for (const auto& c : cases) {
        TRepliesAfter after(c.fen, c.white, 4);
        ASSERT_NE(after.node, nullptr) << c.fen;
        ASSERT_EQ(after.node->m_shPliesLeft, 6) << c.fen;
        bool bCounted = false, bDefender = false;
        for (const auto& [reply, moves] : OracleReplyLengths(*after.node, 3)) {
            if (moves == 0) {
                bDefender = true;
                break;
            }
            bCounted = bCounted || moves == 3;
        }
        ASSERT_TRUE(bCounted && bDefender) << c.fen;
        TMoveTexts list{{after.replies[0], "stale", 0}};
        EXPECT_EQ(CountDefences(*after.collection.Find(1), *after.node, 5,
                                                [] { return std::optional<TMove>(); }, &list),
                  TMove{})
            << c.fen;
        EXPECT_TRUE(list.empty()) << c.fen << ": " << list.size() << " records";
    }
}

// A try of a mate in three whose escapes the temporary register proves: the
// classification answers for the node, and the report names its first
// escape as the refutation and the other escapes, each as good, as its
// equivalents.  Every reply named is one the oracle finds no mate after.
TEST(DefenceChoice, TheClassifiedEscapesBesideTheFirstAreItsEquivalents)
{
    TCorpusProblems problems;
    const int32_t language = LanguageId.load();
    LanguageId.store(1);
    size_t reported = 0;
    for (const auto& [problem, start, n, fen] : problems.ShortMates(16, 3, 3)) {
        problem.m_TempRegister->SetHashTableSize(0x4000, true);
        CheckStartingPosition(start, 13, true, nullptr);
        TMove moves[1024];
        const int nMoves = GeneratePseudoLegalMoves(start, moves);
        for (int i = 0; i < nMoves && reported < 2; ++i) {
            TChessboard* tryNode = Play(start, moves[i], true);
            if (!tryNode || IsRegisterKeyAmbiguous(*tryNode))
                continue;
            std::vector<TMove> escapes;
            bool bUsable = true;
            for (const auto& [reply, moves3] : OracleReplyLengths(*tryNode, 3)) {
                if (moves3 == 0)
                    escapes.push_back(reply);
                tryNode = Play(start, moves[i], true);
                const TChessboard* child = Play(*tryNode, reply, false);
                bUsable = bUsable && child && !IsRegisterKeyAmbiguous(*child);
            }
            if (!bUsable || escapes.size() < 2)
                continue;
            for (const TMove& e : escapes) {
                tryNode = Play(start, moves[i], true);
                bUsable = StoreAfterReply(problem, *tryNode, e, 11, false) && bUsable;
            }
            ASSERT_TRUE(bUsable) << fen;
            tryNode = Play(start, moves[i], true);
            const TBestDefence d = FindBestDefenceOfNode(problem, *tryNode, false, nullptr);
            const std::string what = fen + " " + MoveToCoordinates(moves[i]);
            ASSERT_TRUE(d.m_bClassified && d.m_bRefutes) << what;
            std::vector<TMove> named{d.m_move};
            named.insert(named.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
            EXPECT_EQ(Sorted(named), Sorted(escapes)) << what;
            std::string expected = "Mate in the requested stipulation was refuted with: " +
                                   MoveToStringOnBoard(*tryNode, d.m_move) + "\nEquivalent moves: ";
            for (size_t k = 0; k < d.m_Equivalent.size(); ++k)
                expected += (k != 0 ? ", " : "") + MoveToStringOnBoard(*tryNode, d.m_Equivalent[k]);
            EXPECT_EQ(DefenceText(d, *tryNode), expected) << what;
            // Asked for one solution, the escapes the classification proved
            // are named all the same.
            tryNode = Play(start, moves[i], true);
            const TBestDefence first = FindBestDefenceOfNode(problem, *tryNode, true, nullptr);
            ASSERT_TRUE(first.m_bClassified && first.m_bRefutes) << what;
            std::vector<TMove> namedFirst{first.m_move};
            namedFirst.insert(namedFirst.end(), first.m_Equivalent.begin(), first.m_Equivalent.end());
            EXPECT_EQ(Sorted(namedFirst), Sorted(escapes)) << what;
            // Found for a problem the window no longer shows, the defence is
            // named alone in the box that reports it.
            TMessageHost host;
            InstallSolvingHost(&host);
            tryNode = Play(start, moves[i], true);
            const bool bStarted = StartSolving(problem, tryNode, true, SOLVING_NORMAL) == TStartResult::Started;
            if (bStarted)
                WaitForSolvingThread(problem);
            InstallSolvingHost(nullptr);
            ASSERT_TRUE(bStarted) << what;
            ASSERT_EQ(host.m_Messages.size(), 1u) << what;
            const std::string& box = host.m_Messages.front();
            EXPECT_EQ(box.substr(box.find(": ") + 2),
                      "The following moves have been found:" + MoveToStringOnBoard(*tryNode, d.m_move))
                << what;
            ++reported;
        }
    }
    LanguageId.store(language);
    EXPECT_GT(reported, 0u);
}

// Deeper than the detailed choice reaches (ten plies asked for one solution,
// and twelve), the equivalent moves of the result text are the replies the
// weighing proved to hold out exactly as long as the one shown: the oracle's
// longest resistances, each named once, with no group separator; a reply
// mated sooner is not among them.
TEST(DefenceChoice, DeepEquivalentMovesAreTheLongestResistances)
{
    const int32_t language = LanguageId.load();
    LanguageId.store(1);
    const struct {
        const char* fen;
        const char* white;
        int moves;
    } cases[] = {
        {"7k/p7/5K2/2p1p3/2P1P3/8/8/1R6", "f6g6", 6},
        {"7k/p7/5K2/2p1p3/2P1P3/8/8/1R6", "f6g6", 7},
        {"7k/p7/5K2/2p1p3/2P1P3/8/8/1R6", "b1b2", 6},
        {"7k/p7/5K2/2p1p3/2P1P3/8/8/1R6", "b1b2", 7},
    };
    size_t several = 0, shorter = 0;
    for (const auto& c : cases) {
        const std::string what = std::string(c.fen) + " " + c.white + " #" + std::to_string(c.moves);
        TRepliesAfter after(c.fen, MoveOf(c.white), c.moves);
        ASSERT_NE(after.node, nullptr) << what;
        ASSERT_EQ(after.node->m_shPliesLeft, 2 * c.moves - 2) << what;
        TChessProblem& problem = *after.collection.Find(1);
        std::vector<TMove> longest;
        const int resistance = OracleLongestResistance(*after.node, c.moves - 1, longest);
        ASSERT_GT(resistance, 0) << what;
        size_t legal = 0;
        for (int i = 0; i < after.n; ++i) {
            after.node = Play(PreparedStart(after.collection, 1), MoveOf(c.white), true);
            legal += Play(*after.node, after.replies[i], false) != nullptr ? 1 : 0;
        }
        several += longest.size() > 1 ? 1 : 0;
        shorter += legal > longest.size() ? 1 : 0;
        after.node = Play(PreparedStart(after.collection, 1), MoveOf(c.white), true);
        const TBestDefence d = FindBestDefenceOfNode(problem, *after.node, true, nullptr);
        ASSERT_FALSE(d.m_bRefutes || d.m_bUndecided || d.m_bStopped) << what;
        EXPECT_EQ(d.m_wMatePlies, 2 * resistance - 1) << what;
        std::vector<TMove> shown{d.m_move};
        shown.insert(shown.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
        EXPECT_EQ(Sorted(shown), Sorted(longest)) << what;
        std::string expected = "Not found any defence against mate. The best looks: " +
                               MoveToStringOnBoard(*after.node, d.m_move, TCaptureMark::OccupiedTarget);
        for (size_t k = 0; k < d.m_Equivalent.size(); ++k)
            expected += (k == 0 ? "\nEquivalent moves: " : ", ") + MoveToStringOnBoard(*after.node, d.m_Equivalent[k]);
        EXPECT_EQ(DefenceText(d, *after.node), expected) << what;
    }
    LanguageId.store(language);
    EXPECT_GT(several, 0u);
    EXPECT_GT(shorter, 0u);
}

// After the defence thread's analysis the problem's defence list holds the
// replies its report names, the one shown first: every refutation where the
// search names them all, the longest resistance alone where every reply is
// mated.  What it names agrees with the oracle.
TEST(DefenceChoice, TheDefenceListHoldsTheRepliesTheReportNames)
{
    size_t refuted = 0, mated = 0;
    ForEveryPositionAfterAWhiteMove(3, [&](TChessProblem& problem, TChessboard& start, const TMove& key, int n,
                                           const std::string& what) {
        TChessboard* after = Play(start, key, true);
        const TBestDefence d = FindBestDefenceOfNode(problem, *after, false, nullptr);
        if (d.m_bUnsearched || d.m_bFromTables || d.m_bNoReply || d.m_move == TMove{})
            return;
        std::vector<TMove> named{d.m_move};
        if (d.NamesEveryRefutation())
            named.insert(named.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
        std::vector<TMove> listed;
        {
            TCriticalSectionGuard guard(&problem.m_cs);
            listed = problem.GetDefenceList();
        }
        EXPECT_EQ(listed, named) << what;
        after = Play(start, key, true);
        const auto lengths = OracleReplyLengths(*after, n - 1);
        int longest = 0;
        bool bEscape = false;
        for (const auto& [reply, moves] : lengths) {
            bEscape = bEscape || moves == 0;
            longest = std::max(longest, moves);
        }
        ASSERT_EQ(d.m_bRefutes, bEscape) << what;
        for (const TMove& m : named)
            for (const auto& [reply, moves] : lengths)
                if (reply == m)
                    EXPECT_EQ(moves, bEscape ? 0 : longest) << what << " " << MoveToCoordinates(m);
        ++(bEscape ? refuted : mated);
    });
    EXPECT_GT(refuted, 3u);
    EXPECT_GT(mated, 0u);
}
