// The tablebase work of showing a board: a problem's first visit reads the
// answers kept for its position (emptying the cache only while no search
// may still ask it), and a shown board of at most seven men is looked up in
// the background, against a server of the test on the loopback address.
#include "ui/WindowFixture.h"

#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseCacheFiles.h"
#include "board/node/SpecialHeuristics.h"
#include "settings/Options.h"
#include "solving/TablebaseProbeStart.h"
#include "support/LoopbackHttpServer.h"
#include "ui/state/CommandTable.h"
#include "ui/dialogs/LineDialogs.h"
#include "ui/state/RedoLists.h"
#include "ui/services/WindowServices.h"
#include "ui/boardview/BoardInputSupport.h"
#include "solving/RunningSessions.h"
#include "registers/TemporaryRegister.h"

#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

using namespace ui;
using namespace uitest;

namespace {

// Problem 3 is the position of the answer below (three men); problem 2 has
// eight men, too many for the tablebase.
const char* const kProblems = "UTF-8\n"
                              "1 #2\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n"
                              "2 #3\n{\n\tWhite: Ke1, Qh5, Bc4, Nf3\n\tBlack: Ke8, Nb8, Pf7, d7\n}\n"
                              "3 #2\n{\n\tWhite: Kh1, Pa7\n\tBlack: Ka2\n}\n";
const char* const kFen = "8/P7/8/8/8/8/k7/7K w - - 0 1";
// The service whose answers the files keep; no request is made to it.
const std::string kService = "https://tablebase.example.org/";
const char* const kAnswer = R"({"checkmate":false,"category":"win","dtz":3,"dtm":19,
  "moves":[{"uci":"a7a8q","category":"loss","dtz":-2,"dtm":-18},
           {"uci":"h1g2","category":"blessed-loss","dtz":-300,"dtm":null}]})";

// An answer that holds for the position of kFen (the kept answers and the
// probe's are checked against it): every legal move, distances that agree.
const char* const kHoldingAnswer = R"({"category":"win","dtz":3,"dtm":19,
  "moves":[{"uci":"a7a8q","category":"loss","dtz":-2,"dtm":-18},
           {"uci":"a7a8r","category":"loss","dtz":-2,"dtm":-26},
           {"uci":"a7a8b","category":"draw","dtz":0,"dtm":null},
           {"uci":"a7a8n","category":"draw","dtz":0,"dtm":null},
           {"uci":"h1g1","category":"loss","dtz":-4,"dtm":-20},
           {"uci":"h1g2","category":"loss","dtz":-4,"dtm":-20},
           {"uci":"h1h2","category":"loss","dtz":-4,"dtm":-20}]})";

TTablebaseAnswer HoldingAnswer()
{
    TTablebaseAnswer a;
    EXPECT_TRUE(ParseTablebaseAnswer(kHoldingAnswer, a));
    return a;
}

