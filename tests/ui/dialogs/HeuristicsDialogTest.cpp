// The heuristics dialog: what it shows of the root's heuristics, what it
// stores or refuses, and the prompt that opens it from a solving thread.
#include "ui/WindowFixture.h"

#include "board/node/SpecialHeuristics.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/runtime/SearchContext.h"
#include "board/node/Move.h"
#include "platform/Ticks.h"
#include "settings/Options.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemFile.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingHost.h"
#include "solving/SolveWatchdog.h"
#include "ui/state/CommandTable.h"
#include "ui/dialogs/HeuristicsDialog.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "ui/services/WindowServices.h"
#include "board/makers/HeurParams.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QToolTip>
#include <QLineEdit>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ui;
using namespace uitest;

namespace {

class HeuristicsDialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        LoadProblemText("UTF-8\n1 #9\n{\n FEN: 8/8/8/8/3k4/8/8/R6K\n}\n", "h.cp", m_collection);
        m_pProblem = m_collection.Find(1);
        m_pRoot = m_pProblem->GetStartBoard();
    }
    bool Checked(THeuristicsDialog& d, int id) { return dynamic_cast<QAbstractButton*>(d.Control(id))->isChecked(); }
    void Set(THeuristicsDialog& d, int id, bool bOn) { dynamic_cast<QAbstractButton*>(d.Control(id))->setChecked(bOn); }
    QLineEdit* Edit(THeuristicsDialog& d, int id) { return dynamic_cast<QLineEdit*>(d.Control(id)); }

    TProblemCollection m_collection;
    TChessProblem* m_pProblem = nullptr;
    TChessboard* m_pRoot = nullptr;
};

TEST_F(HeuristicsDialogTest, ShowsTheRootsChoice)
{
    TSolveState& st = SolveStateOf(*m_pRoot);
    m_pRoot->m_specialHeuristics = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE;
    st.m_bKeepKingOnTheEdgeStrict = 0;
    st.m_nFFMKind = 1;
    m_pProblem->m_shShortMateDepth = 13;
    THeuristicsDialog d(*m_pRoot, nullptr);
    EXPECT_TRUE(Checked(d, 1020));
    EXPECT_FALSE(Checked(d, 1010));
    EXPECT_TRUE(Checked(d, 1600));
    for (int id : {1601, 1602, 1603, 1604, 1605, 1611, 1612, 1614})
        EXPECT_FALSE(Checked(d, id)) << "kind 1 has no button: " << id;
    EXPECT_EQ(Edit(d, 1626)->text().toStdString(), "7");
    EXPECT_EQ(d.windowTitle().toStdString(), "Selection of heuristics");
    // The tip is wrapped to the tooltip's width: its words are read across
    // its lines.
    const std::string tip = d.Control(1600)->toolTip().replace('\n', ' ').toStdString();
    const std::string exceptions = "There is a set of predefined/built-in exceptions.";
    ASSERT_NE(tip.find(exceptions), std::string::npos);
    EXPECT_NE(tip.find("long mate problems", tip.find(exceptions)), std::string::npos)
        << "the forced-mate tip also says where the heuristics helps";
    SaveGrab(d.grab().toImage(), "heuristics_dialog");

    m_pProblem->m_shShortMateDepth = -1;
    THeuristicsDialog none(*m_pRoot, nullptr);
    EXPECT_TRUE(Edit(none, 1626)->text().isEmpty());
}

