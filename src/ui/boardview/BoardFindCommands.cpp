// The find commands of the window: the find dialog, the way to a match,
// similar positions and the check of a file's FENs.

#include "ui/boardview/BoardInputSupport.h"

namespace ui {

void TMainWindow::ShowFindDialog()
{
    const std::set<std::string> tags = GlobalTagSet.Snapshot();
    TFindDialog dialog(this, m_FindCriteria, m_SearchResults, std::vector<std::string>(tags.begin(), tags.end()));
    dialog.SetCurrentProblem(m_nCurrent);
    dialog.SetUndoneMoves(&m_UndoneMoves);
    // The command's dispatch refreshes the menus and the toolbar afterwards:
    // the steps through the matches follow the search's outcome.
    if (WindowServices().runDialog(dialog) == QDialog::Accepted)
        GoToSearchMatch(true, false);
}

bool TMainWindow::GoToSearchMatch(bool bFirst, bool bBackward, bool bQuiet)
{
    TProblemSearchResults& r = m_SearchResults;
    if (!r.sError.empty()) {
        Ask(r.sError, CaptionInformation(), platform::MB_ICONINFORMATION);
        return false;
    }
    if (r.bySimilarState == 1 && !bQuiet) {
        Ask(Lang("Znaleziono tylko podobne pozycje", "Only similar positions found", "Знайдено лише схожі позиції"),
            CaptionInformation(), platform::MB_ICONINFORMATION);
        r.bySimilarState = 2;
    }
    const int32_t target = NextSearchMatch(r, static_cast<int32_t>(m_nCurrent), bFirst, bBackward);
    if (target < 0) {
        std::string text = Lang("Nie znaleziono problemu spełniającego kryteria wyszukiwania",
                                "No problem found that matches search criteria",
                                "Не знайдено задачі, що відповідає критеріям пошуку");
        if (!r.criteriaLines.empty()) {
            text += "\n\n";
            for (const std::string& line : r.criteriaLines)
                text += line + "\n";
        }
        ShowStatus({});
        Ask(text, CaptionInformation(), platform::MB_ICONINFORMATION);
        return false;
    }
    std::string status;
    const std::string count = std::to_string(r.matches.size());
    if (bFirst) {
        status = (r.bySimilarState != 0
                      ? Lang("Znaleziono podobne problemy: ", "Found similar problems: ", "Знайдено схожі задачі: ")
                      : Lang("Znaleziono problemy spełniające kryteria: ", "Found problems that match criteria: ",
                             "Знайдено задачі, що відповідають критеріям: ")) +
                 count;
        if (r.matches.size() > 1)
            status += " (use F3/Shift+F3 to navigate to next/previous matching problem)";
    } else {
        status = "Problem " + std::to_string(r.nIndex + 1) + Lang(" z ", " of ", " з ") + count +
                 Lang(" spełniających kryteria", " that match criteria", ", що відповідають критеріям");
    }
    GoToProblem(target, true, true, 0);
    if (m_nCurrent != target)
        return false;
    ShowStatus(status);
    return true;
}

void TMainWindow::FindSimilarPositions()
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || problem->GetStartBoard() == nullptr)
        return;
    // A search of its own: the find dialog's criteria stay as they are.
    TFindCriteria criteria;
    criteria.sText = ToFen(*problem->GetStartBoard(), true);
    criteria.bSimilarOnly = true;
    std::atomic<bool> bRunning{true};
    TProblemSearchRun run;
    run.pRunning = &bRunning;
    run.nCurrentProblem = m_nCurrent;
    SetSearchLogFiles(run);
    try {
        m_SearchResults = SearchProblems(GetProgramCollection(), criteria, run);
    } catch (...) {
        // A search that fails finds nothing.
        m_SearchResults = {};
    }
    UpdateToolbar();
    GoToSearchMatch(true, false, true);
}

void TMainWindow::CheckFENsOfFile(const std::string& sPath)
{
    std::ifstream in(sPath);
    if (!in) {
        Ask("Error opening file " + sPath, CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    const std::string sOut = sPath + ".FENNotFound.txt";
    if (Ask("All the file will be searched for FEN codes and it will be verified if such positions are present in the "
            "current .cp file opened by the program.\n\nFEN codes of the positions that were not found will be "
            "written to file " +
                sOut,
            CaptionInformation(), platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    std::set<std::string> known;
    for (const auto& [placement, problem] : BuildFenIndex())
        known.insert(placement);
    TFenFileCheck check;
    try {
        std::ostringstream text;
        text << in.rdbuf();
        in.close();
        CheckFenLines(
            SplitFenFileText(text.str()), [&known](const std::string& p) { return known.count(p) != 0; }, check);
    } catch (...) {
        // What was found before the fault is still reported.
        Ask("Exception has been caught.", CaptionInformation(), platform::MB_ICONINFORMATION);
    }
    if (check.nFound == 0) {
        Ask("No FEN codes found in this file", CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    if (check.missing.empty()) {
        Ask("All FEN codes found in this file are already present in the current .cp file opened in program window.",
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    std::string text;
    for (const std::string& line : check.missing)
        text += line;
    platform::ESafeFileStep failedStep = platform::ESafeFileStep::None;
    int nError = 0;
    if (!platform::ReplaceFileContents(sOut, text, &failedStep, &nError)) {
        Ask("Error opening file " + sOut, CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    Ask(std::to_string(check.nFound) + " FEN code(s) found.\n\n" + std::to_string(check.missing.size()) +
            " of them were not found in the current .cp file opened in program window.\n\nList of these FEN codes "
            "saved to file " +
            sOut,
        CaptionInformation(), platform::MB_ICONINFORMATION);
}

} // namespace ui
