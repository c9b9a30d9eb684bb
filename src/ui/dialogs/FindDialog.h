#pragma once
#include <QDialog>

#include <atomic>
#include <cstdint>
#include <string>

#include "ui/state/ProblemSearch.h"

// The find dialog: the criteria of the last search, checked on OK, which
// then runs the search; Stop ends a running search early.
namespace ui {

// Reads the dialog's texts into the criteria; the first refused range gives
// its message (criteria up to it keep what was typed).
struct TFindFieldTexts {
    std::string sText, sFen, sTag1, sTag2;
    bool bCaseSensitive = false, bRegex = false, bBlackKingOnEdge = false;
    bool bUnsolvedOnly = false, bSafeModeOnly = false;
    // The heuristics list: the value of the item chosen, or the name typed.
    bool bHeuristicChosen = false;
    uint32_t nHeuristicValue = 0;
    std::string sHeuristicTyped;
    std::string mateFrom, mateTo;
    std::string counts[COUNT_KINDS][2];
};
// Empty when every field was taken over, else the message for the user.
std::string TakeFindFields(const TFindFieldTexts& texts, TFindCriteria& criteria);
// A find text with blanks at either end that is a position in FEN loses
// the blanks (a pasted FEN); any other text is searched as typed.
void TrimFindText(TFindCriteria& criteria);

class TFindDialog : public QDialog {
public:
    TFindDialog(QWidget* parent, TFindCriteria& criteria, TProblemSearchResults& results,
                const std::vector<std::string>& knownTags);
    QWidget* Control(int id) const;
    // The problem shown: its memory stays after a search by heuristics.
    void SetCurrentProblem(int64_t nProblem) { m_nCurrentProblem = nProblem; }
    // The window's lists of moves taken back, emptied for each problem a
    // search by heuristics prepares.
    void SetUndoneMoves(TRedoLists* pUndoneMoves) { m_pUndoneMoves = pUndoneMoves; }
    void reject() override;

private:
    void Fill();
    void OnOk();
    // "Problems found: n...\nx.x%" while a search by heuristics runs; the
    // dialog's own events are handled meanwhile (Stop among them).
    void ShowFindProgress(double fraction, int nFound);
    TFindFieldTexts Texts() const;

    TFindCriteria& m_Criteria;
    TProblemSearchResults& m_Results;
    std::atomic<bool> m_bRunning{false};
    int64_t m_nCurrentProblem = -1;
    TRedoLists* m_pUndoneMoves = nullptr;
};

} // namespace ui
