// The heuristics dialog: what it shows of the root's heuristics, what it
// stores or refuses, and the prompt that opens it from a solving thread.
#include "WindowFixture.h"

#include "board/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "settings/Options.h"
#include "problems/ProblemFile.h"
#include "ui/CommandTable.h"
#include "ui/HeuristicsDialog.h"
#include "ui/WindowServices.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <atomic>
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
        m_pProblem->EnsureSearchContext();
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
    m_pProblem->m_shLFQMDepth = 13;
    THeuristicsDialog d(*m_pRoot, nullptr);
    EXPECT_TRUE(Checked(d, 1020));
    EXPECT_FALSE(Checked(d, 1010));
    EXPECT_TRUE(Checked(d, 1600));
    for (int id : {1601, 1602, 1603, 1604, 1605, 1611, 1612, 1614})
        EXPECT_FALSE(Checked(d, id)) << "kind 1 has no button: " << id;
    EXPECT_EQ(Edit(d, 1626)->text().toStdString(), "7");
    EXPECT_EQ(d.windowTitle().toStdString(), "Selection of heuristics");
    EXPECT_NE(d.Control(1600)->toolTip().toStdString().find("mate threat"), std::string::npos);
    SaveGrab(d.grab().toImage(), "heuristics_dialog");

    m_pProblem->m_shLFQMDepth = -1;
    THeuristicsDialog none(*m_pRoot, nullptr);
    EXPECT_TRUE(Edit(none, 1626)->text().isEmpty());
}

TEST_F(HeuristicsDialogTest, RefusedFieldsStoreNothingAcceptedOnesStoreAll)
{
    m_pRoot->m_specialHeuristics = SH_3MOVESTOMATE;
    THeuristicsDialog d(*m_pRoot, nullptr);
    Set(d, 1600, true);
    Set(d, 1360, true);
    EXPECT_FALSE(d.Validate());
    EXPECT_EQ(m_pRoot->m_specialHeuristics, SH_3MOVESTOMATE);
    Set(d, 1360, false);
    Edit(d, 1626)->setText("17");
    EXPECT_FALSE(d.Validate());
    EXPECT_EQ(Script().asked.size(), 2u);
    Edit(d, 1626)->setText("16");
    Set(d, 1611, true); // FFM #3
    ASSERT_TRUE(d.Validate());
    EXPECT_EQ(m_pRoot->m_specialHeuristics, SH_3MOVESTOMATE | SH_FINDFORCEDMATE);
    EXPECT_EQ(m_pProblem->m_shLFQMDepth, 31);
    EXPECT_EQ(SolveStateOf(*m_pRoot).m_nFFMKind, 7);
    EXPECT_EQ(m_pRoot->m_heurParams, m_pRoot->ComputeHeurParams());

    // "Enable heur.fallback" shows the switch and stores it.
    SolveStateOf(*m_pRoot).m_bEnableHeurFallback = 1;
    THeuristicsDialog fallback(*m_pRoot, nullptr);
    EXPECT_TRUE(Checked(fallback, 1609));
    Set(fallback, 1609, false);
    ASSERT_TRUE(fallback.Validate());
    EXPECT_EQ(SolveStateOf(*m_pRoot).m_bEnableHeurFallback, 0);

    // Nothing chosen: the final pass at once, and no preview.
    Set(d, 1600, false);
    Set(d, 1180, false);
    ASSERT_TRUE(d.Validate());
    EXPECT_EQ(m_pRoot->m_specialHeuristics, 0u);
    EXPECT_EQ(m_pRoot->m_passState, PASS_FINAL);
    EXPECT_EQ(d.RelaxationPreview(), "No heuristics selected.");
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
    PromptHeuristicsOnce.store(true);
    answer.store(-1);
    std::thread cancelled([&] { answer.store(PromptForHeuristics(*m_pProblem, *m_pRoot) ? 1 : 0); });
    EXPECT_TRUE(WaitFor([&] { return answer.load() != -1; }));
    cancelled.join();
    EXPECT_EQ(answer.load(), 0);
}

} // namespace

namespace {

// Only the commands that say so, or a solve command with Ctrl held, ask for
// the dialog before the solve.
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
    EXPECT_TRUE(PromptHeuristicsOnce.exchange(false));
}

} // namespace
