#include "endgame/TableStatus.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>

#include "board/node/Chessboard.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/MaxMate.h"
#include "endgame/TableType.h"
#include "settings/LangText.h"
#include "endgame/TableVerification.h"
#include "platform/Ticks.h"

namespace {

constexpr const char* NO_TYPE_INFO = "No information about positions of this type";

bool IsBlackToMove(const TChessboard& board) { return (board.m_shPliesLeft & 1) == 0; }

// The counter of the max-mate walk: the position shown in the browse set.
size_t g_nBrowseCounter = 0;

} // namespace

std::string GlobalRegisterStatusText()
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    char line[160];
    std::snprintf(line, sizeof line, "Current size of global register in memory: %" PRIu64 " MB",
                  manager.GetRegistersMemoryUsage() >> 20);
    std::string text = line;
    if (const size_t pending = manager.GetPendingLoadCount())
        text += "\nLoading " + std::to_string(pending) + " register(s) pending.";
    std::map<std::string, TGlobalRegisterStatus> entries;
    manager.GetStatusSnapshot(entries);
    if (entries.empty())
        return text;
    text += "\n\nDetails:\n";
    const uint64_t now = platform::GetTickCount64();
    std::string missing;
    for (const auto& [type, status] : entries) {
        if (!status.m_pRegister) {
            missing += type + " ";
            continue;
        }
        text += type + " " + std::to_string(static_cast<uint64_t>(status.m_nMemory) >> 20) + " MB";
        if (status.m_nUses != 0)
            text += " AllocCount=" + std::to_string(status.m_nUses);
        else
            text += " LastAccess " + std::to_string((now - status.m_tLastUse + 500) / 1000) + " sec(s). ago";
        text += "\n";
    }
    // The types without a table share one line.
    return missing.empty() ? text : text + missing + "- unavailable/redundant/not enough memory\n";
}

std::string PositionInfoText(const TChessboard& board, bool* pbValue)
{
    if (pbValue)
        *pbValue = false;
    if (IsBlackToMove(board))
        return "No information about positions before Black's move";
    TGlobalRegisterUse use = TGlobalRegister::GetForPositionTypeFromMenu(board);
    uint64_t index = 0;
    if (!use || !use->IndexOfBoard(board, index))
        return NO_TYPE_INFO;
    const uint16_t v = use->IsMateByIndexValue(index);
    std::string text = v == 0 ? "No checkmate in this position"
                       : v == TABLE_NO_ANSWER ? "No data on this position"
                                              : "#" + std::to_string(v / 2 + 1);
    if (pbValue)
        *pbValue = true;
    return text + " (index of this position: " + std::to_string(index) + ")";
}

std::string StepPositionOfType(TChessboard& board, int step)
{
    if (IsBlackToMove(board))
        return "No info about positions before Black's move";
    TGlobalRegisterUse use = TGlobalRegister::GetForPositionTypeFromMenu(board);
    uint64_t index = 0;
    if (!use || !use->IndexOfBoard(board, index))
        return "No info on positions of this type";
    const uint64_t n = use->GetElementCount();
    // The displayed board changes only at an index that is a placement.
    for (uint64_t i = index + static_cast<uint64_t>(static_cast<int64_t>(step)); i < n; i += static_cast<uint64_t>(static_cast<int64_t>(step))) {
        TChessboard scratch = board;
        if (use->SetPositionFromIndex(i, scratch)) {
            board = scratch;
            return "";
        }
    }
    return "No further position of this type";
}

std::string PastePositionByIndex(TChessboard& board, const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    const std::string digits = text.substr(at);
    if (digits.empty())
        return "";
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "Expected a integer number";
    uint64_t index = 0;
    for (char c : digits) {
        if (index > (UINT64_MAX - 9) / 10)
            return ""; // out of range: no change
        index = index * 10 + static_cast<uint64_t>(c - '0');
    }
    TGlobalRegisterUse use = TGlobalRegister::GetForPositionTypeFromMenu(board);
    if (!use)
        return NO_TYPE_INFO;
    // An index beyond the table, or one that is no placement, leaves the
    // displayed position as it is.
    TChessboard scratch = board;
    if (index >= use->GetElementCount() || !use->SetPositionFromIndex(index, scratch))
        return "Index " + std::to_string(index) + " is no position of this type";
    board = scratch;
    return "";
}

std::string FindMaxMateForType(TChessboard& board, bool bPrevious, const std::function<bool()>& askRestart, bool* pbMoved)
{
    if (pbMoved)
        *pbMoved = false;
    TGlobalRegisterUse use = TGlobalRegister::GetForPositionTypeFromMenu(board);
    if (!use)
        return NO_TYPE_INFO;
    const bool bSameTable = MaxMateBrowseTable() == use.Get() && MaxMateBrowseSize() > 0;
    if (bSameTable) {
        if (bPrevious && MaxMateBrowsePosition() <= 1)
            return "";
        if (!bPrevious && MaxMateBrowsePosition() >= MaxMateBrowseSize()) {
            if (!askRestart || !askRestart())
                return "";
            ResetMaxMateBrowse();
            g_nBrowseCounter = 0;
        }
    } else {
        if (bPrevious)
            return "";
        ResetMaxMateBrowse();
        g_nBrowseCounter = 0;
    }
    uint16_t g;
    if (!bPrevious) {
        g = NextMaxMatePosition(*use.Get(), board, nullptr, nullptr);
        ++g_nBrowseCounter;
    } else {
        // The cursor stands after the position shown: step back over it.
        PreviousMaxMatePosition(*use.Get(), board, nullptr, nullptr);
        g = PreviousMaxMatePosition(*use.Get(), board, nullptr, nullptr);
        if (g == 65535)
            return "";
        NextMaxMatePosition(*use.Get(), board, nullptr, nullptr);
        --g_nBrowseCounter;
    }
    char text[96];
    std::snprintf(text, sizeof text, "#%d (%zu/%zu)", g, g_nBrowseCounter, MaxMateBrowseSize());
    if (pbMoved)
        *pbMoved = true;
    return text;
}

