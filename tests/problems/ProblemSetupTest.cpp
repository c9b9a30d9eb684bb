#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProblemTestSupport.h"
#include "board/texts/Fen.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "problems/SearchSortIndications.h"
#include "problems/SolveSettingsOverride.h"
#include "problems/StartNode.h"
#include "registers/TemporaryRegister.h"
#include "search/main/RootWorkers.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/runtime/SearchContext.h"
#include "settings/LangText.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"

using namespace problem_test;

namespace {

uint8_t Cores()
{
    return static_cast<uint8_t>(std::min<uint32_t>(GetProcessorCoreCount(false, true), 255));
}

void SetPosition(TChessProblem& p, const char* placement)
{
    bool bRestricted = false, bEnPassant = false;
    ASSERT_TRUE(SetFromFen(*p.GetStartBoard(), placement, bRestricted, bEnPassant));
}

// Squares without the position check, which refuses more promoted pieces
// than pawns missing.
void PlacePieces(TChessProblem& p, int pawns, int queens)
{
    TChessboard& b = *p.GetStartBoard();
    b.m_squares[4] = WHITE_KING;
    b.m_squares[60] = BLACK_KING;
    for (int i = 0; i < pawns; ++i)
        b.m_squares[8 + i] = WHITE_PAWN;
    for (int i = 0; i < queens; ++i)
        b.m_squares[24 + i] = WHITE_QUEEN;
    b.RecountPieces(false);
}

void FoundMove(uint32_t, const char*, int32_t, const char*, int64_t) {}

} // namespace

TEST(StartNode, MultithreadedNodeKeepsItsTableOutOfNodeCopies)
{
    TMultithreadedChessboard node(6, 12);
    EXPECT_EQ(node.m_shThreads, 6);
    EXPECT_EQ(node.m_shCores, 12);
    EXPECT_EQ(node.m_nPreviousThreads, 0);
    EXPECT_EQ(node.m_cs.GetSpinCount(), 64000u);
    EXPECT_EQ(node.m_FirstMoves.m_bUnique, 0);
    EXPECT_EQ(node.m_whiteKingFile, -1);
    ASSERT_NE(node.m_pContext, nullptr);
    EXPECT_EQ(SolveStateOf(node).m_pRootBoard, &node);

    // Whole-node copies in and out touch only the node part.
    TChessboard plain;
    std::memset(static_cast<void*>(&plain), 0xEE, sizeof plain);
    TChessboard saved = node;
    std::memcpy(static_cast<TChessboard*>(&node), &plain, sizeof(TChessboard));
    EXPECT_EQ(node.m_shCores, 12);
    EXPECT_EQ(node.m_shThreads, 6);
    static_cast<TChessboard&>(node) = saved;
    EXPECT_EQ(SolveStateOf(node).m_pRootBoard, &node);

    node.SetThreadCount(3);
    EXPECT_EQ(node.m_nPreviousThreads, 6);
    EXPECT_EQ(node.m_shThreads, 3);
    node.ReleaseSearchContext();
}

TEST(StartNode, WorkerRecordsCloneTheRoot)
{
    TMultithreadedChessboard root(4, 4);
    root.m_squares[4] = WHITE_KING;
    root.m_shPliesLeft = root.m_shPliesAtRoot = 7;
    auto* record = CloneRootNodeWithContext(new TSolveThreadParams, root, &root);
    ASSERT_NE(record->m_pNode, nullptr);
    EXPECT_NE(record->m_pNode, static_cast<TChessboard*>(&root));
    EXPECT_EQ(record->m_pNode->m_squares[4], WHITE_KING);
    EXPECT_EQ(record->m_pNode->m_shPliesLeft, 7);
    ASSERT_NE(record->m_pNode->m_pContext, nullptr);
    EXPECT_NE(record->m_pNode->m_pContext, root.m_pContext);
    EXPECT_EQ(SolveStateOf(*record->m_pNode).m_pOwnerBoard, record->m_pNode);
    EXPECT_EQ(record->m_nResult.load(), 0);
    EXPECT_TRUE(record->m_FoundMoves.Empty());
    DestroySolveThreadParams(record);
    root.ReleaseSearchContext();
}

