#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "board/node/ChessException.h"
#include "search/runtime/SearchContext.h"

namespace {

struct TContextBoard {
    TChessboard board;
    TContextBoard() { AttachNewSearchContext(board); }
    ~TContextBoard() { board.ReleaseSearchContext(); }
    TSearchContext& Context() { return SearchContextOf(board); }
};

std::filesystem::path TempLogPath(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("torvale_") + name + "_" +
                                                    std::to_string(::getpid()) + ".log");
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TFirstMoveScheduler* FakeScheduler(uintptr_t id)
{
    return reinterpret_cast<TFirstMoveScheduler*>(id * 64);
}

} // namespace

TEST(SearchContext, AllocatesAZeroedStackAndAFreshState)
{
    TChessboard start;
    std::unique_ptr<TSearchContext> context = TSearchContext::Allocate(&start);
    ASSERT_NE(context->m_pBoards, nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(context->m_pBoards);
    const size_t size = SEARCH_STACK_SLOTS * sizeof(TChessboard);
    EXPECT_EQ(size, 600u * 144u);
    EXPECT_TRUE(std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; }));

    const TSolveState& s = context->m_state;
    EXPECT_EQ(s.m_pRootBoard, &start);
    EXPECT_EQ(s.m_pOwnerBoard, nullptr);
    EXPECT_EQ(s.m_nWorkerId, 0);
    EXPECT_EQ(s.m_nLevelThreads, 1);
    EXPECT_EQ(s.m_wSelectionWord, 0xFFFF);
    EXPECT_EQ(s.m_nBlockPawnsPly, 0xFFFF);
    EXPECT_EQ(s.m_nFFMKind, 2);
    EXPECT_EQ(s.m_bDiagonalTest, 1);
    EXPECT_EQ(s.m_bFinalPass, 1);
    EXPECT_EQ(s.m_bLogEnabled, 1);
    EXPECT_EQ(s.m_nAbortLevel.load(), 0);
    EXPECT_EQ(s.m_zugzwangTriangle.m_whiteQueenSquares[3], 255);
    EXPECT_EQ(s.m_SingleQueenTrials[0], 255);
    EXPECT_EQ(s.m_bNoFurtherSingleQueenTrial, 255);
    EXPECT_EQ(s.GetVerifyHeuristics(), 255);
    for (int i : {0, 299, 599}) {
        EXPECT_EQ(s.m_PlyMoveIndex[i].load(), 255);
        EXPECT_EQ(s.m_PlyMoveIndexShown[i].load(), 255);
        EXPECT_EQ(s.m_PlyMoveCount[i].load(), 0);
        EXPECT_EQ(s.m_PlyMoveList[i].load(), nullptr);
    }
}

TEST(SearchContext, AttachedContextBelongsToItsBoard)
{
    TContextBoard b;
    EXPECT_EQ(b.Context().m_state.m_pOwnerBoard, &b.board);
    EXPECT_EQ(b.Context().m_state.m_pRootBoard, &b.board);
    b.board.ReleaseSearchContext();
    EXPECT_EQ(b.board.m_pContext, nullptr);
    b.board.ReleaseSearchContext(); // nothing to free
}

