#include "ui/helpers/ToolTips.h"

#include "platform/CodePoints.h"
#include "platform/MessageBox.h"
#include "ui/services/WindowServices.h"

namespace ui {
namespace {

struct TToolTipTexts {
    const char* polish;
    const char* english;
    const char* ukrainian;
};

// By TToolTipArea.
constexpr TToolTipTexts Texts[] = {
    {"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość ruchów (w trybie ustawiania pozycji)",
     "Click at the top/bottom to increase/decrease number of moves (stipulation) in pos.setting mode",
     "Клацніть унизу/вгорі, щоб зменшити/збільшити кількість ходів (у режимі розстановки позиції)"},
    {"Cofnij ostatni ruch (prawy klawisz: kilka ruchów)", "Move back (right click: move back a few moves)",
     "Повернути хід (права кнопка: кілька ходів)"},
    {"Ponów wykonanie ruchu (prawy klawisz: kilka ruchów)", "Redo move (right click: redo a few moves)",
     "Повторити хід (права кнопка: кілька ходів)"},
    {"Zapisz zmiany do pliku", "Save changes to file", "Зберегти зміни у файл"},
    {"Zacznij/zakończ ustawianie pozycji", "Start/stop position setting", "Почати/завершити розстановку позиції"},
    {"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość wątków (dotyczy tylko analizy pierwszego ruchu)",
     "Click at the bottom/top of icon to decrease/increase number of engine threads (applies to 1st move)",
     "Клацніть унизу/вгорі значка, щоб зменшити/збільшити кількість потоків (лише для першого ходу)"},
    {"Opcje programu", "Program options", "Параметри програми"},
    {"Zmiana opisu (można tworzyć linki do Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, np. Y123)",
     "Change description. You can use links to Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, e.g. Y123",
     "Змінити опис (можна додавати посилання на Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, напр. Y123)"},
    {"Kliknij, aby dodać taga (etykietę)", "Click to add a tag to the problem", "Клацніть, щоб додати тег до задачі"},
    {"Kliknij, aby zmienić rozmiar panelu postępu", "Click to change size of progress information area",
     "Клацніть, щоб змінити розмір панелі перебігу аналізу"},
    {"Kliknij, aby wybrać inny problem (prawy klawisz: lista z opisem problemu)",
     "Click to select another problem (right click: list with problem descriptions)",
     "Клацніть, щоб вибрати іншу задачу (права кнопка: список з описами задач)"},
    {"Ilość pozycji w rejestrze tymczasowym (mat/brak mata/mat wątpliwy/mat nie jest wątpliwy)",
     "Number of positions in temporary register (either checkmate or not, mate doubtful or not doubtful)",
     "Кількість позицій у тимчасовому реєстрі (мат/немає мату/мат сумнівний/мат не сумнівний)"},
    {"Start/stop (prawy klawisz: wszystkie rozwiązania/pauza; +Ctrl: okno wyboru heurystyk)",
     "Start/stop (right click: find all solutions/pause; +Ctrl: display heuristics selection dialog)",
     "Старт/стоп (права кнопка: усі розв'язки/пауза; +Ctrl: вікно вибору евристик)"},
    {"Poprzedni problem", "Previous problem", "Попередня задача"},
    {"Następny problem", "Next problem", "Наступна задача"},
    {"Kliknij u dołu/u góry, aby zmienić podglądany wątek (A = losowo informacja z różnych wątków)",
     "Click at the bottom/top of the icon to change thread to peek (A = info from various threads)",
     "Клацніть унизу/вгорі значка, щоб змінити потік для перегляду (A = дані з різних потоків)"},
    {"Oznacz jako wariant główny (prawy klawisz: menu kontekstowe)",
     "Mark as main variant (right click: display context menu)",
     "Позначити як головний варіант (права кнопка: контекстне меню)"},
    {"Zaznacz, aby wyświetlać pozostałą ilość ruchów",
     "Check this box to display remaining number of moves (instead of ordinal numbering)",
     "Позначте, щоб показувати кількість ходів, що залишилися (замість порядкових номерів)"},
};

} // namespace

std::string UpdateToolTipLang(int32_t language, const char* english, const char* ukrainian)
{
    std::string title;
    if (language == 1 && english != nullptr)
        title = english;
    else if (language == 2 && ukrainian != nullptr)
        title = ukrainian;
    // The tooltip window holds a title of fewer than 100 characters.
    if (platform::CountCodePoints(title) >= 100)
        WindowServices().messageBox("Error in UpdateToolTipLang: text too long", "Warning", platform::MB_OK);
    return title;
}

TToolTip ToolTipFor(TToolTipArea area, const TToolTipState& s)
{
    const TToolTipTexts& texts = Texts[static_cast<size_t>(area)];
    TToolTip tip;
    // The body is Polish in every language; the title carries the language,
    // and Polish shows none.  The thread-peek tooltip is made late, when a
    // search shows it, and checks its title as it takes it.
    if (area == TToolTipArea::ThreadPeek)
        tip.sTitle = UpdateToolTipLang(s.nLanguage, texts.english, texts.ukrainian);
    else if (s.nLanguage == 1)
        tip.sTitle = texts.english;
    else if (s.nLanguage == 2)
        tip.sTitle = texts.ukrainian;
    bool bShown = true;
    switch (area) {
    case TToolTipArea::Stipulation:
    case TToolTipArea::ProgressPanel:
    case TToolTipArea::ThreadCount:
    case TToolTipArea::PositionSetting:
    case TToolTipArea::MainVariantMark: bShown = !s.bBusy; break;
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

std::string ToolTipText(const TToolTip& tip)
{
    if (tip.sBody.empty())
        return std::string();
    return tip.sTitle.empty() ? tip.sBody : tip.sTitle + "\n\n" + tip.sBody;
}

} // namespace ui
