// The phases of a hybrid brute-force run: what the heuristical phase leaves
// for the brute-force one.
#include <gtest/gtest.h>

#include "SolvingFixtures.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"
#include "solving/ScopedRestore.h"
#include "solving/SolvingCommands.h"
#include "solving/SolvingHost.h"
#include "solving/SolvingThread.h"

using namespace solving_test;

namespace {

// Notes, when the display is reset between the phases, what the problem's
// register still holds of the heuristical phase.
class TPhaseWatch : public TSolvingHost {
public:
    explicit TPhaseWatch(TChessProblem& problem) : m_problem(problem) { InstallSolvingHost(this); }
    ~TPhaseWatch() override { InstallSolvingHost(nullptr); }
    void ResetProgressThreads(uint32_t nProblem) override
    {
        m_resets.push_back(nProblem);
        m_nSubRegisters = m_problem.m_TempRegister->m_subregisters.size();
        m_nUseCounts = m_problem.m_TempRegister->m_doubtCounts.size();
        m_nElements = m_problem.m_TempRegister->m_nSubregisterElements.load();
    }

    TChessProblem& m_problem;
    std::vector<uint32_t> m_resets;
    size_t m_nSubRegisters = 99, m_nUseCounts = 99;
    uint32_t m_nElements = 99;
};

} // namespace

// The brute-force phase starts without the heuristics' sub-registers and
// their use counts, though the register itself is kept, and with the
// progress display's threads of the problem reset.
TEST(BruteForcePhases, TheHeuristicsSubRegistersAreDroppedBeforeTheBruteForcePhase)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n3 #2 HybridBruteForce\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    TChessProblem& problem = *collection.Find(3);
    problem.m_byRequestedThreads = 1;
    TChessboard& start = PreparedStart(collection, 3);
    TRestoreAtomicOnExit<bool> keep(ClearRegisterOnStartSolving, false);
    problem.m_TempRegister->InsertSection(5, start.m_squares, 0x20, 7, true);
    problem.m_TempRegister->AddDoubtfulUse(0x20, 7);
    ASSERT_FALSE(problem.m_TempRegister->m_subregisters.empty());

    TPhaseWatch watch(problem);
    const TMoveVector keys = SolveBruteForce(problem, SOLVING_NORMAL, {});
    EXPECT_GT(keys.Size(), 1u) << "every key of the brute-force phase";
    EXPECT_EQ(problem.m_byHybridPhase, 2);
    EXPECT_EQ(watch.m_resets, std::vector<uint32_t>{3});
    EXPECT_EQ(watch.m_nSubRegisters, 0u);
    EXPECT_EQ(watch.m_nUseCounts, 0u);
    EXPECT_EQ(watch.m_nElements, 0u);
}
