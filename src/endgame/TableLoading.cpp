// Loading the precalculated tables of a folder on first use, and the answers
// of a loaded table.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "board/Chessboard.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableFolder.h"
#include "endgame/TableType.h"

namespace {

struct TFolderState {
    std::mutex m_mutex;
    std::string m_folder;                              // under m_mutex
    std::map<uint64_t, std::string> m_available;      // type number -> letters, under m_mutex
    std::set<uint64_t> m_failed;                       // under m_mutex
    std::vector<std::string> m_errors;                 // under m_mutex
    std::mutex m_loadMutex;                            // one load at a time
    std::atomic<bool> m_bAny{false};                   // some table is listed
};

TFolderState& Folder()
{
    static TFolderState state;
    return state;
}

TGlobalRegisterUse LoadForBoard(const TChessboard& node)
{
    TFolderState& f = Folder();
    if (!f.m_bAny.load(std::memory_order_acquire))
        return {};
    const uint64_t number = GetPositionTypeNumberSimple(node);
    if (number == 0)
        return {};
    std::string letters, folder;
    {
        std::lock_guard lock(f.m_mutex);
        const auto it = f.m_available.find(number);
        if (it == f.m_available.end() || f.m_failed.count(number))
            return {};
        letters = it->second;
        folder = f.m_folder;
    }
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    std::lock_guard loadLock(f.m_loadMutex);
    // Another thread may have loaded it while this one waited.
    if (TGlobalRegisterUse use = manager.AcquireForBoard(node))
        return use;
    manager.BeginLoad();
    auto data = std::make_unique<TTableData>(letters);
    std::string error;
    const bool bLoaded = data->Load(TableFilePath(folder, letters), error);
    TGlobalRegisterUse use;
    if (bLoaded) {
        auto table = std::make_unique<TGlobalRegister>();
        std::string white = "K", black = "k";
        for (char c : letters)
            ((c >= 'a' && c <= 'z') ? black : white) += c;
        table->m_strType = white + black;
        table->m_pTable = std::move(data);
        use = manager.AddLoaded(number, std::move(table));
    }
    manager.EndLoad();
    if (!bLoaded) {
        // A table that cannot be read is asked for no more: the searches go
        // on without it.
        std::lock_guard lock(f.m_mutex);
        f.m_failed.insert(number);
        f.m_errors.push_back(error);
    }
    return use;
}

} // namespace

size_t SetTableFolder(const std::string& folder)
{
    std::map<uint64_t, std::string> available;
    std::error_code ec;
    if (!folder.empty())
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            const std::string suffix = ".precalc";
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            std::string text = name.substr(0, name.size() - suffix.size()), letters, error;
            std::string plain;
            for (char c : text)
                if (c != '_')
                    plain += c;
            // Only a name in the file-safe form of its own type is a table.
            if (!NormalizeTypeText(plain, letters, error) || letters != plain || MakeFileSafePattern(letters) != text)
                continue;
            available.emplace(TypeNumberOfLetters(letters), letters);
        }
    TFolderState& f = Folder();
    std::lock_guard lock(f.m_mutex);
    f.m_folder = folder;
    f.m_available = std::move(available);
    f.m_failed.clear();
    f.m_errors.clear();
    f.m_bAny.store(!f.m_available.empty(), std::memory_order_release);
    return f.m_available.size();
}

std::string GetTableFolder()
{
    std::lock_guard lock(Folder().m_mutex);
    return Folder().m_folder;
}

std::string TableFilePath(const std::string& folder, const std::string& letters)
{
    return (std::filesystem::path(folder) / (MakeFileSafePattern(letters) + ".precalc")).string();
}

std::vector<std::string> ListedTableTypes()
{
    std::lock_guard lock(Folder().m_mutex);
    std::vector<std::string> out;
    for (const auto& [number, letters] : Folder().m_available)
        out.push_back(letters);
    return out;
}

std::vector<std::string> TableLoadErrors()
{
    std::lock_guard lock(Folder().m_mutex);
    return Folder().m_errors;
}

bool TGlobalRegister::IsLoaded() const
{
    return m_pTable != nullptr;
}

// Tables are held whole in memory: none reads from a file or packed blocks.
bool TGlobalRegister::HasOpenFile() const
{
    return false;
}

bool TGlobalRegister::HasPackedData() const
{
    return m_pPacked != nullptr;
}

uint16_t TGlobalRegister::IsMateByIndex(const TChessboard& node) const
{
    if (!m_pTable)
        return TABLE_NO_ANSWER;
    uint64_t index = 0;
    if (!m_pTable->Index().IndexOfBoard(node, index))
        return TABLE_NO_ANSWER;
    return PliesOfStoredValue(m_pTable->ValueAt(index));
}

TGlobalRegisterUse TGlobalRegister::GetForPositionType(const TChessboard& node)
{
    if (TGlobalRegisterUse use = TGlobalRegisterManager::Instance().AcquireForBoard(node))
        return use;
    return LoadForBoard(node);
}

TGlobalRegisterUse TGlobalRegister::GetForPositionTypeAtNode(const TChessboard& node)
{
    return GetForPositionType(node);
}
