// The window's commands on the precalculated tables, offscreen: the table of
// the problem's type made and checked from the menu, then the status, the
// position's value and the walks over the positions of its type.
#include "ui/WindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <thread>

#include "endgame/GlobalRegisterManager.h"
#include "endgame/Precalculate.h"
#include "search/WiredTableMateLength.h"
#include "settings/ProcessorCounts.h"
#include "solving/RunningSessions.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/state/CommandTable.h"
#include "ui/solvinghost/ProgressDisplay.h"

using namespace ui;
using namespace uitest;

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The check works from the position's type: the problem shown keeps its
// length, which a board lengthened to 13 plies for the check would save as a
// mate in seven.
TEST_F(WindowTest, ATableCheckLeavesTheShownProblemsLengthAlone)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kf6, Qb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_PRECALCULATE_TYPE);
    ASSERT_EQ(Script().asked.back(), "Success");
    m_pWindow->OnCommand(ID_VERIFY_TABLE);
    EXPECT_EQ(ProgressDisplay().Snapshot().sStatusText, "Complete (0 fault(s) found, 0 fixable, 0 fixed)");
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 3);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesLeft, 3);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetStartBoard()->m_shPliesLeft, 3);
}

// A custom type's filling takes the problem's length for the level it
// searches; the problem keeps its own once the run is over, as a save of it
// would otherwise write the last level's length.
TEST_F(WindowTest, ACustomTypesFillingLeavesTheProblemsLengthAsItWas)
{
    WriteFile(m_File, "UTF-8\n1 #5\n{\n\tWhite: Ka1, Qd5\n\tBlack: Kh8, Bb1, Rc1, Bd1, Re1, Bf1, Rg1, Bh1, a2, c2, e2, g2\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_PRECALCULATE_TYPE);
    ASSERT_FALSE(Script().asked.empty());
    ASSERT_EQ(Script().asked.back(), "Success");
    ASSERT_TRUE(std::filesystem::exists(m_Folder / "CustomPrecalc"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 9);
    EXPECT_EQ(m_pWindow->CurrentProblem()->SearchPlies(), 9);
    TGlobalRegisterManager::Instance().ReleaseAll(false);
}

TEST_F(WindowTest, TheTableCommandsMakeCheckAndBrowseTheTableOfThePositionsType)
{
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kf6, Qb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    const auto lastAsked = [] { return Script().asked.empty() ? std::string() : Script().asked.back(); };

    // Before the table exists the position has no stored value.
    m_pWindow->OnCommand(ID_POSITION_INFO);
    EXPECT_FALSE(Contains(lastAsked(), "index of this position")) << lastAsked();

    m_pWindow->OnCommand(ID_PRECALCULATE_TYPE);
    EXPECT_EQ(lastAsked(), "Success");
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "Precalc" / "Q.precalc"));
    EXPECT_FALSE(m_pWindow->IsCurrentProblemSolving()) << "the run's mark is gone";

    m_pWindow->OnCommand(ID_VERIFY_TABLE);
    EXPECT_EQ(ProgressDisplay().Snapshot().sStatusText, "Complete (0 fault(s) found, 0 fixable, 0 fixed)");

    // The walk over the files checks the table found off the window's
    // thread, as a solve of the problem: the window answers meanwhile.  The
    // check names its type: the user's position stays on the board.
    {
        const std::array<uint8_t, 64> shown = SquaresOf(m_pWindow->DisplayedBoard());
        bool bAnswered = false, bSolving = false;
        PostToGui([&] {
            bAnswered = true;
            bSolving = m_pWindow->IsCurrentProblemSolving();
        });
        const size_t nBefore = Script().asked.size();
        m_pWindow->OnCommand(ID_VERIFY_TABLE_FILES_FROM_TYPE);
        EXPECT_TRUE(bAnswered);
        EXPECT_TRUE(bSolving);
        EXPECT_FALSE(m_pWindow->IsCurrentProblemSolving());
        EXPECT_EQ(SquaresOf(m_pWindow->DisplayedBoard()), shown);
        // The 3-men list without pawns asks whether to go on: OK is no Yes.
        ASSERT_EQ(Script().asked.size(), nBefore + 1);
        EXPECT_TRUE(Contains(lastAsked(), "List of missing precalculated data for positions with 3 pieces")) << lastAsked();
        // While the problem is being solved the walk does not start.
        const int32_t nNumber = static_cast<int32_t>(m_pWindow->CurrentProblem()->GetNumber());
        MarkProblemSolvingByNumber(true, nNumber);
        m_pWindow->OnCommand(ID_VERIFY_TABLE_FILES_FROM_TYPE);
        EXPECT_EQ(lastAsked(), "Analysis is pending.");
        EXPECT_TRUE(m_pWindow->IsCurrentProblemSolving());
        MarkProblemSolvingByNumber(false, nNumber);
    }

    // The position's value goes to the status line, not into a box.
    const auto status = [] { return ProgressDisplay().Snapshot().sStatusText; };
    size_t nAsked = Script().asked.size();
    m_pWindow->OnCommand(ID_POSITION_INFO);
    const std::string info = status();
    EXPECT_EQ(info.rfind("#2 (index of this position: ", 0), 0u) << info;
    EXPECT_EQ(Script().asked.size(), nAsked);
    m_pWindow->OnCommand(ID_TABLES_STATUS);
    EXPECT_EQ(lastAsked().rfind("Current size of global register in memory: ", 0), 0u) << lastAsked();
    nAsked = Script().asked.size();

    // The walks change the displayed board and say where they are; a step
    // back comes to the index the position had (in the table's own
    // orientation of it).
    TChessboard& board = *m_pWindow->DisplayedBoard();
    uint8_t before[64];
    std::memcpy(before, board.m_squares, 64);
    m_pWindow->OnCommand(ID_NEXT_POSITION_OF_TYPE);
    EXPECT_NE(std::memcmp(before, board.m_squares, 64), 0);
    EXPECT_TRUE(Contains(status(), "index of this position")) << status();
    m_pWindow->OnCommand(ID_PREVIOUS_POSITION_OF_TYPE);
    EXPECT_EQ(status(), info);

    // The longest-mate walk shows its place on the status line, and the moves
    // taken back from the position shown before no longer follow.
    m_pWindow->RedoLists().Push(1, {PackMove(1, 9), ""});
    m_pWindow->OnCommand(ID_MAX_MATE_NEXT);
    EXPECT_EQ(status().rfind("#10 (1/", 0), 0u) << status();
    EXPECT_TRUE(m_pWindow->RedoLists().IsEmpty(1));
    EXPECT_EQ(Script().asked.size(), nAsked);

    // Blanks around a pasted index are dropped: the index of the position
    // shown brings the board back to it after a step away.
    m_pWindow->OnCommand(ID_POSITION_INFO);
    const std::string shown = status();
    const size_t at = shown.find(": ");
    ASSERT_NE(at, std::string::npos) << shown;
    const std::string index = shown.substr(at + 2, shown.size() - at - 3);
    std::memcpy(before, board.m_squares, 64);
    m_pWindow->OnCommand(ID_NEXT_POSITION_OF_TYPE);
    ASSERT_NE(std::memcmp(before, board.m_squares, 64), 0);
    QGuiApplication::clipboard()->setText(QString::fromStdString(" " + index + " "));
    m_pWindow->OnCommand(ID_PASTE_POSITION_BY_INDEX);
    EXPECT_EQ(Script().asked.size(), nAsked) << lastAsked();
    EXPECT_EQ(std::memcmp(before, board.m_squares, 64), 0) << index;

    QGuiApplication::clipboard()->setText("12a");
    m_pWindow->OnCommand(ID_PASTE_POSITION_BY_INDEX);
    EXPECT_EQ(lastAsked(), "Expected a integer number");
    // A picture alone holds no index: the user is told, the board stays.
    QGuiApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB32));
    std::memcpy(before, board.m_squares, 64);
    m_pWindow->OnCommand(ID_PASTE_POSITION_BY_INDEX);
    EXPECT_EQ(lastAsked(), "No text data in clipboard");
    EXPECT_EQ(std::memcmp(before, board.m_squares, 64), 0);

    TGlobalRegisterManager::Instance().ReleaseAll(false);
}