std::string KeyOf(const std::string& fen)
{
    std::string key = fen;
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

TTablebaseAnswer Answer(int16_t dtm)
{
    TTablebaseAnswer a;
    a.m_result = 1;
    a.m_dtm = dtm;
    return a;
}

class TablebaseVisit : public BoardWindowTest {
protected:
    // The answers' files lie under the current folder, as the program's do.
    void SetUp() override
    {
        BoardWindowTest::SetUp();
        m_Previous = std::filesystem::current_path();
        std::filesystem::create_directories(m_Folder / "SavedTmpSyzygyData");
        std::filesystem::current_path(m_Folder);
        SetTablebaseAddress(kService);
    }
    void TearDown() override
    {
        SetTablebaseAddress("");
        ClearTablebaseCache();
        LichessLevels.store(1);
        BoardWindowTest::TearDown();
        std::filesystem::current_path(m_Previous);
    }
    std::filesystem::path m_Previous;
    const uint8_t* StartOf(uint32_t n) { return GetProgramCollection().Find(n)->GetStartBoard()->m_squares; }
    static bool Cached(const std::string& fen) { return FindTablebaseAnswer(fen).has_value(); }
    static bool ProbesEnded()
    {
        return WaitFor([] { return LichessPendingProbes.load() == 0; });
    }
};

TEST_F(TablebaseVisit, AFirstVisitReadsTheKeptAnswersAndSparesThoseASearchMayAsk)
{
    WriteFile(m_File, kProblems);
    Open(m_File.string(), false);
    const std::string other = "8/8/8/8/8/2k5/8/K6Q w - - 0 1";
    ASSERT_TRUE(WriteLichessCacheFile(kService, KeyOf(kFen), HoldingAnswer(), StartOf(3)));
    ASSERT_TRUE(WriteLichessCacheFile(kService, KeyOf(other), Answer(7), StartOf(2)));
    ClearTablebaseCache();

    // Eight men: the problem's file is not read.
    m_pWindow->GoToProblem(2, true, true, 1);
    EXPECT_FALSE(Cached(other));
    m_pWindow->GoToProblem(3, true, true, 1);
    EXPECT_TRUE(Cached(kFen));

    // The same problem shown again is no new visit: nothing is emptied.
    MergeTablebaseAnswer(KeyOf(other), Answer(7));
    m_pWindow->GoToProblem(3, true, true, 1);
    EXPECT_TRUE(Cached(other));

    // Nor is it when the problem's start position was changed meanwhile:
    // the visit is the problem's.
    {
        TChessboard* start = GetProgramCollection().Find(3)->GetStartBoard();
        start->m_squares[7] = EMPTY; // Kh1 to g1
        start->m_squares[6] = COLOR_WHITE | KIND_KING;
        start->CheckValidity(true);
        m_pWindow->GoToProblem(3, true, true, 1);
        EXPECT_TRUE(Cached(other));
        start->m_squares[6] = EMPTY;
        start->m_squares[7] = COLOR_WHITE | KIND_KING;
        start->CheckValidity(true);
    }

    // While another problem is solved the cache stays whole.
    SolvingProblems.Insert(2);
    m_pWindow->GoToProblem(1, true, true, 1);
    EXPECT_TRUE(Cached(other));
    SolvingProblems.Erase(2);

    // With no search left it is emptied, and the new problem's answers read.
    m_pWindow->GoToProblem(3, true, true, 1);
    EXPECT_FALSE(Cached(other));
    EXPECT_TRUE(Cached(kFen));

    // Tablebase levels off: no file is read.
    LichessLevels.store(-1);
    m_pWindow->GoToProblem(1, true, true, 1);
    m_pWindow->GoToProblem(3, true, true, 1);
    EXPECT_FALSE(Cached(kFen));
}

TEST_F(TablebaseVisit, TheProblemBoxLeavesTheWorkToTheProblemChosen)
{
    WriteFile(m_File, kProblems);
    Open(m_File.string(), false);
    ASSERT_TRUE(WriteLichessCacheFile(kService, KeyOf(kFen), HoldingAnswer(), StartOf(3)));
    ClearTablebaseCache();
    bool bReadWhileOpen = true;
    Script().dialog = [&](QDialog& d) {
        auto* combo = static_cast<QComboBox*>(ControlOf(d, 501));
        emit combo->highlighted(2); // the board follows the list to problem 3
        bReadWhileOpen = m_pWindow->CurrentNumber() != 3 || Cached(kFen);
        return static_cast<int>(QDialog::Rejected);
    };
    m_pWindow->OnCommand(ID_SELECT_PROBLEM_FROM_LIST);
    EXPECT_FALSE(bReadWhileOpen);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 3);
    EXPECT_TRUE(Cached(kFen)) << "the problem shown when the box closes gets its first visit";
}

TEST_F(TablebaseVisit, AShownBoardOfSevenMenOrFewerIsProbedInTheBackground)
{
    WriteFile(m_File, kProblems);
    Open(m_File.string());
    ASSERT_TRUE(ProbesEnded());
    testsupport::TLoopbackServer server(4);
    server.Answer(kHoldingAnswer);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 2000, 4096);

    m_pWindow->GoToProblem(3, true, true, 1);
    ASSERT_TRUE(WaitFor([] { return Cached(kFen); }));
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_NE(server.LastRequestLine().find("GET /standard?fen=8/P7/8/8/8/8/k7/7K_w_-_-"), std::string::npos)
        << server.LastRequestLine();
    ASSERT_TRUE(ProbesEnded());

    // Eight men are never asked for.
    m_pWindow->GoToProblem(2, true, true, 1);
    ASSERT_TRUE(ProbesEnded());
    EXPECT_EQ(server.RequestCount(), 1);
}

