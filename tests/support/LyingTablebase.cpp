#include "support/LyingTablebase.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "board/movegen/SideMoves.h"
#include "board/node/NodeStack.h"
#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"

namespace test_support {

namespace {

struct TJudged {
    std::string m_sUci;
    bool m_bMates = false;
    bool m_bStalemates = false;
};

bool IsInCheck(const TChessboard& node)
{
    return (node.IsWhiteToMove() ? node.m_whiteKingChecker : node.m_blackKingChecker) != NO_CHECK;
}

// The legal moves as the checked move maker takes them.
std::vector<TMove> LegalMoves(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.IsWhiteToMove() ? GenerateWhiteMovesBySquare(node, moves) : GenerateBlackMovesBySquare(node, moves);
    std::vector<TMove> legal;
    for (int i = 0; i < n; ++i) {
        TMove move = moves[i];
        if (!move.IsPass() && CopyToChildSlot(node).MakeMoveChecked(move))
            legal.push_back(moves[i]);
    }
    return legal;
}

std::string Uci(const TMove& m)
{
    std::string text = MoveToCoordinates(m);
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Entry(const std::string& uci, const char* category, const std::string& dtm, int dtz)
{
    return "{\"uci\":\"" + uci + "\",\"category\":\"" + category + "\",\"dtm\":" + dtm + ",\"dtz\":" +
           std::to_string(dtz) + "}";
}

} // namespace

std::string LyingTablebaseAnswer(const std::string& fen, TTablebaseLie lie, const std::set<std::string>& spared)
{
    std::string text = fen;
    std::replace(text.begin(), text.end(), '_', ' ');
    TRootPosition position(text);
    TChessboard& node = position.Root();
    std::vector<TJudged> judged;
    for (TMove m : LegalMoves(node)) {
        TChessboard& child = CopyToChildSlot(node);
        child.MakeMoveChecked(m);
        TJudged j{Uci(m)};
        if (LegalMoves(child).empty()) {
            j.m_bMates = IsInCheck(child);
            j.m_bStalemates = !j.m_bMates;
        }
        judged.push_back(j);
    }
    std::sort(judged.begin(), judged.end(), [](const TJudged& a, const TJudged& b) { return a.m_sUci < b.m_sUci; });
    // The one move the lie favours: the first that ends nothing and is not spared.
    const auto favoured = std::find_if(judged.begin(), judged.end(), [&](const TJudged& j) {
        return !j.m_bMates && !j.m_bStalemates && spared.count(j.m_sUci) == 0;
    });
    std::string moves;
    bool bMates = false, bWins = false;
    for (auto it = judged.begin(); it != judged.end(); ++it) {
        std::string entry;
        if (it->m_bMates) {
            entry = Entry(it->m_sUci, "loss", "0", 0);
            bMates = true;
        } else if (it->m_bStalemates) {
            entry = Entry(it->m_sUci, "draw", "0", 0);
        } else if (lie == TTablebaseLie::LongLoss) {
            entry = Entry(it->m_sUci, "loss", "-120", -1);
            bWins = true;
        } else if (it == favoured) {
            entry = Entry(it->m_sUci, "loss", lie == TTablebaseLie::WrongKey ? "-2" : "null", -1);
            bWins = true;
        } else {
            entry = Entry(it->m_sUci, "draw", "null", 0);
        }
        moves += (moves.empty() ? "" : ",") + entry;
    }
    // The position's own claim follows from its moves': the shortest mate.
    std::string head;
    if (judged.empty())
        head = IsInCheck(node) ? R"("category":"loss","dtm":0,"dtz":0)" : R"("category":"draw","dtm":0,"dtz":0)";
    else if (bMates)
        head = R"("category":"win","dtm":1,"dtz":1)";
    else if (!bWins)
        head = R"("category":"draw","dtm":null,"dtz":0)";
    else if (lie == TTablebaseLie::LongLoss)
        head = R"("category":"win","dtm":121,"dtz":1)";
    else
        head = lie == TTablebaseLie::WrongKey ? R"("category":"win","dtm":3,"dtz":1)" : R"("category":"win","dtm":null,"dtz":1)";
    return "{" + head + ",\"moves\":[" + moves + "]}";
}

std::string FenOfTablebaseRequest(const std::string& requestLine)
{
    const std::string start = "GET /standard?fen=";
    if (requestLine.rfind(start, 0) != 0)
        return "";
    const size_t end = requestLine.find(' ', start.size());
    return requestLine.substr(start.size(), end == std::string::npos ? std::string::npos : end - start.size());
}

} // namespace test_support
