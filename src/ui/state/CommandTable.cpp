#include "ui/state/CommandTable.h"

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
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), ID_KEY_MATE_DOUBTFUL},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), ID_NEXT_PROBLEM},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), ID_PREVIOUS_PROBLEM},
        {QKeySequence(Qt::CTRL | Qt::Key_T), ID_ADD_TAG},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), ID_REMOVE_TAG},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), ID_HISTORY_BACK},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), ID_HISTORY_FORWARD},
        // The plus key without Shift arrives as '='.
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), ID_HISTORY_FORWARD},
    };
    return table;
}

namespace {

// The menus in their order on the bar; an item's text after a tab is its key.
TMenu FileMenu()
{
    return {"&Plik",
            "&File",
            "&Файл",
            {
                {ID_NEW_FILE, "&Nowy plik", "&New file", "&Новий файл"},
                {ID_OPEN_DEFAULT_FILE, "&Otwórz domyślny plik (myChessProblems.cp)",
                 "&Open default file (myChessProblems.cp)", "&Відкрити типовий файл (myChessProblems.cp)"},
                {ID_OPEN_SAMPLE_FILE, "Otwórz przykładowe kompozycje (&sample_problems.cp)",
                 "&Open sample compositions (&sample_problems.cp)", "Відкрити приклади композицій (&sample_problems.cp)"},
                {ID_OPEN_FILE, "Otwórz plik z problemami szachowymi (.cp) ...\tCtrl+O",
                 "Open file with chess problems (.cp) ...\tCtrl+O", "Відкрити файл із шаховими задачами (.cp) ...\tCtrl+O"},
                {ID_SAVE, "&Zapisz zmiany\tCtrl + S", "&Save changes\tCtrl + S", "&Зберегти зміни\tCtrl + S"},
                {ID_SAVE_AS, "Zapisz &jako...", "Save &as...", "Зберегти &як..."},
                {0, "", "", ""},
                {ID_APPEND_FROM_FILE, "&Dołącz problemy z innego pliku .cp...", "&Append problems from another .cp file...",
                 "&Додати задачі з іншого файлу .cp..."},
                {ID_REMOVE_FOUND_IN_FILE, "&Usuń problemy występujące w innym pliku .cp...",
                 "&Remove problems that are present in another .cp file...",
                 "&Видалити задачі, що є в іншому файлі .cp..."},
                {0, "", "", ""},
                {ID_EXIT, "Za&kończ", "E&xit", "В&ихід"},
            }};
}

TMenu PositionMenu()
{
    return {"P&ozycja",
            "&Position",
            "&Позиція",
            {
                {ID_COPY_POSITION, "Kopiuj\tCtrl+C", "Copy\tCtrl+C", "Копіювати\tCtrl+C"},
                {ID_COPY_POSITION_NO_VARIANTS, "Kopiuj bez wariantów", "Copy without variants",
                 "Копіювати без варіантів"},
                {ID_COPY_POSITION_NO_VARIANTS_TAGS, "Kopiuj bez wariantów i tagów", "Copy without variants or tags",
                 "Копіювати без варіантів і тегів"},
                {ID_KEY_COPY_FEN, "Kopiuj kod FEN pozycji\tCtrl+Shift+C", "Copy FEN code of position\tCtrl+Shift+C",
                 "Копіювати код FEN позиції\tCtrl+Shift+C"},
                {ID_COPY_FEN, "Kopiuj pełny kod FEN pozycji", "Copy full FEN code of position",
                 "Копіювати повний код FEN позиції"},
                {ID_PASTE, "Wklej (pozycja/FEN/ruchy)\tCtrl+V", "Paste (position/FEN/moves)\tCtrl+V",
                 "Вставити (позиція/FEN/ходи)\tCtrl+V"},
                {ID_PASTE_MIRRORED, "Wklej jako lustrzane odbicie", "Paste as mirror", "Вставити дзеркально"},
                {0, "", "", ""},
                {ID_ROTATE, "Obróć pozycję o 90°", "Rotate position 90°", "Повернути позицію на 90°"},
                {ID_SWAP_COLOURS, "Zamień czarne i białe", "Swap black and white", "Поміняти чорні й білі"},
                {ID_SHIFT_LEFT, "Przesuń pozycję w lewo\tCtrl+L", "Shift position left\tCtrl+L",
                 "Зсунути позицію ліворуч\tCtrl+L"},
                {ID_SHIFT_RIGHT, "Przesuń pozycję w prawo\tCtrl+R", "Shift position right\tCtrl+R",
                 "Зсунути позицію праворуч\tCtrl+R"},
                {ID_SHIFT_UP, "Przesuń pozycję w górę\tCtrl+U", "Shift position up\tCtrl+U", "Зсунути позицію вгору\tCtrl+U"},
                {ID_SHIFT_DOWN, "Przesuń pozycję w dół\tCtrl+D", "Shift position down\tCtrl+D",
                 "Зсунути позицію вниз\tCtrl+D"},
                {0, "", "", ""},
                {ID_COPY_MOVES_SHORT, "Kopiuj ruchy - notacja skrócona", "Copy moves - short notation",
                 "Копіювати ходи - скорочена нотація"},
                {ID_COPY_MOVES, "Kopiuj ruchy - notacja pełna", "Copy moves - full notation",
                 "Копіювати ходи - повна нотація"},
                {ID_COPY_VARIANTS_SHORT, "Kopiuj warianty - notacja skrócona", "Copy variants - short notation",
                 "Копіювати варіанти - скорочена нотація"},
                {ID_COPY_VARIANTS, "Kopiuj warianty - notacja pełna", "Copy variants - full notation",
                 "Копіювати варіанти - повна нотація"},
                {0, "", "", ""},
                {ID_POSITION_SETTING, "Włącz/wyłącz tryb ustawiania pozycji", "Switch on/off position setting mode",
                 "Увімкнути/вимкнути режим розстановки"},
                {ID_STIPULATION_UP, "Wydłuż zadanie (#n)\tKliknij strzałkę w górę", "Increase stipulation (#n)\tClick arrow up",
                 "Збільшити умову (#n)\tКлацніть стрілку вгору"},
                {ID_STIPULATION_DOWN, "Skróć zadanie (#n)\tKliknij strzałkę w dół",
                 "Decrease stipulation (#n)\tClick arrow down", "Зменшити умову (#n)\tКлацніть стрілку вниз"},
                {ID_STIPULATION_UP_10, "Wydłuż zadanie (#n) o 10\tPrawy klik strzałki w górę",
                 "Increase stipulation (#n) by 10\tRight click arrow up",
                 "Збільшити умову (#n) на 10\tПравий клік стрілки вгору"},
                {ID_STIPULATION_DOWN_10, "Skróć zadanie (#n) o 10\tPrawy klik strzałki w dół",
                 "Decrease stipulation (#n) by 10\tRight click arrow down",
                 "Зменшити умову (#n) на 10\tПравий клік стрілки вниз"},
                {ID_UNDO_CHANGE, "Cofnij ostatnią zmianę\tCtrl+Z", "Undo last change\tCtrl+Z", "Скасувати останню зміну\tCtrl+Z"},
                {ID_REDO_CHANGE, "Ponów ostatnią zmianę\tCtrl+Y", "Redo last change\tCtrl+Y", "Повторити останню зміну\tCtrl+Y"},
                {0, "", "", ""},
                {ID_OPEN_IN_PDB, "Znajdź pozycję w bazie PDB (w domyślnej przeglądarce)",
                 "Find position in PDB database (in default browser)", "Знайти позицію в базі PDB (у типовому браузері)"},
                {ID_OPEN_IN_YACPDB, "Znajdź pozycję w bazie YACPDB (w domyślnej przeglądarce)",
                 "Find position in YACPDB database (in default browser)",
                 "Знайти позицію в базі YACPDB (у типовому браузері)"},
                {ID_EDIT_DESCRIPTION, "Edytuj opis problemu...", "Edit problem description...", "Редагувати опис задачі..."},
            }};
}

TMenu ProblemMenu()
{
    return {"P&roblem",
            "P&roblem",
            "&Задача",
            {
                {0, "", "", ""},
                {ID_SOLVE, "&Rozwiąż problem\tF5", "&Solve problem\tF5", "&Розв'язати задачу\tF5"},
                {ID_HYBRID_BRUTE_FORCE, "Rozwiąż hybrydową pełną analizą (gdy oczekiwane 1 rozwiązanie)",
                 "Solve in hybrid brute force (when 1 solution expected)",
                 "Розв'язати гібридним повним перебором (коли очікується 1 розв'язок)"},
                {ID_BRUTE_FORCE, "Rozwiąż pełną analizą (gdy oczekiwany brak rozwiązań)",
                 "Solve in brute force (when expected no solution)",
                 "Розв'язати повним перебором (коли розв'язків не очікується)"},
                {ID_SOLVE_ALL, "Znajdź &wszystkie rozwiązania (prawy klik na Start)\tShift+F5",
                 "Find &all solutions(right click on Start button)\tShift+F5",
                 "Знайти &усі розв'язки (правий клік на Start)\tShift+F5"},
                {ID_DEFENCE, "Znajdź najlepszą obronę &czarnych\tF5", "Find best defence for &black\tF5",
                 "Знайти найкращий захист &чорних\tF5"},
                {ID_DEFENCE_ALL, "Znajdź najlepszą obronę czarnych - dokładniejsze &szukanie\tprawy klik",
                 "Find best defence for black - more &thorough search\tright mouseclick",
                 "Знайти найкращий захист чорних - &ретельніший пошук\tправий клік"},
                {ID_ANALYSIS_SETTINGS, "Pokaż ustawienia bieżącej analizy", "Show settings of current analysis",
                 "Показати налаштування поточного аналізу"},
                {ID_STOP, "&Zatrzymaj rozwiązywanie", "&Stop solving", "&Зупинити розв'язування"},
                {ID_SOLVE_MAIN_VARIANT, "Rozwiąż i pokaż cały główny &wariant\tAlt+F5 lub środkowy klik",
                 "Solve and show whole main &variant\tAlt+F5 or middle-click",
                 "Розв'язати й показати весь головний &варіант\tAlt+F5 або середній клік"},
                {ID_PAUSE, "&Wstrzymaj (prawy klik)", "&Pause (right click)", "&Призупинити (правий клік)"},
                {ID_PAUSE_ONE, "&Wstrzymaj jeden wątek (prawy klik + ctrl)", "&Pause one thread (right click + ctrl)",
                 "&Призупинити один потік (правий клік + ctrl)"},
                {ID_RESUME, "W&znów rozwiązywanie", "&Resume solving", "&Відновити розв'язування"},
                {0, "", "", ""},
                {ID_MOVE_BACK, "&Cofnij ruch", "&Move back", "&Хід назад"},
                {ID_MOVE_REDO, "&Ponów ruch", "Re&do move", "&Повторити хід"},
                {ID_COMMENT_LAST_MOVE, "Dodaj/edytuj &komentarz do ostatniego ruchu\tprawy klik",
                 "Add/edit &comment to last move\tright mouseclick", "Додати/змінити &коментар до останнього ходу\tправий клік"},
                {0, "", "", ""},
                {ID_NEXT_PROBLEM, "&Następny problem\tCtrl+Shift+Strzałka w prawo", "&Next problem\tCtrl+Shift+Right arrow",
                 "&Наступна задача\tCtrl+Shift+Стрілка праворуч"},
                {ID_PREVIOUS_PROBLEM, "&Poprzedni problem\tStrzałka w lewo", "&Previous problem\tLeft arrow",
                 "&Попередня задача\tСтрілка ліворуч"},
                {ID_NEW_PROBLEM, "&Nowy problem\tCtrl+N", "&New problem\tCtrl+N", "&Нова задача\tCtrl+N"},
                {ID_FIRST_PROBLEM, "Idź do &pierwszego problemu\tCtrl+Home", "Go to &first problem\tCtrl+Home",
                 "Перейти до &першої задачі\tCtrl+Home"},
                {ID_LAST_PROBLEM, "Idź do &ostatniego problemu\tCtrl+End", "Go to &last problem\tCtrl+End",
                 "Перейти до &останньої задачі\tCtrl+End"},
                {ID_HISTORY_BACK, "Idź do poprzednio oglądanego problemu\tCtrl Minus",
                 "Go to previously viewed problem\tCtrl Minus", "Перейти до попередньо переглянутої задачі\tCtrl Minus"},
                {ID_HISTORY_FORWARD, "Powrót z Ctrl-Minus\tCtrl Plus", "Return from Ctrl-Minus\tCtrl Plus",
                 "Повернення з Ctrl-Minus\tCtrl Plus"},
                {0, "", "", ""},
                {ID_ADD_TAG, "Dodaj tag do problemu...\tCtrl+T", "Add tag to the problem...\tCtrl+T",
                 "Додати тег до задачі...\tCtrl+T"},
                {ID_REMOVE_TAG, "Usuń tag z bieżącego problemu...\tCtrl+Shift+T",
                 "Remove tag from current problem...\tCtrl+Shift+T", "Видалити тег з поточної задачі...\tCtrl+Shift+T"},
                {ID_READ_TAGS_FILE, "Dołącz zestaw tagów z innego pliku .cp...", "Append set of tags from other .cp file...",
                 "Додати набір тегів з іншого файлу .cp..."},
                {0, "", "", ""},
                {ID_FIND, "Znajdź problem...\tCtrl+F", "Find problem...\tCtrl+F", "Знайти задачу...\tCtrl+F"},
                {ID_FIND_SIMILAR, "Znajdź podobne pozycje", "Find similar positions", "Знайти схожі позиції"},
                {ID_FIND_NEXT, "Znajdź następny\tF3", "Find next\tF3", "Знайти наступну\tF3"},
                {ID_FIND_PREVIOUS, "Znajdź poprzedni\tShift+F3", "Find previous\tShift+F3", "Знайти попередню\tShift+F3"},
                {ID_SELECT_PROBLEM_NUMBER, "Wybierz numer problemu...\tCtrl+G", "Select problem number...\tCtrl+G",
                 "Вибрати номер задачі...\tCtrl+G"},
                {ID_SELECT_PROBLEM_FROM_LIST, "Wybierz problem z listy...\tCtrl+Shift+G",
                 "Select problem from list...\tCtrl+Shift+G", "Вибрати задачу зі списку...\tCtrl+Shift+G"},
            },
            {{"Rodzaj problemu",
              "Problem type",
              "Тип задачі",
              {
                  {ID_TYPE_DIRECT, "Dwu-,trzy-/wielochodówka", "Two-,Three-/Moremover", "Дво-,три-/багатоходівка",
                   true},
                  {ID_TYPE_SELF, "Samomat", "Selfmate", "Самомат", true},
                  {ID_TYPE_HELP, "Mat pomocniczy", "Helpmate", "Кооперативний мат", true},
              }}}};
}

TMenu ViewMenu()
{
    return {"&Widok",
            "&View",
            "&Вигляд",
            {
                {ID_FLIP, "&Obróć widok szachownicy", "&Rotate chessboard view", "&Повернути вигляд дошки", true},
                {ID_TALL_LAYOUT, "&Powiększ/zmniejsz obszar informacji o postępie",
                 "&Enlarge/minimize progress information area", "&Збільшити/зменшити область інформації про прогрес", true},
                {ID_POSITION_DETAILS, "Szczegóły pozycji (bazy końcówek)", "Position details (endgame tables)",
                 "Деталі позиції (бази ендшпілю)", true},
            }};
}

TMenu VariantsMenu()
{
    return {"&Warianty",
            "Var&iant",
            "В&аріант",
            {
                {ID_SAVE_MAIN_VARIANT, "Zapisz ruchy jako wariant główny", "Save moves as main variant",
                 "Зберегти ходи як основний варіант"},
                {ID_SAVE_VARIANT, "Zapisz ruchy jako wariant...", "Save moves as variant...", "Зберегти ходи як варіант..."},
                {0, "", "", ""},
                {ID_SHOW_MAIN_VARIANT, "Pokaż wariant główny", "Show main variant", "Показати основний варіант"},
                {ID_SHOW_VARIANT, "Pokaż wariant...", "Show variant...", "Показати варіант..."},
                {ID_PRESENT_MAIN_VARIANT, "Animuj wariant główny", "Animate main variant", "Анімувати основний варіант"},
                {ID_PRESENT_VARIANT, "Animuj wariant...", "Animate variant...", "Анімувати варіант..."},
                {ID_STOP_PRESENTATION, "Zatrzymaj animację wariantu", "Stop variant animation", "Зупинити анімацію варіанту"},
                {0, "", "", ""},
                {ID_DELETE_VARIANT, "Usuń wariant...", "Remove variant...", "Видалити варіант..."},
                {ID_RENAME_VARIANT, "Zmień nazwę wariantu...", "Rename variant...", "Перейменувати варіант..."},
            }};
}

TMenu AdvancedMenu()
{
    return {"&Zaawansowane",
            "&Advanced",
            "&Додатково",
            {
                {ID_KEY_SOLVE_PROMPT, "Wybierz &heurystyki i znajdź rozwiązanie\tCtrl+F5",
                 "Select &heuristics and find solution\tCtrl+F5", "Вибрати &евристики й знайти розв'язок\tCtrl+F5"},
                {ID_KEY_SOLVE_ALL_PROMPT, "Wybierz &heurystyki i znajdź wszystkie rozwiązania\tShift+Ctrl+F5",
                 "Select &heuristics and find all solutions\tShift+Ctrl+F5",
                 "Вибрати &евристики й знайти всі розв'язки\tShift+Ctrl+F5"},
                {ID_SORT_INDICATIONS, "Wskazówki &sortowania...\tCtrl+W", "Sort &indications...\tCtrl+W",
                 "Вказівки &сортування...\tCtrl+W"},
                {ID_OPTIONS, "&Opcje", "&Options", "&Параметри"},
                {0, "", "", ""},
                {ID_TEMP_REGISTER_STATUS, "Pokaż stan rejestru tymczasowego (tablicy haszującej)",
                 "Display current status of temporary register (hash table)",
                 "Показати стан тимчасового реєстру (хеш-таблиці)"},
                {ID_SAVE_TEMP_REGISTER, "Zapisz rejestr tymczasowy bieżącego problemu",
                 "Save temporary register of current problem", "Зберегти тимчасовий реєстр поточної задачі"},
                {ID_SAVE_TEMP_REGISTER_AS, "Zapisz rejestr tymczasowy bieżącego problemu jako...",
                 "Save temporary register of current problem as...", "Зберегти тимчасовий реєстр поточної задачі як..."},
                {ID_LOAD_TEMP_REGISTER, "Wczytaj rejestr tymczasowy bieżącego problemu z domyślnego pliku",
                 "Read temporary register of current problem from default file",
                 "Прочитати тимчасовий реєстр поточної задачі з типового файлу"},
                {ID_LOAD_TEMP_REGISTER_FROM, "Wczytaj rejestr tymczasowy z pliku...", "Read temporary register from file...",
                 "Прочитати тимчасовий реєстр з файлу..."},
                {ID_CLEAR_TEMP_REGISTER, "Wyczyść rejestr tymczasowy bieżącego problemu",
                 "Clear temporary register of current problem", "Очистити тимчасовий реєстр поточної задачі"},
                {0, "", "", ""},
                {ID_REGRESSION_TEST, "Uruchom test regresyjny (rozwiązanie wszystkich problemów w bieżącym pliku)",
                 "Run regression test (solve all problems in the current file)",
                 "Запустити регресійний тест (вирішити всі проблеми в поточному файлі)"},
                {ID_QUICK_REGRESSION_TEST, "Uruchom szybki test regresyjny (rozwiązywanie nie dłużej niż 64 sek.)",
                 "Run quick regression test (solve single problem for no longer than 64 sec.)",
                 "Виконайте швидкий регресійний тест (розв’яжіть одну задачу не довше 64 секунд)"},
                {ID_POSITION_ID, "Pokaż &identyfikator bieżącej pozycji i skopiuj go do schowka",
                 "Display &id of current position and copy it to clipboard",
                 "Показати &ідентифікатор поточної позиції й скопіювати його в буфер"},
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
                {ID_MAX_MATE_PREVIOUS, "Pokaż max #n dla pozycji tego typu - poprzednia pozycja\tCtrl+M",
                 "Show max #n for positions of this type - previous position\tCtrl+M",
                 "Показати макс. #n для позицій цього типу - попередня позиція\tCtrl+M"},
                {ID_POSITION_INFO, "&Informacja o pozycji\tCtrl+I", "&Information about position\tCtrl+I",
                 "&Інформація про позицію\tCtrl+I"},
                {ID_PASTE_POSITION_BY_INDEX, "Wklej pozycję tego typu według indeksu", "Paste position of this type by index",
                 "Вставити позицію цього типу за індексом"},
                {ID_PREVIOUS_POSITION_OF_TYPE, "Poprzednia pozycja tego typu\tShift+Ctrl+P",
                 "Previous position of this type\tShift+Ctrl+P", "Попередня позиція цього типу\tShift+Ctrl+P"},
                {ID_NEXT_POSITION_OF_TYPE, "Następna pozycja tego typu\tShift+Ctrl+N", "Next position of this type\tShift+Ctrl+N",
                 "Наступна позиція цього типу\tShift+Ctrl+N"},
                {ID_VERIFY_TABLE, "Sprawdź poprawność wyliczonych danych dla tego typu pozycji",
                 "Verify correctness of generated precalculated data (Nalimov) for this position type",
                 "Перевірити правильність обчислених даних для цього типу позиції"},
                {ID_VERIFY_PARTIAL_TABLE, "Sprawdź poprawność częściowo wyliczonych danych dla tego typu pozycji",
                 "Verify correctness of partially generated precalculated data for this position type",
                 "Перевірити правильність частково обчислених даних для цього типу позиції"},
                {ID_PRECALCULATE_TYPE, "&Wylicz dane (tablice końcówek) dla tego typu pozycji",
                 "&Precalculate data (Nalimov tablebases) for this position type",
                 "&Обчислити дані (таблиці ендшпілів) для цього типу позиції"},
                {ID_CHECK_FEN_FILE, "Sprawdź, czy kody FEN z wybranego pliku (dowolny format tekstowy) są w bieżącym pliku...",
                 "Check if FEN codes from selected file (any text format) exist in the current file...",
                 "Перевірити, чи коди FEN з вибраного файлу (будь-який текстовий формат) є в поточному файлі..."},
                {ID_SKIP_MOVE, "Pomiń analizę bieżącego ruchu i przejdź do &następnego",
                 "Skip analysis of current move and go to the &next one",
                 "Пропустити аналіз поточного ходу й перейти до &наступного"},
            }};
}

TMenu PriorityMenu()
{
    return {"P&riorytet",
            "Priori&ty",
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

// The language menu keeps one title in the three languages.
TMenu LanguageMenu()
{
    return {"&Language/Język/Mова",
            "&Language/Język/Mова",
            "&Language/Język/Mова",
            {
                {ID_LANGUAGE_POLISH, "Polski", "Polski", "Polski", true},
                {ID_LANGUAGE_ENGLISH, "English", "English", "English", true},
                {ID_LANGUAGE_UKRAINIAN, "Українська", "Українська", "Українська", true},
            }};
}

} // namespace

const std::vector<TMenu>& MainMenus()
{
    static const std::vector<TMenu> menus = {FileMenu(),     PositionMenu(), ProblemMenu(), ViewMenu(),    VariantsMenu(),
                                             AdvancedMenu(), PriorityMenu(), HelpMenu(),    LanguageMenu()};
    return menus;
}

} // namespace ui