TEST(ChessProblem, CopyForATrialSolve)
{
    TChessProblem source;
    source.m_nNumber = 17;
    source.SetStipulationMoves(3);
    SetPosition(source, "4k3/8/8/8/8/8/8/R3K2R");
    source.GetStartBoard()->m_shPliesLeft = source.GetStartBoard()->m_shPliesAtRoot = 5;
    source.m_nOptions = OPT_ALLSOLUTIONS | OPT_STOPONDUAL;
    source.m_byThreadsOption = 4;
    source.m_shSchedulerLevels = 7;
    source.m_bySchedulerLevels = 2;
    source.SetDescription("not copied");
    source.m_Tags = {"tag"};
    source.m_Variants["Main variant"] = TVariant{"Main variant", {}};
    source.m_SortIndications.Parse("1.Ra1-a8");
    source.m_Answer.m_Moves.push_back(PackMove(0, 56));
    source.AddProvenPosition(*source.GetStartBoard(), 11);
    source.m_pfnFoundMove = FoundMove;
    source.m_pfnFoundRefutation = FoundMove;
    source.m_nCommand = CMD_STOP;
    source.m_bSolveIdle = 0;
    source.m_nProofNodeCount = 99;
    source.m_byMode = MODE_ALL_SOLUTIONS;

    TChessProblem copy(source);
    // The mode is a new problem's, not the source's.
    EXPECT_EQ(copy.m_byMode, TChessProblem().m_byMode);
    EXPECT_EQ(copy.GetNumber(), 17u);
    EXPECT_EQ(copy.m_wPlies, 5);
    EXPECT_EQ(copy.GetOptionFlags(), source.GetOptionFlags());
    EXPECT_EQ(copy.GetBoardThreads(), source.GetBoardThreads());
    EXPECT_EQ(copy.m_byThreads, source.m_byThreads);
    EXPECT_EQ(copy.GetPreviousThreadCount(), 0); // a plain node
    EXPECT_EQ(copy.m_shSchedulerLevels, 2);
    TChessboard* start = copy.GetStartBoard();
    ASSERT_NE(start, source.GetStartBoard());
    EXPECT_EQ(copy.GetCurrentBoard(), start);
    EXPECT_EQ(start->m_pProblem, &copy);
    EXPECT_EQ(start->m_pParent, nullptr);
    EXPECT_EQ(ToFen(*start, true), "4k3/8/8/8/8/8/8/R3K2R");
    ASSERT_NE(start->m_pContext, nullptr);
    EXPECT_NE(start->m_pContext, source.GetStartBoard()->m_pContext);
    EXPECT_EQ(start->m_pContext->Fields().m_pRootBoard, start);
    // Registers of its own, fresh: what the source's hold stays the source's.
    ASSERT_NE(copy.m_Register.get(), nullptr);
    ASSERT_NE(copy.m_TempRegister.get(), nullptr);
    EXPECT_NE(copy.m_Register.get(), source.m_Register.get());
    EXPECT_NE(copy.m_TempRegister.get(), source.m_TempRegister.get());
    EXPECT_EQ(copy.m_TempRegister->m_pProblem, &copy);
    EXPECT_EQ(copy.m_TempRegister->GetElementsCount(), 0u);
    EXPECT_EQ(copy.m_Tags, source.m_Tags);
    EXPECT_EQ(copy.m_SortIndications.ToText(), "1.Ra1-a8");
    EXPECT_EQ(copy.m_Answer.Size(), 1u);
    EXPECT_EQ(copy.m_ProvenPositions.size(), 1u);
    EXPECT_TRUE(copy.m_Variants.empty());
    EXPECT_EQ(copy.GetDescription(), "");
    EXPECT_EQ(copy.m_pfnFoundMove, &FoundMove);
    EXPECT_EQ(copy.m_pfnFoundRefutation, nullptr);
    EXPECT_EQ(copy.m_nCommand.load(), CMD_STOP);
    EXPECT_EQ(copy.m_bSolveIdle.load(), 1);
    EXPECT_EQ(copy.m_nProofNodeCount.load(), 0u);
}

