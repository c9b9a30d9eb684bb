#include "problems/VariantLines.h"

#include <vector>

#include "board/node/Chessboard.h"
#include "board/texts/MoveText.h"
#include "problems/ChessProblem.h"
#include "settings/Options.h"

namespace {

constexpr const char* kMainVariantNames[3] = {"Wariant główny", "Main variant", "Основний варіант"};

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

const char* MainVariantName(int languageId)
{
    switch (languageId) {
    case 0: return kMainVariantNames[0];
    case 2: return kMainVariantNames[2];
    default: return kMainVariantNames[1];
    }
}

std::string CurrentMainVariantName()
{
    return MainVariantName(LanguageId.load(std::memory_order_relaxed));
}

bool IsMainVariantName(std::string_view name)
{
    for (const char* n : kMainVariantNames)
        if (name == n)
            return true;
    return false;
}

bool ReadVariantMoveToken(std::string_view line, size_t& cursor, std::string& token, std::string& comment)
{
    while (cursor < line.size() && !IsLineEnd(line[cursor]) && !IsAsciiAlnum(line[cursor]))
        ++cursor;
    if (cursor >= line.size() || IsLineEnd(line[cursor]))
        return false;
    const size_t start = cursor;
    size_t end = start;
    while (end < line.size() && line[end] != ' ' && !IsLineEnd(line[end]) && line[end] != '[')
        ++end;
    token.assign(line.substr(start, end - start));
    comment.clear();
    if (end < line.size() && line[end] == '[') {
        const size_t close = line.find(']', end + 1);
        if (close == std::string_view::npos) {
            comment.assign(line.substr(end + 1));
            cursor = line.size();
        } else {
            comment.assign(line.substr(end + 1, close - end - 1));
            cursor = close + 1;
        }
    } else {
        cursor = end;
    }
    return true;
}

void ParseVariantLine(TVariant& variant, std::string_view line, bool bTranslateMainVariant)
{
    TVariant result;
    size_t cursor = 0;
    const size_t open = line.find('{');
    const size_t close = line.find('}');
    if (open != std::string_view::npos && close != std::string_view::npos) {
        // A "}" before the "{" gives an empty name, as the two positions say.
        result.m_sName = open < close ? std::string(line.substr(open + 1, close - open - 1)) : std::string();
        if (bTranslateMainVariant && IsMainVariantName(result.m_sName))
            result.m_sName = CurrentMainVariantName();
        cursor = close + 1;
    }
    std::string token, comment;
    for (int count = 1; ReadVariantMoveToken(line, cursor, token, comment); ++count) {
        while (!token.empty() && (token.back() == '+' || token.back() == 'x'))
            token.pop_back();
        TVariantMove move;
        ParseFullMoveDescription(move.m_move, token, (count & 1) != 0);
        move.m_sText = token;
        move.m_sComment = comment;
        result.m_Moves.push_back(std::move(move));
    }
    variant = std::move(result);
}

void CollectVariantBranches(const TChessProblem& problem, const TChessboard* pCurrent, TVariantsByBoard& divergedAt,
                            TVariantsByBoard& followingUntil, std::map<std::string, TVariantSet>& nextMoves)
{
    divergedAt.clear();
    followingUntil.clear();
    nextMoves.clear();

    // The boards of the line below the root, the oldest first.
    std::vector<const TChessboard*> line;
    for (const TChessboard* b = pCurrent; b && b->m_pParent; b = b->m_pParent)
        line.insert(line.begin(), b);

    TVariantSet remaining;
    for (const auto& [name, variant] : problem.m_Variants)
        remaining.insert(&variant);

    for (size_t c = 0; c < line.size() && !remaining.empty(); ++c) {
        const TMove& played = line[c]->m_lastMove;
        const TChessboard* before = line[c]->m_pParent;
        TVariantSet diverging;
        for (const TVariant* v : remaining)
            if (c < v->m_Moves.size() && !(v->m_Moves[c].m_move == played))
                diverging.insert(v);
        if (diverging.empty())
            continue;
        followingUntil[before] = remaining;
        for (const TVariant* v : diverging) {
            divergedAt[before].insert(v);
            remaining.erase(v);
        }
    }

    const size_t next = line.size();
    for (const TVariant* v : remaining)
        if (next < v->m_Moves.size())
            nextMoves[v->m_Moves[next].m_sText].insert(v);
    if (nextMoves.size() < 2)
        nextMoves.clear();
}

void NumberVariantMoves(TVariant& variant)
{
    int k = 1;
    for (size_t i = 0; i < variant.m_Moves.size(); i += 2) {
        std::string& text = variant.m_Moves[i].m_sText;
        if (!text.empty() && text[0] >= '1' && text[0] <= '9')
            continue;
        text = std::to_string(k++) + ". " + text;
    }
}
