#include "ui/CommandTable.h"

namespace ui {

const std::vector<TAccelerator>& AcceleratorTable()
{
    static const std::vector<TAccelerator> table = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), 610},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), 612},
        {QKeySequence(Qt::CTRL | Qt::Key_V), 620},
        {QKeySequence(Qt::CTRL | Qt::Key_F), 630},
        {QKeySequence(Qt::CTRL | Qt::Key_G), ID_KEY_SELECT_PROBLEM_NUMBER},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), ID_KEY_SELECT_PROBLEM_FROM_LIST},
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_KEY_NEW_PROBLEM},
        {QKeySequence(Qt::CTRL | Qt::Key_P), 635},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_KEY_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_KEY_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_I), ID_POSITION_INFO},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), ID_PREVIOUS_POSITION_OF_TYPE},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), ID_NEXT_POSITION_OF_TYPE},
        {QKeySequence(Qt::CTRL | Qt::Key_M), ID_MAX_MATE_NEXT},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), ID_MAX_MATE_PREVIOUS},
        {QKeySequence(Qt::CTRL | Qt::Key_W), ID_SORT_INDICATIONS},
        {QKeySequence(Qt::CTRL | Qt::Key_L), ID_SHIFT_LEFT},
        {QKeySequence(Qt::CTRL | Qt::Key_R), ID_SHIFT_RIGHT},
        {QKeySequence(Qt::CTRL | Qt::Key_U), ID_SHIFT_UP},
        {QKeySequence(Qt::CTRL | Qt::Key_D), ID_SHIFT_DOWN},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_UNDO_CHANGE},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), ID_REDO_CHANGE},
        {QKeySequence(Qt::Key_F3), 653},
        {QKeySequence(Qt::SHIFT | Qt::Key_F3), 673},
        {QKeySequence(Qt::Key_F5), ID_KEY_SOLVE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F5), ID_KEY_SOLVE_ALL},
        {QKeySequence(Qt::CTRL | Qt::Key_F5), ID_KEY_SOLVE_PROMPT},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), ID_KEY_SOLVE_ALL_PROMPT},
        {QKeySequence(Qt::ALT | Qt::Key_F5), ID_KEY_MAIN_VARIANT},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), ID_KEY_FIRST},
        {QKeySequence(Qt::CTRL | Qt::Key_End), ID_KEY_LAST},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), 695},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), ID_NEXT_PROBLEM},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), ID_PREVIOUS_PROBLEM},
        {QKeySequence(Qt::CTRL | Qt::Key_T), ID_ADD_TAG},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), ID_REMOVE_TAG},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), ID_HISTORY_BACK},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), ID_HISTORY_FORWARD},
    };
    return table;
}