// Without a table for the position, the tablebase's cached answer gives the
// tabs and the details: the mate in moves from the plies, coloured as longer
// than the stipulation.
TEST_F(TablebaseVisit, ACachedAnswerGivesTheTabsWhereNoTableKnowsThePosition)
{
    WriteFile(m_File, kProblems);
    Open(m_File.string());
    ASSERT_TRUE(ProbesEnded());
    m_pWindow->GoToProblem(3, true, true, 1);
    ASSERT_TRUE(ProbesEnded());
    EXPECT_FALSE(m_pWindow->PaintState().bTabs) << "no answer yet";
    TTablebaseAnswer answer;
    ASSERT_TRUE(ParseTablebaseAnswer(kAnswer, answer));
    MergeTablebaseAnswer(KeyOf(kFen), answer);
    ASSERT_TRUE(m_pWindow->PaintState().bTabs);
    m_pWindow->OnCommand(ID_POSITION_DETAILS);
    const TBoardPaintState s = m_pWindow->PaintState();
    ASSERT_TRUE(s.bDetails);
    ASSERT_EQ(s.details.size(), 2u);
    EXPECT_EQ(s.details[0].sValue, "#10"); // 18 plies after the promotion
    EXPECT_EQ(s.details[0].nRgb, 0x333F8Au);
}

} // namespace

// A shown board of more than seven men is set up for the tables when it is a
// single-queen-mate pattern (White's queen against men that cannot move),
// and only then.
TEST_F(TablebaseVisit, AShownSingleQueenPatternIsMarkedForTheTables)
{
    const std::string problems = std::string(kProblems) +
                                 "4 #2\n{\n\tWhite: Ka1, Qd5\n\tBlack: Kh8, Bb1, Rc1, Bd1, Re1, Bf1, Rg1, Bh1, "
                                 "a2, c2, e2, g2\n}\n";
    WriteFile(m_File, problems);
    Open(m_File.string());
    for (const auto& [number, bPattern] : {std::pair{4, true}, std::pair{2, false}}) {
        m_pWindow->GoToProblem(number, true, true, 1);
        ASSERT_TRUE(ProbesEnded());
        TChessboard* board = m_pWindow->DisplayedBoard();
        ASSERT_NE(board, nullptr);
        // A paint may have come while the probes were awaited: the mark is
        // taken off, so that the paint below is the one that decides it.
        board->m_specialHeuristics &= ~SH_SINGLEQUEENMATE;
        (void)m_pWindow->PaintState();
        EXPECT_EQ((board->m_specialHeuristics & SH_SINGLEQUEENMATE) != 0, bPattern) << number;
    }
}

namespace {

// A position set up square by square is looked up when the setting-up ends.
// A walk of several moves forward or back asks the tablebase only for the
// position it ends on.
TEST_F(TablebaseVisit, AWalkOfSeveralMovesAsksOnlyWhereItEnds)
{
    WriteFile(m_File, kProblems);
    Open(m_File.string());
    ASSERT_TRUE(ProbesEnded());
    testsupport::TLoopbackServer server(8);
    server.Answer(kHoldingAnswer);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 2000, 4096);
    m_pWindow->GoToProblem(3, true, true, 1);
    ASSERT_TRUE(WaitFor([] { return Cached(kFen); }));
    ASSERT_TRUE(ProbesEnded());
    ASSERT_EQ(server.RequestCount(), 1);

