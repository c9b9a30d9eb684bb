// The members of the reply ordering: one body, and each member's own rules
// at the points where they differ (mask narrowing, the check White cannot
// meet, the register, the position test, the moves log and the reports).

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/predicates/reach/CheckAnswers.h"
#include "support/MateOracle.h"
#include "search/ShortTestSupport.h"
#include "platform/TestTempDirectory.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/replyordering/DepthBoundedSearch.h"
#include "search/heuristics/replyordering/ReplyClosingStep.h"
#include "search/heuristics/replyordering/ReplyGuards.h"
#include "search/heuristics/replyordering/ReplyOrderingReports.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/runtime/SearchEntries.h"
#include "search/heuristics/replyordering/ReplyScoring.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "support/TestMoves.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

using namespace test_support;
namespace om = ordering_members;

namespace {

using TOrdering = int (*)(TChessboard&, int, TMove*);

struct TNamedMember {
    const char* name;
    TOrdering order;
};
const TNamedMember kHeuristicMembers[] = {
    {"reference", &OrderReplies<om::kReference>},
    {"reference with log", &OrderReplies<om::kReferenceLog>},
    {"VerifyHeuristics 1", &OrderReplies<om::kVerifyHeuristics1>},
    {"VerifyHeuristics 1 with log", &OrderReplies<om::kVerifyHeuristics1Log>},
    {"reports", &OrderReplies<om::kReports>},
    {"reports with log", &OrderReplies<om::kReportsLog>},
};

// A problem that collects the refutations it is told of.
class TRefutationProblem : public TSearchProblem {
public:
    bool TakesRefutations() const override { return true; }
    void OnRefutationFound(const TMove& reply, const char* text) override
    {
        std::lock_guard<std::mutex> lock(m_mtxReported);
        m_reported.push_back(reply);
        m_texts.push_back(text);
    }
    std::mutex m_mtxReported;
    std::vector<TMove> m_reported;
    std::vector<std::string> m_texts;
};

// A Black-to-move node deep enough for every early rule, with a problem and
// its temporary register.
struct TDeepNode {
    TRefutationProblem problem;
    TSearchRoot position;
    explicit TDeepNode(const char* fen, int plies = 20) : position(fen, plies)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 10, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        problem.m_wPlies = static_cast<uint16_t>(plies + 1);
        problem.m_nNumber = 4;
        Node().m_pProblem = &problem;
        Node().m_shPliesAtRoot = static_cast<uint16_t>(plies + 1);
    }
    TChessboard& Node() { return position.Root(); }
    // In the pass with heuristics, under a mask that no rule of the ordering
    // reads, in a problem of rootPlies plies.
    void UnderHeuristics(int rootPlies)
    {
        Node().m_shPliesAtRoot = static_cast<uint16_t>(rootPlies);
        Node().m_passState = PASS_HEURISTICS;
        Node().m_specialHeuristics = SH_SKIPWORSTWHITEMOVES;
    }
    // The same without a mask in the exact pass: the short searches of the
    // closing trials then keep their exact horizon, where a reply not mated
    // escapes.
    void UnderExactHorizon(int rootPlies)
    {
        UnderHeuristics(rootPlies);
        Node().m_passState = PASS_FINAL;
        Node().m_specialHeuristics = 0;
    }
    // The node after one reply, for the register.
    TChessboard Child(const char* reply)
    {
        TChessboard& child = CopyToChildSlot(Node());
        TMove m = MoveOf(reply);
        EXPECT_EQ(child.MakeBlackMove(m, false), 1);
        return child;
    }
};

bool Listed(const TSearchProblem& problem, const TMove& m)
{
    for (const TMove& x : problem.m_MarkedMoves)
        if (x == m)
            return true;
    return false;
}

// Under SH_DONTLETFIGUREUNBLOCK: the man on the square is the one guarded
// figure, or (255) the list is empty.
void GuardFigure(TChessboard& node, int square)
{
    node.m_specialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    std::memset(node.m_dontLetFigureUnblockSquares, 255, sizeof node.m_dontLetFigureUnblockSquares);
    TGuardedFigureList& list = node.m_pContext->Fields().m_guardedFigures;
    // Set as a whole, the list is the key squares too.
    list.m_nCount = list.m_nKeySquares = square == 255 ? 0 : 1;
    if (square != 255) {
        list.m_rootSquares[0] = list.m_currentSquares[0] = list.m_keySquares[0] = static_cast<uint8_t>(square);
        node.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(square);
    }
    node.m_heurParams = ComputeHeurParams(node);
}

// The lines of the moves logs in the folder, the separator lines left out.
int CountLogLines(const std::filesystem::path& dir)
{
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(f.path());
        for (std::string line; std::getline(in, line);)
            n += line.rfind("---", 0) == 0 ? 0 : 1;
    }
    return n;
}

} // namespace