namespace {

TMenu FileMenu()
{
    return {"&Plik",
            "&File",
            "&Файл",
            {
                {ID_OPEN_FILE, "Otwórz plik...", "Open file...", "Відкрити файл..."},
                {ID_OPEN_DEFAULT_FILE, "Otwórz domyślny plik", "Open default file", "Відкрити типовий файл"},
                {ID_OPEN_SAMPLE_FILE, "Otwórz plik z przykładami", "Open sample file", "Відкрити файл прикладів"},
                {ID_NEW_FILE, "Nowy plik...", "New file...", "Новий файл..."},
                {ID_APPEND_FROM_FILE, "Dołącz nowe pozycje z pliku...", "Append new positions from file...",
                 "Додати нові позиції з файлу..."},
                {ID_REMOVE_FOUND_IN_FILE, "Usuń pozycje występujące w pliku...", "Remove positions found in file...",
                 "Видалити позиції, що є у файлі..."},
                {0, "", "", ""},
                {ID_SAVE, "Zapisz", "Save", "Зберегти"},
                {ID_SAVE_AS, "Zapisz jako...", "Save As...", "Зберегти як..."},
                {0, "", "", ""},
                {ID_EXIT, "Zakończ", "Exit", "Вихід"},
            }};
}

TMenu EditMenu()
{
    return {"&Edycja",
            "&Edit",
            "&Редагування",
            {
                {ID_UNDO_CHANGE, "Cofnij zmianę", "Undo last change", "Скасувати зміну"},
                {ID_REDO_CHANGE, "Ponów zmianę", "Redo last change", "Повторити зміну"},
                {0, "", "", ""},
                {ID_MOVE_BACK, "Cofnij ruch", "Move back", "Хід назад"},
                {ID_MOVE_REDO, "Ponów ruch", "Redo move", "Повторити хід"},
                {ID_COMMENT_LAST_MOVE, "Dodaj/edytuj komentarz do ostatniego ruchu", "Add/edit comment to last move",
                 "Додати/змінити коментар до останнього ходу"},
                {ID_EDIT_DESCRIPTION, "Edytuj opis...", "Edit description...", "Редагувати опис..."},
                {0, "", "", ""},
                {ID_POSITION_SETTING, "Tryb ustawiania pozycji", "Position setting mode", "Режим розстановки"},
                {ID_STIPULATION_UP, "Wydłuż zadanie o ruch", "Stipulation +1", "Умова +1"},
                {ID_STIPULATION_DOWN, "Skróć zadanie o ruch", "Stipulation -1", "Умова -1"},
                {ID_STIPULATION_UP_10, "Wydłuż zadanie o 10 ruchów", "Stipulation +10", "Умова +10"},
                {ID_STIPULATION_DOWN_10, "Skróć zadanie o 10 ruchów", "Stipulation -10", "Умова -10"},
                {0, "", "", ""},
                {ID_COPY_POSITION, "Kopiuj pozycję (Ctrl+C)", "Copy position (Ctrl+C)", "Копіювати позицію (Ctrl+C)"},
                {ID_COPY_POSITION_NO_VARIANTS, "Kopiuj pozycję bez wariantów", "Copy position without variants",
                 "Копіювати позицію без варіантів"},
                {ID_COPY_POSITION_NO_VARIANTS_TAGS, "Kopiuj pozycję bez wariantów i tagów",
                 "Copy position without variants and tags", "Копіювати позицію без варіантів і тегів"},
                {ID_COPY_FEN, "Kopiuj FEN", "Copy FEN", "Копіювати FEN"},
                {ID_COPY_MOVES, "Kopiuj wykonane ruchy", "Copy moves made", "Копіювати зроблені ходи"},
                {ID_COPY_MOVES_SHORT, "Kopiuj wykonane ruchy (notacja skrócona)", "Copy moves made (short notation)",
                 "Копіювати зроблені ходи (скорочена нотація)"},
                {ID_COPY_VARIANTS, "Kopiuj warianty", "Copy variants", "Копіювати варіанти"},
                {ID_COPY_VARIANTS_SHORT, "Kopiuj warianty (notacja skrócona)", "Copy variants (short notation)",
                 "Копіювати варіанти (скорочена нотація)"},
                {ID_PASTE, "Wklej (Ctrl+V)", "Paste (Ctrl+V)", "Вставити (Ctrl+V)"},
                {ID_PASTE_MIRRORED, "Wklej lustrzane odbicie", "Paste mirror image", "Вставити дзеркально"},
                {0, "", "", ""},
                {ID_ROTATE, "Obróć o 90°", "Rotate 90°", "Повернути на 90°"},
                {ID_SWAP_COLOURS, "Zamień kolory", "Swap colours", "Поміняти кольори"},
                {ID_SHIFT_LEFT, "Przesuń w lewo (Ctrl+L)", "Shift left (Ctrl+L)", "Зсунути ліворуч (Ctrl+L)"},
                {ID_SHIFT_RIGHT, "Przesuń w prawo (Ctrl+R)", "Shift right (Ctrl+R)", "Зсунути праворуч (Ctrl+R)"},
                {ID_SHIFT_UP, "Przesuń w górę (Ctrl+U)", "Shift up (Ctrl+U)", "Зсунути вгору (Ctrl+U)"},
                {ID_SHIFT_DOWN, "Przesuń w dół (Ctrl+D)", "Shift down (Ctrl+D)", "Зсунути вниз (Ctrl+D)"},
                {0, "", "", ""},
                {ID_OPEN_IN_PDB, "Szukaj w PDB", "Look up in PDB", "Шукати в PDB"},
                {ID_OPEN_IN_YACPDB, "Szukaj w YACPDB", "Look up in YACPDB", "Шукати в YACPDB"},
                {0, "", "", ""},
                {ID_FIND, "Znajdź problem... (Ctrl+F)", "Find problem... (Ctrl+F)", "Знайти задачу... (Ctrl+F)"},
                {ID_FIND_SIMILAR, "Znajdź podobne pozycje", "Find similar positions", "Знайти схожі позиції"},
                {ID_FIND_NEXT, "Znajdź następny (F3)", "Find next (F3)", "Знайти наступну (F3)"},
                {ID_FIND_PREVIOUS, "Znajdź poprzedni (Shift+F3)", "Find previous (Shift+F3)",
                 "Знайти попередню (Shift+F3)"},
                {ID_CHECK_FEN_FILE, "Sprawdź kody FEN z pliku...", "Check FEN codes of a file...",
                 "Перевірити коди FEN з файлу..."},
                {0, "", "", ""},
                {ID_OPTIONS, "Opcje...", "Options...", "Параметри..."},
                {ID_SORT_INDICATIONS, "Wskazówki sortowania... (Ctrl+W)", "Sort indications... (Ctrl+W)",
                 "Вказівки сортування... (Ctrl+W)"},
            }};
}

TMenu ProblemMenu()
{
    return {
        "P&roblem",
        "P&roblem",
        "&Задача",
        {
            {ID_SOLVE, "Rozwiąż (F5)", "Solve (F5)", "Розв'язати (F5)"},
            {ID_SOLVE_ALL, "Wszystkie rozwiązania (Shift+F5)", "All solutions (Shift+F5)", "Усі розв'язки (Shift+F5)"},
            {ID_SOLVE_MAIN_VARIANT, "Rozwiąż i pokaż wariant główny", "Solve and show main variant",
             "Розв'язати й показати головний варіант"},
            {ID_HYBRID_BRUTE_FORCE, "Hybrydowa pełna analiza", "Hybrid brute force", "Гібридний повний перебір"},
            {ID_BRUTE_FORCE, "Pełna analiza", "Brute force", "Повний перебір"},
            {ID_DEFENCE, "Najlepsza obrona", "Best defence", "Найкращий захист"},
            {ID_DEFENCE_ALL, "Wszystkie obrony", "All defences", "Усі захисти"},
            {0, "", "", ""},
            {ID_PAUSE, "Wstrzymaj", "Pause", "Призупинити"},
            {ID_PAUSE_ONE, "Wstrzymaj wątek", "Pause thread", "Призупинити потік"},
            {ID_RESUME, "Wznów", "Resume", "Відновити"},
            {ID_SKIP_MOVE, "Pomiń bieżący ruch", "Skip current move", "Пропустити поточний хід"},
            {ID_STOP, "Zatrzymaj", "Stop", "Зупинити"},
            {ID_ANALYSIS_SETTINGS, "Ustawienia bieżącej analizy...", "Settings of current analysis...",
             "Налаштування поточного аналізу..."},
            {0, "", "", ""},
            {ID_PREVIOUS_PROBLEM, "Poprzedni problem", "Previous problem", "Попередня задача"},
            {ID_NEXT_PROBLEM, "Następny problem", "Next problem", "Наступна задача"},
            {ID_FIRST_PROBLEM, "Pierwszy problem", "First problem", "Перша задача"},
            {ID_LAST_PROBLEM, "Ostatni problem", "Last problem", "Остання задача"},
            {ID_HISTORY_BACK, "Poprzednio oglądany (Ctrl+-)", "Previously viewed (Ctrl+-)",
             "Попередньо переглянута (Ctrl+-)"},
            {ID_HISTORY_FORWARD, "Powrót (Ctrl++)", "Return (Ctrl++)", "Повернення (Ctrl++)"},
            {ID_NEW_PROBLEM, "Nowy problem", "New problem", "Нова задача"},
            {ID_SELECT_PROBLEM_NUMBER, "Wybierz numer problemu... (Ctrl+G)", "Select problem number... (Ctrl+G)",
             "Вибрати номер задачі... (Ctrl+G)"},
            {ID_SELECT_PROBLEM_FROM_LIST, "Wybierz problem z listy... (Ctrl+Shift+G)",
             "Select problem from list... (Ctrl+Shift+G)", "Вибрати задачу зі списку... (Ctrl+Shift+G)"},
            {ID_ADD_TAG, "Dodaj tag do problemu... (Ctrl+T)", "Add tag to the problem... (Ctrl+T)",
             "Додати тег до задачі... (Ctrl+T)"},
            {ID_REMOVE_TAG, "Usuń tag z bieżącego problemu... (Ctrl+Shift+T)",
             "Remove tag from current problem... (Ctrl+Shift+T)", "Видалити тег з поточної задачі... (Ctrl+Shift+T)"},
            {ID_READ_TAGS_FILE, "Wczytaj tagi z pliku...", "Read tags from file...", "Прочитати теги з файлу..."},
            {0, "", "", ""},
            {ID_TYPE_DIRECT, "Mat wprost", "Direct mate", "Прямий мат", true},
            {ID_TYPE_SELF, "Samomat", "Selfmate", "Самомат", true},
            {ID_TYPE_HELP, "Pomocniczy", "Helpmate", "Кооперативний мат", true},
        }};
}

TMenu VariantsMenu()
{
    return {"&Warianty",
            "V&ariants",
            "В&аріанти",
            {
                {ID_SAVE_MAIN_VARIANT, "Zapisz ruchy jako wariant główny", "Save moves as main variant",
                 "Зберегти ходи як основний варіант"},
                {ID_SAVE_VARIANT, "Zapisz ruchy jako wariant...", "Save moves as variant...",
                 "Зберегти ходи як варіант..."},
                {0, "", "", ""},
                {ID_SHOW_MAIN_VARIANT, "Pokaż wariant główny", "Show main variant", "Показати основний варіант"},
                {ID_PRESENT_MAIN_VARIANT, "Prezentuj wariant główny", "Present main variant",
                 "Презентувати основний варіант"},
                {ID_SHOW_VARIANT, "Pokaż wariant...", "Show variant...", "Показати варіант..."},
                {ID_PRESENT_VARIANT, "Prezentuj wariant...", "Present variant...", "Презентувати варіант..."},
                {ID_STOP_PRESENTATION, "Zatrzymaj prezentację", "Stop presentation", "Зупинити презентацію"},
                {0, "", "", ""},
                {ID_RENAME_VARIANT, "Zmień nazwę wariantu...", "Rename variant...", "Перейменувати варіант..."},
                {ID_DELETE_VARIANT, "Usuń wariant...", "Delete variant...", "Видалити варіант..."},
            }};
}

TMenu ViewMenu()
{
    return {
        "&Widok",
        "&View",
        "&Вигляд",
        {
            {ID_FLIP, "Odwróć szachownicę", "Flip board", "Перевернути дошку", true},
            {ID_TALL_LAYOUT, "Powiększony panel postępu", "Enlarged progress panel", "Збільшена панель прогресу", true},
            {ID_POSITION_DETAILS, "Szczegóły pozycji (bazy końcówek)", "Position details (endgame tables)",
             "Деталі позиції (бази ендшпілю)", true},
            {0, "", "", ""},
            {ID_LANGUAGE_POLISH, "Polski", "Polish", "Польська", true},
            {ID_LANGUAGE_ENGLISH, "Angielski", "English", "Англійська", true},
            {ID_LANGUAGE_UKRAINIAN, "Ukraiński", "Ukrainian", "Українська", true},
        }};
}

TMenu AdvancedMenu()
{
    return {
        "&Zaawansowane",
        "&Advanced",
        "&Додатково",
        {
            {ID_REGRESSION_TEST, "Test regresyjny", "Regression test", "Регресійний тест"},
            {ID_QUICK_REGRESSION_TEST, "Szybki test regresyjny", "Quick regression test", "Швидкий регресійний тест"},
            {0, "", "", ""},
            {ID_CLEAR_TEMP_REGISTER, "Usuń dane tymczasowe z pamięci", "Delete temporary data from memory",
             "Видалити тимчасові дані з пам'яті"},
            {ID_SAVE_TEMP_REGISTER, "Zapisz dane tymczasowe", "Save temporary data", "Зберегти тимчасові дані"},
            {ID_SAVE_TEMP_REGISTER_AS, "Zapisz dane tymczasowe jako...", "Save temporary data as...",
             "Зберегти тимчасові дані як..."},
            {ID_LOAD_TEMP_REGISTER, "Wczytaj dane tymczasowe", "Load temporary data", "Завантажити тимчасові дані"},
            {ID_LOAD_TEMP_REGISTER_FROM, "Wczytaj dane tymczasowe z...", "Load temporary data from...",
             "Завантажити тимчасові дані з..."},
            {ID_TEMP_REGISTER_STATUS, "Stan danych tymczasowych", "Temporary data status", "Стан тимчасових даних"},
            {ID_POSITION_ID, "Identyfikator pozycji", "Position id", "Ідентифікатор позиції"},
            {ID_SHOW_IN_NEW_INSTANCE, "Pokaż pozycję w nowym oknie programu", "Show position in a new instance",
             "Показати позицію в новому вікні програми"},
            {0, "", "", ""},
            {ID_TABLES_STATUS, "Stan danych wyliczonych w pamięci",
             "Display current status of global register (precalculated data in memory)",
             "Стан попередньо обчислених даних у пам'яті"},
            {ID_VERIFY_TABLE_FILES, "Sprawdź pliki danych wyliczonych na dysku",
             "Verify files of precalculated data (global register) on disk",
             "Перевірити файли попередньо обчислених даних на диску"},
            {ID_VERIFY_TABLE_FILES_FROM_TYPE, "Sprawdź pliki danych wyliczonych od typu bieżącej pozycji",
             "Verify files of precalculated data on disk - resume from cur.pos.type",
             "Перевірити файли попередньо обчислених даних від типу поточної позиції"},
            {ID_MAX_MATE_NEXT, "Pokaż &max #n dla pozycji tego typu + następna pozycja\tCtrl+M",
             "Show &max #n for positions of this type + next position\tCtrl+M",
             "Показати &макс. #n для позицій цього типу + наступна позиція\tCtrl+M"},
            {ID_MAX_MATE_PREVIOUS, "Pokaż max #n dla pozycji tego typu - poprzednia pozycja\tCtrl+Shift+M",
             "Show max #n for positions of this type - previous position\tCtrl+Shift+M",
             "Показати макс. #n для позицій цього типу - попередня позиція\tCtrl+Shift+M"},
            {ID_POSITION_INFO, "&Informacja o pozycji\tCtrl+I", "&Information about position\tCtrl+I",
             "&Інформація про позицію\tCtrl+I"},
            {ID_PASTE_POSITION_BY_INDEX, "Wklej pozycję tego typu według indeksu",
             "Paste position of this type by index", "Вставити позицію цього типу за індексом"},
            {ID_PREVIOUS_POSITION_OF_TYPE, "Poprzednia pozycja tego typu\tShift+Ctrl+P",
             "Previous position of this type\tShift+Ctrl+P", "Попередня позиція цього типу\tShift+Ctrl+P"},
            {ID_NEXT_POSITION_OF_TYPE, "Następna pozycja tego typu\tShift+Ctrl+N",
             "Next position of this type\tShift+Ctrl+N", "Наступна позиція цього типу\tShift+Ctrl+N"},
            {ID_VERIFY_TABLE, "Sprawdź poprawność wyliczonych danych dla tego typu pozycji",
             "Verify correctness of generated precalculated data (Nalimov) for this position type",
             "Перевірити правильність обчислених даних для цього типу позиції"},
            {ID_VERIFY_PARTIAL_TABLE, "Sprawdź poprawność częściowo wyliczonych danych dla tego typu pozycji",
             "Verify correctness of partially generated precalculated data for this position type",
             "Перевірити правильність частково обчислених даних для цього типу позиції"},
            {ID_PRECALCULATE_TYPE, "&Wylicz dane (tablice końcówek) dla tego typu pozycji",
             "&Precalculate data (Nalimov tablebases) for this position type",
             "&Обчислити дані (таблиці ендшпілів) для цього типу позиції"},
        }};
}

TMenu PriorityMenu()
{
    return {"P&riorytet",
            "P&riority",
            "П&ріоритет",
            {
                {ID_PRIORITY_HIGH, "&Wysoki", "&High", "&Високий", true},
                {ID_PRIORITY_ABOVE_NORMAL, "&Powyżej normalnego", "&Above normal", "В&ище звичайного", true},
                {ID_PRIORITY_NORMAL, "&Normalny", "&Normal", "&Звичайний", true},
                {ID_PRIORITY_BELOW_NORMAL, "P&oniżej normalnego (zalecany)", "&Below normal (recommended)",
                 "Н&ижче звичайного (рекомендовано)", true},
                {ID_PRIORITY_LOW, "&Niski", "&Low", "Н&изький", true},
            }};
}

TMenu HelpMenu()
{
    return {"Pomo&c",
            "&Help",
            "&Довідка",
            {
                {ID_ABOUT, "&O programie", "&About", "&Про програму"},
                {ID_OPEN_README, "&Otwórz readme.txt", "&Open readme.txt", "&Відкрити readme.txt"},
                {ID_OPEN_FAQ, "Otwórz najczęściej zadawane pytania", "Open Frequently Asked Questions",
                 "Відкрити часті запитання"},
                {ID_OPEN_HELP_IMAGE, "Otwórz &instrukcję (szybki start)", "Open &manual (quick start)",
                 "Відкрити &посібник (швидкий старт)"},
                {ID_THREADS_HELP, "&Wątki...", "&Threads...", "&Потоки..."},
            }};
}

} // namespace

const std::vector<TMenu>& MainMenus()
{
    static const std::vector<TMenu> menus = {FileMenu(), EditMenu(),     ProblemMenu(),  VariantsMenu(),
                                             ViewMenu(), AdvancedMenu(), PriorityMenu(), HelpMenu()};
    return menus;
}

} // namespace ui
