// The first forced-mate run of a root move under every kind: what it proves
// is a mate by the exhaustive oracle, quiet first moves included; the second
// chance of the main search in simplified endings; the user's commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSecondChance.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// Every kind's run on every legal first move of the corpus problems of at
// least minMoves moves: each move it proves is a key by the oracle.  The
// number of quiet first moves proved.
int CheckEveryKindProvesOnlyKeys(int minMoves, int maxMoves, std::initializer_list<uint8_t> kinds)
{
    int quiet = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < minMoves || e.m_nMoves > maxMoves)
            continue;
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        TChessboard& root = position.Root();
        TMove moves[1024];
        const int count = GeneratePseudoLegalMoves(root, moves);
        for (uint8_t kind : kinds) {
            SolveStateOf(root).m_nFFMKind = kind;
            for (int i = 0; i < count; ++i) {
                if (RunFirstFindForcedMate(root, moves[i], false) != 1)
                    continue;
                TChessboard& child = CopyToChildSlot(root);
                TMove made = moves[i];
                EXPECT_TRUE(child.MakeWhiteMove(made)) << e.m_fen;
                quiet += child.m_blackKingChecker == NO_CHECK ? 1 : 0;
                EXPECT_NE(kind == 0 && child.m_blackKingChecker == NO_CHECK, true) << e.m_fen;
                EXPECT_TRUE(OracleAllRepliesMated(child, e.m_nMoves)) << e.m_fen << " kind " << int(kind);
            }
        }
    }
    return quiet;
}

} // namespace

TEST(ForcedMateRoot, EveryKindProvesOnlyKeysQuietOnesIncluded)
{
    EXPECT_GT(CheckEveryKindProvesOnlyKeys(2, 3, {1, 3, 5}), 0);
}

// Kind by kind, so that the long runs share the machine's cores; that
// quiet keys are proved at all is the short test's check.
class ForcedMateRootLong : public testing::TestWithParam<int> {};

TEST_P(ForcedMateRootLong, EveryKindProvesOnlyKeysQuietOnesIncluded)
{
    CheckEveryKindProvesOnlyKeys(2, 4, {static_cast<uint8_t>(GetParam())});
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForcedMateRootLong, testing::Values(0, 2, 4, 6, 7, 8, 9));

// The second chance after a first move that took the black queen with
// check: the main search mates in a Q+R ending with the kings near, and
// the ending must qualify first (kings apart with only two White officers,
// a black officer that can still move, a reply with one ply left).
TEST(ForcedMateRoot, SecondChanceOnlyInQualifyingEndings)
{
    struct TCase {
        const char* fen;
        int plies;
        bool mated;
    } cases[] = {
        {"3q3k/8/8/5K2/8/8/8/R2Q4 w - - 0 1", 7, true},
        {"3q3k/8/8/8/3K4/8/8/R2Q4 w - - 0 1", 7, false},  // kings four apart
        {"n2q3k/8/8/5K2/8/8/8/R2Q4 w - - 0 1", 7, false}, // the knight can move
        {"3q3k/8/8/5K2/8/8/8/R2Q4 w - - 0 1", 3, false},  // one ply left after the reply
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, c.plies);
        TChessboard& root = position.Root();
        TChessboard* child = PlayMove(root, "d1d8");
        ASSERT_TRUE(child) << c.fen;
        TChessboard* next = PlayMove(*child, "h8h7");
        ASSERT_TRUE(next) << c.fen;
        next->m_specialHeuristics = SH_FINDFORCEDMATE;
        const bool mated = MatesBySecondChance(root, *child, *next);
        EXPECT_EQ(mated, c.mated) << c.fen;
        if (mated) {
            EXPECT_TRUE(OracleMatesWithin(*next, (c.plies - 1) / 2)) << c.fen;
        }
    }
}