// The groups are stored one by one: a refused group keeps what the groups
// before it stored and stores nothing after it.
TEST_F(HeuristicsDialogTest, ARefusalKeepsTheGroupsBeforeIt)
{
    m_pRoot->m_specialHeuristics = SH_3MOVESTOMATE;
    THeuristicsDialog d(*m_pRoot, nullptr);
    Set(d, 1050, true);
    Set(d, 1600, true);
    Set(d, 1360, true);
    // The sea snake's three required squares are empty: each is told.
    EXPECT_FALSE(d.Validate());
    ASSERT_EQ(Script().asked.size(), 3u);
    EXPECT_EQ(Script().asked[0], "Invalid piece (Sea snake - approach square)");
    EXPECT_TRUE(m_pRoot->m_specialHeuristics & SH_AREKINGSNEAR) << "stored before the sea snake";
    EXPECT_FALSE(m_pRoot->m_specialHeuristics & SH_FINDFORCEDMATE) << "the forced mate comes after it";
    Set(d, 1360, false);
    Edit(d, 1626)->setText("17");
    EXPECT_FALSE(d.Validate());
    EXPECT_EQ(Script().asked.back(), "Value of depth for quicker mate is out of range.");
    Edit(d, 1626)->setText("16");
    Set(d, 1611, true); // FFM #3
    ASSERT_TRUE(d.Validate());
    EXPECT_EQ(m_pRoot->m_specialHeuristics, SH_3MOVESTOMATE | SH_AREKINGSNEAR | SH_FINDFORCEDMATE);
    EXPECT_EQ(m_pProblem->m_shShortMateDepth, 31);
    // The search reads the depth stored: the first forced-mate run takes
    // the group that bounds its pre-searches by it.
    EXPECT_EQ(ChooseFirstFFMVariant(*m_pRoot, TFFMLog::Off).m_depth, TFFMDepthGroup::Unlimited);
    EXPECT_EQ(SolveStateOf(*m_pRoot).m_nFFMKind, 7);
    EXPECT_EQ(m_pRoot->m_heurParams, ComputeHeurParams(*m_pRoot));

    // "Enable heur.fallback" shows the switch and stores it.
    SolveStateOf(*m_pRoot).m_bEnableHeurFallback = 1;
    THeuristicsDialog fallback(*m_pRoot, nullptr);
    EXPECT_TRUE(Checked(fallback, 1609));
    Set(fallback, 1609, false);
    ASSERT_TRUE(fallback.Validate());
    EXPECT_EQ(SolveStateOf(*m_pRoot).m_bEnableHeurFallback, 0);

    // Nothing chosen: the final pass at once, and no preview.
    for (int id : {1600, 1180, 1050})
        Set(d, id, false);
    ASSERT_TRUE(d.Validate());
    EXPECT_EQ(m_pRoot->m_specialHeuristics, 0u);
    EXPECT_EQ(m_pRoot->m_passState, PASS_FINAL);
    EXPECT_EQ(d.RelaxationPreview(), "No heuristics selected.");
}

// "Show" takes the solve's own relaxation steps on the board: it is left as
// the last step made it, and only the count of steps goes back.
TEST_F(HeuristicsDialogTest, ThePreviewLeavesTheBoardAsItsLastStepMadeIt)
{
    m_pRoot->m_specialHeuristics = SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR;
    THeuristicsDialog d(*m_pRoot, nullptr);
    ASSERT_TRUE(d.Validate());
    const uint32_t chosen = m_pRoot->m_specialHeuristics;
    const uint8_t steps = SolveStateOf(*m_pRoot).m_nRelaxationStep;
    const std::string text = d.RelaxationPreview();
    ASSERT_NE(text.find("\n\nPass 1b: "), std::string::npos) << text;
    EXPECT_NE(m_pRoot->m_specialHeuristics, chosen) << text;
    EXPECT_EQ(SolveStateOf(*m_pRoot).m_nRelaxationStep, steps);
}

