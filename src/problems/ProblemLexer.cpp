#include "problems/ProblemLexer.h"

#include <cstring>
#include <strings.h>

#include "board/node/ChessException.h"

namespace {

const char kUnexpectedEnd[] = "Unexpected end of file.";
const char kUnclosedComment[] = "Unexpected end of file before comment closed.";

bool IsIdentifierTail(char c)
{
    return TProblemLexer::IsAlnum(c) || c == '^' || c == '_';
}

} // namespace

std::string TProblemLexer::NextToken(const char*& cursor, bool bEndIsError, bool bSpecialLines, const char** ppStart)
{
    const char* p = cursor;
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (ppStart)
            *ppStart = p;
        if (*p == 0) {
            cursor = p;
            if (bEndIsError)
                throw ChessException(kUnexpectedEnd);
            return std::string();
        }
        if (IsAlnum(*p)) {
            const char* start = p;
            while (IsIdentifierTail(*p))
                ++p;
            cursor = p;
            return std::string(start, p);
        }
        if (*p != '/') {
            cursor = p + 1;
            return std::string(1, *p);
        }
        if (p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            if (!end) {
                cursor = p + std::strlen(p);
                if (bEndIsError)
                    throw ChessException(kUnclosedComment);
                return std::string();
            }
            p = end + 2;
            continue;
        }
        if (p[1] == '/') {
            const char* lineEnd = std::strchr(p, '\n');
            if (bSpecialLines && (p[2] == '!' || p[2] == '#' || p[2] == '@')) {
                const bool bSortIndications = p[2] != '@' || strncasecmp(p, "//@SortIndications", 18) == 0;
                const char* end = lineEnd ? lineEnd : p + std::strlen(p);
                const char* next = lineEnd ? lineEnd + 1 : end;
                if (bSortIndications) {
                    cursor = next;
                    return std::string(p, end);
                }
                // Any other "//@" line is an ordinary comment.
                p = next;
                continue;
            }
            if (!lineEnd) {
                cursor = p + std::strlen(p);
                if (bEndIsError)
                    throw ChessException(kUnclosedComment);
                return std::string();
            }
            p = lineEnd + 1;
            continue;
        }
        cursor = p;
        throw ChessException("Unexpected lexem (slash).");
    }
}

std::string TProblemLexer::NextTokenTrimmed(const char*& cursor, bool bEndIsError, bool bSpecialLines,
                                            const char** ppStart)
{
    std::string token = NextToken(cursor, bEndIsError, bSpecialLines, ppStart);
    const size_t cr = token.find('\r');
    if (cr != std::string::npos)
        token.resize(cr);
    return token;
}

std::string TProblemLexer::ReadIdentifier(const char*& cursor, const char** ppStart)
{
    std::string token = NextTokenTrimmed(cursor, true, false, ppStart);
    if (token.empty() || !IsAlnum(token[0]))
        throw ChessException("Alphanumeric identifier expected. Found: " + token);
    return token;
}

std::string TProblemLexer::ReadPlacementWord(const char*& cursor)
{
    const char* p = cursor;
    while (IsBlank(*p))
        ++p;
    if (*p == 0) {
        cursor = p;
        throw ChessException(kUnexpectedEnd);
    }
    const char* start = p;
    while (IsAlnum(*p) || *p == '/')
        ++p;
    std::string word(start, p);
    while (IsBlank(*p))
        ++p;
    cursor = p;
    if (*p == 0)
        throw ChessException(kUnexpectedEnd);
    return word;
}

std::string TProblemLexer::ReadFenWord(const char*& cursor)
{
    const char* p = cursor;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    while (*p != 0 && *p != '\t' && *p != '\n' && *p != ' ')
        ++p;
    cursor = p;
    return std::string(start, p);
}

bool TProblemLexer::IsCloseBraceNext(const char* cursor)
{
    while (*cursor == '\t' || *cursor == '\n' || *cursor == ' ')
        ++cursor;
    return *cursor == '}';
}