bool NextPositionTypeName(int nLetters, std::string& type, bool bPawns)
{
    if (static_cast<int>(type.size()) != nLetters || nLetters == 0)
        return false;
    for (int i = nLetters - 1; i >= 0; --i) {
        const bool bFirst = i == 0;
        const auto fill = [&](char c) {
            std::fill(type.begin() + i, type.end(), c);
            return true;
        };
        switch (type[static_cast<size_t>(i)]) {
        case 'Q': return fill('R');
        case 'R': return fill('B');
        case 'B': return fill('N');
        case 'N':
            if (bFirst && !bPawns)
                return false;
            return fill(bPawns ? 'P' : 'q');
        case 'P':
            if (bFirst)
                return false;
            return fill('q');
        case 'q':
            if (bFirst)
                return false;
            return fill('r');
        case 'r':
            if (bFirst)
                return false;
            return fill('b');
        case 'b':
            if (bFirst)
                return false;
            return fill('n');
        case 'n':
            if (bFirst)
                return false;
            if (bPawns)
                return fill('p');
            continue;
        case 'p':
            if (bFirst)
                return false;
            continue;
        default: return false;
        }
    }
    return false;
}

bool IsTypeWithoutMates(const std::string& type)
{
    static const char* const kNone[] = {"B", "N", "NN", "Nq", "Nr", "Nb", "Nn", "Bq", "Br", "Bb", "Bn", "Bp", "NNq", "NNr", "Bqp", "Brp"};
    for (const char* t : kNone)
        if (type == t)
            return true;
    return type.size() == 3 && (type[0] == 'N' || type[0] == 'B') && std::strchr("qrbn", type[1]) != nullptr;
}

void VerifyPrecalculatedFiles(const TFilesWalk& walk)
{
    bool bVerify = walk.m_bVerify && walk.m_sStartType.empty();
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (int counter = 6; counter <= 2 * walk.m_nMaxMen + 1; ++counter) {
        const int men = counter / 2;
        const bool bPawns = (counter & 1) != 0;
        const int letters = men - 2;
        std::string type(static_cast<size_t>(letters), 'Q');
        std::vector<std::string> missing;
        do {
            if (bPawns && type.find_first_of("Pp") == std::string::npos)
                continue;
            const uint64_t t = TypeNumberOfLetters(type);
            const bool bFound = static_cast<bool>(manager.Request(t, false));
            if (!bFound) {
                if (!IsTypeWithoutMates(type))
                    missing.push_back(type);
                continue;
            }
            manager.Unload(t);
            if (!bVerify && walk.m_bVerify && type == walk.m_sStartType)
                bVerify = true;
            if (!bVerify)
                continue;
            const std::string name = "position type " + type;
            if (walk.m_log)
                walk.m_log("Starting verification of precalculated data for " + name);
            TVerifyRun run;
            run.m_sType = type;
            const TVerifyResult result = walk.m_runVerification ? walk.m_runVerification(run) : VerifyPrecalculatedData(run);
            std::string line = "Verification of precalculated data for " + name;
            line += result.m_nFaults ? " complete: " + std::to_string(result.m_nFaults) + " failure(s) detected" : " complete - all OK";
            if (result.m_bCancelled)
                line += " but stopped by user.";
            if (walk.m_log)
                walk.m_log(line);
            if (result.m_bCancelled)
                return;
            manager.ReleaseAll(false);
        } while (NextPositionTypeName(letters, type, bPawns));
        if (missing.empty())
            continue;
        const char* withPawns = bPawns ? "with pawns" : "without pawns";
        std::string text = std::string(GetLangText("Lista brakujących danych dla pozycji ",
                                                   "List of missing precalculated data for positions with ",
                                                   "List of missing precalculated data for positions with ")) +
                           std::to_string(men) + GetLangText("-bierkowych ", " pieces ", " pieces ") +
                           GetLangText(bPawns ? "z pionkami" : "bez pionków", withPawns, withPawns) + ":\n";
        for (size_t k = 0; k < missing.size(); ++k)
            text += (k ? "; " : "") + missing[k];
        const bool bLast = counter == 2 * walk.m_nMaxMen + 1;
        // Before the last class the user is asked whether to go on.
        if (!bLast)
            text += "\n\nShould program look for missing precalculated data for positions with more pieces?";
        if (!walk.m_continueAfterMissing || !walk.m_continueAfterMissing(text, bLast) || bLast)
            return;
    }
}
