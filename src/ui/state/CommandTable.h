#pragma once
#include <QKeySequence>

#include <string>
#include <vector>

// The command ids of the main window (menus, keys and controls share them)
// and the key table.
namespace ui {

enum TCommandId : int {
    ID_OPEN_DEFAULT_FILE = 120,
    ID_OPEN_SAMPLE_FILE = 121,
    ID_OPEN_FILE = 122,
    ID_SAVE = 123,
    ID_SAVE_AS = 124,
    ID_NEW_FILE = 125,
    ID_APPEND_FROM_FILE = 126,
    ID_REMOVE_FOUND_IN_FILE = 128,
    ID_EXIT = 129,
    ID_POSITION_SETTING = 137,
    ID_SOLVE = 140,
    ID_SOLVE_ALL = 141,
    ID_STOP = 142,
    ID_PAUSE = 143,
    ID_RESUME = 144,
    ID_NEXT_PROBLEM = 145,
    ID_PREVIOUS_PROBLEM = 146,
    ID_NEW_PROBLEM = 147,
    ID_NEW_PLAY_PROBLEM = 166, // hidden: the customised version's Help menu
    ID_SAVE_TWIN = 148,
    ID_SKIP_MOVE = 149,
    ID_MOVE_BACK = 150,
    ID_MOVE_REDO = 151,
    ID_COMMENT_LAST_MOVE = 176,
    ID_COMMENT_MOVE = 290,
    ID_OPEN_LINK = 320,
    ID_COPY_LINK = 321,
    ID_EDIT_DESCRIPTION = 325,
    ID_DEFENCE = 152,
    ID_DEFENCE_ALL = 153,
    ID_FIRST_PROBLEM = 159,
    ID_SELECT_PROBLEM_NUMBER = 154,
    ID_SELECT_PROBLEM_FROM_LIST = 155,
    ID_ADD_TAG = 161,
    ID_REMOVE_TAG = 162,
    ID_KEY_SELECT_PROBLEM_NUMBER = 634,
    ID_KEY_SELECT_PROBLEM_FROM_LIST = 640,
    ID_READ_TAGS_FILE = 163,
    ID_ANALYSIS_SETTINGS = 223,
    ID_COPY_HOVERED_POSITION = 250,
    ID_COPY_HOVERED_FEN = 251,
    ID_SHOW_IN_NEW_INSTANCE = 252,
    ID_JUMP_NEXT_MOVE = 255,
    ID_JUMP_SWAP_WITH_NEXT = 256,
    ID_JUMP_TO_END = 257,
    ID_JUMP_FIVE_MOVES = 258,
    ID_JUMP_TO_MOVE = 259,
    ID_CLEAR_TEMP_REGISTER = 177,
    ID_SAVE_TEMP_REGISTER = 178,
    ID_LOAD_TEMP_REGISTER = 179,
    ID_POSITION_ID = 183,
    ID_TEMP_REGISTER_STATUS = 191,
    ID_SAVE_TEMP_REGISTER_AS = 193,
    ID_LOAD_TEMP_REGISTER_FROM = 194,
    ID_REGRESSION_TEST = 184,
    // The precalculated tables of the displayed position's type.
    ID_PRECALCULATE_TYPE = 172,
    ID_MAX_MATE_NEXT = 173,
    ID_MAX_MATE_PREVIOUS = 174,
    ID_POSITION_INFO = 175,
    ID_TABLES_STATUS = 180,
    ID_NEXT_POSITION_OF_TYPE = 181,
    ID_PREVIOUS_POSITION_OF_TYPE = 182,
    ID_VERIFY_TABLE = 188,
    ID_VERIFY_TABLE_FILES = 189,
    ID_VERIFY_TABLE_FILES_FROM_TYPE = 199,
    ID_PASTE_POSITION_BY_INDEX = 205,
    ID_VERIFY_PARTIAL_TABLE = 206,
    ID_SAVE_MAIN_VARIANT = 270,
    ID_SAVE_VARIANT = 271,
    ID_SHOW_MAIN_VARIANT = 274,
    ID_PRESENT_MAIN_VARIANT = 275,
    ID_SHOW_VARIANT = 276,
    ID_PRESENT_VARIANT = 277,
    ID_STOP_PRESENTATION = 278,
    ID_RENAME_VARIANT = 279,
    ID_DELETE_VARIANT = 280,
    ID_QUICK_REGRESSION_TEST = 215,
    ID_LANGUAGE_POLISH = 285,
    ID_LANGUAGE_ENGLISH = 286,
    ID_LANGUAGE_UKRAINIAN = 287,
    ID_LAST_PROBLEM = 160,
    ID_SOLVE_MAIN_VARIANT = 164,
    ID_HISTORY_BACK = 167,
    ID_HISTORY_FORWARD = 168,
    ID_PAUSE_ONE = 169,
    ID_FLIP = 190,
    ID_TALL_LAYOUT = 192,
    ID_POSITION_DETAILS = 2100,
    ID_TYPE_DIRECT = 195,
    ID_TYPE_SELF = 196,
    ID_TYPE_HELP = 197,
    ID_PRIORITY_HIGH = 200,
    ID_PRIORITY_ABOVE_NORMAL = 201,
    ID_PRIORITY_NORMAL = 202,
    ID_PRIORITY_BELOW_NORMAL = 203,
    ID_PRIORITY_LOW = 204,
    ID_PROCESSOR_FIRST = 2000, // 2000 + i: processor i of the process affinity
    ID_PROCESSOR_LAST = 2063,
    ID_UNDO_CHANGE = 208,
    ID_REDO_CHANGE = 209,
    ID_BRUTE_FORCE = 234,
    ID_HYBRID_BRUTE_FORCE = 288,
    ID_COPY_FEN = 131,
    ID_COPY_POSITION = 132,
    ID_PASTE = 133,
    ID_PASTE_MIRRORED = 134,
    ID_COPY_MOVES = 135,
    ID_COPY_MOVES_SHORT = 136,
    ID_COPY_POSITION_NO_VARIANTS = 298,
    ID_COPY_POSITION_NO_VARIANTS_TAGS = 299,
    ID_COPY_VARIANTS = 214,
    ID_COPY_VARIANTS_SHORT = 216,
    ID_FIND = 156,
    ID_FIND_PREVIOUS = 157,
    ID_FIND_NEXT = 158,
    ID_FIND_SIMILAR = 207,
    ID_THREADS_HELP = 165,
    ID_SWAP_COLOURS = 138,
    ID_ROTATE = 139,
    ID_CHECK_FEN_FILE = 218,
    ID_OPEN_IN_PDB = 232,
    ID_OPEN_IN_YACPDB = 233,
    ID_SHIFT_LEFT = 295,
    ID_SHIFT_RIGHT = 296,
    ID_SHIFT_UP = 297,
    ID_SHIFT_DOWN = 305,
    ID_OPTIONS = 170,
    ID_ABOUT = 185,
    ID_OPEN_README = 187,
    ID_OPEN_HELP_IMAGE = 198,
    ID_OPEN_FAQ = 237,
    ID_SORT_INDICATIONS = 171,
    ID_STIPULATION_UP = 210,
    ID_STIPULATION_DOWN = 211,
    ID_STIPULATION_UP_10 = 212,
    ID_STIPULATION_DOWN_10 = 213,
    ID_KEY_COPY_POSITION = 610,
    ID_KEY_COPY_FEN = 612,
    ID_KEY_PASTE = 620,
    ID_KEY_FIND = 630,
    ID_KEY_FIND_NEXT = 653,
    ID_KEY_FIND_PREVIOUS = 673,
    ID_KEY_NEW_PROBLEM = 636,
    ID_KEY_OPEN = 637,
    ID_KEY_SAVE = 638,
    ID_KEY_TALL_LAYOUT = 639,
    ID_KEY_SOLVE = 655,
    ID_KEY_SOLVE_ALL = 675,
    ID_KEY_SOLVE_PROMPT = 677,
    ID_KEY_SOLVE_ALL_PROMPT = 679,
    ID_KEY_MAIN_VARIANT = 680,
    ID_KEY_FIRST = 685,
    ID_KEY_LAST = 686,
    ID_KEY_MATE_DOUBTFUL = 695,
    ID_KEY_NEXT = 688,
    ID_KEY_PREVIOUS = 689,
};

struct TAccelerator {
    QKeySequence keys;
    int id;
};

// The keys and their command ids.
const std::vector<TAccelerator>& AcceleratorTable();

// One menu entry: id 0 is a separator.
struct TMenuItem {
    int id;
    const char* polish;
    const char* english;
    const char* ukrainian;
    bool bCheckable = false;
};

struct TMenu {
    const char* polish;
    const char* english;
    const char* ukrainian;
    std::vector<TMenuItem> items;
    // Submenus that stand at the top of the menu, before its items.
    std::vector<TMenu> submenus = {};
};

// The main menu bar.
const std::vector<TMenu>& MainMenus();

} // namespace ui
