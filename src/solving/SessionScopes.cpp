#include "solving/SessionScopes.h"

#include "board/node/ChessException.h"
#include "problems/ChessProblem.h"
#include "problems/TextUtilities.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "solving/RegressionTest.h"
#include "solving/ResultReports.h"
#include "solving/SolveProblem.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"
#include "solving/SolvingHost.h"

void TSessionEnd::End()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    m_problem.m_bSolveIdle.store(1);
    const int32_t n = static_cast<int32_t>(m_problem.GetNumber());
    MarkProblemSolvingByNumber(false, n);
    SolvingHost().Refresh();
}

TBusyPeriod::TBusyPeriod(uint32_t nProblem) : m_nProblem(nProblem)
{
    SetBusyIndicator(1);
    SolvingHost().SetElapsedClock(m_nProblem, true);
}

TBusyPeriod::~TBusyPeriod()
{
    // A pause still in force ends with the period, so the counts balance.
    MarkPausedForAll(static_cast<int32_t>(m_nProblem), false);
    SolvingHost().SetElapsedClock(m_nProblem, false);
    SetBusyIndicator(0);
}

TPositionAnalysisScope::TPositionAnalysisScope(TChessProblem& problem, uint16_t wPlies) : m_problem(problem)
{
    // An analysis asks the heuristics dialog afresh.
    ForgetHeuristicsChoice();
    m_problem.m_bPrecalcMode.store(1);
    m_problem.m_wSearchPlies = wPlies;
}

TPositionAnalysisScope::~TPositionAnalysisScope()
{
    m_problem.m_bPrecalcMode.store(0);
    // A stop or a mate before the last depth leaves the flag set.
    m_problem.m_bSuppressProgress.store(0);
    m_problem.SaveSearchPlies();
}

std::string TFailureText::Narrow() const
{
    return m_bWide ? WideToAnsi(m_sWide) : m_sText;
}

TFailureText CurrentFailure()
{
    try {
        throw;
    } catch (const ChessException& e) {
        return {e.Message(), {}, false};
    } catch (const std::string& s) {
        return {s, {}, false};
    } catch (const char* s) {
        return {s ? s : "", {}, false};
    } catch (const std::wstring& s) {
        return {{}, s, true};
    } catch (const wchar_t* s) {
        return {{}, s ? s : L"", true};
    } catch (const std::exception& e) {
        return {e.what(), {}, false};
    } catch (...) {
        return {"Unknown failure of the solving thread.", {}, false};
    }
}

std::string CurrentFailureText()
{
    return CurrentFailure().Narrow();
}

void ReportSolveError(TChessProblem& problem, const TFailureText& failure, TSessionEnd* pSession)
{
    TSolvingHost& host = SolvingHost();
    const std::string text = failure.Narrow();
    host.SetStatusText("");
    if (g_bRegressionTestRunning.load()) {
        g_nRegressionFailures.fetch_add(1);
        AppendRegressionTestLog("Prob.#" + std::to_string(problem.m_nNumber) + " An error occurred: " + text + "\n");
    }
    // The problem may be solved again while its box is up.
    if (pSession)
        pSession->End();
    // The window shows another problem now: the report names this one.
    if (host.HasWindow() && host.DisplayedProblem() != &problem) {
        if (failure.m_bWide)
            ReportThreadErrorW(problem, failure.m_sWide);
        else
            ReportThreadError(problem, text);
        return;
    }
    host.ShowMessage("An error occurred", text, TMessageIcon::Warning);
}

TDefenceVerdictPhase::TDefenceVerdictPhase(TChessProblem& problem) : m_problem(problem)
{
    if (problem.m_TempRegister) {
        m_pKept = std::make_unique<TAggregatedTemporaryChessboardRegister>();
        const TChessboard* pStart = problem.GetStartBoard();
        m_pKept->SetHashTableSize(TemporaryRegisterHashSize(pStart ? pStart->m_shPliesAtRoot : problem.m_wPlies),
                                  true);
        problem.m_TempRegister->SwapContents(*m_pKept);
    }
    m_analysis.emplace(problem.m_bDefenceAnalysis, uint8_t{1});
}

TDefenceVerdictPhase::~TDefenceVerdictPhase()
{
    End();
}

void TDefenceVerdictPhase::End()
{
    if (m_pKept) {
        m_problem.m_TempRegister->SwapContents(*m_pKept);
        m_pKept.reset();
    }
    m_analysis.reset();
}