// The prompt runs on the solving thread and waits for the dialog on the
// window's thread; asked once, it does not ask again; Escape cancels.
TEST_F(HeuristicsDialogTest, ThePromptWaitsForTheDialogOnTheWindowsThread)
{
    m_pRoot->m_specialHeuristics = SH_3MOVESTOMATE;
    Script().dialog = [this](QDialog& dialog) {
        auto& d = static_cast<THeuristicsDialog&>(dialog);
        Set(d, 1050, true);
        return d.Validate() ? static_cast<int>(QDialog::Accepted) : static_cast<int>(QDialog::Rejected);
    };
    PromptHeuristics.store(false);
    PromptHeuristicsOnce.store(true);
    std::atomic<int> answer{-1};
    std::thread solving([&] { answer.store(PromptForHeuristics(*m_pProblem, *m_pRoot) ? 1 : 0); });
    EXPECT_TRUE(WaitFor([&] { return answer.load() != -1; }));
    solving.join();
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(m_pRoot->m_specialHeuristics, SH_3MOVESTOMATE | SH_AREKINGSNEAR);
    EXPECT_FALSE(PromptHeuristicsOnce.load());

    Script().dialog = nullptr;
    EXPECT_TRUE(PromptForHeuristics(*m_pProblem, *m_pRoot)) << "not asked again";
    // Asked again in the same solving, the choice made is taken without the
    // dialog; a new solving forgets it.
    PromptHeuristicsOnce.store(true);
    m_pRoot->m_specialHeuristics = 0;
    EXPECT_TRUE(PromptForHeuristics(*m_pProblem, *m_pRoot));
    EXPECT_EQ(m_pRoot->m_specialHeuristics, SH_3MOVESTOMATE | SH_AREKINGSNEAR);
    ForgetHeuristicsChoice();
    PromptHeuristicsOnce.store(true);
    answer.store(-1);
    std::thread cancelled([&] { answer.store(PromptForHeuristics(*m_pProblem, *m_pRoot) ? 1 : 0); });
    EXPECT_TRUE(WaitFor([&] { return answer.load() != -1; }));
    cancelled.join();
    EXPECT_EQ(answer.load(), 0);
}

// Every tip keeps its text and is broken at blanks into lines no wider than
// 750 pixels in the tooltip font; a one-line tip wider than that (1010) wraps.
TEST_F(HeuristicsDialogTest, LongTipsWrapAtTheMaximumTipWidth)
{
    THeuristicsDialog d(*m_pRoot, nullptr);
    const QFontMetrics metrics(QToolTip::font());
    const QString wide = QString::fromUtf8(HeuristicsToolTip(1010));
    ASSERT_GT(metrics.horizontalAdvance(wide), 750) << "the case needs a tip wider than the limit";
    EXPECT_GT(d.Control(1010)->toolTip().count('\n'), 0);
    for (const int id : HeuristicsToolTipIds()) {
        const QString shown = d.Control(id)->toolTip();
        const QString text = QString::fromUtf8(HeuristicsToolTip(id));
        EXPECT_EQ(shown.size(), text.size()) << id;
        EXPECT_EQ(QString(shown).replace('\n', ' '), QString(text).replace('\n', ' ')) << id;
        for (const QString& line : shown.split('\n'))
            EXPECT_TRUE(metrics.horizontalAdvance(line) <= 750 || !line.trimmed().contains(' '))
                << id << ": " << line.toStdString();
        // A tip that fits keeps its own lines.
        bool bFits = true;
        for (const QString& line : text.split('\n'))
            bFits = bFits && metrics.horizontalAdvance(line) <= 750;
        if (bFits)
            EXPECT_EQ(shown, text) << id;
    }
}