TEST(SearchContext, CloneCopiesTheStackAndRelinksOnlyTheContext)
{
    TContextBoard source;
    TSearchContext& src = source.Context();
    // A line of three nodes in the source stack, each linked to its parent.
    for (int r = 5; r >= 3; --r) {
        TChessboard& node = src.Slot(r);
        node.m_pContext = &src;
        node.m_shPliesLeft = static_cast<uint16_t>(r);
        node.m_squares[r] = WHITE_ROOK;
        node.m_pParent = r == 5 ? &source.board : &src.Slot(r + 1);
    }
    TSolveState& s = src.m_state;
    s.m_nWorkerId = 7;
    s.m_nFFMKind = 5;
    s.m_nMoveSource = 3;
    s.m_PlyMoveIndex[4] = 17;
    s.m_PlyMoveIndexShown[4] = 17;
    s.m_NeededDepth[4] = 9;
    s.m_vFoundMoves.AddUnique(PackMove(12, 28));
    s.m_mapSchedulers[9] = FakeScheduler(1);

    TChessboard worker = source.board;
    AttachClonedSearchContext(worker, source.board);
    TSearchContext& clone = SearchContextOf(worker);
    ASSERT_NE(&clone, &src);
    EXPECT_NE(clone.m_pBoards, src.m_pBoards);
    for (int i = 0; i < SEARCH_STACK_SLOTS; ++i) {
        EXPECT_EQ(clone.m_pBoards[i].m_pContext, &clone);
        TChessboard expected = src.m_pBoards[i];
        expected.m_pContext = &clone;
        ASSERT_EQ(std::memcmp(&expected, &clone.m_pBoards[i], sizeof(TChessboard)), 0) << "slot " << i;
    }
    // Parent links still point into the source stack.
    EXPECT_EQ(clone.Slot(4).m_pParent, &src.Slot(5));
    EXPECT_EQ(clone.Slot(5).m_pParent, &source.board);

    const TSolveState& c = clone.m_state;
    EXPECT_EQ(c.m_pOwnerBoard, &worker);
    EXPECT_EQ(c.m_pRootBoard, &worker);
    EXPECT_EQ(c.m_nWorkerId, 7);
    EXPECT_EQ(c.m_nFFMKind, 5);
    EXPECT_EQ(c.m_nMoveSource, 3);
    EXPECT_EQ(c.m_PlyMoveIndex[4].load(), 17);
    EXPECT_EQ(c.m_NeededDepth[4], 9);
    EXPECT_EQ(c.m_vFoundMoves.Size(), 1u);
    EXPECT_EQ(c.FindSchedulerAbove(0), FakeScheduler(1));
    worker.ReleaseSearchContext();
}

TEST(SearchContext, SchedulerLookUpFindsTheNearestHigherLevel)
{
    TSolveState s;
    s.m_mapSchedulers[9] = FakeScheduler(9);
    s.m_mapSchedulers[15] = FakeScheduler(15);
    for (uint16_t p = 0; p <= 8; ++p)
        EXPECT_EQ(s.FindSchedulerAbove(p), FakeScheduler(9)) << p;
    for (uint16_t p = 9; p <= 14; ++p)
        EXPECT_EQ(s.FindSchedulerAbove(p), FakeScheduler(15)) << p;
    for (uint16_t p : {15, 16, 599})
        EXPECT_EQ(s.FindSchedulerAbove(p), nullptr) << p;
}

TEST(SearchMoveList, HandsOutEveryIndexOnceThenTheCount)
{
    TSearchMoveList list;
    list.m_nCount = 3;
    for (uint8_t expected : {0, 1, 2, 3, 3, 3})
        EXPECT_EQ(list.GetNextMoveIndex(), expected);
}

TEST(SearchMoveList, HandsOutEveryIndexExactlyOnceAcrossEightThreads)
{
    for (int round = 0; round < 20; ++round) {
        TSearchMoveList list;
        list.m_nCount = MAX_MOVES;
        std::atomic<int> taken[MAX_MOVES + 1] = {};
        std::atomic<int> exhausted{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                for (;;) {
                    const uint8_t i = list.GetNextMoveIndex();
                    taken[i].fetch_add(1);
                    if (i == list.m_nCount) {
                        exhausted.fetch_add(1);
                        return;
                    }
                }
            });
        for (auto& t : threads)
            t.join();
        for (int i = 0; i < MAX_MOVES; ++i)
            ASSERT_EQ(taken[i].load(), 1) << "index " << i;
        EXPECT_EQ(taken[MAX_MOVES].load(), 8);
        EXPECT_EQ(exhausted.load(), 8);
    }
}

