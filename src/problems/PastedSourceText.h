#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TChessboard;

// What the reader of a pasted source text (a problem-database page or a
// similar listing) found.
struct TImportedSourceFields {
    std::string m_sFen;      // the FEN placement line
    std::string m_sSource;   // author names and source lines, joined by ", "
    int32_t m_nYear = 0;     // 0 when none
    int16_t m_shPlace = 0;   // award place 1, 2 or 3; 0 none
    std::string m_sKeys;     // database keys, joined by ", "
    int32_t m_nMateMoves = 0; // n of a "#n" line; 0 none
};

struct TImportedSource {
    uint8_t m_bRecognised = 0; // some line was used
    TImportedSourceFields m_Fields;
};

// Reads the text line by line (UTF-8); never fails.
TImportedSource ParsePastedSourceText(std::string_view text);

// The id of a database line ("Albrecht: ", "PDB: ", "Meson: "); true when found.
bool ExtractSourceId(std::string_view line, std::string& id);

// Position of the first match of "[\s|\t|\(\/][1|2][0-9][0-9][0-9]" in the
// text from start on (the match begins with its separator), -1 for none.
int FindYearPosition(std::wstring_view text, int start);

// A quick shape test: the text begins with eight ranks of letters and digits
// (7 slashes, 64 squares) with exactly one "K" and one "k".
bool IsFenPlacement(std::string_view text);

// Puts what was found on a board that belongs to a problem: stipulation (both
// problem ply counts and both board ply fields), description (source, year,
// keys), award tag and position.  Everything is checked first: a placement the
// FEN reader refuses throws ChessException with "Improper FEN code" (a bad
// stipulation with its own text), and then neither the board nor the problem
// has changed.
void ApplyImportedSource(TChessboard& board, const TImportedSourceFields& fields);