// The second chance's later run keeps the first black man from a1 up coded
// as an officer or above: a blocked black pawn before the officer is that
// man, a plain pawn is not.
TEST(ForcedMateRoot, SecondChanceGuardsTheFirstOfficerCodedMan)
{
    struct TCase {
        const char* fen;
        TPieceCode onA7;
        uint8_t guarded;
    } cases[] = {
        {"7r/8/8/8/8/8/8/k1K5 w - - 0 1", EMPTY, 63},
        {"7r/8/8/8/8/8/8/k1K5 w - - 0 1", BLACK_PAWN, 63},
        {"7r/8/8/8/8/8/8/k1K5 w - - 0 1", BLOCKED_BLACK_PAWN, 48},
        {"8/8/8/8/8/8/8/k1K5 w - - 0 1", EMPTY, NO_SQUARE},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, 5);
        TChessboard& board = position.Root();
        board.m_squares[48] = c.onA7;
        EXPECT_EQ(SecondChanceGuardSquare(board), c.guarded) << c.fen << " " << int(c.onA7);
    }
}

// The lower rooms reach each kind's generator of the second set through
// the run-time dispatch: kinds 9 to 12 share the kind-9 list, none above.
TEST(ForcedMateRoot, KindDispatchReachesEachGenerator)
{
    const auto same = [](const TMove* a, int n, const TMove* b, int m) { return n == m && std::equal(a, a + n, b); };
    int positions = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3 || ++positions > 8)
            continue;
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        TChessboard& root = position.Root();
        TMove byKind[MOVE_LIST_SIZE], direct[256];
        const auto check = [&](uint8_t kind, int n) {
            const int m = GenerateFFMMovesByKind<false>(root, kind, byKind, false);
            EXPECT_TRUE(same(byKind, m, direct, n)) << e.m_fen << " kind " << int(kind);
        };
        check(0, GenerateFFMMovesKind0(root, direct));
        check(1, GenerateFFMMovesKind1Or2(root, 1, false, direct, false));
        check(2, GenerateFFMMovesKind1Or2(root, 2, false, direct, false));
        for (uint8_t kind = 3; kind <= 8; ++kind)
            check(kind, GenerateFFMMovesForThreatKind(root, kind, false, direct));
        const int nine = GenerateFFMMovesForThreatKind(root, 9, false, direct);
        for (uint8_t kind = 9; kind <= 12; ++kind)
            check(kind, nine);
        check(13, 0);
    }
    // Eleven plies from the end "#5" admits a move "#4" refuses: kinds 9
    // to 12 take the wider list, of either generator set.
    TSearchRoot deep("2k5/2N5/1PKP4/2P5/8/8/8/8 w - - 0 1", 11);
    for (bool bFirst : {false, true}) {
        TMove eight[256], nine[256], byKind[MOVE_LIST_SIZE];
        const int n8 = GenerateFFMMovesForThreatKind(deep.Root(), 8, bFirst, eight);
        const int n9 = GenerateFFMMovesForThreatKind(deep.Root(), 9, bFirst, nine);
        ASSERT_FALSE(same(eight, n8, nine, n9));
        for (uint8_t kind = 9; kind <= 12; ++kind) {
            const int m = bFirst ? GenerateFFMMovesByKind<true>(deep.Root(), kind, byKind, false)
                                 : GenerateFFMMovesByKind<false>(deep.Root(), kind, byKind, false);
            EXPECT_TRUE(same(byKind, m, nine, n9)) << "kind " << int(kind) << " first set " << bFirst;
        }
    }
}

// The root's membership test judges one move as the full list would: on
// every legal move of corpus positions, every kind and both generator sets,
// IsFFMCandidateOfKind answers whether the move stands in the list.
TEST(ForcedMateRoot, MembershipOfOneMoveAgreesWithTheFullList)
{
    int positions = 0, members = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || ++positions > 14)
            continue;
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        TChessboard& root = position.Root();
        TMove moves[1024];
        const int count = GeneratePseudoLegalMoves(root, moves);
        for (uint8_t kind = 0; kind <= 13; ++kind)
            for (bool bFirst : {false, true})
                for (bool bRepeated : {false, true}) {
                    TMove list[MOVE_LIST_SIZE];
                    const int n = bFirst ? GenerateFFMMovesByKind<true>(root, kind, list, bRepeated)
                                         : GenerateFFMMovesByKind<false>(root, kind, list, bRepeated);
                    for (int i = 0; i < count; ++i) {
                        const bool listed = std::find(list, list + n, moves[i]) != list + n;
                        members += listed ? 1 : 0;
                        EXPECT_EQ(IsFFMCandidateOfKind(root, kind, bFirst, moves[i], bRepeated), listed)
                            << e.m_fen << " kind " << int(kind) << " move " << int(moves[i].m_from) << "-"
                            << int(moves[i].m_to);
                    }
                }
    }
    EXPECT_GT(members, 100);
}