TEST(SolveState, VerifyHeuristicsFamilyFollowsTheSelectors)
{
    struct Case {
        uint8_t a, b, d, expected;
    } cases[] = {
        {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {255, 1, 0, 1}, {255, 0, 0, 255}, {7, 0, 0, 255}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TSolveState s;
        s.m_byVerifyHeuristics = c.a;
        s.m_bFFMInitialEdgePass = c.b;
        s.m_bFFMCycleTwice = c.d;
        EXPECT_EQ(s.GetVerifyHeuristics(), c.expected) << int(c.a) << " " << int(c.b) << " " << int(c.d);
    }
}

TEST(SolveState, ResetKeepsLinksOnlyWhenAsked)
{
    TChessboard owner;
    TSolveState s;
    s.m_pOwnerBoard = s.m_pRootBoard = &owner;
    s.m_nWorkerId = 4;
    s.m_nAbortLevel = 2;
    s.m_bStopClaimed = 1;
    s.m_nFFMKind = 7;
    s.m_bEnableHeurFallback = 0;
    s.m_bFFMAddCaptures = 0;
    s.m_NeededDepth[3] = 11;
    ResetSolvingStatistics(s, true);
    // The heuristics fallback and the captures near the black king are on
    // until the heuristics dialog turns them off.
    EXPECT_EQ(s.m_bEnableHeurFallback, 1);
    EXPECT_EQ(s.m_bFFMAddCaptures, 1);
    EXPECT_EQ(s.m_pOwnerBoard, &owner);
    EXPECT_EQ(s.m_pRootBoard, &owner);
    EXPECT_EQ(s.m_nWorkerId, 0);
    EXPECT_EQ(s.m_nAbortLevel.load(), 0);
    EXPECT_EQ(s.m_bStopClaimed.load(), 0);
    EXPECT_EQ(s.m_nFFMKind, 2);
    EXPECT_EQ(s.m_NeededDepth[3], 11); // not a per-run field
    ResetSolvingStatistics(s, false);
    EXPECT_EQ(s.m_pOwnerBoard, nullptr);
    EXPECT_EQ(s.m_pRootBoard, nullptr);
}

TEST(SolveState, DestroyedStateIsNoLongerDisplayed)
{
    auto s = std::make_unique<TSolveState>();
    TSolveState other;
    g_pDisplayedState = s.get();
    s.reset();
    EXPECT_EQ(g_pDisplayedState.load(), nullptr);
    g_pDisplayedState = &other;
    { TSolveState unrelated; }
    EXPECT_EQ(g_pDisplayedState.load(), &other);
    g_pDisplayedState = nullptr;
}

TEST(SolveState, CopyDropsThePlyMoveLists)
{
    TMove moves[2] = {PackMove(1, 2), PackMove(3, 4)};
    TSolveState s;
    s.m_PlyMoveList[10] = moves;
    s.m_PlyMoveCount[10] = 2;
    TSolveState copy(s);
    EXPECT_EQ(copy.m_PlyMoveList[10].load(), nullptr);
    EXPECT_EQ(copy.m_PlyMoveCount[10].load(), 2);
}

// The moves log is flushed and closed by the state that opened it; states
// that share it only drop it.
TEST(SolveStateLog, OwnerClosesItsLogAndKeepsEveryLine)
{
    const auto path = TempLogPath("owner");
    std::filesystem::remove(path);
    {
        TSolveState s;
        s.SetLogFile(std::fopen(path.c_str(), "a"), 0);
        ASSERT_TRUE(s.OwnsLogFile());
        std::fputs("line 1\n", s.m_pLogFile);
    }
    EXPECT_EQ(ReadFile(path), "line 1\n");
    std::filesystem::remove(path);
}

TEST(SolveStateLog, ACloneSharingTheLogNeverClosesIt)
{
    const auto path = TempLogPath("shared");
    std::filesystem::remove(path);
    {
        TContextBoard parent;
        TSolveState& s = parent.Context().m_state;
        s.SetLogFile(std::fopen(path.c_str(), "a"), 0);
        std::fputs("parent\n", s.m_pLogFile);
        {
            TChessboard worker = parent.board;
            AttachClonedSearchContext(worker, parent.board);
            TSolveState& c = SolveStateOf(worker);
            c.m_nForkLevel = 9;
            EXPECT_EQ(c.m_pLogFile, s.m_pLogFile);
            EXPECT_FALSE(c.OwnsLogFile());
            std::fputs("fork\n", c.m_pLogFile);
            worker.ReleaseSearchContext();
        }
        // Still open: the parent goes on writing.
        std::fputs("parent again\n", s.m_pLogFile);
    }
    EXPECT_EQ(ReadFile(path), "parent\nfork\nparent again\n");
    std::filesystem::remove(path);
}

TEST(SolveStateLog, ResetAndReassignmentCloseAnOwnedLog)
{
    const auto pathA = TempLogPath("reset_a");
    const auto pathB = TempLogPath("reset_b");
    TSolveState s;
    s.SetLogFile(std::fopen(pathA.c_str(), "w"), 0);
    std::fputs("before reset\n", s.m_pLogFile);
    ResetSolvingStatistics(s, true);
    EXPECT_EQ(s.m_pLogFile, nullptr);
    EXPECT_EQ(ReadFile(pathA), "before reset\n");

    // Assigned from a state with another log: the own log is closed.
    TSolveState other;
    other.SetLogFile(std::fopen(pathB.c_str(), "w"), 3);
    s.SetLogFile(std::fopen(pathA.c_str(), "a"), 0);
    std::fputs("own\n", s.m_pLogFile);
    s.Assign(other);
    EXPECT_EQ(s.m_pLogFile, other.m_pLogFile);
    EXPECT_FALSE(s.OwnsLogFile());
    EXPECT_EQ(ReadFile(pathA), "before reset\nown\n");

    // A copy saved and assigned back leaves the log with its owner.
    TSolveState saved(other);
    other.Assign(saved);
    EXPECT_TRUE(other.OwnsLogFile());
    std::filesystem::remove(pathA);
    std::filesystem::remove(pathB);
}

// The per-first-move vectors: shared while their installer owns them, owned
// by a copy that had to make its own.
TEST(SolveStateVectors, ClonesShareInstalledVectorsAndCopiesOwnTheirs)
{
    std::vector<int8_t> states = {-1, 0, 1};
    std::vector<uint8_t> workers = {2, 0, 1};
    std::vector<uint8_t> attempts = {1, 1, 3};
    auto s = std::make_unique<TSolveState>();
    s->SetMoveVectors(&states, &workers, &attempts);

    TSolveState assigned;
    assigned.Assign(*s);
    EXPECT_EQ(assigned.m_pMoveStates, &states);
    EXPECT_EQ(assigned.m_pMoveAttempts, &attempts);

    auto copy = std::make_unique<TSolveState>(*s);
    ASSERT_NE(copy->m_pMoveStates, nullptr);
    EXPECT_NE(copy->m_pMoveStates, &states);
    EXPECT_EQ(*copy->m_pMoveStates, states);
    EXPECT_EQ(*copy->m_pMoveWorkers, workers);
    s.reset();

    // Assigned from the copy, a state keeps vectors that outlive it.
    TSolveState restored;
    restored.Assign(*copy);
    ASSERT_NE(restored.m_pMoveStates, copy->m_pMoveStates);
    copy.reset();
    EXPECT_EQ(*restored.m_pMoveStates, states);
    EXPECT_EQ(*restored.m_pMoveAttempts, attempts);

    restored.ResetPerPlyTables();
    EXPECT_EQ(restored.m_pMoveStates, nullptr);
    EXPECT_EQ(restored.m_pMoveWorkers, nullptr);
    EXPECT_EQ(restored.m_pMoveAttempts, nullptr);
}

TEST(SearchContext, RootPliesBeyondTheStackAreRefused)
{
    EXPECT_NO_THROW(CheckRootPlies(MAX_ROOT_PLIES));
    try {
        CheckRootPlies(601);
        FAIL() << "601 plies accepted";
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "The stipulation needs 601 plies, but a search can hold at most 599 plies (a mate in 300).");
    }
    EXPECT_THROW(CheckRootPlies(600), ChessException);
    EXPECT_THROW(CheckRootPlies(65535), ChessException);
}
