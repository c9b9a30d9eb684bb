#pragma once
#include <array>
#include <set>
#include <string>
#include <vector>

// The usual chess-problem themes in the three languages of the program, so
// that tags that are such terms can be shown in the language in force.
struct TThemeTerm {
    std::string m_sTexts[3]; // Polish, English, Ukrainian
};

// 52 rows built at program start with the Polish and English texts; the third
// text is empty until CompleteThemeTerms runs.
extern std::vector<TThemeTerm> ThemeTerms;
// The terms of each language (index = language id): a tag is a term of
// language i when it is in set i.  Filled by CompleteThemeTerms.
extern std::array<std::set<std::string>, 3> KnownTermsByLanguage;

// Builds ThemeTerms again (the table is also built at static initialisation).
void InitThemeTerms();
// Start-up step before the first problem file is read: every empty third text
// takes the English text of its row, and the three sets are filled.  Later
// calls do nothing.  No other thread may read the tables while it runs.
void CompleteThemeTerms();
