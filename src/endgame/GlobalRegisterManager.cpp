// The manager of the loaded precalculated tables: which table serves which
// position type, how many users each has, and freeing a table only once its
// last use is given back.

#include "endgame/GlobalRegisterManager.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "board/ChessException.h"
#include "board/Chessboard.h"
#include "platform/Ticks.h"

uint64_t GetPositionTypeNumberSimple(const TChessboard& b)
{
    // Codes 1 to 10 in the order of the type letters, one digit per man.
    const uint8_t counts[10] = {b.m_nWhiteQueens, b.m_nWhiteRooks, b.m_nWhiteBishops, b.m_nWhiteKnights, b.m_nWhitePawns,
                                b.m_nBlackQueens, b.m_nBlackRooks, b.m_nBlackBishops, b.m_nBlackKnights, b.m_nBlackPawns};
    uint64_t number = 0;
    int men = 0;
    for (int code = 1; code <= 10; ++code) {
        men += counts[code - 1];
        if (men > 5)
            return 0;
        for (int k = 0; k < counts[code - 1]; ++k)
            number = number * 16 + static_cast<uint64_t>(code);
    }
    return number << 1;
}

TGlobalRegisterManager& TGlobalRegisterManager::Instance()
{
    static TGlobalRegisterManager manager;
    return manager;
}

TGlobalRegisterManager::~TGlobalRegisterManager()
{
    for (auto& [type, table] : m_Registers)
        delete table;
}

TGlobalRegister* TGlobalRegisterManager::FindForBoard(const TChessboard& node)
{
    std::lock_guard<platform::TCriticalSection> lock(m_csMap);
    const auto it = m_Registers.find(GetPositionTypeNumberSimple(node));
    return it == m_Registers.end() ? nullptr : it->second;
}

TGlobalRegisterUse TGlobalRegisterManager::AcquireForBoard(const TChessboard& node)
{
    // The searches ask at many nodes; with nothing loaded no lock is needed
    // to know that nothing is found.
    if (!HasLoadedTables())
        return {};
    std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
    TGlobalRegister* table = FindForBoard(node);
    if (!table)
        return {};
    std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
    ++m_Uses[table].m_nCount;
    return TGlobalRegisterUse(*this, table);
}

TGlobalRegisterUse TGlobalRegisterManager::AddLoaded(uint64_t typeNumber, std::unique_ptr<TGlobalRegister> table)
{
    std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
    auto [it, bInserted] = m_Registers.emplace(typeNumber, table.get());
    if (bInserted) {
        table.release();
        m_nLoaded.fetch_add(1, std::memory_order_release);
    }
    std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
    ++m_Uses[it->second].m_nCount;
    return TGlobalRegisterUse(*this, it->second);
}

void TGlobalRegisterManager::ReleaseUse(TGlobalRegister* table, bool)
{
    std::lock_guard<platform::TCriticalSection> lock(m_csUse);
    const auto it = m_Uses.find(table);
    if (it == m_Uses.end())
        return; // a table without a use entry has no use to give back
    --it->second.m_nCount;
    it->second.m_tLastUse = platform::GetTickCount64();
}

int32_t TGlobalRegisterManager::GetUseCount(const TGlobalRegister* table) const
{
    std::lock_guard<platform::TCriticalSection> lock(m_csUse);
    const auto it = m_Uses.find(table);
    return it == m_Uses.end() ? 0 : it->second.m_nCount;
}

uint64_t TGlobalRegisterManager::GetLastUse(const TGlobalRegister* table) const
{
    std::lock_guard<platform::TCriticalSection> lock(m_csUse);
    const auto it = m_Uses.find(table);
    return it == m_Uses.end() ? 0 : it->second.m_tLastUse;
}

