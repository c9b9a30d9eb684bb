#pragma once
#include <cstdint>
#include <string_view>

// The special-heuristics mask carried by every node (TChessboard::m_specialHeuristics):
// switches that restrict or steer the search.  0 means no heuristic is active.
using TSpecialHeuristics = uint32_t;

// The one table of the switches: enumerator, bit, name (as the problem files,
// the logs and the texts write it), and the switch's label in Polish, English
// and Ukrainian.  The enum, the names, the labels and the name parser all read
// it.  0x100, 0x10000000 and 0x20000000 have no switch.
#define TORVALE_SPECIAL_HEURISTICS(X)                                                                                  \
    X(SH_AREKINGSNEAR, 0x1, "SH_AREKINGSNEAR", "Czy króle są blisko?", "Are kings near?", "Чи королі поруч?")           \
    X(SH_SWEEPINGWHITEROOK, 0x2, "SH_SWEEPINGWHITEROOK", "Zamiatająca biała wieża", "Sweeping white rook",             \
      "Біла тура, що замітає")                                                                                         \
    X(SH_KEEPKINGONTHEEDGE, 0x4, "SH_KEEPKINGONTHEEDGE", "Nie wypuszczaj cz.króla z krawędzi",                         \
      "Don't let bl.king out of the edge", "Не випускати чорного короля з краю")                                       \
    X(SH_ONECOLORPLAYPOSSIBLE, 0x8, "SH_ONECOLORPLAYPOSSIBLE", "Możliwa gra na jednym kolorze",                         \
      "One color play possible", "Можлива гра на одному кольорі")                                                      \
    X(SH_ZUGZWANGTRIANGLES, 0x10, "SH_ZUGZWANGTRIANGLES", "Trójkąty zugzwangowe", "Zugzwang triangles",                \
      "Цугцвангові трикутники")                                                                                        \
    X(SH_DONTLEAVEMAINDIAGONAL, 0x20, "SH_DONTLEAVEMAINDIAGONAL", "Nie opuszczaj głównej przekątnej (b.goniec)",        \
      "Don't leave main diagonal (wh.bishop)", "Не залишати головну діагональ (білий слон)")                           \
    X(SH_KEEPKINGWITHINEXTEDGE, 0x40, "SH_KEEPKINGWITHINEXTEDGE", "Nie wypuszczaj cz.króla z poszerzonej krawędzi",     \
      "Don't let bl.king out of ext.edge", "Не випускати чорного короля з розширеного краю")                           \
    X(SH_DONTLETFIGUREUNBLOCK, 0x80, "SH_DONTLETFIGUREUNBLOCK", "Nie pozwól odblokować figury",                         \
      "Don't let unblock figure", "Не дозволяти розблокувати фігуру")                                                  \
    X(SH_FINDFORCEDMATE, 0x200, "SH_FINDFORCEDMATE", "Najpierw FindForcedMate", "First run FindForcedMate",             \
      "Спершу FindForcedMate")                                                                                         \
    X(SH_DONTRECEDEBLACKKING, 0x400, "SH_DONTRECEDEBLACKKING", "Nie cofaj czarnego króla", "Don't recede black king",   \
      "Не відводити чорного короля")                                                                                   \
    X(SH_DONTLETPROMOTEDQUEENMOVE, 0x800, "SH_DONTLETPROMOTEDQUEENMOVE", "Nie ruszaj promowanym hetmanem",              \
      "Don't let promoted queen move", "Не ходити перетвореним ферзем")                                                \
    X(SH_KEYLINE, 0x1000, "SH_KEYLINE", "Linia kluczowa (pionowa)", "Key line (vertical)", "Ключова лінія (вертикаль)") \
    X(SH_KEYDIAGONAL, 0x2000, "SH_KEYDIAGONAL", "Przekątna kluczowa", "Key diagonal", "Ключова діагональ")              \
    X(SH_SAVEQUEENROOK, 0x4000, "SH_SAVEQUEEN/ROOK", "Chroń hetmana/wieżę", "Save queen/rook", "Берегти ферзя/туру")   \
    X(SH_DONTLOSEANYFIGURES, 0x8000, "SH_DONTLOSEANYFIGURES", "Nie trać żadnych figur", "Don't lose any figures",       \
      "Не втрачати жодних фігур")                                                                                      \
    X(SH_DONTLETBLACKQUEENCHECKTWICE, 0x10000, "SH_DONTLETBLACKQUEENCHECKTWICE",                                       \
      "Nie pozwól czarnemu hetmanowi szachować dwa razy", "Don't let black queen check twice",                         \
      "Не дозволяти чорному ферзю шахувати двічі")                                                                     \
    X(SH_USEBLOCKBLACKPAWNSLEVEL, 0x20000, "SH_USEBLOCKBLACKPAWNSLEVEL", "Poziom blokady czarnych pionów",             \
      "Use block-black-pawns level", "Рівень блокування чорних пішаків")                                               \
    X(SH_KEYSQUARE, 0x40000, "SH_KEYSQUARE", "Pole kluczowe", "Key square", "Ключове поле")                            \
    X(SH_ASSERTBLACKKINGSURROUNDED, 0x80000, "SH_ASSERTBLACKKINGSURROUNDED", "Czarny król musi być otoczony",          \
      "Assert black king surrounded", "Чорний король має бути оточений")                                               \
    X(SH_SINGLEQUEENMATE, 0x100000, "SH_SINGLEQUEENMATE", "Mat samym hetmanem", "Single queen mate",                   \
      "Мат одним ферзем")                                                                                              \
    X(SH_3MOVESTOMATE, 0x200000, "SH_3MOVESTOMATE", "Sprawdzaj pozycję na 3 ruchy do mata",                            \
      "Check position on 3 moves to mate", "Перевіряти позицію за 3 ходи до мату")                                     \
    X(SH_KEYWHITEFIGURE, 0x400000, "SH_KEYWHITEFIGURE", "Kluczowa biała figura", "Key white figure",                   \
      "Ключова біла фігура")                                                                                           \
    X(SH_CAPTUREKNIGHT, 0x800000, "SH_CAPTUREKNIGHT", "Zbij czarnego skoczka", "Capture black knight",                 \
      "Забрати чорного коня")                                                                                          \
    X(SH_SKIPWORSTWHITEMOVES, 0x1000000, "SH_SKIPWORSTWHITEMOVES", "Pomiń najgorsze ruchy białych",                    \
      "Skip worst wh.moves", "Пропускати найгірші ходи білих")                                                         \
    X(SH_DONTLETPROMOTEDFIGUREMOVE, 0x2000000, "SH_DONTLETPROMOTEDFIGUREMOVE", "Nie ruszaj promowaną figurą",          \
      "Don't let promoted figure move", "Не ходити перетвореною фігурою")                                              \
    X(SH_KEEPKINGNEARCORNER, 0x4000000, "SH_KEEPKINGNEARCORNER", "Trzymaj króla blisko rogu", "Keep king near corner", \
      "Тримати короля біля кута")                                                                                      \
    X(SH_SEASNAKE, 0x8000000, "SH_SEASNAKE", "Wąż morski", "Sea snake", "Морський змій")                               \
    X(SH_REDUCTIONTOGLOBREGPOS, 0x40000000, "SH_REDUCTIONTOGLOBREGPOS", "Redukcja do pozycji z bazy końcówek",         \
      "Try reduce pos.to global reg. (endgame tablebase)", "Зведення до позиції з бази ендшпілів")                      \
    X(SH_ZUGZWANG, 0x80000000, "SH_ZUGZWANG", "Pozycja zugzwangowa do powrotu", "Zugzwang position to return to",      \
      "Цугцвангова позиція для повернення")

enum : TSpecialHeuristics {
#define TORVALE_SH_ENUMERATOR(id, bit, name, pl, en, uk) id = bit,
    TORVALE_SPECIAL_HEURISTICS(TORVALE_SH_ENUMERATOR)
#undef TORVALE_SH_ENUMERATOR
};

// The name of a single switch ("SH_KEYSQUARE"); "..." for any value that is
// not exactly one named bit (0, an unnamed bit, several bits).
const char* GetSpecialHeuristicName(uint32_t bit);

// The switch's label in the language in force; "..." like the name.
const char* GetSpecialHeuristicLabel(uint32_t bit);

// The bit whose name equals word, letters compared without case; 0 when no
// switch has that name.
uint32_t FindSpecialHeuristicBit(std::string_view word);

// The three switches that confine the black king exclude each other in the
// directives and the problem's options: setting one clears the other two.
constexpr TSpecialHeuristics SH_KING_CONFINEMENT = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