// A table made on three threads reports where its levels stand from the
// command's thread, the first time at once: the level's mate length and
// phase, the share done and the sub-types' longest mate, as the status shows.
TEST_F(WindowTest, TheGenerationReportsTheNumbersOfItsStatusLine)
{
    TPrecalculateRun run;
    run.m_types = {"R"};
    run.m_nThreads = 3;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<TPrecalcProgress> reports;
    std::vector<std::string> texts;
    run.m_tick = [&](const TPrecalcProgress& p) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        reports.push_back(p);
        texts.push_back(PrecalcProgressText(p, 0, 0));
    };
    ASSERT_EQ(RunPrecalculation(run), "");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(texts.front(), "TR=0MB Searching for #1 (of at least #1) : 0.00%");
    for (const TPrecalcProgress& p : reports) {
        // Byte mode closes the table with level 255, which reads as #128.
        EXPECT_TRUE((p.m_nMate >= 1 && p.m_nMate <= 17) || p.m_nMate == 128) << p.m_nMate;
        EXPECT_GE(p.m_dPercent, 0.0);
        EXPECT_LT(p.m_dPercent, 100.0);
        EXPECT_EQ(p.m_nAtLeast, 1) << "no sub-type of R mates";
    }
    TGlobalRegisterManager::Instance().ReleaseAll(false);
}