    // The line Kh1-g1 Ka2-b2 Kg1-f1 waits in the redo list, its first move last.
    const auto sq = [](const char* name) { return static_cast<uint8_t>((name[0] - 'a') + 8 * (name[1] - '1')); };
    const char* const line[][3] = {{"g1", "f1", "Kg1-f1"}, {"a2", "b2", "Ka2-b2"}, {"h1", "g1", "Kh1-g1"}};
    for (const auto& m : line)
        m_pWindow->RedoLists().Push(3, TMadeMoveRecord{PackMove(sq(m[0]), sq(m[1])), m[2]});
    Grab();
    const TRectRecord& r = m_pWindow->View().Layout().redoArrow;
    const QPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QWidget& view = m_pWindow->View();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(view.mapToGlobal(p)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    ASSERT_EQ(m_pWindow->DisplayedBoard()->m_shPliesAtRoot - m_pWindow->DisplayedBoard()->m_shPliesLeft, 3);
    ASSERT_TRUE(ProbesEnded());
    EXPECT_EQ(server.RequestCount(), 2);
    EXPECT_NE(server.LastRequestLine().find("GET /standard?fen=8/P7/8/8/8/8/1k6/5K2_b_-_-"), std::string::npos)
        << server.LastRequestLine();

    // Back to the start, whose answer is kept: nothing more is asked.
    m_pWindow->GoToStartOfProblem(false, true);
    ASSERT_EQ(m_pWindow->DisplayedBoard(), GetProgramCollection().Find(3)->GetStartBoard());
    ASSERT_TRUE(ProbesEnded());
    EXPECT_EQ(server.RequestCount(), 2);
}

// A variant played up to a move from the menu of a branch mark is taken back
// to that move one board at a time, and each board it passes is looked up as
// it is shown.
TEST_F(TablebaseVisit, AVariantPlayedUpToAMoveAsksAtEveryBoardItTakesBack)
{
    WriteFile(m_File, "UTF-8\n1 #3\n//!VARIANTS\n//!{Main variant} Rb1-b2 a7-a6 Rb2-b3 a6-a5 Rb3-b8\n"
                      "//!{V2} Rb1-b2 a7-a5 Rb2-b3 a5-a4 Rb3-b8\n//!ENDVARIANTS\n"
                      "{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    ASSERT_TRUE(ProbesEnded());
    testsupport::TLoopbackServer server(8);
    server.Answer(kHoldingAnswer);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 2000, 4096);
    Drag(Centre(Sq("b1")), Centre(Sq("b2")));
    ASSERT_TRUE(ProbesEnded());
    const int nBefore = server.RequestCount();

    WindowServices().popupMenu = [](QMenu& menu, QPoint) -> QAction* {
        for (QAction* a : menu.actions())
            if (a->text().toStdString() == "1...a7-a6 (Main variant)")
                return a;
        return nullptr;
    };
    Grab();
    ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u);
    const TRectRecord mark = m_pWindow->View().Layout().variantMarks[0].first;
    Mouse(QEvent::MouseButtonPress, QPoint((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2), Qt::RightButton);
    const TChessboard* shown = m_pWindow->DisplayedBoard();
    ASSERT_EQ(shown->m_shPliesAtRoot - shown->m_shPliesLeft, 2);
    ASSERT_TRUE(ProbesEnded());
    // Played to its fifth half-move, back to the second: the fourth, the
    // third and the second board are shown on the way.
    EXPECT_EQ(server.RequestCount() - nBefore, 3);
}

TEST_F(TablebaseVisit, APositionSetUpIsProbedWhenTheSettingUpEnds)
{
    WriteFile(m_File, kProblems);
    Open(m_File.string());
    m_pWindow->GoToProblem(2, true, true, 1); // eight men: never asked for
    ASSERT_TRUE(ProbesEnded());
    testsupport::TLoopbackServer server(4);
    server.Answer(kHoldingAnswer);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 2000, 4096);

    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->IsPositionSettingMode());
    ASSERT_TRUE(ProbesEnded());
    EXPECT_EQ(server.RequestCount(), 0);
    // The men of problem 3 put in place of problem 2's, as the clicks do.
    TChessboard& start = *GetProgramCollection().Find(2)->GetStartBoard();
    std::memcpy(start.m_squares, StartOf(3), 64);
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_FALSE(m_pWindow->IsPositionSettingMode());
    ASSERT_TRUE(WaitFor([] { return Cached(kFen); }));
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_NE(server.LastRequestLine().find("GET /standard?fen=8/P7/8/8/8/8/k7/7K_w_-_-"), std::string::npos)
        << server.LastRequestLine();
    ASSERT_TRUE(ProbesEnded());
}


// A variant played through shows its last board without asking the
// tablebase for it: only a board the user goes to is looked up.
TEST_F(TablebaseVisit, APlayedVariantsEndIsNotProbed)
{
    WriteFile(m_File, kProblems);
    Open(m_File.string());
    ASSERT_TRUE(ProbesEnded());
    testsupport::TLoopbackServer server(8);
    server.Answer(kHoldingAnswer);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 2000, 4096);
    m_pWindow->GoToProblem(3, true, true, 1);
    ASSERT_TRUE(WaitFor([] { return Cached(kFen); }));
    ASSERT_TRUE(ProbesEnded());
    ASSERT_EQ(server.RequestCount(), 1);

    TVariant line;
    line.m_sName = "Line";
    line.m_Moves = {TVariantMove{PackMove(7, 6), "Kh1-g1", {}}, TVariantMove{PackMove(8, 9), "Ka2-b2", {}}};
    for (const bool bRestore : {false, true}) {
        ASSERT_TRUE(m_pWindow->PlayVariant(line, bRestore, true)) << bRestore;
        EXPECT_EQ(VariantPlaybackCount.load(), 0);
        const TChessboard* shown = m_pWindow->DisplayedBoard();
        EXPECT_EQ(shown->m_shPliesAtRoot - shown->m_shPliesLeft, bRestore ? 0 : 2) << bRestore;
        ASSERT_TRUE(ProbesEnded());
        EXPECT_EQ(server.RequestCount(), 1) << "restore " << bRestore << ": " << server.LastRequestLine();
    }
}