// OK and Cancel each add the time the dialog has been open to the total kept
// before (an earlier prompt's time is not lost), a refused OK and the OK
// after it count that time once, and the problem is no longer marked open
// from the first OK on, a refused one too.
TEST_F(HeuristicsDialogTest, OkAndCancelAddTheOpenTimeAndEndTheOpenMark)
{
    constexpr uint64_t kBefore = 100000;
    for (const int button : {1, 2}) {
        ForgetHeuristicsChoice();
        m_pRoot->m_specialHeuristics = SH_3MOVESTOMATE;
        g_nHeuristicsDialogMs.store(kBefore);
        bool bOpenBefore = false, bOpenAfterRefusal = true, bVisibleAfterRefusal = false;
        uint64_t nMsAfterRefusal = 0;
        Script().dialog = [&](QDialog& dialog) {
            auto& d = static_cast<THeuristicsDialog&>(dialog);
            dialog.show();
            bOpenBefore = m_pProblem->m_bHeuristicsDialogOpen.load() != 0;
            if (button == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                Edit(d, 1626)->setText("17");
                dynamic_cast<QAbstractButton*>(d.Control(1))->click();
                bVisibleAfterRefusal = d.isVisible();
                bOpenAfterRefusal = m_pProblem->m_bHeuristicsDialogOpen.load() != 0;
                nMsAfterRefusal = g_nHeuristicsDialogMs.load();
                Edit(d, 1626)->setText("");
            }
            dynamic_cast<QAbstractButton*>(d.Control(button))->click();
            return d.result();
        };
        PromptHeuristicsOnce.store(true);
        std::atomic<int> answer{-1};
        const uint64_t t0 = platform::GetTickCount64();
        std::thread solving([&] { answer.store(PromptForHeuristics(*m_pProblem, *m_pRoot) ? 1 : 0); });
        EXPECT_TRUE(WaitFor([&] { return answer.load() != -1; }));
        solving.join();
        const uint64_t nWall = platform::GetTickCount64() - t0;
        EXPECT_EQ(answer.load(), button == 1 ? 1 : 0);
        EXPECT_TRUE(bOpenBefore) << button;
        EXPECT_EQ(m_pProblem->m_bHeuristicsDialogOpen.load(), 0) << button;
        const uint64_t nAfter = g_nHeuristicsDialogMs.load();
        EXPECT_GE(nAfter, kBefore) << button;
        // At most the time the prompt took, with a tick of rounding.
        EXPECT_LE(nAfter - kBefore, nWall + 2) << button;
        if (button == 1) {
            EXPECT_TRUE(bVisibleAfterRefusal);
            EXPECT_FALSE(bOpenAfterRefusal);
            EXPECT_GE(nMsAfterRefusal, kBefore + 140);
            EXPECT_GE(nAfter, nMsAfterRefusal);
        }
    }
    Script().dialog = nullptr;
    g_nHeuristicsDialogMs.store(0);
}

// While the dialog is open the problem's clock and the busy indicator stand
// still; both go on when it closes.
TEST_F(HeuristicsDialogTest, TheClockAndTheBusyIndicatorWaitForTheDialog)
{
    Open(m_File.string()); // the window's clocks and indicator
    ForgetHeuristicsChoice();
    TSolvingHost& host = SolvingHost();
    const uint32_t n = m_pProblem->GetNumber();
    SetBusyIndicator(1);
    host.SetElapsedClock(n, true);
    ASSERT_TRUE(host.IsElapsedClockRunning(n));
    bool bBusyInDialog = true, bClockInDialog = true, bMarkedOpen = false;
    Script().dialog = [&](QDialog&) {
        bBusyInDialog = BusyCount() != 0;
        bClockInDialog = host.IsElapsedClockRunning(n);
        bMarkedOpen = m_pProblem->m_bHeuristicsDialogOpen.load() != 0;
        return static_cast<int>(QDialog::Rejected);
    };
    PromptHeuristicsOnce.store(true);
    std::atomic<int> answer{-1};
    std::thread solving([&] { answer.store(PromptForHeuristics(*m_pProblem, *m_pRoot) ? 1 : 0); });
    EXPECT_TRUE(WaitFor([&] { return answer.load() != -1; }));
    solving.join();
    EXPECT_FALSE(bBusyInDialog);
    EXPECT_FALSE(bClockInDialog);
    // The solve's time limit waits for the dialog too.
    EXPECT_TRUE(bMarkedOpen);
    EXPECT_EQ(m_pProblem->m_bHeuristicsDialogOpen.load(), 0);
    EXPECT_EQ(BusyCount(), 1);
    EXPECT_TRUE(host.IsElapsedClockRunning(n));
    host.SetElapsedClock(n, false);
    SetBusyIndicator(0);
}

} // namespace

namespace {

// Only the commands that say so ask for the dialog before the solve; Ctrl
// held while a menu item runs is no request.
TEST_F(HeuristicsDialogTest, TheSolveCommandsThatAskForTheDialog)
{
    Open(m_File.string());
    InstallSolvingEntryPoints({[](TChessProblem&, TChessboard*, bool, TSolveKind) { return false; },
                               [](TChessProblem& p) { p.Cancel(); }, [] { return 0; }});
    PromptHeuristicsOnce.store(false);
    m_pWindow->OnCommand(ID_SOLVE);
    m_pWindow->OnCommand(ID_KEY_SOLVE_ALL);
    EXPECT_FALSE(PromptHeuristicsOnce.load());
    m_pWindow->OnCommand(ID_KEY_SOLVE_PROMPT);
    EXPECT_TRUE(PromptHeuristicsOnce.exchange(false));
    TWindowServices services = WindowServices();
    services.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    SetWindowServices(services);
    m_pWindow->OnCommand(ID_SOLVE);
    m_pWindow->OnCommand(ID_SOLVE_ALL);
    EXPECT_FALSE(PromptHeuristicsOnce.exchange(false));
    m_pWindow->OnCommand(ID_KEY_SOLVE_ALL_PROMPT);
    EXPECT_TRUE(PromptHeuristicsOnce.exchange(false));
}

} // namespace

