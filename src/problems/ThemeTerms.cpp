#include "problems/ThemeTerms.h"

#include <mutex>

namespace {

std::vector<TThemeTerm> BuildThemeTerms()
{
    static const char* const kTerms[][2] = {
        {"roszada", "castling"},
        {"długa roszada", "castling long"},
        {"krótka roszada", "castling short"},
        {"klatka", "skittles setup"},
        {"wąż morski", "sea snake"},
        {"wąż morski", "sea snake"},
        {"unikanie pata", "stalemate avoidance"},
        {"zagrożenie patem", "stalemate avoidance"},
        {"wahadło", "pendulum"},
        {"promocja na gońca", "underpromotion to Bishop"},
        {"promocja na skoczka", "underpromotion to Knight"},
        {"promocja na wieżę", "underpromotion to Rook"},
        {"wielokrotna promocja na gońca", "underpromotion to Bishop (multiple)"},
        {"wielokrotna promocja na skoczka", "underpromotion to Knight (multiple)"},
        {"wielokrotna promocja na skoczka w obronie", "underpromotion to Black Knight (multiple)"},
        {"wielokrotna promocja na wieżę", "underpromotion to Rook (multiple)"},
        {"wielokrotna promocja na wieżę w obronie", "underpromotion to Black Rook (multiple)"},
        {"wielokrotna promocja na hetmana", "promotion to Queen (multiple)"},
        {"wielokrotna promocja na hetmana w obronie", "promotion to Black Queen (multiple)"},
        {"podwójny szach", "double check"},
        {"poświęcenie dużej ilości materiału", "considerable sacrifice"},
        {"symetryczna pozycja", "symmetrical position"},
        {"mat idealny", "ideal mate"},
        {"mat wzorowy", "model mate"},
        {"wściekła wieża", "Siegfried (Rook)"},
        {"wściekła dama", "Siegfried (Queen)"},
        {"wściekły goniec", "Siegfried (Bishop)"},
        {"mat Beniowskiego", "smothered mate"},
        {"obustronny zugzwang", "dual zugzwang"},
        {"mat pionkiem", "pawn mate"},
        {"cyfry/litery", "scaccografia/letters/digits"},
        {"nieprawidłowa pozycja", "illegal position"},
        {"wędrówka hetmana", "staircase"},
        {"przesłona Plachuty", "Plachutta"},
        {"przesłona (Plachuty/Nowotnego etc.)", "Plachutta/Novotny"},
        {"przesłona+kontrprzesłona", "Plachutta/Novotny blocking + counterblocking"},
        {"kontrprzesłona", "counterblocking (Plachutta/Novotny)"},
        {"ruchy jednym pionkiem", "one pawn's moves"},
        {"figury z promocji na szachownicy", "promoted material on board"},
        {"bicie w przelocie", "en passant"},
        {"marsz pionka", "the pawn's march"},
        {"przeryw", "pawn break"},
        {"nieoczekiwana zmiana miejsc", "change of places"},
        {"totalna bierność :)", "total passivity"},
        {"Feniks", "Phoenix"},
        {"ulubione", "favourites"},
        {"wędrówka po diagonali", "moves on diagonal"},
        {"zamurowanie", "bricking up"},
        {"zamurowanie figury", "bricking up a figure"},
        {"wędrówka króla", "King's walk"},
        {"odciągnięcie", "pulling away"},
        {"zderoszowanie", "decastling"},
    };
    std::vector<TThemeTerm> terms;
    terms.reserve(std::size(kTerms));
    for (const auto& row : kTerms)
        terms.push_back(TThemeTerm{{row[0], row[1], std::string()}});
    return terms;
}

std::once_flag g_completed;

} // namespace

std::vector<TThemeTerm> ThemeTerms;
std::array<std::set<std::string>, 3> KnownTermsByLanguage;

void InitThemeTerms()
{
    ThemeTerms = BuildThemeTerms();
}

namespace {

// The table is there from the program's static initialisation on.
[[maybe_unused]] const bool g_bThemeTermsBuilt = (InitThemeTerms(), true);

} // namespace

void CompleteThemeTerms()
{
    std::call_once(g_completed, [] {
        for (TThemeTerm& term : ThemeTerms) {
            if (term.m_sTexts[2].empty())
                term.m_sTexts[2] = term.m_sTexts[1];
            for (int language = 0; language < 3; ++language)
                KnownTermsByLanguage[language].insert(term.m_sTexts[language]);
        }
    });
}
