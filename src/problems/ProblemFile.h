#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "problems/ProblemParser.h"
#include "problems/Variant.h"

class TChessProblem;
class TProblemCollection;
class TSortIndications;
struct TProblemSource;

// A problem collection's .cp file: "UTF-8" on the first line, "//!default"
// clauses, then the problems.  Files are written with CRLF line ends and
// UTF-8 free text; a file without the "UTF-8" head is read as Windows-1250.

// Reads the file into the collection (problems of equal number: the later
// wins).  Throws ChessException with the reason followed by "\nwhen loading
// file " and the name (no line is named).  Problems
// read before the error stay in the collection.  With bCreateIfMissing a
// missing file is first created from the template.
void LoadProblemFile(const std::string& sName, TProblemCollection& collection, bool bCreateIfMissing);

// The same for a file's text held in memory ("\r\n" already "\n"); sName
// names the file in the messages.
void LoadProblemText(const std::string& text, const std::string& sName, TProblemCollection& collection);

// The problem whose text begins at nOffset of the source, read again as the
// loader read it when it read the file, and brought into the languages
// switched to since.  Its tags are not counted in GlobalTagSet again.  The
// text was read whole once; should it fail now, the problem is kept as a
// refused one (its text and why), numbered nNumber.
std::unique_ptr<TChessProblem> ReadKeptProblem(const TProblemSource& source, uint32_t nOffset, uint32_t nNumber);

// Writes the collection; each file is replaced only once its new content is
// fully written (the old one kept as ".BAK").  Throws ChessException when a
// file cannot be written; the file on disk is then unchanged.
void SaveProblemFile(const std::string& sName, TProblemCollection& collection);

// The text SaveProblemFile writes (line ends "\n"; the file gets CRLF).
std::string FormatProblemFile(const TProblemCollection& collection, bool bVariantComments);

// Writes the template of a new file with one problem.  Mode 0 leaves an
// existing file alone (false), mode 1 asks first, any other overwrites.
// True when every file was written.
bool CreateNewProblemFile(const std::string& sName, bool bWithWindow, int nMode);

// One "//!default #n Word" line at the cursor: true and the word added to
// defaults[n]; false, cursor unchanged, when the next token is no such line.
bool ParseDefaultClause(const char*& cursor, TDefaultOptions& defaults, const char** ppStart = nullptr);

// "//#TAGS\n" and "//#tag\n" per tag; empty without tags.
std::string WriteTagsLine(const TChessProblem& problem);

// "//!VARIANTS\n", "//!" and each variant's text (comments written) with a
// line feed, "//!ENDVARIANTS\n"; empty without variants.
std::string WriteVariantsBlock(const std::map<std::string, TVariant>& variants, uint8_t byNameMode);

// "//@SortIndications: " and the indications' text with a line feed; empty
// without indications.
std::string WriteSortIndicationsLine(const TSortIndications& indications);

// Where the loader's two diagnostic lines (a redefined problem number, a
// problem read) go; standard output unless set.  An empty function drops them.
void SetProblemFileDiagnostics(std::function<void(const std::string&)> sink);