// The trial solve of a copy meets what the source's solve has learnt of the
// sea snake and sorts by the same indications; a new solve of the source
// starts without the sea snake's records of the last.
TEST(ChessProblem, ACopyKeepsTheSeaSnakeRecordsAndTheSearchIndications)
{
    TChessProblem source;
    source.SetStipulationMoves(3);
    SetPosition(source, "4k3/8/8/8/8/8/8/R3K2R");
    source.m_PredefinedSortIndications.Parse("1.Ra1-a8");
    HandSortIndicationsToSearch(source);
    ASSERT_FALSE(source.m_SearchSortIndications.IsEmpty());
    std::array<uint8_t, 64> reduced {};
    reduced[4] = BLACK_KING;
    SeaSnakeDataOf(source).m_mapReducedPositions[reduced] = std::make_shared<const TKingRouteData>();
    SeaSnakeDataOf(source).m_mapGuardDuties[12] = {};

    TChessProblem copy(source);
    EXPECT_FALSE(copy.m_SearchSortIndications.IsEmpty());
    EXPECT_EQ(SeaSnakeDataOf(copy).m_mapReducedPositions.size(), 1u);
    EXPECT_EQ(SeaSnakeDataOf(copy).m_mapGuardDuties.size(), 1u);
    EXPECT_NE(&SeaSnakeDataOf(copy), &SeaSnakeDataOf(source));

    source.PrepareForSolving(1);
    EXPECT_TRUE(SeaSnakeDataOf(source).m_mapReducedPositions.empty());
    EXPECT_TRUE(SeaSnakeDataOf(source).m_mapGuardDuties.empty());
}

// A solve copies its problem on its own thread while the user adds and
// removes a tag in the window: each copy has the tags of one moment.
TEST(ChessProblem, ACopyTakenWhileTheTagsAreEditedHasWholeTags)
{
    TChessProblem source;
    source.SetStipulationMoves(2);
    SetPosition(source, "4k3/8/8/8/8/8/8/R3K2R");
    source.m_Tags = {"Miniature"};
    const std::set<std::string> without = {"Miniature"}, with = {"Miniature", "Zugzwang"};
    std::atomic<bool> bDone{false};
    std::vector<std::set<std::string>> seen;
    std::thread solver([&] {
        for (int i = 0; i < 40; ++i)
            seen.push_back(TChessProblem(source).m_Tags);
        bDone = true;
    });
    for (uint32_t i = 0; !bDone.load(); ++i)
        source.EditTags([i](std::set<std::string>& tags) {
            if (i % 2 == 0)
                tags.insert("Zugzwang");
            else
                tags.erase("Zugzwang");
        });
    solver.join();
    for (const std::set<std::string>& tags : seen)
        EXPECT_TRUE(tags == without || tags == with) << tags.size();
}

