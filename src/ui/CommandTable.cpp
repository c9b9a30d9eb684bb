#include "ui/CommandTable.h"

namespace ui {

const std::vector<TAccelerator>& AcceleratorTable()
{
    static const std::vector<TAccelerator> table = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), 610},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), 612},
        {QKeySequence(Qt::CTRL | Qt::Key_V), 620},
        {QKeySequence(Qt::CTRL | Qt::Key_F), 630},
        {QKeySequence(Qt::CTRL | Qt::Key_G), 634},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), 640},
        {QKeySequence(Qt::CTRL | Qt::Key_N), 636},
        {QKeySequence(Qt::CTRL | Qt::Key_P), 635},
        {QKeySequence(Qt::CTRL | Qt::Key_O), 637},
        {QKeySequence(Qt::CTRL | Qt::Key_S), 638},
        {QKeySequence(Qt::CTRL | Qt::Key_I), 175},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), 182},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), 181},
        {QKeySequence(Qt::CTRL | Qt::Key_M), 173},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), 174},
        {QKeySequence(Qt::CTRL | Qt::Key_W), 171},
        {QKeySequence(Qt::CTRL | Qt::Key_L), 295},
        {QKeySequence(Qt::CTRL | Qt::Key_R), 296},
        {QKeySequence(Qt::CTRL | Qt::Key_U), 297},
        {QKeySequence(Qt::CTRL | Qt::Key_D), 305},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), 208},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), 209},
        {QKeySequence(Qt::Key_F3), 653},
        {QKeySequence(Qt::SHIFT | Qt::Key_F3), 673},
        {QKeySequence(Qt::Key_F5), 655},
        {QKeySequence(Qt::SHIFT | Qt::Key_F5), 675},
        {QKeySequence(Qt::CTRL | Qt::Key_F5), 677},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), 679},
        {QKeySequence(Qt::ALT | Qt::Key_F5), 680},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), 685},
        {QKeySequence(Qt::CTRL | Qt::Key_End), 686},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), 695},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), 145},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), 146},
        {QKeySequence(Qt::CTRL | Qt::Key_T), 161},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), 162},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 167},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), 168},
    };
    return table;
}

const std::vector<TMenu>& MainMenus()
{
    static const std::vector<TMenu> menus = {
        {"&Plik",
         "&File",
         "&Файл",
         {
             {122, "Otwórz plik...", "Open file...", "Відкрити файл..."},
             {120, "Otwórz domyślny plik", "Open default file", "Відкрити типовий файл"},
             {121, "Otwórz plik z przykładami", "Open sample file", "Відкрити файл прикладів"},
             {125, "Nowy plik...", "New file...", "Новий файл..."},
             {0, "", "", ""},
             {123, "Zapisz", "Save", "Зберегти"},
             {124, "Zapisz jako...", "Save As...", "Зберегти як..."},
             {0, "", "", ""},
             {129, "Zakończ", "Exit", "Вихід"},
         }},
        {"&Edycja",
         "&Edit",
         "&Редагування",
         {
             {208, "Cofnij zmianę", "Undo last change", "Скасувати зміну"},
             {209, "Ponów zmianę", "Redo last change", "Повторити зміну"},
             {0, "", "", ""},
             {150, "Cofnij ruch", "Move back", "Хід назад"},
             {151, "Ponów ruch", "Redo move", "Повторити хід"},
             {0, "", "", ""},
             {137, "Tryb ustawiania pozycji", "Position setting mode", "Режим розстановки"},
         }},
        {"P&roblem",
         "P&roblem",
         "&Задача",
         {
             {140, "Rozwiąż (F5)", "Solve (F5)", "Розв'язати (F5)"},
             {141, "Wszystkie rozwiązania (Shift+F5)", "All solutions (Shift+F5)", "Усі розв'язки (Shift+F5)"},
             {164, "Rozwiąż i pokaż wariant główny", "Solve and show main variant", "Розв'язати й показати головний варіант"},
             {288, "Hybrydowa pełna analiza", "Hybrid brute force", "Гібридний повний перебір"},
             {234, "Pełna analiza", "Brute force", "Повний перебір"},
             {152, "Najlepsza obrona", "Best defence", "Найкращий захист"},
             {153, "Wszystkie obrony", "All defences", "Усі захисти"},
             {0, "", "", ""},
             {143, "Wstrzymaj", "Pause", "Призупинити"},
             {169, "Wstrzymaj wątek", "Pause thread", "Призупинити потік"},
             {144, "Wznów", "Resume", "Відновити"},
             {149, "Pomiń bieżący ruch", "Skip current move", "Пропустити поточний хід"},
             {142, "Zatrzymaj", "Stop", "Зупинити"},
             {0, "", "", ""},
             {146, "Poprzedni problem", "Previous problem", "Попередня задача"},
             {145, "Następny problem", "Next problem", "Наступна задача"},
             {159, "Pierwszy problem", "First problem", "Перша задача"},
             {160, "Ostatni problem", "Last problem", "Остання задача"},
             {167, "Poprzednio oglądany (Ctrl+-)", "Previously viewed (Ctrl+-)", "Попередньо переглянута (Ctrl+-)"},
             {168, "Powrót (Ctrl++)", "Return (Ctrl++)", "Повернення (Ctrl++)"},
             {147, "Nowy problem", "New problem", "Нова задача"},
             {0, "", "", ""},
             {195, "Mat wprost", "Direct mate", "Прямий мат", true},
             {196, "Samomat", "Selfmate", "Самомат", true},
             {197, "Pomocniczy", "Helpmate", "Кооперативний мат", true},
         }},
        {"&Widok",
         "&View",
         "&Вигляд",
         {
             {190, "Odwróć szachownicę", "Flip board", "Перевернути дошку", true},
         }},
    };
    return menus;
}

} // namespace ui