// The root's list takes a quiet move that threatens mate after a Black
// pass whatever the kind, the checks-only kind too: Ra1-a7 threatens Ra8.
TEST(ForcedMateRoot, TheRootsListTakesAThreatWhateverTheKind)
{
    TSearchRoot position("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TChessboard& root = position.Root();
    for (const TFFMKind kind : {TFFMKind::Checks, TFFMKind::ThreatMateInOne}) {
        EXPECT_TRUE(IsFirstFFMCandidate(root, MoveOf("a1a7"), kind, false, false)) << int(kind);
        EXPECT_FALSE(IsFirstFFMCandidate(root, MoveOf("g6f5"), kind, false, false)) << int(kind);
    }
}

namespace {

// A mate in three of the corpus, key Nd5-f6+, searched as a node of a
// longer problem so that proved positions are stored.
const char* const kMateInThree = "1K3RQ1/ppn3p1/r3N1pq/2pN4/2b1kPB1/b5r1/8/2BR4 w - - 0 1";

struct ForcedMateRootControl : ::testing::Test {
    TSearchProblem problem;
    std::unique_ptr<TSearchRoot> position;
    const TMove key{35, 45, 0, 0}; // Nd5-f6+

    TChessboard& Start(const char* fen = kMateInThree)
    {
        position = std::make_unique<TSearchRoot>(fen, 5);
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_wPlies = 11;
        TChessboard& root = position->Root();
        root.m_pProblem = &problem;
        root.m_shPliesAtRoot = 11;
        root.m_passState = 2;
        SolveStateOf(root).m_nFFMKind = 0;
        return root;
    }
    void Command(uint8_t command, int16_t selector)
    {
        problem.m_shSelector.store(selector);
        problem.m_nCommand.store(command);
    }
    uint32_t Stored() { return problem.m_TempRegister->GetElementsCount() + problem.m_TempRegister->GetSecondaryCount(); }
};

} // namespace

// The proved root is stored as a mate in its plies, and the reply list
// the display was shown is withdrawn with the run's frame.
TEST_F(ForcedMateRootControl, ProvedRootIsStored)
{
    TChessboard& root = Start();
    ASSERT_EQ(RunFirstFindForcedMate(root, key, false), 1);
    EXPECT_EQ(SolveStateOf(root).m_PlyMoveCount[root.m_shPliesLeft - 1].load(), 0);
    EXPECT_EQ(SolveStateOf(root).m_PlyMoveList[root.m_shPliesLeft - 1].load(), nullptr);
    EXPECT_EQ(problem.m_TempRegister->LookUp(root.m_shPliesLeft, root.m_squares, root.m_specialHeuristics,
                                             root.m_heurParams),
              REGISTER_MATE);
}

// A logged run four plies below the top of the line (the fixture's root is
// a node of a longer problem): a mating first move ends with one mate line
// on the board after it; a move that proves nothing ends with the root's
// doubt.
TEST_F(ForcedMateRootControl, LoggedRunEndsWithOneMateLine)
{
    const auto logged = [&](const TMove& move, int8_t expected, const char* fen = kMateInThree) {
        TChessboard& root = Start(fen);
        TSolveState& st = SolveStateOf(root);
        FILE* file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        st.m_pLogFile = file;
        st.m_nLogWorkerId = st.m_nWorkerId;
        EXPECT_EQ(RunFirstFindForcedMate(root, move, true), expected);
        std::rewind(file);
        std::string text;
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += static_cast<char>(c);
        st.m_pLogFile = nullptr;
        std::fclose(file);
        return text;
    };
    // Six plies played: the child stands seven tabs in, at move 4.
    const std::string mateLine = "\n" + std::string(7, '\t') + "4.mate\n";
    const std::string mated = logged(key, 1);
    ASSERT_GE(mated.size(), mateLine.size());
    EXPECT_EQ(mated.substr(mated.size() - mateLine.size()), mateLine) << mated;
    EXPECT_EQ(mated.find(mateLine), mated.size() - mateLine.size()) << mated;
    const std::string quiet = logged(TMove{57, 49, 0, 0}, 0); // Kb8xb7, not the key
    EXPECT_EQ(quiet.find(mateLine), std::string::npos) << quiet;
    const std::string doubt = std::string(6, '\t') + "3 ...doubtful";
    EXPECT_NE(quiet.find(doubt), std::string::npos) << quiet;
    // Other checks were there to play: the doubt carries no forced-mate reason.
    EXPECT_EQ(quiet.find("(SH_FINDFORCEDMATE)"), std::string::npos) << quiet;
    // Without a check to play the checks-only run has no move at all, and
    // says that the forced-mate restriction left none.
    const std::string none = logged(TMove{0, 1, 0, 0}, 0, "7k/8/8/8/8/8/8/K7 w - - 0 1"); // Ka1-b1
    EXPECT_NE(none.find(doubt + " (SH_FINDFORCEDMATE)"), std::string::npos) << none;
}

// A stop, or a jump aimed above the root, leaves the move unproved with
// nothing stored and the command in force; a jump at the root's level or
// below is carried out before the move is played, the command before it
// comes back and the move is proved.
TEST_F(ForcedMateRootControl, StopsAndJumps)
{
    TChessboard& root = Start();
    Command(CMD_STOP, ALL_WORKERS);
    EXPECT_EQ(RunFirstFindForcedMate(root, key, false), 0);
    EXPECT_EQ(Stored(), 0u);

    // Aimed at the root itself: the jump is withdrawn and the move searched.
    TChessboard& again = Start();
    problem.m_wJumpLevel = 5;
    problem.m_byJumpManner = 1;
    problem.m_wSavedCommand = CMD_RUN;
    problem.m_shSavedSelector = ALL_WORKERS;
    Command(CMD_JUMP, ALL_WORKERS);
    EXPECT_EQ(RunFirstFindForcedMate(again, key, false), 1);
    EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);

    // A jump aimed one ply above the root leaves the move unsearched and
    // counts the Black reply above as answered, as a node right below a
    // jump's level does; two plies above, the root leaves unproved.  Either
    // way the jump stays posted and nothing is stored (Nd5-c3+ is no mate in
    // three).
    for (const uint16_t level : {6, 7}) {
        TChessboard& above = Start();
        problem.m_wJumpLevel = level;
        Command(CMD_JUMP, ALL_WORKERS);
        EXPECT_EQ(RunFirstFindForcedMate(above, TMove{35, 18, 0, 0}, false), level == 6 ? 1 : 0);
        EXPECT_EQ(problem.m_nCommand.load(), CMD_JUMP);
        EXPECT_EQ(Stored(), 0u);
    }

    TChessboard& third = Start();
    problem.m_wJumpLevel = 4;
    problem.m_byJumpManner = 2;
    problem.m_byJumpCount = 1;
    problem.m_wSavedCommand = CMD_RUN;
    problem.m_shSavedSelector = ALL_WORKERS;
    Command(CMD_JUMP, ALL_WORKERS);
    EXPECT_EQ(RunFirstFindForcedMate(third, key, false), 1);
    EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);
}