// A generation on one thread may hold the window's thread, which then
// answers its queued work at each report; on more threads it is left alone.
TEST_F(WindowTest, TheGenerationsReportLetsTheWindowAnswerOnOneThread)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_NE(problem, nullptr);
    const uint64_t threads = NumberOfThreads.load();
    for (const auto& [nThreads, bAnswered] : {std::pair{1u, true}, std::pair{4u, false}}) {
        NumberOfThreads.store(nThreads);
        bool bRan = false;
        PostToGui([&bRan] { bRan = true; });
        TPrecalcProgress progress;
        progress.m_nMate = 3;
        progress.m_nAtLeast = -1;
        m_pWindow->PrecalcProgressCallback(*problem, progress);
        EXPECT_EQ(bRan, bAnswered) << nThreads;
        QCoreApplication::processEvents();
        EXPECT_TRUE(bRan);
    }
    NumberOfThreads.store(threads);
}

} // namespace

// A pawn on its promotion square marks the single-queen form of a type: it
// is not generated, the run reports a failure and writes no table; two such
// pawns are refused before anything runs.
TEST_F(WindowTest, TheTableCommandRefusesPawnsOnPromotionSquares)
{
    const auto lastAsked = [] { return Script().asked.empty() ? std::string() : Script().asked.back(); };
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kf6, Qb1, Pa8\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    ASSERT_EQ(m_pWindow->CurrentProblem()->GetStartBoard()->m_squares[56], WHITE_PAWN);
    const size_t asked = Script().asked.size();
    m_pWindow->OnCommand(ID_PRECALCULATE_TYPE);
    EXPECT_EQ(Script().asked.size(), asked) << lastAsked();
    EXPECT_EQ(ProgressDisplay().Snapshot().sStatusText, "Failure");
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Precalc"));
    EXPECT_FALSE(m_pWindow->IsCurrentProblemSolving());

    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kf6, Qb1, Pa8, Pb8\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_PRECALCULATE_TYPE);
    EXPECT_EQ(lastAsked(), "Only positions with maximum one pawn on promotion square are supported");
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Precalc"));

    // Without such a pawn, material no table covers is refused before
    // anything runs as well.
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kb1, Qd1, Rh1, Rh2, Bc1, Nb3\n\tBlack: Ka8, a7, b7\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_PRECALCULATE_TYPE);
    EXPECT_EQ(lastAsked(),
              "Only positions with from 3 up to 6 pieces are handled (and positions consistent with SH_SINGLEQUEENMATE)");
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Precalc"));
    EXPECT_FALSE(m_pWindow->IsCurrentProblemSolving());
}

namespace {

// Ctrl+Shift+D names the heuristics in force for the board shown and tells
// whether the search would take the position as doubtful: a White that is
// mated never mates.
TEST_F(WindowTest, TheDoubtDiagnosticJudgesTheBoardShown)
{
    const struct {
        const char* file;
        const char* moves; // played before the diagnostic, or null
        const char* verdict;
    } cases[] = {
        {"UTF-8\n1 #2\n{\n\tWhite: Ka1, Rh8\n\tBlack: Kc3, Qb2\n}\n", nullptr, " Doubtful"},
        {ThreeProblems, nullptr, " No"},
        {ThreeProblems, "1.Qd1-d8", " No"}, // Black to move
    };
    for (const auto& c : cases) {
        WriteFile(m_File, c.file);
        if (m_pWindow)
            Reopen();
        else
            Open(m_File.string());
        if (c.moves != nullptr) {
            QGuiApplication::clipboard()->setText(c.moves);
            m_pWindow->OnCommand(ID_KEY_PASTE);
            ASSERT_EQ(m_pWindow->DisplayedBoard()->m_shPliesLeft % 2, 0) << c.moves;
        }
        Script().asked.clear();
        m_pWindow->OnCommand(ID_KEY_MATE_DOUBTFUL);
        ASSERT_EQ(Script().asked.size(), 1u) << c.file;
        const std::string& text = Script().asked[0];
        ASSERT_GE(text.size(), std::strlen(c.verdict));
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.verdict)), c.verdict) << text;
    }
}

} // namespace
