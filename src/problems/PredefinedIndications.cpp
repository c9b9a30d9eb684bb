#include "problems/PredefinedIndications.h"

#include "board/texts/Fen.h"
#include "platform/MessageBox.h"
#include "settings/LangText.h"
#include "problems/ChessProblem.h"
#include "problems/MovesFromText.h"
#include "problems/SolutionTexts.h"
#include "problems/VariantLines.h"
#include "search/heuristics/preselection/HeuristicDirectives.h"

bool IsKnownFenPlacement(std::string_view placement)
{
    const std::string key(placement);
    return PredefinedSolutionLines().count(key) != 0 || PredefinedPositionMoves().count(key) != 0 ||
           IsPredefinedHeuristicsPosition(key);
}

bool IsPredefinedPosition(const TChessProblem& problem)
{
    const TChessboard* pStart = problem.GetStartBoard();
    return pStart && IsKnownFenPlacement(ToFen(*pStart, true));
}

int TChessProblem::ApplyPredefinedIndications()
{
    int nVariants = 0;
    try {
        AddPredefinedIndications(nVariants);
    } catch (...) {
        // A line that cannot be read orders nothing more, which changes no
        // result: the solve goes on with what was added before it.
        platform::ShowMessageBox("Error in predefined sort indications.", CaptionErrorText(),
                                 platform::MB_OK | platform::MB_ICONINFORMATION);
    }
    return nVariants;
}

void TChessProblem::AddPredefinedIndications(int& nVariants)
{
    TSortIndications& out = m_PredefinedSortIndications;
    const TChessboard* pStart = GetStartBoard();
    if (!pStart)
        return;
    const std::string placement = ToFen(*pStart, true);
    if (const auto row = PredefinedSolutionLines().find(placement); row != PredefinedSolutionLines().end()) {
        // A variant is named by its text's index among all texts.
        int index = -1;
        for (const std::string& text : row->second) {
            ++index;
            if (text.find(',') != std::string::npos) {
                TSortIndications list;
                list.Parse(text);
                for (const auto& [number, entries] : list.m_Entries)
                    for (const TSortIndicationEntry& e : entries)
                        out.AddEntry(e);
                continue;
            }
            TVariant variant;
            ParseVariantLine(variant, "{Variant" + std::to_string(index) + "} " + StripMoveNumbers(text), false);
            AddSortIndicationsFromVariant(out, variant);
            ++nVariants;
        }
    }
    if (const auto row = PredefinedPositionMoves().find(placement); row != PredefinedPositionMoves().end()) {
        for (const auto& [position, move] : row->second) {
            TSortIndicationEntry entry;
            TSortIndications::ParseEntry(entry, move);
            entry.m_sLabel = position;
            out.AddEntry(entry);
        }
    }
}