namespace {

// A position for every field: the white bishop a1 pins the black knight d4
// (on the long diagonal) against the king h8; black pawns c7 and e7.
class HeuristicsRoundTripTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        LoadProblemText("UTF-8\n1 #9\n{\n FEN: 7k/2p1p3/8/8/3n4/8/8/B6K\n}\n", "h.cp", m_collection);
        m_pProblem = m_collection.Find(1);
        m_pRoot = m_pProblem->GetStartBoard();
    }
    // Every setting the dialog shows, away from its default.
    void SetEverySetting(uint32_t mask)
    {
        TSolveState& st = SolveStateOf(*m_pRoot);
        m_pRoot->m_specialHeuristics = mask;
        st.m_bKeepKingOnTheEdgeStrict = 1;
        st.m_bKeepKingAlmostStrict = 1;
        st.m_bEdgeInclCorner = 1;
        st.m_bExtEdgeMoveUnlessOnEdge = 1;
        st.m_nKingNearCornerParam = -2;
        st.m_bStrictSurround = 1;
        st.m_bRelaxOnAdvancedPawn = 1;
        st.m_nRelaxOnCaptures = 3;
        st.m_bRelaxCountPawns = 1;
        st.m_shDeferCheckMoves = 2;
        st.m_bRelaxExtEdgeOnly = 1;
        st.m_bSkipDeferCheck = 1;
        st.m_bAutoRelaxHeuristics = 1;
        st.m_nDontLoseFiguresPawns = 2;
        st.m_sqMainDiagonal = 27; // d4
        st.m_bDontLetPromotedStrict = 1;
        st.m_guardedFigures.m_nCount = 2;
        st.m_guardedFigures.m_rootSquares[0] = 50; // c7
        st.m_guardedFigures.m_rootSquares[1] = 52; // e7
        st.m_bCanApplyDlfuDynamically = 0;
        st.m_keyFigure = {0, 27, 0}; // a1, pinning d4
        st.m_bLetRelaxHeuristics = 0;
        st.m_bEnableHeurFallback = 1;
        st.m_bPassWithoutHeuristicsAllowed = 0;
        st.m_nFFMKind = 7;
        st.m_byFFMRelaxLimit = 2;
        st.m_bFFMAddCaptures = 0;
        st.m_byVerifyHeuristics = 255;
        st.m_bFFMInitialEdgePass = 1;
        st.m_bFFMCycleTwice = 1;
        st.m_SeaSnake.m_sqSeaSnakeFrom = 46;    // g6
        st.m_SeaSnake.m_sqSeaSnakeTo = 28;      // e4
        st.m_SeaSnake.m_sqKeyFigure = 27;       // d4
        st.m_SeaSnake.m_sqKeyFigureTarget = 42; // c6
        m_pProblem->m_byKeyLineFile = 4;
        m_pProblem->m_wKeyDiagonal = static_cast<uint16_t>(0 | (63 << 8));
        m_pProblem->m_shShortMateDepth = 13;
        m_pProblem->StoreFirstMoveEntry(*m_pRoot, PackMove(7, 15), {}); // Kh1-h2
        m_pProblem->StoreFirstMoveEntry(*m_pRoot, PackMove(7, 6), {});  // Kh1-g1
    }
    TProblemCollection m_collection;
    TChessProblem* m_pProblem = nullptr;
    TChessboard* m_pRoot = nullptr;
};