TEST(ReplyOrderingMembers, AllMembersOrderAlikeWhereNoRuleOfTheirOwnApplies)
{
    // In the pass without heuristics and near the leaves, no member has a
    // rule of its own: one body gives one order.
    int compared = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        TSearchRoot position(e.m_fen, std::max(2 * e.m_nMoves - 1, 3));
        TChessboard& root = position.Root();
        root.m_passState = PASS_FINAL;
        TMove white[MOVE_LIST_SIZE];
        const int nWhite = GenerateWhiteMovesBySquare(root, white);
        for (int i = 0; i < nWhite; ++i) {
            TChessboard& child = CopyToChildSlot(root);
            if (!child.MakeWhiteMove(white[i]))
                continue;
            TMove given[MOVE_LIST_SIZE];
            const int n = GenerateBlackMovesBySquare(child, given);
            // The quick family against the short solvers', the heuristic
            // members against the main search's.
            for (TOrdering reference : {&OrderReplies<om::kShortSolvers>, &OrderReplies<om::kVerifyHeuristics1>}) {
                std::vector<TMove> first(given, given + n);
                const int expected = reference(child, n, first.data());
                const bool bQuick = reference == &OrderReplies<om::kShortSolvers>;
                std::vector<TOrdering> members;
                if (bQuick)
                    members.push_back(&OrderReplies<om::kQuick>);
                else
                    for (const auto& member : kHeuristicMembers)
                        members.push_back(member.order);
                for (TOrdering order : members) {
                    std::vector<TMove> moves(given, given + n);
                    ASSERT_EQ(order(child, n, moves.data()), expected);
                    for (int k = 0; k < std::max(expected, 0); ++k)
                        ASSERT_EQ(moves[k].AsWord(), first[k].AsWord()) << k;
                }
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(ReplyOrderingMembers, TheReferenceNarrowsTheMaskToTheForcedMateSwitchForTheCall)
{
    // Keep-on-edge scores e8-e7 at -11 (see the scoring table); under the
    // forced-mate switch the reference sees that switch alone: only the edge
    // value's -4 is left.  The reference and the verifier also take the
    // forced-mate king rule's -12 (Ra7+ alone, six flights left, and no
    // white pawn to check the king), which the short solvers' ordering
    // leaves out.  The node's own words come back after the call.
    struct TCase {
        TOrdering order;
        int8_t score;
    } const cases[] = {
        {&OrderReplies<om::kReference>, -16},
        {&OrderReplies<om::kShortSolvers>, -4},
        {&OrderReplies<om::kVerifyHeuristics1>, -23},
    };
    for (const TCase& c : cases) {
        TSearchRoot position("4k3/8/8/8/8/8/8/R1K5 b - - 0 1", 6);
        TChessboard& node = position.Root();
        node.m_nodeFlags = 0;
        node.m_passState = PASS_FINAL;
        node.m_specialHeuristics = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE;
        node.m_heurParams = 0x12345;
        TMove moves[1] = {MoveOf("e8e7")};
        ASSERT_EQ(c.order(node, 1, moves), 1);
        EXPECT_EQ(static_cast<int8_t>(moves[0].m_score), c.score);
        EXPECT_EQ(node.m_specialHeuristics, SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE);
        EXPECT_EQ(node.m_heurParams, 0x12345u);
        EXPECT_EQ(node.m_pContext->Fields().m_nOrderingNesting, 0);
    }
}

// Under the forced-mate switch the king rule judges the child under the
// node's own mask, and follows the guarded figure the reply moved to its
// new square first, but only where that mask guards figures: a list left
// from an earlier setting names no figure once the switch is off.
TEST(ReplyOrderingMembers, TheForcedMateKingRuleFollowsAGuardedFigureOnlyUnderItsSwitch)
{
    constexpr uint8_t a8 = 56, b6 = 41;
    for (const bool bSwitch : {true, false}) {
        SCOPED_TRACE(bSwitch ? "switch on" : "switch off");
        TSearchRoot position("n3k3/8/8/8/8/8/8/R1K5 b - - 0 1", 6);
        TChessboard& node = position.Root();
        node.m_nodeFlags = 0;
        node.m_passState = PASS_HEURISTICS;
        GuardFigure(node, a8);
        node.m_specialHeuristics = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE | (bSwitch ? SH_DONTLETFIGUREUNBLOCK : 0);
        node.m_heurParams = ComputeHeurParams(node);
        TMove moves[1] = {MoveOf("a8b6")};
        ASSERT_EQ(OrderReplies<om::kReference>(node, 1, moves), 1);
        EXPECT_EQ(ChildSlotOf(node).m_dontLetFigureUnblockSquares[0], bSwitch ? b6 : a8);
    }
}

// Under the forced-mate switch a king reply after which White has no check
// that Black must fear is tried early, but less so while a white pawn can
// still check the king: there the rule takes one point instead of three.
TEST(ReplyOrderingMembers, AWhitePawnCheckKeepsTheKingReplyLater)
{
    struct TCase {
        const char* fen;
        int8_t score;
    } const cases[] = {
        {"4k3/8/8/8/8/8/8/R1K5 b - - 0 1", -16},
        {"4k3/8/8/3P4/8/8/8/R1K5 b - - 0 1", -8},  // d5-d6+ after Ke7
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot position(c.fen, 6);
        TChessboard& node = position.Root();
        node.m_nodeFlags = 0;
        node.m_passState = PASS_FINAL;
        node.m_specialHeuristics = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE;
        TMove moves[1] = {MoveOf("e8e7")};
        ASSERT_EQ(OrderReplies<om::kReference>(node, 1, moves), 1);
        EXPECT_EQ(static_cast<int8_t>(moves[0].m_score), c.score);
    }
}

TEST(ReplyOrderingMembers, AReplyTheRegisterKnowsEndsTheNodeInEveryPass)
{
    // King e8 with White's rook on e2: the register knows the position after
    // Kd8 as not mated within its plies, and the one after Kf8 as not mated
    // under the child's heuristics.
    for (uint8_t pass : {PASS_HEURISTICS, PASS_FINAL}) {
        SCOPED_TRACE(pass);
        TDeepNode d("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
        d.Node().m_passState = pass;
        d.Node().m_specialHeuristics = 0;
        const TChessboard after = d.Child("e8d8");
        d.problem.m_TempRegister->Store(after.m_shPliesLeft, after, false);
        TMove moves[4] = {MoveOf("e8f7"), MoveOf("e8d7"), MoveOf("e8d8"), MoveOf("e8f8")};
        for (const auto& member : kHeuristicMembers) {
            SCOPED_TRACE(member.name);
            TMove list[4];
            std::copy(moves, moves + 4, list);
            EXPECT_EQ(member.order(d.Node(), 4, list), SR_NOT_SEARCHED);
        }
        // The reporting members put the refutation in front of the defence list.
        EXPECT_EQ(d.problem.m_MarkedMoves.front(), MoveOf("e8d8"));
        // Not below 14 plies, where the probe costs more than it finds.
        TDeepNode shallow("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", 12);
        shallow.Node().m_passState = pass;
        const TChessboard near = shallow.Child("e8d8");
        shallow.problem.m_TempRegister->Store(near.m_shPliesLeft, near, false);
        TMove list[4];
        std::copy(moves, moves + 4, list);
        EXPECT_EQ(OrderMovesByHeuristics(shallow.Node(), 4, list), 4);
        // Nor inside a preselection's sub-search, which the scoring rules
        // count as near the leaves too.
        SolveStateOf(d.Node()).m_nPreselectionNesting = 1;
        std::copy(moves, moves + 4, list);
        EXPECT_EQ(OrderMovesByHeuristics(d.Node(), 4, list), 4);
        SolveStateOf(d.Node()).m_nPreselectionNesting = 0;
    }
}

TEST(ReplyOrderingMembers, NoMateUnderTheSameHeuristicsEndsTheNodeOnlyBeforeTheLastPass)
{
    // The register knows the position after Kf8 as not mated under the
    // child's heuristics: a heuristic pass takes that as doubtful, the last
    // pass searches the reply, as it searches whatever the earlier passes'
    // guesses left out.
    for (uint8_t pass : {PASS_HEURISTICS, PASS_FINAL}) {
        SCOPED_TRACE(pass);
        TDeepNode d("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
        d.Node().m_passState = pass;
        d.Node().m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
        d.Node().m_heurParams = ComputeHeurParams(d.Node());
        const TChessboard after = d.Child("e8f8");
        d.problem.m_TempRegister->StoreUnderHeuristics(after.m_shPliesLeft, after.m_squares,
                                                       after.m_specialHeuristics, after.m_heurParams);
        TMove list[2] = {MoveOf("e8f8"), MoveOf("e8d7")};
        EXPECT_EQ(OrderMovesByHeuristics(d.Node(), 2, list), pass == PASS_FINAL ? 2 : SR_DOUBTFUL);
    }
}

TEST(ReplyOrderingMembers, NoMateUnderHeuristicsIsNoRefutationOfAMateInTheLastPass)
{
    // After Ng5 White mates at once (Qb7), yet the register holds the child
    // as not mated under the child's heuristics, as a heuristic pass that
    // left the mating move out would have stored it.  Only a heuristic pass
    // may take that for a doubt; the last pass must not let it fail White's
    // move.
    const char* fen = "k7/2Q5/8/8/4n3/8/8/1R5K b - - 0 1";
    for (uint8_t pass : {PASS_HEURISTICS, PASS_FINAL}) {
        SCOPED_TRACE(int(pass));
        TDeepNode d(fen);
        d.Node().m_passState = pass;
        d.Node().m_specialHeuristics = SH_SKIPWORSTWHITEMOVES;
        d.Node().m_heurParams = ComputeHeurParams(d.Node());
        TChessboard after = d.Child("e4g5");
        ASSERT_TRUE(OracleMatesWithin(after, 1));
        d.problem.m_TempRegister->StoreUnderHeuristics(after.m_shPliesLeft, after.m_squares,
                                                       after.m_specialHeuristics, after.m_heurParams);
        TMove list[2] = {MoveOf("e4g5"), MoveOf("e4f6")};
        EXPECT_EQ(OrderMovesByHeuristics(d.Node(), 2, list), pass == PASS_FINAL ? 2 : SR_DOUBTFUL);
    }
}

namespace {

// Black's knight checks from g3: White can neither take it nor interpose,
// only the king can step aside.
constexpr const char* kKnightCheck = "4k3/8/8/8/4n3/8/1R6/Q6K b - - 0 1";

} // namespace

TEST(ReplyOrderingMembers, ACheckWhiteCanOnlyMeetWithItsKingEndsTheNodeOnlyUnderHeuristics)
{
    struct TCase {
        uint8_t pass;
        uint32_t mask;
        int plies;
        bool bEnds;
        // The reporting member goes on to the closing trials.  Their
        // horizon under the mask takes a reply that is not mated in one, and
        // that the position test lets through, for refuted: they find their
        // mates after e4g3 and e4d6 and log no line.
        int trialLines;
    } const cases[] = {
        {PASS_HEURISTICS, SH_SKIPWORSTWHITEMOVES, 20, true, 0},
        // The exact pass, an empty mask and the nodes near the leaves decide by search.
        {PASS_FINAL, SH_SKIPWORSTWHITEMOVES, 20, false, 0},
        {PASS_HEURISTICS, 0, 20, false, 0},
        {PASS_HEURISTICS, SH_SKIPWORSTWHITEMOVES, 12, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pass) << " " << c.mask << " " << c.plies);
        for (const auto& member : kHeuristicMembers) {
            SCOPED_TRACE(member.name);
            TTestWorkingDirectory dir;
            TDeepNode d(kKnightCheck, c.plies);
            // A short problem near the leaves: no closing trials either.
            if (c.plies <= 13)
                d.Node().m_shPliesAtRoot = 11;
            d.Node().m_passState = c.pass;
            d.Node().m_specialHeuristics = c.mask;
            TMove list[3] = {MoveOf("e8d8"), MoveOf("e4g3"), MoveOf("e4d6")};
            const int result = member.order(d.Node(), 3, list);
            const bool bReports = std::strstr(member.name, "reports") != nullptr;
            const bool bLog = std::strstr(member.name, "log") != nullptr;
            // A guess: the node is doubtful, never proved refuted.
            if (c.bEnds && !bReports) {
                EXPECT_EQ(result, SR_DOUBTFUL);
            } else {
                EXPECT_EQ(result, 3);
            }
            // The log has the refuting reply's line where the node ends, and
            // in the reporting member wherever the check was looked at.
            SolveStateOf(d.Node()).CloseLogFile();
            EXPECT_EQ(CountLogLines(dir.Path()),
                      bLog ? (c.bEnds || (bReports && c.plies > 13) ? 1 : 0) + (bReports ? c.trialLines : 0) : 0);
            // Reports are made in the exact pass (or under an empty mask) only.
            const bool bReported = bReports && c.plies > 13 && (c.pass == PASS_FINAL || c.mask == 0);
            EXPECT_EQ(d.problem.m_reported.size(), bReported ? 1u : 0u);
            if (bReported) {
                EXPECT_EQ(d.problem.m_reported[0], MoveOf("e4g3"));
                EXPECT_EQ(d.problem.m_texts[0], "Ne4-g3");
                EXPECT_TRUE(Listed(d.problem, MoveOf("e4g3")));
            }
        }
    }
    // Inside a preselection's sub-search the node counts as near the leaves:
    // the check is left to the search there too.
    TDeepNode d(kKnightCheck, 20);
    d.Node().m_passState = PASS_HEURISTICS;
    d.Node().m_specialHeuristics = SH_SKIPWORSTWHITEMOVES;
    SolveStateOf(d.Node()).m_nPreselectionNesting = 1;
    TMove list[3] = {MoveOf("e8d8"), MoveOf("e4g3"), MoveOf("e4d6")};
    EXPECT_EQ(OrderReplies<om::kReference>(d.Node(), 3, list), 3);
    SolveStateOf(d.Node()).m_nPreselectionNesting = 0;
}

// Black's queen checks from f1, two squares from the white king: White
// meets it only by Ng1, after which Nf2 mates.  Far from the leaves the
// king in danger ends the node under heuristics; the exact pass and nodes
// with 16 plies or fewer leave the replies to the search.
TEST(ReplyOrderingMembers, ACheckThatLeavesTheWhiteKingInDangerEndsTheNodeUnderHeuristics)
{
    constexpr const char* kQueenCheck = "k4q2/8/8/8/1Q5R/3n4/4N1PP/7K b - - 0 1";
    struct TCase {
        uint8_t pass;
        int plies;
        bool bEnds;
    } const cases[] = {
        {PASS_HEURISTICS, 20, true},
        {PASS_FINAL, 20, false},
        {PASS_HEURISTICS, 16, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pass) << " " << c.plies);
        TDeepNode d(kQueenCheck, c.plies);
        d.Node().m_passState = c.pass;
        d.Node().m_specialHeuristics = SH_SKIPWORSTWHITEMOVES;
        d.Node().m_heurParams = ComputeHeurParams(d.Node());
        TMove list[2] = {MoveOf("a8b8"), MoveOf("f8f1")};
        const int result = OrderMovesByHeuristics(d.Node(), 2, list);
        if (c.bEnds)
            EXPECT_EQ(result, SR_DOUBTFUL);
        else
            EXPECT_GT(result, 0); // replies left to search
    }
    // Where White's answer leaves no unanswerable check the node goes on:
    // after Ng1 the white rook on c2 takes a knight on f2.
    TDeepNode d("k4q2/8/8/8/1Q5R/3n4/2R1N1PP/7K b - - 0 1", 20);
    d.Node().m_passState = PASS_HEURISTICS;
    d.Node().m_specialHeuristics = SH_SKIPWORSTWHITEMOVES;
    d.Node().m_heurParams = ComputeHeurParams(d.Node());
    TMove list[2] = {MoveOf("a8b8"), MoveOf("f8f1")};
    EXPECT_GT(OrderMovesByHeuristics(d.Node(), 2, list), 0);
}

// Black, in check from the bishop of g3, takes it with the queen and checks
// from beside the white king.  Every answer of White's leaves Black a check
// that cannot be met (after Kxg3, h1=N+), so far from the leaves the white
// king counts as in danger; yet Kxg3 mates in three, and after Kf1 White
// mates in three too: White's move into this node mates in five.  Only a
// heuristic pass may take the danger for a doubt; the exact pass must search
// the replies, or the mate would be lost.
TEST(ReplyOrderingMembers, AWhiteKingInDangerIsNoRefutationOfAMateInTheExactPass)
{
    constexpr const char* kQueenTakesChecker = "8/8/8/2P5/2N3K1/pq4B1/2Q4p/4k3 b - - 0 1";
    {
        TDeepNode d(kQueenTakesChecker, 20);
        TChessboard after = d.Child("b3g3");
        ASSERT_TRUE(CanWhiteCaptureCheckerOrInterpose(after));
        EXPECT_FALSE(OracleMatesWithin(after, 2));
        EXPECT_TRUE(OracleMatesWithin(after, 3));
    }
    {
        TDeepNode d(kQueenTakesChecker, 20);
        ASSERT_TRUE(OracleAllRepliesMated(d.Node(), 4));
    }
    for (uint8_t pass : {PASS_HEURISTICS, PASS_FINAL}) {
        SCOPED_TRACE(int(pass));
        TDeepNode d(kQueenTakesChecker, 20);
        d.Node().m_passState = pass;
        d.Node().m_specialHeuristics = SH_SKIPWORSTWHITEMOVES;
        d.Node().m_heurParams = ComputeHeurParams(d.Node());
        TMove list[2] = {MoveOf("e1f1"), MoveOf("b3g3")};
        const int result = OrderMovesByHeuristics(d.Node(), 2, list);
        if (pass == PASS_FINAL)
            EXPECT_GT(result, 0); // both replies left to the search
        else
            EXPECT_EQ(result, SR_DOUBTFUL);
    }
}

// Ne4-g3 is a double check with the bishop of b7: White can neither take
// nor interpose, and after Kg1, the one step left, Qg2 mates.  The
// reporting members report the reply for each of the two tests it fails and
// log a line after each.
TEST(ReplyOrderingMembers, TheReportingMembersReportEachFailedCheckTest)
{
    for (TOrdering order : {&OrderReplies<om::kReports>, &OrderReplies<om::kReportsLog>}) {
        const bool bLog = order == &OrderReplies<om::kReportsLog>;
        SCOPED_TRACE(bLog);
        TTestWorkingDirectory dir;
        TDeepNode d("4k3/1b6/8/N7/4n3/8/q7/7K b - - 0 1", 20);
        d.Node().m_passState = PASS_FINAL;
        TMove list[2] = {MoveOf("e8d8"), MoveOf("e4g3")};
        EXPECT_EQ(order(d.Node(), 2, list), 2);
        SolveStateOf(d.Node()).CloseLogFile();
        EXPECT_EQ(CountLogLines(dir.Path()), bLog ? 2 : 0);
        ASSERT_EQ(d.problem.m_reported.size(), 2u);
        EXPECT_EQ(d.problem.m_reported[0], MoveOf("e4g3"));
        EXPECT_EQ(d.problem.m_reported[1], MoveOf("e4g3"));
        EXPECT_TRUE(Listed(d.problem, MoveOf("e4g3")));
    }
}

namespace {

// A position-test block that rejects every position.
int8_t RejectAll(TChessboard&, TMove*, bool&)
{
    return PT_REJECTED;
}

// Puts a block that rejects everything first for the life of the guard.
class TRejectingBlock {
public:
    TRejectingBlock() : m_saved(g_PositionTestBlocks[0]) { g_PositionTestBlocks[0].m_pfnBlock = &RejectAll; }
    ~TRejectingBlock() { g_PositionTestBlocks[0] = m_saved; }
    uint32_t Mask() const { return m_saved.m_nMask; }

private:
    TPositionTestStep m_saved;
};

} // namespace

namespace {

// The entries the quicker-mate searches and the short solvers order with.
int QuickEntry(TChessboard& node, int count, TMove* moves)
{
    return OrderMovesQuickWithPositionTest(node, static_cast<uint8_t>(count), moves);
}
int ShortSolversEntry(TChessboard& node, int count, TMove* moves)
{
    return OrderMovesQuick(node, static_cast<uint8_t>(count), moves);
}

} // namespace

TEST(ReplyOrderingMembers, ThePositionTestRefutesForTheVerifyHeuristicsVariantOnly)
{
    TRejectingBlock block;
    struct TCase {
        const char* name;
        TOrdering order;
        int result;
        int lines;
    } const cases[] = {
        {"VerifyHeuristics 1", &OrderReplies<om::kVerifyHeuristics1>, -PT_REJECTED, 0},
        {"VerifyHeuristics 1 with log", &OrderReplies<om::kVerifyHeuristics1Log>, -PT_REJECTED, 1},
        {"quick", &OrderReplies<om::kQuick>, -PT_REJECTED, 0},
        // The defence search with the moves log names the refuting reply.
        {"quick with log", &OrderReplies<om::kQuickLog>, -PT_REJECTED, 1},
        {"quicker-mate searches' entry", &QuickEntry, -PT_REJECTED, 0},
        // The reference runs no position test; the reporting members keep the reply.
        {"reference", &OrderReplies<om::kReference>, 2, 0},
        {"short solvers", &OrderReplies<om::kShortSolvers>, 2, 0},
        {"short solvers' entry", &ShortSolversEntry, 2, 0},
        {"reports", &OrderReplies<om::kReports>, 2, 0},
        {"reports with log", &OrderReplies<om::kReportsLog>, 2, 1 + 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestWorkingDirectory dir;
        TDeepNode d("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", 8);
        d.Node().m_passState = PASS_HEURISTICS;
        d.Node().m_specialHeuristics = block.Mask() & (0u - block.Mask());
        TMove list[2] = {MoveOf("e8d8"), MoveOf("e8f8")};
        EXPECT_EQ(c.order(d.Node(), 2, list), c.result);
        SolveStateOf(d.Node()).CloseLogFile();
        EXPECT_EQ(CountLogLines(dir.Path()), c.lines);
        // Under a mask a refutation proves nothing: nothing is reported.
        EXPECT_TRUE(d.problem.m_reported.empty());
    }
}

namespace {

int8_t ImpossibleAll(TChessboard&, TMove*, bool&)
{
    return PT_IMPOSSIBLE;
}

} // namespace

// "No mate can follow" ends the node as a proof (-2) only when the reply
// checkmates White or leaves it material that cannot mate in the moves left.
// A block under the mask, or the two knights' end test that judges by
// distances, leaves it doubtful (-1) so the exact pass still searches it.
TEST(ReplyOrderingMembers, OnlyAProofOfNoMateEndsTheNodeInTheHeuristicPasses)
{
    const TPositionTestStep saved = g_PositionTestBlocks[0];
    struct TCase {
        const char* name;
        const char* fen;
        const char* reply;
        bool bImpossibleBlock;
        int result;
    } const cases[] = {
        {"White checkmated", "r3k3/8/8/8/8/8/6PP/7K b - - 0 1", "a8a1", false, SR_NOT_SEARCHED},
        {"a block under the mask", "4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", "e8d8", true, SR_DOUBTFUL},
        {"a lone knight against a bare king", "4k3/8/8/8/8/8/8/3NK3 b - - 0 1", "e8d8", false, SR_NOT_SEARCHED},
        {"a rook whose king cannot come in time", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "e8d8", false, SR_NOT_SEARCHED},
        {"the two knights' distances", "4k3/8/8/8/8/8/8/KN4N1 b - - 0 1", "e8d8", false, SR_DOUBTFUL},
    };
    for (const TOrdering order : {&OrderReplies<om::kVerifyHeuristics1>, &OrderReplies<om::kQuick>}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.bImpossibleBlock)
                g_PositionTestBlocks[0].m_pfnBlock = &ImpossibleAll;
            TDeepNode d(c.fen, 8);
            d.Node().m_passState = PASS_HEURISTICS;
            d.Node().m_specialHeuristics = saved.m_nMask & (0u - saved.m_nMask);
            TMove list[1] = {MoveOf(c.reply)};
            EXPECT_EQ(order(d.Node(), 1, list), c.result);
            g_PositionTestBlocks[0] = saved;
        }
    }
}

TEST(ReplyOrderingMembers, APassAmongTheRepliesGetsAScoreOfItsOwn)
{
    // Black may pass (one-colour play): the pass is made and scored like any
    // reply, never left with the byte it came with.
    for (const auto& member : kHeuristicMembers) {
        SCOPED_TRACE(member.name);
        TSearchRoot position("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", 6);
        TChessboard& node = position.Root();
        node.m_moveFlags |= 1;
        node.m_passState = PASS_FINAL;
        TMove list[2] = {MoveOf("e8d8"), PackMove(60, 60, 0, 85)};
        ASSERT_EQ(member.order(node, 2, list), 2);
        for (const TMove& m : list)
            if (m.m_from == m.m_to) {
                EXPECT_NE(m.m_score, 85);
            }
    }
}

TEST(ReplyOrderingMembers, TheForcedMateShapeRejectsAReplyThatFreesTheSurroundedKing)
{
    // The black king in the open with White far from a mate: after Ke5-e4 it
    // has eight flights, as before, so the assertion that it stays hemmed in
    // fails.  The members of the forced-mate shape reject White's move (the
    // logging one with a line and the switch as the reason); those that run
    // the position test instead, and every member in the exact pass, do not.
    // Safe mode changes how a repetition is judged, not this check.
    struct TCase {
        const char* name;
        TOrdering order;
        uint8_t pass;
        bool bSafeMode;
        int result;
        int lines;
    } const cases[] = {
        {"reference", &OrderReplies<om::kReference>, PASS_HEURISTICS, false, SR_DOUBTFUL, 0},
        {"reference with log", &OrderReplies<om::kReferenceLog>, PASS_HEURISTICS, false, SR_DOUBTFUL, 1},
        {"short solvers", &OrderReplies<om::kShortSolvers>, PASS_HEURISTICS, false, SR_DOUBTFUL, 0},
        {"short solvers, safe mode", &OrderReplies<om::kShortSolvers>, PASS_HEURISTICS, true, SR_DOUBTFUL, 0},
        {"reference, safe mode", &OrderReplies<om::kReference>, PASS_HEURISTICS, true, SR_DOUBTFUL, 0},
        {"reference, exact pass", &OrderReplies<om::kReference>, PASS_FINAL, false, 2, 0},
        {"VerifyHeuristics 1", &OrderReplies<om::kVerifyHeuristics1>, PASS_FINAL, false, 2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestWorkingDirectory dir;
        TDeepNode d("8/8/8/4k3/8/8/8/R6K b - - 0 1", 8);
        d.problem.m_bSafeMode = c.bSafeMode ? 1 : 0;
        TChessboard& node = d.Node();
        node.m_passState = c.pass;
        node.m_specialHeuristics = SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED;
        node.m_heurParams = ComputeHeurParams(node);
        SolveStateOf(node).m_nDoubtReason = 0;
        TMove list[2] = {MoveOf("e5e4"), MoveOf("e5d5")};
        EXPECT_EQ(c.order(node, 2, list), c.result);
        EXPECT_EQ(node.m_specialHeuristics, SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED);
        EXPECT_EQ(SolveStateOf(node).m_bNoLog, 0);
        SolveStateOf(node).CloseLogFile();
        EXPECT_EQ(CountLogLines(dir.Path()), c.lines);
        EXPECT_EQ(SolveStateOf(node).m_nDoubtReason, c.lines ? int32_t(SH_ASSERTBLACKKINGSURROUNDED) : 0);
    }
    // A king with four flights stays surrounded.
    TDeepNode d("8/8/8/8/8/2K5/8/k7 b - - 0 1", 8);
    d.Node().m_passState = PASS_HEURISTICS;
    d.Node().m_specialHeuristics = SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED;
    TMove list[1] = {MoveOf("a1a2")};
    EXPECT_EQ(OrderReplies<om::kReference>(d.Node(), 1, list), 1);
}

namespace {

// The replies ordered by every member that ends nodes (not the reporting
// ones), in a heuristic pass and in the last pass, under a mask; check sees
// each pass and result.
template <class F>
void OrderInBothPasses(const char* fen, int plies, std::vector<TMove> replies, F check)
{
    for (const uint8_t pass : {PASS_HEURISTICS, PASS_FINAL}) {
        SCOPED_TRACE(int(pass));
        for (const auto& member : kHeuristicMembers) {
            if (std::strstr(member.name, "reports"))
                continue;
            SCOPED_TRACE(member.name);
            TTestWorkingDirectory dir;
            TDeepNode d(fen, plies);
            d.Node().m_passState = pass;
            d.Node().m_specialHeuristics = SH_SKIPWORSTWHITEMOVES;
            std::vector<TMove> list = replies;
            check(pass, member.order(d.Node(), static_cast<int>(list.size()), list.data()));
        }
    }
}

} // namespace

// Nf2+ can be met only by a king step, yet White mates whatever Black
// plays: taking the check as a refutation ("no mate") would throw away a
// mating White move.  A heuristic pass may give the node up as doubtful;
// the exact pass searches it, and no pass calls it no mate.
TEST(ReplyOrderingMembers, ACheckOnlyTheKingCanMeetIsNoRefutationOfAMate)
{
    const char* fen = "k7/2Q5/8/8/4n3/8/8/1R5K b - - 0 1";
    {
        TSearchRoot position(fen, 6);
        ASSERT_TRUE(OracleAllRepliesMated(position.Root(), 3));
    }
    OrderInBothPasses(fen, 20,
                      {MoveOf("e4c5"), MoveOf("e4c3"), MoveOf("e4d6"), MoveOf("e4d2"), MoveOf("e4f6"), MoveOf("e4f2"),
                       MoveOf("e4g5"), MoveOf("e4g3")},
                      [](uint8_t pass, int result) {
                          EXPECT_NE(result, SR_NOT_SEARCHED);
                          if (pass == PASS_FINAL)
                              EXPECT_GT(result, 0);
                          else
                              EXPECT_EQ(result, SR_DOUBTFUL);
                      });
}

// Bh3-g2 checks twice (the bishop and the rook behind it); the white king
// may take the bishop, yet a double check is met by no capture and no man
// between, so a heuristic pass ends the node there as it does for a knight.
TEST(ReplyOrderingMembers, ADoubleCheckTheKingCanTakeOneCheckerOfEndsTheNodeUnderHeuristics)
{
    OrderInBothPasses("4k2r/8/8/8/8/7b/8/Q6K b - - 0 1", 15, {MoveOf("e8d8"), MoveOf("h3g2")},
                      [](uint8_t pass, int result) { EXPECT_EQ(result, pass == PASS_HEURISTICS ? SR_DOUBTFUL : 2); });
}

TEST(ReplyOrderingMembers, ACheckIsMetByTakingACheckerOrByInterposing)
{
    const struct {
        const char* fen;
        bool bMet;
    } cases[] = {
        {"4k3/8/8/8/8/6n1/1R6/Q6K w - - 0 1", false},  // a knight: only the king can step aside
        {"4k3/8/8/8/8/8/1R6/r6K w - - 0 1", true},     // Rb1 between
        {"4k3/8/8/8/8/8/6r1/6K1 w - - 0 1", true},     // the king takes the rook
        // A double check is never met by a capture or a man between, not
        // even when the king may take one of the two checkers.
        {"4k3/8/8/8/8/6n1/6b1/7K w - - 0 1", false},
        {"4k3/8/8/8/8/5pn1/6b1/7K w - - 0 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot position(c.fen, 9);
        EXPECT_EQ(CanWhiteCaptureCheckerOrInterpose(position.Root()), c.bMet);
    }
}

TEST(ReplyOrderingMembers, AHemmedInGuardedFigureThatCouldStepOntoTheSquare)
{
    struct TCase {
        const char* what;
        const char* fen;
        int guarded;
        const char* target;
        int expected;
    } const cases[] = {
        // The knight on a8 has both its squares taken by its own pawns.
        {"hemmed-in knight, a jump away", "n3k3/2p5/1p6/8/8/8/8/4K3 w - - 0 1", 56, "b6", 1},
        {"hemmed-in knight, no jump", "n3k3/2p5/1p6/8/8/8/8/4K3 w - - 0 1", 56, "c6", 0},
        // With both squares free it is no prisoner.
        {"free knight", "n3k3/8/8/8/8/8/8/4K3 w - - 0 1", 56, "b6", 0},
        // A rook with two open lines is free; boxed in by its pawns it reaches
        // nothing through them.
        {"free rook", "r3k3/8/8/8/8/8/8/4K3 w - - 0 1", 56, "a6", 0},
        {"boxed rook", "rb2k3/p7/8/8/8/8/8/4K3 w - - 0 1", 56, "a6", 0},
        // A bishop whose one way out is cut at c6 still gets past b7.
        {"boxed bishop", "b3k3/8/2p5/8/8/8/8/4K3 w - - 0 1", 56, "b7", 1},
        // A pawn only for the square below it.
        {"pawn, below", "4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", 35, "d4", 1},
        {"pawn, beside", "4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", 35, "e4", 0},
        // A white man where the figure was taken is never free: a knight
        // counts as a pawn, a bishop along every line.
        {"white knight, below", "N3k3/8/8/8/8/8/8/4K3 w - - 0 1", 56, "a7", 1},
        {"white knight, a jump away", "N3k3/8/8/8/8/8/8/4K3 w - - 0 1", 56, "b6", 0},
        {"white bishop, on the file", "B3k3/8/8/8/8/8/8/4K3 w - - 0 1", 56, "a6", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 7);
        TChessboard& node = position.Root();
        TGuardedFigureList& list = node.m_pContext->Fields().m_guardedFigures;
        list.m_nCount = 1;
        list.m_rootSquares[0] = static_cast<uint8_t>(c.guarded);
        node.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(c.guarded);
        EXPECT_EQ(FindGuardedFigureReachingSquare<false>(node, MoveOf(std::string("a1") + c.target).m_to), c.expected);
        list.m_nCount = 0;
        EXPECT_EQ(FindGuardedFigureReachingSquare<false>(node, MoveOf(std::string("a1") + c.target).m_to), 0);
    }
    // The tracking form follows the figure the last move moved.
    TSearchRoot position("4k3/8/1n6/8/8/8/8/4K3 w - - 0 1", 7);
    TChessboard& node = position.Root();
    TGuardedFigureList& list = node.m_pContext->Fields().m_guardedFigures;
    list.m_nCount = 1;
    list.m_rootSquares[0] = 56;
    node.m_dontLetFigureUnblockSquares[0] = 56;
    node.m_lastMove = PackMove(56, 41);
    FindGuardedFigureReachingSquare<false>(node, 0);
    EXPECT_EQ(node.m_dontLetFigureUnblockSquares[0], 56);
    FindGuardedFigureReachingSquare<true>(node, 0);
    EXPECT_EQ(node.m_dontLetFigureUnblockSquares[0], 41);
}

namespace {

// The list guards one figure (on a1, where nothing stands); the key squares
// are that square and, with nKeys 2, the key square `key`.
void SetKeySquares(TChessboard& node, int key, int nKeys, bool bZone = false)
{
    TGuardedFigureList& list = node.m_pContext->Fields().m_guardedFigures;
    list.m_nCount = 1;
    list.m_currentSquares[0] = list.m_rootSquares[0] = 0;
    list.m_nKeySquares = static_cast<uint8_t>(nKeys);
    list.m_keySquares[0] = 0;
    list.m_keySquares[1] = static_cast<uint8_t>(key);
    list.m_bZoneMode = bZone ? 1 : 0;
}

} // namespace

TEST(ReplyOrderingMembers, AReplyThatLetsOutAShutInManOnAKeySquare)
{
    struct TCase {
        const char* what;
        const char* fen;
        const char* key;
        const char* reply; // from a to b
        bool bZone;
        int expected;
    } const cases[] = {
        // The knight on a8 has both its squares taken by its own pawns.
        {"knight, the reply a jump away", "n3k3/2p5/1p6/8/8/8/8/4K3 b - - 0 1", "a8", "b6b5", false, 2},
        {"knight, the reply no jump away", "n3k3/2p5/1p6/8/8/8/8/4K3 b - - 0 1", "a8", "b7b6", false, 0},
        {"free knight", "n3k3/8/8/8/8/8/8/4K3 b - - 0 1", "a8", "b6b5", false, 0},
        // The rook on a8 is boxed in by its pawn and its bishop.
        {"rook, the pawn before it goes", "rb2k3/p7/8/8/8/8/8/4K3 b - - 0 1", "a8", "a7a6", false, 2},
        {"rook, a black man beyond", "rb2k3/p7/p7/8/8/8/8/4K3 b - - 0 1", "a8", "a7b6", false, 1},
        {"rook, a diagonal neighbour", "rb2k3/p7/8/8/8/8/8/4K3 b - - 0 1", "a8", "b7b6", false, 0},
        // The rook on c6 is shut in; the bishop on c8 leaves its file with c7
        // empty behind: in zone mode only, and not when the move ends on c7.
        {"two steps away, zone mode", "2b1k3/8/1prp4/2p5/8/8/8/4K3 b - - 0 1", "c6", "c8d7", true, 2},
        {"two steps away", "2b1k3/8/1prp4/2p5/8/8/8/4K3 b - - 0 1", "c6", "c8d7", false, 0},
        {"two steps away, onto the middle", "2b1k3/8/1prp4/2p5/8/8/8/4K3 b - - 0 1", "c6", "c8c7", true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 10);
        TChessboard& node = position.Root();
        const int key = MoveOf(std::string("a1") + c.key).m_to;
        const TMove reply = MoveOf(c.reply);
        SetKeySquares(node, key, 2, c.bZone);
        EXPECT_EQ(KeySquarePiecePenalty(node, reply.m_from, reply.m_to), c.expected);
        // No more key squares than guarded figures: nothing.
        SetKeySquares(node, key, 1, c.bZone);
        EXPECT_EQ(KeySquarePiecePenalty(node, reply.m_from, reply.m_to), 0);
    }
    TSearchRoot position("n3k3/2p5/1p6/8/8/8/8/4K3 b - - 0 1", 10);
    TChessboard& node = position.Root();
    TGuardedFigureList& list = node.m_pContext->Fields().m_guardedFigures;
    // A key square that is still a guarded figure's is that rule's business.
    SetKeySquares(node, 56, 2);
    list.m_rootSquares[0] = 56;
    EXPECT_EQ(KeySquarePiecePenalty(node, 41, 33), 0);
    // In zone mode a man counts only where the search found it.
    TSearchRoot zone("2b1k3/8/1prp4/2p5/8/8/8/4K3 b - - 0 1", 10);
    SetKeySquares(zone.Root(), 42, 2, true);
    zone.Root().m_pContext->Fields().m_pRootBoard->m_squares[42] = BLACK_BISHOP;
    EXPECT_EQ(KeySquarePiecePenalty(zone.Root(), 58, 51), 0);
}

namespace {

// The score byte the main search's ordering gives the reply at a node of 10
// plies in the exact pass, set up by `prepare`; 1000 when the reply is not
// kept.
int ReplyScore(const char* fen, const char* reply, const std::function<void(TChessboard&)>& prepare)
{
    TSearchRoot position(fen, 10);
    TChessboard& node = position.Root();
    node.m_passState = PASS_FINAL;
    prepare(node);
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, moves);
    const int kept = OrderMovesByHeuristics(node, n, moves);
    for (int i = 0; i < kept; ++i)
        if (moves[i] == MoveOf(reply))
            return static_cast<int>(static_cast<int8_t>(moves[i].m_score));
    return 1000;
}

// The same with the man on a8 the one guarded figure or with none.
int GuardedReplyScore(const char* fen, const char* reply, bool bGuarded)
{
    return ReplyScore(fen, reply, [&](TChessboard& node) { GuardFigure(node, bGuarded ? 56 : 255); });
}

} // namespace

TEST(ReplyOrderingMembers, AReplyThatFreesAGuardedFigureIsSearchedEarlier)
{
    // The knight on a8 is guarded; b6-b5 frees its way out (2), worth -2 x 2
    // in score, -16 in the byte.  The same reply without the figure listed is
    // the baseline.
    const char* const fen = "n6k/8/1p6/8/8/8/8/K7 b - - 0 1";
    const int guarded = GuardedReplyScore(fen, "b6b5", true), free = GuardedReplyScore(fen, "b6b5", false);
    ASSERT_NE(free, 1000);
    EXPECT_EQ(guarded - free, -16);
}

TEST(ReplyOrderingMembers, EarlyInTheLineAReplyFreeingAKeySquareManIsSearchedEarlier)
{
    // The pawn on h7 is the guarded figure; a8 is a key square besides.
    // b6-b5 lets the knight there out (2), -2 in score, -8 in the byte,
    // while fewer than nine plies have been played.
    const char* const fen = "n6k/2p4p/1p6/8/8/8/8/K7 b - - 0 1";
    auto score = [&](int played, bool bKeySquare) {
        return ReplyScore(fen, "b6b5", [&](TChessboard& node) {
            node.m_shPliesAtRoot = static_cast<uint16_t>(10 + played);
            GuardFigure(node, 55);
            TGuardedFigureList& list = node.m_pContext->Fields().m_guardedFigures;
            list.m_nKeySquares = bKeySquare ? 2 : 1;
            list.m_keySquares[0] = 55;
            list.m_keySquares[1] = 56;
        });
    };
    const struct {
        int played;
        int change;
    } cases[] = {{0, -8}, {8, -8}, {9, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        const int without = score(c.played, false);
        ASSERT_NE(without, 1000);
        EXPECT_EQ(score(c.played, true) - without, c.change);
    }
}

TEST(ReplyOrderingMembers, AGuardedFigureThatBecomesActiveIsSearchedEarlier)
{
    // The rook on a8 is guarded.  On b8, hemmed in by its pawn, it looks
    // along the open rank: active, -2 in score, -8 in the byte; -12 when it
    // took a man White cannot take back.  With the rank shut by its bishop
    // it does nothing there.
    struct TCase {
        const char* what;
        const char* fen;
        int change;
    } const cases[] = {
        {"open rank", "r3k3/1p6/8/8/8/8/8/4K3 b - - 0 1", -8},
        {"a capture White cannot answer", "rN2k3/1p6/8/8/8/8/8/4K2R b - - 0 1", -12},
        {"rank shut", "r1b1k3/1p6/8/8/8/8/8/4K3 b - - 0 1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int guarded = GuardedReplyScore(c.fen, "a8b8", true), free = GuardedReplyScore(c.fen, "a8b8", false);
        ASSERT_NE(free, 1000);
        EXPECT_EQ(guarded - free, c.change);
    }
}

// A key square whose man becomes active counts, as above, whether or not
// the guarded list still holds the man: the key squares keep the men a
// later reduction of the list dropped, and a man added to the list later
// stands on no key square.  In zone mode the node's own guarded squares are
// looked through, as many as there are key squares.
TEST(ReplyOrderingMembers, AKeySquareManThatBecomesActiveIsSearchedEarlier)
{
    const char* const fen = "r3k3/1p6/8/8/8/8/8/4K3 b - - 0 1";
    constexpr uint8_t a8 = 56;
    struct TCase {
        const char* what;
        bool bGuarded;
        bool bKeySquare;
        bool bZone;
        int change;
    } const cases[] = {
        {"guarded, on a key square", true, true, false, -8},
        {"on a key square the list dropped", false, true, false, -8},
        {"guarded, added after the key squares", true, false, false, 0},
        {"zone mode, guarded, one key square", true, true, true, -8},
        {"zone mode, guarded, no key square", true, false, true, 0},
    };
    auto score = [&](const TCase& c, bool bListed) {
        return ReplyScore(fen, "a8b8", [&](TChessboard& node) {
            GuardFigure(node, bListed && c.bGuarded ? a8 : 255);
            TGuardedFigureList& list = node.m_pContext->Fields().m_guardedFigures;
            list.m_nKeySquares = bListed && c.bKeySquare ? 1 : 0;
            list.m_keySquares[0] = a8;
            list.m_bZoneMode = c.bZone ? 1 : 0;
        });
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int without = score(c, false);
        ASSERT_NE(without, 1000);
        EXPECT_EQ(score(c, true) - without, c.change);
    }
}

TEST(ReplyOrderingMembers, ClosingTrialsTakeAReplyWithoutAQuickMateForARefutation)
{
    // King and rook against king, 12 plies left: after Kf8 White has no mate
    // in two moves, so the trial at the bound of 2 refutes White's move.
    // Reply 0 is never tried first; a short problem, few plies left, or a
    // single reply near the leaves keep the count.  In the exact pass the
    // trial's horizon is exact; in a pass with heuristics it is heuristic,
    // under the problem's safe mode too (the horizon is the bounded search's
    // own rule): a Black reply not mated in one counts as refuted unless the
    // position test lets it escape, which without a mask or under one that
    // tests nothing here finds a "mate" and keeps the reply, and under the
    // edge heuristic lets the king's step off the edge escape and refutes.
    struct TCase {
        int plies, rootPlies, kept;
        reply_ordering::TClosingVerdict verdict;
        uint32_t mask = 0;
        uint8_t pass = PASS_FINAL;
        uint8_t safeMode = 0;
    } const cases[] = {
        {12, 13, 2, reply_ordering::TClosingVerdict::Refuted},
        {12, 11, 2, reply_ordering::TClosingVerdict::Kept},
        {10, 13, 2, reply_ordering::TClosingVerdict::Kept},
        {12, 13, 1, reply_ordering::TClosingVerdict::Kept},
        {12, 13, 2, reply_ordering::TClosingVerdict::Kept, 0, PASS_HEURISTICS},
        {12, 13, 2, reply_ordering::TClosingVerdict::Kept, 0, PASS_HEURISTICS, 1},
        {12, 13, 2, reply_ordering::TClosingVerdict::Kept, SH_SKIPWORSTWHITEMOVES, PASS_HEURISTICS},
        {12, 13, 2, reply_ordering::TClosingVerdict::Refuted, SH_KEEPKINGONTHEEDGE, PASS_HEURISTICS},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plies << " " << c.rootPlies << " " << c.kept << " " << c.mask << " "
                                        << int(c.pass) << " " << int(c.safeMode));
        TDeepNode d("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", c.plies);
        d.problem.m_bSafeMode = c.safeMode;
        d.Node().m_shPliesAtRoot = static_cast<uint16_t>(c.rootPlies);
        d.Node().m_passState = c.pass;
        d.Node().m_specialHeuristics = c.mask;
        d.Node().m_heurParams = ComputeHeurParams(d.Node());
        const TMove moves[2] = {MoveOf("e8d8"), MoveOf("e8f8")};
        int refuting = -1;
        EXPECT_EQ(reply_ordering::RunClosingTrials(d.Node(), moves, c.kept, &refuting), c.verdict);
        if (c.verdict == reply_ordering::TClosingVerdict::Refuted) {
            EXPECT_EQ(refuting, 1);
        }
    }
    // Through the main search's member: the refutation makes White's move
    // doubtful, under the problem's safe mode as well (it changes how a
    // repetition is taken, not this step); the exact pass keeps every reply.
    for (const auto& [pass, safeMode] : {std::pair{PASS_HEURISTICS, 0}, std::pair{PASS_HEURISTICS, 1}, std::pair{PASS_FINAL, 0}}) {
        SCOPED_TRACE(testing::Message() << int(pass) << " " << safeMode);
        TDeepNode d("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", 12);
        d.problem.m_bSafeMode = static_cast<uint8_t>(safeMode);
        d.Node().m_passState = pass;
        d.Node().m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
        d.Node().m_heurParams = ComputeHeurParams(d.Node());
        TMove list[2] = {MoveOf("e8d8"), MoveOf("e8f8")};
        EXPECT_EQ(OrderMovesByHeuristics(d.Node(), 2, list), pass == PASS_FINAL ? 2 : SR_DOUBTFUL);
    }
    // The reporting members keep both replies; the logging one names the
    // refuting reply in the log, in the passes with heuristics only.
    for (uint8_t pass : {PASS_HEURISTICS, PASS_FINAL}) {
        for (TOrdering order : {&OrderReplies<om::kReports>, &OrderReplies<om::kReportsLog>}) {
            TTestWorkingDirectory dir;
            TDeepNode d("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", 12);
            d.Node().m_passState = pass;
            d.Node().m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
            d.Node().m_heurParams = ComputeHeurParams(d.Node());
            TMove list[2] = {MoveOf("e8d8"), MoveOf("e8f8")};
            EXPECT_EQ(order(d.Node(), 2, list), 2);
            SolveStateOf(d.Node()).CloseLogFile();
            const bool bLog = order == &OrderReplies<om::kReportsLog>;
            EXPECT_EQ(CountLogLines(dir.Path()), bLog && pass == PASS_HEURISTICS ? 1 : 0);
            EXPECT_TRUE(d.problem.m_reported.empty());
        }
    }
}

TEST(ReplyOrderingMembers, ClosingTrialsAllowTheMateTheirBoundAsksFor)
{
    // After Kc7 in k7/8/1PK5/8/1ppp4 White mates in three against every
    // pawn move, not in two.  Near the root of 15 plies the bound of 4 asks
    // for a mate in three and keeps the replies; in a problem of 13 plies
    // the bound of 2 asks for a mate in two and refutes (the exact pass, at
    // the exact horizon).
    const char* fen = "k7/2K5/1P6/8/1ppp4/8/8/8 b - - 0 1";
    for (const char* after : {"k7/2K5/1P6/8/2pp4/1p6/8/8 w - - 0 1", "k7/2K5/1P6/8/1p1p4/2p5/8/8 w - - 0 1",
                              "k7/2K5/1P6/8/1pp5/3p4/8/8 w - - 0 1"}) {
        TSearchRoot exact(after, 5);
        EXPECT_TRUE(test_support::OracleMatesWithin(exact.Root(), 3)) << after;
        EXPECT_FALSE(test_support::OracleMatesWithin(exact.Root(), 2)) << after;
    }
    for (const auto& [plies, verdict] : {std::pair{14, reply_ordering::TClosingVerdict::Kept},
                                         std::pair{12, reply_ordering::TClosingVerdict::Refuted}}) {
        SCOPED_TRACE(plies);
        TDeepNode d(fen, plies);
        d.Node().m_passState = PASS_FINAL;
        d.Node().m_specialHeuristics = 0;
        const TMove moves[2] = {MoveOf("b4b3"), MoveOf("c4c3")};
        int refuting = -1;
        EXPECT_EQ(reply_ordering::RunClosingTrials(d.Node(), moves, 2, &refuting), verdict);
    }
}

TEST(ReplyOrderingMembers, ClosingTrialsOfTheForcingReplies)
{
    // 14 plies left, a single kept reply and no quick mate for White: the
    // bounded trials (2 to 6 plies) look only at forcing replies.  A guarded
    // figure's move is one; the same move of an unguarded knight is not.
    // Under the edge heuristic the trial's horizon lets the black king's
    // steps off the edge escape, so the tried reply refutes White's move.
    for (const bool bGuarded : {true, false}) {
        SCOPED_TRACE(bGuarded);
        TDeepNode d("4k3/8/8/8/3n4/8/8/R3K3 b - - 0 1", 14);
        TChessboard& node = d.Node();
        node.m_passState = PASS_HEURISTICS;
        GuardFigure(node, bGuarded ? 27 : 255);
        node.m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
        node.m_heurParams = ComputeHeurParams(node);
        const TMove moves[1] = {MoveOf("d4c6")};
        int refuting = -1;
        EXPECT_EQ(reply_ordering::RunClosingTrials(node, moves, 1, &refuting),
                  bGuarded ? reply_ordering::TClosingVerdict::Refuted : reply_ordering::TClosingVerdict::Kept);
        EXPECT_EQ(refuting, bGuarded ? 0 : -1);
    }
    // At the exact horizon the same trial meets the node's own position again
    // (the knight back on d4, the rook back on a1), which leaves it unsettled
    // with the depth of that position passed up.
    TDeepNode d("4k3/8/8/8/3n4/8/8/R3K3 b - - 0 1", 14);
    TChessboard& node = d.Node();
    node.m_passState = PASS_FINAL;
    GuardFigure(node, 27);
    const TMove moves[1] = {MoveOf("d4c6")};
    int refuting = -1;
    EXPECT_EQ(reply_ordering::RunClosingTrials(node, moves, 1, &refuting), reply_ordering::TClosingVerdict::Unsettled);
    EXPECT_EQ(SolveStateOf(node).m_NeededDepth[14], 14);
}

TEST(ReplyOrderingMembers, AClosingTrialCutShortByAJumpSettlesNothing)
{
    // The KRK trial of the case above, while a jump aimed at 20 plies left is
    // pending: the trial is abandoned, and the ordering ends as not settled
    // instead of calling the reply a refutation.  A jump aimed below the
    // trial's node leaves the trial unsettled all the same, and the node
    // with it, its depth passed up.
    struct TCase {
        uint16_t jumpLevel;
        reply_ordering::TClosingVerdict verdict;
    } const cases[] = {
        {20, reply_ordering::TClosingVerdict::JumpedOver},
        {11, reply_ordering::TClosingVerdict::Unsettled},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.jumpLevel);
        TDeepNode d("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", 12);
        d.UnderHeuristics(13);
        d.problem.m_wJumpLevel = c.jumpLevel;
        ASSERT_TRUE(d.problem.SetCommand(CMD_JUMP, ALL_WORKERS));
        const TMove moves[2] = {MoveOf("e8d8"), MoveOf("e8f8")};
        int refuting = -1;
        EXPECT_EQ(reply_ordering::RunClosingTrials(d.Node(), moves, 2, &refuting), c.verdict);
        if (c.verdict == reply_ordering::TClosingVerdict::JumpedOver) {
            // The reporting member too: the jump is the one trial result
            // that still ends it.
            TMove list[2] = {MoveOf("e8d8"), MoveOf("e8f8")};
            EXPECT_EQ(OrderMovesByHeuristics(d.Node(), 2, list), SR_DEPTH_PROBLEM);
            TMove kept[2] = {MoveOf("e8d8"), MoveOf("e8f8")};
            EXPECT_EQ(OrderReplies<om::kReports>(d.Node(), 2, kept), SR_DEPTH_PROBLEM);
        }
    }
}

// What a closing trial without a mate says, by the answer of its search:
// after Rb8 White is stalemated, which no quicker mate or longer one can
// undo, so White's move has no mate; after Kd7 White's king can still walk,
// and a missing mate in two only leaves White's move doubtful.
TEST(ReplyOrderingMembers, AClosingTrialThatProvesNoMateRefutesWhitesMove)
{
    struct TCase {
        const char* reply;
        reply_ordering::TClosingVerdict verdict;
    } const cases[] = {
        {"c8b8", reply_ordering::TClosingVerdict::NoMate},
        {"e8d7", reply_ordering::TClosingVerdict::Refuted},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.reply);
        TDeepNode d("2r1k3/8/8/8/8/p7/P7/K7 b - - 0 1", 12);
        d.UnderExactHorizon(13);
        const TMove moves[2] = {MoveOf("e8e7"), MoveOf(c.reply)};
        int refuting = -1;
        EXPECT_EQ(reply_ordering::RunClosingTrials(d.Node(), moves, 2, &refuting), c.verdict);
        EXPECT_EQ(refuting, 1);
    }
}

// A stop leaves the ordering's searches unsettled, and so the node: the
// closing trial of a reply and the short search after a checking promotion
// end it as not settled (-3), the depth of the node's ply passed to the ply
// above, where a refutation would have called White's move doubtful.
TEST(ReplyOrderingMembers, AStopLeavesTheOrderingsSearchesAndTheNodeUnsettled)
{
    struct TCase {
        const char* name;
        const char* fen;
        int plies;
        std::vector<const char*> replies;
    } const cases[] = {
        {"closing trial", "4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", 12, {"e8d8", "e8f8"}},
        {"checking promotion", "k7/8/8/8/8/2R5/1p4PP/7K b - - 0 1", 14, {"b2b1q"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDeepNode d(c.fen, c.plies);
        d.UnderHeuristics(c.plies + 1);
        int16_t* needed = SolveStateOf(d.Node()).m_NeededDepth;
        needed[c.plies] = 17;
        needed[c.plies + 1] = 3;
        ASSERT_TRUE(d.problem.SetCommand(CMD_STOP, ALL_WORKERS));
        std::vector<TMove> list;
        for (const char* reply : c.replies)
            list.push_back(MoveOf(reply));
        EXPECT_EQ(OrderMovesByHeuristics(d.Node(), static_cast<uint8_t>(list.size()), list.data()), SR_DEPTH_PROBLEM);
        EXPECT_EQ(needed[c.plies + 1], 17);
    }
}

// The reporting members keep a refuted reply and go on scoring, but a short
// search that a stop left unsettled still passes its depth up, as the
// members that end the node do.
TEST(ReplyOrderingMembers, AReportingMemberPassesAnUnsettledPromotionSearchsDepthUp)
{
    for (const TOrdering order : {&OrderReplies<om::kReports>, &OrderReplies<om::kReportsLog>}) {
        TTestWorkingDirectory dir;
        TDeepNode d("k7/8/8/8/8/2R5/1p4PP/7K b - - 0 1", 14);
        d.UnderHeuristics(15);
        d.Node().m_specialHeuristics = 0;
        int16_t* needed = SolveStateOf(d.Node()).m_NeededDepth;
        needed[14] = 17;
        needed[15] = 3;
        ASSERT_TRUE(d.problem.SetCommand(CMD_STOP, ALL_WORKERS));
        TMove list[1] = {MoveOf("b2b1q")};
        EXPECT_EQ(order(d.Node(), 1, list), 1);
        EXPECT_EQ(needed[15], 17);
        SolveStateOf(d.Node()).CloseLogFile();
    }
}

TEST(ReplyOrderingMembers, ACheckingPromotionWhiteCannotMateQuicklyRefutesFarFromTheLeaves)
{
    // b2-b1=Q+ against the king on h1 (g1 taken by the queen): White can
    // block with Rc1 but has no mate in two.  In a pass with heuristics,
    // with or without a mask, the short search's horizon asks the position
    // test, which sees that Qxc1 mates White: no mate can come, and the node
    // ends as no mate, without a log line (the closing trials, which log,
    // never come); under the problem's safe mode as well.  The exact pass
    // and nodes below 13 plies keep the reply.  Where White mates in two
    // (Qxb1, then Qb8 with the black king boxed in by the rook and the
    // knight) though not in one, the reply is kept.
    const char* const noMate = "k7/8/8/8/8/2R5/1p4PP/7K b - - 0 1";
    const char* const mateInTwo = "k7/2RN4/8/5Q1p/8/8/1p4PP/7K b - - 0 1";
    struct TCase {
        const char* fen;
        int plies;
        uint8_t pass;
        int result;
        uint32_t mask = SH_SKIPWORSTWHITEMOVES;
        uint8_t safeMode = 0;
    } const cases[] = {
        {noMate, 14, PASS_HEURISTICS, SR_NOT_SEARCHED},
        {noMate, 14, PASS_HEURISTICS, SR_NOT_SEARCHED, 0},
        {noMate, 14, PASS_HEURISTICS, SR_NOT_SEARCHED, SH_SKIPWORSTWHITEMOVES, 1},
        {noMate, 14, PASS_FINAL, 1},
        {noMate, 12, PASS_HEURISTICS, 1},
        {mateInTwo, 14, PASS_HEURISTICS, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " " << c.plies << " " << int(c.pass) << " " << c.mask << " " << int(c.safeMode));
        TTestWorkingDirectory dir;
        TDeepNode d(c.fen, c.plies);
        d.problem.m_bSafeMode = c.safeMode;
        d.Node().m_passState = c.pass;
        d.Node().m_specialHeuristics = c.mask;
        TMove list[1] = {MoveOf("b2b1q")};
        EXPECT_EQ(OrderReplies<om::kVerifyHeuristics1Log>(d.Node(), 1, list), c.result);
        SolveStateOf(d.Node()).CloseLogFile();
        EXPECT_EQ(CountLogLines(dir.Path()), 0);
    }
}

TEST(RefutationReportsConcurrency, ReportsFromManyThreadsListEachReplyOnce)
{
    // The reporting members run in the workers of a level: their reports of
    // one problem arrive at once and must neither lose nor double a reply.
    TRefutationProblem problem;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&problem, t] {
            TSearchRoot position("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", 8);
            TChessboard& node = position.Root();
            node.m_pProblem = &problem;
            node.m_passState = PASS_FINAL;
            for (int i = 0; i < 200; ++i) {
                ReportRefutation(node, PackMove(60, static_cast<uint8_t>(51 + (i + t) % 3)));
                PutRefutationFirst(node, PackMove(60, 59));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::lock_guard<platform::TCriticalSection> lock(problem.m_cs);
    EXPECT_EQ(problem.m_MarkedMoves.size(), 4u);
    EXPECT_EQ(problem.m_reported.size(), 4u * 200);
}

TEST(ReplyOrderingMembers, DeepNodesKeepExactlyTheLegalReplies)
{
    // Far from the leaves every rule of the heuristic members runs, the
    // trials included: whatever they decide, a kept list is the legal replies
    // and the node is as before.
    std::mt19937 random(2929);
    int kept = 0, ended = 0;
    for (int i = 0; i < 40; ++i) {
        TDeepNode d(short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 4 == 0).c_str(), 18);
        TChessboard& root = d.Node();
        if (root.IsWhiteToMove() || root.m_whiteKingChecker != NO_CHECK)
            continue;
        root.m_passState = static_cast<uint8_t>(i % 3);
        root.m_specialHeuristics = i % 4 == 0 ? 0 : SH_KEEPKINGWITHINEXTEDGE | SH_SKIPWORSTWHITEMOVES;
        for (const auto& member : kHeuristicMembers) {
            TMove moves[MOVE_LIST_SIZE], legal[MOVE_LIST_SIZE];
            const int n = GenerateBlackMovesBySquare(root, moves);
            std::copy(moves, moves + n, legal);
            const int nLegal = FilterLegalBlackMoves(root, legal, static_cast<uint8_t>(n));
            const TChessboard before = root;
            const int result = member.order(root, n, moves);
            EXPECT_EQ(std::memcmp(&before, &root, sizeof before), 0) << member.name;
            if (result < 0) {
                ++ended;
                EXPECT_TRUE(root.m_passState < PASS_FINAL || result == SR_NOT_SEARCHED || result == SR_DEPTH_PROBLEM);
                continue;
            }
            ++kept;
            std::vector<uint32_t> a, b;
            for (int k = 0; k < result; ++k)
                a.push_back(moves[k].AsWord() & 0x00FFFFFF);
            for (int k = 0; k < nLegal; ++k)
                b.push_back(legal[k].AsWord() & 0x00FFFFFF);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            // A reply the move maker cuts stands alone in front.
            if (result != 1 || nLegal == 1) {
                EXPECT_EQ(a, b) << member.name;
            }
        }
    }
    EXPECT_GT(kept, 30);
    EXPECT_GT(ended, 5); // the heuristic exits did end nodes
}

// With 12 plies or more a black rook's moves that close in on a white king
// on the edge lose 18 on their score bytes (the heuristic orderings always,
// the quick one when the rook stands beside its own king where White leaves
// it alone); the list keeps the order the sort gave it.
TEST(ReplyOrderingMembers, RookMovesTowardsAWhiteKingOnTheEdge)
{
    struct TCase {
        const char* what;
        const char* fen;
        TOrdering order;
    } const cases[] = {
        {"heuristic", "2k5/8/8/8/4b3/8/8/K6r b - - 0 1", &OrderReplies<om::kReference>},
        {"quick, the rook beside its king", "1rk5/8/8/8/4b3/8/8/K7 b - - 0 1",
         [](TChessboard& node, int n, TMove* moves) { return OrderMovesQuick(node, static_cast<uint8_t>(n), moves); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        int8_t scores[2][2] = {};
        TMove order[2][2];
        for (int deep = 0; deep < 2; ++deep) {
            TSearchRoot position(c.fen, deep ? 12 : 10);
            TChessboard& node = position.Root();
            node.m_specialHeuristics = 0;
            node.m_passState = PASS_QUICK;
            const bool bRookOnH1 = node.m_squares[7] == BLACK_ROOK;
            TMove moves[2] = {MoveOf(bRookOnH1 ? "h1b1" : "b8b1"), MoveOf(bRookOnH1 ? "h1h2" : "b8b4")};
            ASSERT_EQ(c.order(node, 2, moves), 2);
            for (int k = 0; k < 2; ++k) {
                order[deep][k] = moves[k];
                scores[deep][k] = static_cast<int8_t>(moves[k].m_score);
            }
        }
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(order[0][k].AsWord() & 0xFFFF, order[1][k].AsWord() & 0xFFFF) << k;
            const bool bBeside = order[0][k].m_to == 1;
            EXPECT_EQ(scores[1][k], bBeside ? std::max(-128, scores[0][k] - 18) : scores[0][k]) << k;
        }
    }
}

// The rook's moves towards the white king on the edge are scored up only
// where every reply moves that rook: a pawn move among the replies leaves
// the rook's step beside the king as the rules scored it.
TEST(ReplyOrderingMembers, TheEdgeAdjustmentFollowsOnlyTheMovesOfOnePiece)
{
    for (const TNamedMember& member : kHeuristicMembers) {
        SCOPED_TRACE(member.name);
        auto scoreBesideKing = [&](std::vector<TMove> moves) {
            TSearchRoot position("8/1p6/8/8/4P3/8/7r/K6k b - - 0 1", 12);
            TChessboard& node = position.Root();
            node.m_passState = PASS_FINAL;
            EXPECT_EQ(member.order(node, static_cast<int>(moves.size()), moves.data()), static_cast<int>(moves.size()));
            EXPECT_EQ(node.m_squares[moves[0].m_from], BLACK_ROOK);
            for (const TMove& m : moves)
                if (m == MoveOf("h2a2"))
                    return static_cast<int>(static_cast<int8_t>(m.m_score));
            return 1000;
        };
        const int rookOnly = scoreBesideKing({MoveOf("h2h7"), MoveOf("h2a2")});
        const int withPawn = scoreBesideKing({MoveOf("h2h7"), MoveOf("b7b6"), MoveOf("h2a2")});
        // a2 beside the king in the corner: 18 less.
        EXPECT_EQ(rookOnly, withPawn - 18);
    }
}
