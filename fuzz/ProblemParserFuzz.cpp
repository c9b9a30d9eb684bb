// libFuzzer target: the .cp reader on arbitrary text, and the writer on what
// it read.  Whatever the text, the reader either fills a collection or throws
// ChessException; nothing crashes.  What it read is written, and the written
// text must read again to a collection that writes the very same text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/node/ChessException.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/ThemeTerms.h"
#include "settings/Options.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetProblemFileDiagnostics({});
    CompleteThemeTerms();
    LanguageId.store(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TProblemCollection collection;
    try {
        LoadProblemText(text, "fuzz.cp", collection);
    } catch (const ChessException& e) {
        Check(std::string(e.what()).find("\nwhen loading file fuzz.cp") != std::string::npos);
    }

    // A file without problems is refused by the reader ("Unexpected end of
    // file."), so only collections with problems are written and read back.
    if (collection.m_Collection.empty())
        return 0;
    const std::string first = FormatProblemFile(collection, true);
    TProblemCollection again;
    try {
        LoadProblemText(first, "first.cp", again);
    } catch (const ChessException&) {
        Check(false); // a written file must always read again
    }
    Check(FormatProblemFile(again, true) == first);
    return 0;
}