// The board shown while its problem is being solved is the solve's own: no
// probe reads it (the search probes the positions it needs itself).
TEST_F(TablebaseVisit, TheBoardOfASearchIsLeftToTheSearch)
{
    WriteFile(m_File, kProblems);
    Open(m_File.string());
    ASSERT_TRUE(ProbesEnded());
    testsupport::TLoopbackServer server(4);
    server.Answer(kHoldingAnswer);
    ASSERT_TRUE(SetTablebaseAddress(server.Address()));
    SetTablebaseLimits(1000, 2000, 4096);
    m_pWindow->GoToProblem(3, true, true, 1);
    ASSERT_TRUE(WaitFor([] { return Cached(kFen); }));
    ASSERT_TRUE(ProbesEnded());
    ASSERT_EQ(server.RequestCount(), 1);

    ClearTablebaseCache();
    TChessProblem* problem = GetProgramCollection().Find(3);
    SolvingProblems.Insert(3);
    ASSERT_TRUE(m_pWindow->IsCurrentProblemSolving());
    m_pWindow->ShowPreparedStart(problem, problem->GetStartBoard());
    SolvingProblems.Erase(3);
    ASSERT_TRUE(ProbesEnded());
    EXPECT_EQ(server.RequestCount(), 1) << "a board the solve owns is not read by a probe";
}

// A probe's answer repaints the window only for the position shown: the key
// agrees with the shown board's FEN up to its last '_'.
TEST(ProbeAnswerKey, MatchesTheShownPositionUpToItsLastField)
{
    const std::string key = "8/P7/8/8/8/8/k7/7K_w_-_-_0_64";
    const struct {
        const char* fen;
        bool bFor;
    } cases[] = {
        {"8/P7/8/8/8/8/k7/7K w - - 0 64", true},
        {"8/P7/8/8/8/8/k7/7K w - - 0 1", true},   // the move number is not the key's
        {"8/P7/8/8/8/8/k7/7K b - - 0 64", false}, // the same men, Black to move
        {"8/P7/8/8/8/8/1k6/7K w - - 0 64", false},
        {"8/P7/8/8/8/8/k7/7K w - - 3 64", false}, // another half-move count
        {"8/P7/8/8/8/8/k7/7K", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeKeyIsForFen(key, c.fen), c.bFor) << c.fen;
    EXPECT_TRUE(ProbeKeyIsForFen("8/P7/8/8/8/8/k7/7K", "8/P7/8/8/8/8/k7/7K w - - 0 1")) << "a key of one field";
}


// The solved-positions files are not read into a register that a running
// search is filling: reading them starts the register afresh, and the
// positions the search has proved so far would be lost to it and to the file
// it writes at its end.  The reading waits for a board shown after the search.
TEST_F(TablebaseVisit, TheSolvedPositionsFilesWaitUntilTheSearchEnds)
{
    WriteFile(m_File, kProblems);
    Open(m_File.string());
    m_pWindow->GoToProblem(3, true, true, 1);
    ASSERT_TRUE(ProbesEnded());
    TChessProblem* problem = GetProgramCollection().Find(3);
    ASSERT_TRUE(problem->m_Register);
    TChessboardRegister& reg = *problem->m_Register;
    const TMove move = PackMove(48, 56); // a7-a8
    reg.Insert(3, problem->GetStartBoard()->m_squares, true, &move, false);
    ASSERT_EQ(reg.FindOddDepth(3, problem->GetStartBoard()->m_squares), REGISTER_MATE);

    problem->m_bRegisterRootChanged.store(1);
    SolvingProblems.Insert(3);
    m_pWindow->ShowPreparedStart(problem, problem->GetStartBoard());
    SolvingProblems.Erase(3);
    EXPECT_EQ(reg.FindOddDepth(3, problem->GetStartBoard()->m_squares), REGISTER_MATE)
        << "the search's result is kept";
    EXPECT_EQ(problem->m_bRegisterRootChanged.load(), 1) << "the files are still to be read";
    ASSERT_TRUE(ProbesEnded());

    m_pWindow->ShowPreparedStart(problem, problem->GetStartBoard());
    EXPECT_EQ(problem->m_bRegisterRootChanged.load(), 0) << "read once the search is over";
    ASSERT_TRUE(ProbesEnded());
}

} // namespace