// What the controls show of a state, and what OK stores from them: shown
// and stored again unchanged, every field of the dialog comes back.
TEST_F(HeuristicsRoundTripTest, EveryFieldComesBackThroughTheDialog)
{
    const uint32_t common = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGNEARCORNER |
                            SH_ASSERTBLACKKINGSURROUNDED | SH_SWEEPINGWHITEROOK | SH_DONTRECEDEBLACKKING |
                            SH_AREKINGSNEAR | SH_SAVEQUEENROOK | SH_DONTLOSEANYFIGURES | SH_DONTLEAVEMAINDIAGONAL |
                            SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETBLACKQUEENCHECKTWICE | SH_DONTLETFIGUREUNBLOCK |
                            SH_REDUCTIONTOGLOBREGPOS | SH_3MOVESTOMATE | SH_SINGLEQUEENMATE | SH_SKIPWORSTWHITEMOVES |
                            SH_ONECOLORPLAYPOSSIBLE | SH_KEYWHITEFIGURE | SH_KEYLINE | SH_KEYDIAGONAL | SH_ZUGZWANG |
                            SH_CAPTUREKNIGHT | SH_KEYSQUARE;
    // The forced mate and the sea snake exclude each other: one case each.
    for (const uint32_t mask : {common | SH_FINDFORCEDMATE, common | SH_SEASNAKE}) {
        SCOPED_TRACE(mask);
        SetEverySetting(mask);
        const TSolveState before = SolveStateOf(*m_pRoot);
        const TFirstMoveMap mapBefore = *m_pProblem->m_pFirstMoveMap;
        THeuristicsDialog d(*m_pRoot, nullptr);
        d.show();
        // A few of the texts as the user reads them.
        EXPECT_EQ(static_cast<QLineEdit*>(d.Control(1042))->text(), "2");
        EXPECT_FALSE(static_cast<QAbstractButton*>(d.Control(1043))->isChecked());
        EXPECT_EQ(static_cast<QLineEdit*>(d.Control(1091))->text(), "d4");
        EXPECT_EQ(static_cast<QLineEdit*>(d.Control(1132))->text(), "e7");
        EXPECT_EQ(static_cast<QLineEdit*>(d.Control(1200))->text(), "A1");
        EXPECT_EQ(static_cast<QLineEdit*>(d.Control(1310))->text(), "E");
        EXPECT_EQ(static_cast<QLineEdit*>(d.Control(1626))->text(), "7");
        if (mask & SH_FINDFORCEDMATE) {
            SaveGrab(d.grab().toImage(), "heuristics_dialog_full");
            auto* tabs = d.findChild<QTabWidget*>();
            tabs->setCurrentIndex(1);
            SaveGrab(d.grab().toImage(), "heuristics_dialog_forced_mate");
            // The dialog fits a 1,366 x 768 screen with its frame.
            EXPECT_LE(d.sizeHint().height(), 700);
            EXPECT_LE(d.sizeHint().width(), 1300);
        }
        Script().asked.clear();
        ASSERT_TRUE(d.Validate()) << (Script().asked.empty() ? "" : Script().asked.back());
        const TSolveState& after = SolveStateOf(*m_pRoot);
        EXPECT_EQ(m_pRoot->m_specialHeuristics, mask);
        EXPECT_EQ(m_pRoot->m_heurParams, ComputeHeurParams(*m_pRoot));
        EXPECT_EQ(after.m_bKeepKingOnTheEdgeStrict, before.m_bKeepKingOnTheEdgeStrict);
        EXPECT_EQ(after.m_bKeepKingAlmostStrict, before.m_bKeepKingAlmostStrict);
        EXPECT_EQ(after.m_bEdgeInclCorner, before.m_bEdgeInclCorner);
        EXPECT_EQ(after.m_bExtEdgeMoveUnlessOnEdge, before.m_bExtEdgeMoveUnlessOnEdge);
        EXPECT_EQ(after.m_nKingNearCornerParam, before.m_nKingNearCornerParam);
        EXPECT_EQ(after.m_bStrictSurround, before.m_bStrictSurround);
        EXPECT_EQ(after.m_bRelaxOnAdvancedPawn, before.m_bRelaxOnAdvancedPawn);
        EXPECT_EQ(after.m_nRelaxOnCaptures, before.m_nRelaxOnCaptures);
        EXPECT_EQ(after.m_bRelaxCountPawns, before.m_bRelaxCountPawns);
        EXPECT_EQ(after.m_shDeferCheckMoves, before.m_shDeferCheckMoves);
        EXPECT_EQ(after.m_bRelaxExtEdgeOnly, before.m_bRelaxExtEdgeOnly);
        EXPECT_EQ(after.m_bSkipDeferCheck, before.m_bSkipDeferCheck);
        EXPECT_EQ(after.m_bAutoRelaxHeuristics, before.m_bAutoRelaxHeuristics);
        EXPECT_EQ(after.m_nDontLoseFiguresPawns, before.m_nDontLoseFiguresPawns);
        EXPECT_EQ(after.m_sqMainDiagonal, before.m_sqMainDiagonal);
        EXPECT_EQ(after.m_bDontLetPromotedStrict, before.m_bDontLetPromotedStrict);
        EXPECT_EQ(after.m_guardedFigures.m_nCount, 2);
        EXPECT_EQ(after.m_guardedFigures.m_rootSquares[0], 50);
        EXPECT_EQ(after.m_guardedFigures.m_rootSquares[1], 52);
        EXPECT_EQ(m_pRoot->m_dontLetFigureUnblockSquares[1], 52);
        EXPECT_EQ(after.m_bGuardedPawnAtRoot, 1);
        EXPECT_EQ(after.m_bGuardedListAtRoot, 1);
        EXPECT_EQ(after.m_bCanApplyDlfuDynamically, before.m_bCanApplyDlfuDynamically);
        EXPECT_EQ(after.m_keyFigure.m_sqKey, 0);
        EXPECT_EQ(after.m_keyFigure.m_sqBlocker, 27);
        EXPECT_EQ(after.m_keyFigure.m_bRook, 0);
        EXPECT_EQ(m_pProblem->m_byKeyLineFile, 4);
        EXPECT_EQ(m_pProblem->m_wKeyDiagonal, 63 << 8);
        EXPECT_EQ(m_pProblem->m_pFirstMoveMap->size(), mapBefore.size());
        EXPECT_EQ(after.m_bLetRelaxHeuristics, before.m_bLetRelaxHeuristics);
        EXPECT_EQ(after.m_bEnableHeurFallback, before.m_bEnableHeurFallback);
        EXPECT_EQ(after.m_bPassWithoutHeuristicsAllowed, before.m_bPassWithoutHeuristicsAllowed);
        EXPECT_EQ(after.m_bFFMAddCaptures, before.m_bFFMAddCaptures);
        EXPECT_EQ(after.m_byVerifyHeuristics, before.m_byVerifyHeuristics);
        EXPECT_EQ(after.m_bFFMInitialEdgePass, before.m_bFFMInitialEdgePass);
        EXPECT_EQ(after.m_bFFMCycleTwice, before.m_bFFMCycleTwice);
        EXPECT_EQ(m_pProblem->m_shShortMateDepth, 13);
        if (mask & SH_FINDFORCEDMATE) {
            EXPECT_EQ(after.m_nFFMKind, 7);
            EXPECT_EQ(after.m_byFFMRelaxLimit, 2);
            // The heuristics texts and the first run read what the dialog stored.
            EXPECT_EQ(GetSpecialHeuristicsText(SH_FINDFORCEDMATE, m_pRoot), "#3-Preliminary-Custom");
            EXPECT_EQ(after.GetVerifyHeuristics(), 1);
            // Relaxation is off: the forced mate's two relaxations are noted.
            ASSERT_EQ(Script().asked.size(), 1u);
            EXPECT_EQ(Script().asked[0].rfind("Note: relaxation of heuristics is off", 0), 0u);
        } else {
            EXPECT_EQ(after.m_SeaSnake.m_sqSeaSnakeFrom, 46);
            EXPECT_EQ(after.m_SeaSnake.m_sqSeaSnakeTo, 28);
            EXPECT_EQ(after.m_SeaSnake.m_sqKeyFigure, 27);
            EXPECT_EQ(after.m_SeaSnake.m_sqKeyFigureTarget, 42);
            EXPECT_EQ(after.m_bSeaSnakeRequested, 1);
            // No "only after" moves: the sea snake runs from the start.
            EXPECT_EQ(after.m_bSeaSnakeFromStart, 1);
        }
    }

    // Typed into the fields, the zugzwang moves and the "only after" moves
    // become the problem's.
    SetEverySetting(SH_ZUGZWANG | SH_SEASNAKE);
    m_pProblem->m_pFirstMoveMap->clear();
    SolveStateOf(*m_pRoot).m_bSeaSnakeFromStart = 0;
    THeuristicsDialog d(*m_pRoot, nullptr);
    static_cast<QLineEdit*>(d.Control(1371))->setText("Kh1-g2");
    static_cast<QLineEdit*>(d.Control(1377))->setText("Kh1-g1  Kh1-h2");
    ASSERT_TRUE(d.Validate());
    ASSERT_EQ(m_pProblem->m_pFirstMoveMap->size(), 1u);
    EXPECT_EQ(m_pProblem->m_pFirstMoveMap->begin()->first.m_to, 14);
    EXPECT_EQ(m_pProblem->m_setRestrictedMoves.size(), 2u);
    EXPECT_EQ(SolveStateOf(*m_pRoot).m_bSeaSnakeFromStart, 0);
}