// The root takes the list its caller left it, or the indexes it draws from a
// thread level's shared list, and tries the entries equal to the first move
// (marks and score aside), passing over the others; the move-source byte
// reads 0 afterwards.
TEST_F(ForcedMateRootControl, WalksTheListItIsGiven)
{
    const TMove check{35, 18, 0, 0};        // Nd5-c3+, no mate in three
    const TMove marked{35, 45, 0x40, 9};    // the key with a mark and a score
    const TMove knight{35, 45, 4, 0};       // the key's squares with a promotion kind
    const TMove other{60, 61, 0, 0};
    const struct {
        const char* name;
        uint8_t source;
        std::vector<TMove> list;
        uint8_t nextShared;
        int8_t proved;
    } cases[] = {
        {"the key third of five", 1, {check, other, key, other, check}, 0, 1},
        {"the key marked", 2, {other, marked}, 0, 1},
        {"not in the list", 1, {check, other, knight}, 0, 0},
        {"an empty list", 2, {}, 0, 0},
        {"the key's index drawn", 3, {check, key}, 1, 1},
        {"the key's index taken", 3, {key, check}, 1, 0},
        {"no index left", 3, {key}, 1, 0},
    };
    for (const auto& c : cases) {
        TChessboard& root = Start();
        TSolveState& st = SolveStateOf(root);
        TMove given[8];
        std::copy(c.list.begin(), c.list.end(), given);
        TSearchMoveList shared;
        std::copy(c.list.begin(), c.list.end(), shared.m_Moves);
        shared.m_nCount = static_cast<uint8_t>(c.list.size());
        shared.m_nNextIndex = c.nextShared;
        st.m_pPendingMoves = given;
        st.m_nPendingMoveCount = static_cast<uint8_t>(c.list.size());
        st.m_pSharedList = &shared;
        st.m_nMoveSource = c.source;
        EXPECT_EQ(RunFirstFindForcedMate(root, key, false), c.proved) << c.name;
        EXPECT_EQ(st.m_nMoveSource, 0) << c.name;
        if (!c.proved)
            EXPECT_EQ(Stored(), 0u) << c.name;
        st.m_pPendingMoves = nullptr;
        st.m_pSharedList = nullptr;
    }
}