TEST(ChessProblem, SetThreadCountRebuildsTheStartNode)
{
    TChessProblem p;
    SetPosition(p, "4k3/8/8/8/8/8/8/4K3");
    p.m_byMode = 5;

    p.m_byThreadsOption = 1;
    p.SetThreadCount(8);
    EXPECT_EQ(p.m_byThreads, 1);
    EXPECT_EQ(p.GetBoardThreads(), 1);
    EXPECT_EQ(p.GetPreviousThreadCount(), 0);
    EXPECT_EQ(ToFen(*p.GetStartBoard(), true), "4k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(p.GetStartBoard()->m_pProblem, &p);
    EXPECT_EQ(p.GetCurrentBoard(), p.GetStartBoard());
    EXPECT_EQ(p.GetStartBoard()->m_shPliesLeft, p.m_wPlies);
    EXPECT_EQ(p.m_byMode, 5); // the multithreaded bit stays

    // Nothing changes when the node fits.
    TChessboard* node = p.GetStartBoard();
    p.SetThreadCount(8);
    EXPECT_EQ(p.GetStartBoard(), node);

    // 128 or more after THREADS counts as not given.
    p.m_byThreadsOption = 200;
    p.SetThreadCount(3);
    EXPECT_EQ(p.GetBoardThreads(), 3);
    EXPECT_EQ(static_cast<TMultithreadedChessboard*>(p.GetStartBoard())->m_shThreads, 3);
    EXPECT_EQ(ToFen(*p.GetStartBoard(), true), "4k3/8/8/8/8/8/8/4K3");
    p.SetThreadCount(0);
    EXPECT_EQ(p.GetBoardThreads(), Cores());
}

TEST(ChessProblem, PrepareForSolvingSettlesModeThreadsAndLevels)
{
    TChessProblem p;
    p.m_byRequestedMode = 1;
    p.m_byRequestedThreads = 1;
    p.m_nOptions = OPT_ALLSOLUTIONS;
    p.PrepareForSolving(0);
    EXPECT_EQ(p.m_byMode, 2);
    EXPECT_EQ(p.GetBoardThreads(), 1);

    p.m_byRequestedMode = 6;
    p.PrepareForSolving(0);
    EXPECT_EQ(p.m_byMode, 6); // left alone

    p.m_byMode = 1 | MODE_KEEP_ONCE;
    p.m_byRequestedMode = 0;
    p.m_nOptions = 0;
    p.PrepareForSolving(0);
    EXPECT_EQ(p.m_byMode, 1);
    p.PrepareForSolving(0);
    EXPECT_EQ(p.m_byMode, Cores() > 1 ? 5 : 1);

    // A forced count sets the multithreaded bit and the levels of THREADS n^m.
    p.m_byLevelsOption = 2;
    TChessboard* start = p.PrepareForSolving(3);
    EXPECT_EQ(start, p.GetStartBoard());
    EXPECT_EQ(p.GetBoardThreads(), 3);
    EXPECT_TRUE(p.m_byMode & MODE_MULTITHREADED);
    EXPECT_EQ(p.m_byLevels, 2);

    // An override of all cores uses half of them.
    TSolveSettingsOverride over;
    over.m_nDoubledThreads = TSolveSettingsOverride::AllCoresDoubled;
    over.m_byLevels = 0;
    over.m_bySchedulerLevels = 0;
    p.m_pSettingsOverride = &over;
    p.m_bCustomScheduler = 1;
    p.PrepareForSolving(0);
    const uint8_t half = static_cast<uint8_t>(std::min<uint32_t>(GetProcessorCoreCount(false, true) / 2, 255));
    EXPECT_EQ(p.m_byThreads, half == 0 ? Cores() : half);
    EXPECT_EQ(p.m_bySchedulerLevels, 0);
    EXPECT_EQ(p.m_bCustomScheduler, 0);
    if (p.m_byMode & MODE_MULTITHREADED) {
        EXPECT_EQ(p.m_byLevels, 0);
    }
    p.m_pSettingsOverride = nullptr;

    // The mark a finished first pass left in the start node's context goes.
    SolveStateOf(*p.GetStartBoard()).m_bPreselectionPatternFound = 1;
    p.PrepareForSolving(0);
    EXPECT_EQ(SolveStateOf(*p.GetStartBoard()).m_bPreselectionPatternFound, 0);
}

TEST(ChessProblem, PrepareForSolvingTakesTheLowByteOfTheProblemsSchedulerLevels)
{
    struct Case {
        int16_t levels;
        uint8_t expected;
        uint8_t custom;
    };
    // The count a problem file gives is taken as its low byte; a count whose
    // low byte is 0 switches the custom scheduler off.
    const Case cases[] = {{3, 3, 1}, {12, 12, 1}, {300, 44, 1}, {256, 0, 0}};
    for (const Case& c : cases) {
        TChessProblem p;
        p.m_byRequestedMode = 1;
        p.m_byRequestedThreads = 1;
        p.m_shSchedulerLevels = c.levels;
        p.m_bCustomScheduler = 1;
        p.PrepareForSolving(0);
        EXPECT_EQ(p.m_bySchedulerLevels, c.expected) << c.levels;
        EXPECT_EQ(p.m_bCustomScheduler, c.custom) << c.levels;
    }

    // An override's count stands as it is given.
    TChessProblem p;
    p.m_byRequestedMode = 1;
    p.m_byRequestedThreads = 1;
    TSolveSettingsOverride over;
    over.m_bySchedulerLevels = 20;
    p.m_pSettingsOverride = &over;
    p.PrepareForSolving(0);
    EXPECT_EQ(p.m_bySchedulerLevels, 20);
    EXPECT_EQ(p.m_bCustomScheduler, 1);
    p.m_pSettingsOverride = nullptr;
}

// Every solve takes its scheduler levels by one rule: an override's count as
// given, else the problem's own count (its low byte), else the setting; a
// solve's start board bounds the own count and the setting by its length.
// Counts above the scheduler's tables are kept: the scheduler bounds them
// where it uses them.
TEST(ChessProblem, SchedulerLevelsAreTheOverridesTheProblemsOrTheSetting)
{
    struct Case {
        int16_t own;
        int8_t override;
        int16_t plies; // of the start board; 0: no board
        uint8_t expected;
    } const cases[] = {
        {12, -1, 0, 12},  {12, -1, 61, 12}, {300, -1, 0, 44}, {300, -1, 61, 23}, {256, -1, 0, 0},
        {3, -1, 19, 2},   {3, -1, 15, 0},   {-1, 20, 61, 20}, {-1, 20, 0, 20},   {5, 0, 61, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " " << int(c.override) << " " << c.plies);
        TChessProblem p;
        p.m_shSchedulerLevels = c.own;
        TSolveSettingsOverride over;
        over.m_bySchedulerLevels = c.override;
        p.m_pSettingsOverride = &over;
        TChessboard board;
        board.m_shPliesAtRoot = c.plies;
        EXPECT_EQ(p.SchedulerLevelsInForce(c.plies ? &board : nullptr), c.expected);
        if (c.plies == 0) {
            p.m_byRequestedMode = 1;
            p.m_byRequestedThreads = 1;
            p.PrepareForSolving(0);
            EXPECT_EQ(p.m_bySchedulerLevels, c.expected);
        }
        p.m_pSettingsOverride = nullptr;
    }
    // Without a count of its own a problem takes the setting as kept in
    // memory, also when it is made.
    const uint16_t setting = SchedulerLevels.load();
    SchedulerLevels.store(12);
    TChessProblem fresh;
    EXPECT_EQ(fresh.m_bySchedulerLevels, 12);
    TChessboard board;
    board.m_shPliesAtRoot = 21;
    EXPECT_EQ(fresh.SchedulerLevelsInForce(&board), 3);
    SchedulerLevels.store(setting);
}

TEST(ChessProblem, WarnTooManyQueens)
{
    TChessProblem p;
    PlacePieces(p, 6, 4);
    std::vector<std::string> shown;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        shown.push_back(text);
        return static_cast<int>(platform::IDNO);
    });
    {
        TScopedSetting<int32_t, int> english(LanguageId, 1);
        EXPECT_FALSE(p.WarnTooManyQueens(true));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind("Note: There are more than 9 queens and pawns of the same color.", 0), 0u);
        EXPECT_NE(shown[0].find("\nDo you want to continue anyway?"), std::string::npos);
        EXPECT_TRUE(p.WarnTooManyQueens(false));
        EXPECT_EQ(shown.size(), 1u);
    }
    TChessProblem nine;
    PlacePieces(nine, 6, 3);
    EXPECT_TRUE(nine.WarnTooManyQueens(true));
    EXPECT_EQ(shown.size(), 1u);
    platform::SetMessageBoxHandler({});
}

TEST(ChessProblem, ProvenPositionsAndSubtreeSizesTakeWritersFromManyThreads)
{
    TChessProblem p;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&p, t] {
            TChessboard node;
            for (int i = 0; i < 500; ++i) {
                node.m_squares[0] = static_cast<TPieceCode>(t);
                node.m_squares[1] = static_cast<TPieceCode>(i & 0xFF);
                node.m_squares[2] = static_cast<TPieceCode>(i >> 8);
                p.AddProvenPosition(node, 11);
                p.AddProvenPosition(node, 11);
                // Each writer's subtree is one node more than the counter
                // it saved.
                const uint64_t nSaved = p.m_nProofNodeCount.fetch_add(1);
                p.RecordSubtreeSize(static_cast<uint32_t>(t), 0, node, nSaved);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(p.m_ProvenPositions.size(), 8u * 500u);
    EXPECT_EQ(p.m_SubtreeSizes.size(), 8u * 500u);
    p.ClearSubtreeSizes();
    EXPECT_TRUE(p.m_SubtreeSizes.empty());
}