// The square and move fields read as the dialog's rules say.
TEST_F(HeuristicsRoundTripTest, FieldParsersAcceptSquaresAndLegalMovesOnly)
{
    std::vector<std::string> told;
    auto tell = [&](const std::string& text) { told.push_back(text); };
    struct TCase {
        const char* text;
        bool bAllowEmpty;
        uint8_t expected;
    };
    const TCase cases[] = {{"e4", false, 28}, {"E4", false, 28}, {"Be4", false, 28}, {"  h8", false, 63},
                           {"", true, 255},   {"", false, 254},  {"e", false, 254},  {"e9", false, 254},
                           {"i1", false, 254}, {"e4e5", false, 254},
                           // A piece letter outside ASCII is one character.
                           {"\u0421e4", false, 28}, {"\u0104a1", false, 0}, {"\u0421\u04214", false, 254}};
    for (const TCase& c : cases)
        EXPECT_EQ(ParseHeuristicPieceField(c.text, "Key white figure", c.bAllowEmpty, tell), c.expected) << c.text;
    EXPECT_EQ(told.size(), 6u);
    EXPECT_EQ(told[0], "Invalid piece (Key white figure)");

    std::vector<TMove> moves;
    told.clear();
    EXPECT_EQ(ParseHeuristicMoveField("", *m_pRoot, moves, tell), 0xFFFF);
    EXPECT_EQ(ParseHeuristicMoveField("Kh1-g1   Ba1-b2", *m_pRoot, moves, tell), 2);
    EXPECT_EQ(ParseHeuristicMoveField("Kh1-h3", *m_pRoot, moves, tell), 0xFFFE);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Invalid move: \nSea snake: Only after\"");
    // Only the space separates moves: a tab leaves one token that is no move.
    EXPECT_EQ(ParseHeuristicMoveField("Kh1-g1\tBa1-b2", *m_pRoot, moves, tell), 0xFFFE);
    EXPECT_EQ(told.size(), 2u);
}

// The key white figure's rules: a bishop, rook or queen with a black man on
// its line to the king.
TEST_F(HeuristicsRoundTripTest, TheKeyWhiteFigureNeedsAPinnedMan)
{
    THeuristicsDialog d(*m_pRoot, nullptr);
    static_cast<QAbstractButton*>(d.Control(1190))->setChecked(true);
    for (const auto& [text, bOk] : {std::pair{"a1", true}, std::pair{"h1", false}, std::pair{"", false}}) {
        static_cast<QLineEdit*>(d.Control(1200))->setText(text);
        Script().asked.clear();
        EXPECT_EQ(d.Validate(), bOk) << text;
    }
    static_cast<QLineEdit*>(d.Control(1200))->setText("h1");
    Script().asked.clear();
    d.Validate();
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0], "Invalid key white figure");
}

} // namespace