// The withdrawal of a jump keeps trying while another worker's stop refuses
// it, and puts the saved command back once that stop is lifted; one that is
// never lifted does not hold the search for good.  A stop for this worker,
// or the scheduler giving the search up, ends it.
TEST_F(ForcedMateRootControl, AJumpIsWithdrawnOnceAnotherWorkersStopIsLifted)
{
    TChessboard& root = Start();
    TSolveState& st = SolveStateOf(root);
    problem.m_wSavedCommand = CMD_PAUSE;
    problem.m_shSavedSelector = ALL_WORKERS;
    Command(CMD_STOP, static_cast<int16_t>(st.m_nWorkerId + 7));
    std::atomic<int> result{-1};
    std::thread withdraw([&] { result.store(ffm_detail::WithdrawJump(root) ? 1 : 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(result.load(), -1) << "gave up while another worker's stop stood";
    Command(CMD_RUN, ALL_WORKERS);
    withdraw.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(problem.m_nCommand.load(), CMD_PAUSE);
    EXPECT_EQ(problem.m_shSelector.load(), ALL_WORKERS);

    // A stop nobody lifts (its worker has ended) is not waited for without
    // end: the search goes on and the stop stays.
    Command(CMD_STOP, static_cast<int16_t>(st.m_nWorkerId + 7));
    EXPECT_TRUE(ffm_detail::WithdrawJump(root));
    EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP);
    EXPECT_EQ(problem.m_shSelector.load(), st.m_nWorkerId + 7);

    Command(CMD_STOP, st.m_nWorkerId);
    EXPECT_FALSE(ffm_detail::WithdrawJump(root));
    Command(CMD_STOP, static_cast<int16_t>(st.m_nWorkerId + 7));
    st.m_nAbortLevel.Set(2);
    EXPECT_FALSE(ffm_detail::WithdrawJump(root));
    st.m_nAbortLevel.Set(0);
}

// The first-move scheduler's hold keeps the run waiting before its next
// reply until it is lifted, and the run then proves its move; giving the
// search up ends it unproved, with nothing stored.
TEST_F(ForcedMateRootControl, TheSchedulersHoldIsWaitedOn)
{
    TChessboard& root = Start();
    TSolveState& st = SolveStateOf(root);
    st.m_nAbortLevel.Set(1);
    std::atomic<int> result{-1};
    std::thread run([&] { result.store(RunFirstFindForcedMate(root, key, false)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(result.load(), -1) << "the run went on while held";
    EXPECT_EQ(Stored(), 0u);
    st.m_nAbortLevel.Set(0);
    run.join();
    EXPECT_EQ(result.load(), 1);

    TChessboard& again = Start();
    SolveStateOf(again).m_nAbortLevel.Set(1);
    std::atomic<int> abandoned{-1};
    std::thread held([&] { abandoned.store(RunFirstFindForcedMate(again, key, false)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SolveStateOf(again).m_nAbortLevel.Set(2);
    held.join();
    EXPECT_EQ(abandoned.load(), 0);
    EXPECT_EQ(Stored(), 0u);
}