void TGlobalRegisterManager::AddUse(const std::string& typeText, bool bAdd)
{
    std::lock_guard<platform::TCriticalSection> lock(m_csBusy);
    if (bAdd) {
        ++m_BusyTypes[typeText];
        m_nBusy.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    const auto it = m_BusyTypes.find(typeText);
    if (it == m_BusyTypes.end())
        return; // a run that never started does not end
    if (--it->second <= 0)
        m_BusyTypes.erase(it);
    m_nBusy.fetch_sub(1, std::memory_order_acq_rel);
}

void TGlobalRegisterManager::WaitRelease(TGlobalRegister* table, bool)
{
    for (;;) {
        {
            std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
            std::unique_lock<platform::TCriticalSection> useLock(m_csUse);
            const auto use = m_Uses.find(table);
            if (use == m_Uses.end() || use->second.m_nCount <= 0) {
                if (use != m_Uses.end())
                    m_Uses.erase(use);
                useLock.unlock();
                for (auto it = m_Registers.begin(); it != m_Registers.end(); ++it) {
                    if (it->second == table) {
                        m_Registers.erase(it);
                        m_nLoaded.fetch_sub(1, std::memory_order_release);
                        break;
                    }
                }
                // Readers without a use read under the map section, so none
                // is reading it now.
                delete table;
                return;
            }
        }
        platform::SleepMs(0);
    }
}

size_t TGlobalRegisterManager::FreeIdleTablesLocked()
{
    std::vector<TGlobalRegister*> idle;
    {
        std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
        for (auto it = m_Registers.begin(); it != m_Registers.end();) {
            const auto use = m_Uses.find(it->second);
            if (use == m_Uses.end() || use->second.m_nCount <= 0) {
                if (use != m_Uses.end())
                    m_Uses.erase(use);
                idle.push_back(it->second);
                it = m_Registers.erase(it);
                m_nLoaded.fetch_sub(1, std::memory_order_release);
            } else {
                ++it;
            }
        }
    }
    for (TGlobalRegister* table : idle)
        delete table;
    return m_Registers.size();
}

void TGlobalRegisterManager::GetStatusSnapshot(std::map<std::string, TGlobalRegisterStatus>& out) const
{
    std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
    std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
    for (const auto& [number, table] : m_Registers) {
        TGlobalRegisterStatus& status = out[table ? table->m_strType : std::string()];
        status.m_pRegister = table;
        status.m_nMemory = table ? static_cast<int64_t>(table->GetMemoryUsage()) : -1;
        const auto use = m_Uses.find(table);
        status.m_nUses = use == m_Uses.end() ? 0 : use->second.m_nCount;
        status.m_tLastUse = use == m_Uses.end() ? 0 : use->second.m_tLastUse;
    }
}

uint64_t TGlobalRegisterManager::GetRegistersMemoryUsage() const
{
    std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
    uint64_t bytes = 0;
    for (const auto& [number, table] : m_Registers)
        if (table)
            bytes += table->GetMemoryUsage();
    return bytes;
}

void TGlobalRegisterManager::BeginLoad()
{
    m_nLoadsInProgress.fetch_add(1, std::memory_order_acq_rel);
}

void TGlobalRegisterManager::EndLoad()
{
    m_nLoadsInProgress.fetch_sub(1, std::memory_order_acq_rel);
}

void TGlobalRegisterManager::ReleaseAll(bool bIdleOnly)
{
    for (;;) {
        while (m_nLoadsInProgress.load(std::memory_order_acquire) != 0)
            platform::SleepMs(0);
        std::unique_lock<platform::TCriticalSection> loading(m_csLoading);
        if (m_nLoadsInProgress.load(std::memory_order_acquire) != 0)
            continue; // a load started meanwhile
        size_t left;
        {
            std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
            left = FreeIdleTablesLocked();
        }
        if (bIdleOnly || left == 0)
            return;
        // Tables still in use: wait for their users, holding no section.
        loading.unlock();
        platform::SleepMs(0);
    }
}

uint32_t ReadFileFirstByte(const std::string& fileName)
{
    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return 0xFFFFFFFF;
    const int c = std::fgetc(file);
    std::fclose(file);
    return c == EOF ? 0xFFFFFFFF : static_cast<uint32_t>(c);
}

std::string RemoveFromPosType(const std::string& typeText, char letter)
{
    const size_t at = typeText.find(letter);
    if (at == std::string::npos)
        throw ChessException("Error in RemoveFromPosType: pos.type " + typeText + " does not contain " + std::string(1, letter));
    std::string result = typeText;
    result.erase(at, 1);
    return result;
}

int GetIndexToRemoveToObtainOtherPosType(const std::string& a, const std::string& b)
{
    if (b.size() + 1 != a.size())
        throw ChessException("Error in GetIndexToRemoveToObtainOtherPosType: " + a + " and " + b + " passed to function");
    for (size_t i = 0; i < a.size(); ++i)
        if (a.compare(0, i, b, 0, i) == 0 && a.compare(i + 1, std::string::npos, b, i, std::string::npos) == 0)
            return static_cast<int>(i);
    return -1;
}
