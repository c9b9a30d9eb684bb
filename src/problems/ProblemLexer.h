#pragma once
#include <string>

// The tokens of problem texts (.cp files and pasted problems).  The text is
// one NUL-terminated byte string; every operation takes the cursor by
// reference and leaves it after what it consumed.  Tokens are identifiers (a
// letter or digit, then letters, digits, '^' and '_'), whole special comment
// lines ("//!", "//#", "//@SortIndications") when asked for, and single
// bytes; the empty token is the end of the text.  Blanks are tab, line feed,
// carriage return, space and 0xA0; "/* */" and "//" comments count as blanks.
// Errors throw ChessException holding the message alone.
class TProblemLexer {
public:
    // ppStart, when given, receives where the token (or the failure) begins.
    static std::string NextToken(const char*& cursor, bool bEndIsError, bool bSpecialLines,
                                 const char** ppStart = nullptr);
    // NextToken cut at its first carriage return.
    static std::string NextTokenTrimmed(const char*& cursor, bool bEndIsError, bool bSpecialLines,
                                        const char** ppStart = nullptr);
    // A non-empty token beginning with a letter or digit, the end an error.
    static std::string ReadIdentifier(const char*& cursor, const char** ppStart = nullptr);
    // A run of letters, digits and '/' between blanks; the cursor stops on
    // the next non-blank byte.  Throws when the text ends before or right
    // after the word.
    static std::string ReadPlacementWord(const char*& cursor);
    // The bytes after spaces and tabs up to the next tab, line feed, space or
    // the end; the cursor stays on that delimiter.
    static std::string ReadFenWord(const char*& cursor);
    // Whether the next byte after tabs, line feeds and spaces is '}'; the
    // cursor does not move.
    static bool IsCloseBraceNext(const char* cursor);

    static bool IsAlnum(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    static bool IsBlank(char c)
    {
        return c == '\t' || c == '\n' || c == '\r' || c == ' ' || static_cast<unsigned char>(c) == 0xA0;
    }
};
