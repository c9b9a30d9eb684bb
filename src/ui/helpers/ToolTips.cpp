#include "ui/helpers/ToolTips.h"

namespace ui {
namespace {

struct TToolTipTexts {
    const char* polish;
    const char* english;
};

// By TToolTipArea.
constexpr TToolTipTexts Texts[] = {
    {"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość ruchów (w trybie ustawiania pozycji)",
     "Click at the top/bottom to increase/decrease number of moves (stipulation) in pos.setting mode"},
    {"Cofnij ostatni ruch (prawy klawisz: kilka ruchów)", "Move back (right click: move back a few moves)"},
    {"Ponów wykonanie ruchu (prawy klawisz: kilka ruchów)", "Redo move (right click: redo a few moves)"},
    {"Zapisz zmiany do pliku", "Save changes to file"},
    {"Zacznij/zakończ ustawianie pozycji", "Start/stop position setting"},
    {"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość wątków (dotyczy tylko analizy pierwszego ruchu)",
     "Click at the bottom/top of icon to decrease/increase number of engine threads (applies to 1st move)"},
    {"Opcje programu", "Program options"},
    {"Zmiana opisu (można tworzyć linki do Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, np. Y123)",
     "Change description. You can use links to Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, e.g. Y123"},
    {"Kliknij, aby dodać taga (etykietę)", "Click to add a tag to the problem"},
    {"Kliknij, aby zmienić rozmiar panelu postępu", "Click to change size of progress information area"},
    {"Kliknij, aby wybrać inny problem (prawy klawisz: lista z opisem problemu)",
     "Click to select another problem (right click: list with problem descriptions)"},
    {"Ilość pozycji w rejestrze tymczasowym (mat/brak mata/mat wątpliwy/mat nie jest wątpliwy)",
     "Number of positions in temporary register (either checkmate or not, mate doubtful or not doubtful)"},
    {"Start/stop (prawy klawisz: wszystkie rozwiązania/pauza; +Ctrl: okno wyboru heurystyk)",
     "Start/stop (right click: find all solutions/pause; +Ctrl: display heuristics selection dialog)"},
    {"Poprzedni problem", "Previous problem"},
    {"Następny problem", "Next problem"},
    {"Kliknij u dołu/u góry, aby zmienić podglądany wątek (A = losowo informacja z różnych wątków)",
     "Click at the bottom/top of the icon to change thread to peek (A = info from various threads)"},
    {"Oznacz jako wariant główny (prawy klawisz: menu kontekstowe)",
     "Mark as main variant (right click: display context menu)"},
};

} // namespace

TToolTip ToolTipFor(TToolTipArea area, const TToolTipState& s)
{
    const TToolTipTexts& texts = Texts[static_cast<size_t>(area)];
    TToolTip tip;
    // The titles exist in English; Polish and Ukrainian show none.
    if (s.nLanguage == 1)
        tip.sTitle = texts.english;
    bool bShown = true;
    switch (area) {
    case TToolTipArea::Stipulation:
    case TToolTipArea::ProgressPanel:
    case TToolTipArea::ThreadCount:
    case TToolTipArea::PositionSetting: bShown = !s.bBusy; break;
    case TToolTipArea::UndoArrow: bShown = s.bMovesMade; break;
    case TToolTipArea::RedoArrow: bShown = s.bRedoAvailable; break;
    case TToolTipArea::SaveIcon: bShown = s.bModified; break;
    case TToolTipArea::ThreadPeek: bShown = s.bBusy && s.nThreads >= 2; break;
    case TToolTipArea::Tag: {
        tip.sBody = s.nLanguage == 0 ? "Tagi" : s.nLanguage == 2 ? "Теги" : "Tags";
        for (size_t i = 0; i < s.tags.size(); ++i)
            tip.sBody += (i == 0 ? ": " : ", ") + s.tags[i];
        return tip;
    }
    default: break;
    }
    if (bShown)
        tip.sBody = texts.polish;
    return tip;
}

} // namespace ui
