// The manager of the loaded precalculated tables: which table serves which
// position type, the loads in progress, the users of each table, the memory
// quota with its eviction, and freeing a table only once its last use is
// given back.

#include "endgame/GlobalRegisterManager.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/CustomType.h"
#include "endgame/GenerationErrors.h"
#include "endgame/TableType.h"
#include "platform/MessageBox.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"
#include "settings/Options.h"
#include "board/makers/HeurParams.h"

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

uint64_t CountedTableMemory(uint64_t used, uint64_t workingSet)
{
    if (workingSet == 0 || workingSet >= used)
        return used;
    return used / 2 + workingSet / 2 + (used & workingSet & 1);
}

namespace {

// size more bytes fit the quota beside the tables' counted bytes.
bool FitsBesideCounted(uint64_t quota, uint64_t counted, uint64_t size)
{
    return quota >= counted && quota - counted >= size;
}

} // namespace

bool FitsMemoryQuota(uint64_t quota, uint64_t used, uint64_t size, uint64_t workingSet)
{
    return FitsBesideCounted(quota, CountedTableMemory(used, workingSet), size);
}

uint64_t GetPrecalcMemoryQuota()
{
    if (const int64_t budget = g_nPrecalcMemoryBudget.load(std::memory_order_relaxed); budget >= 0)
        return static_cast<uint64_t>(budget);
    const uint64_t set = PrecalcMemoryLimitBytes.load(std::memory_order_relaxed);
    if (set != 0)
        return set;
    return ComputePrecalcMemoryLimitBytes(platform::GetTotalPhysicalMemory(),
                                          MaxMemRatioForPrecalculatedData.load(std::memory_order_relaxed));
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

TGlobalRegister* TGlobalRegisterManager::FindForType(uint64_t typeNumber)
{
    std::lock_guard<platform::TCriticalSection> lock(m_csMap);
    const auto it = m_Registers.find(typeNumber);
    return it == m_Registers.end() ? nullptr : it->second;
}

bool TGlobalRegisterManager::IsKnown(uint64_t typeNumber) const
{
    std::lock_guard<platform::TCriticalSection> lock(m_csMap);
    return m_Registers.count(typeNumber) != 0;
}

TGlobalRegister* TGlobalRegisterManager::FindForBoard(const TChessboard& node)
{
    return FindForType(GetPositionTypeNumberSimple(node));
}

bool TGlobalRegisterManager::HasTableForBoard(const TChessboard& node)
{
    return HasLoadedTables() && FindForBoard(node) != nullptr;
}

bool TGlobalRegisterManager::HasTableInMemoryForBoard(const TChessboard& node)
{
    if (!HasLoadedTables())
        return false;
    std::lock_guard<platform::TCriticalSection> lock(MapLock());
    const TGlobalRegister* table = FindForBoard(node);
    return table && table->IsLoaded() && !table->HasOpenFile() && !table->HasPackedData();
}

bool TGlobalRegisterManager::TakeUseLocked(TGlobalRegister* table)
{
    std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
    const auto it = m_Uses.find(table);
    if (it == m_Uses.end())
        return false;
    ++it->second.m_nCount;
    return true;
}

TGlobalRegisterUse TGlobalRegisterManager::AcquireForBoard(const TChessboard& node)
{
    // The searches ask at many nodes; with nothing loaded no lock is needed
    // to know that nothing is found.
    if (!HasLoadedTables())
        return {};
    std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
    const auto it = m_Registers.find(GetPositionTypeNumberSimple(node));
    if (it == m_Registers.end() || !it->second || !TakeUseLocked(it->second))
        return {};
    return TGlobalRegisterUse(*this, it->second);
}

TGlobalRegisterUse TGlobalRegisterManager::Request(uint64_t t, bool bShortcut, const TChessboard* pAsker,
                                                   const TCustomTypeOfBoard* pCustom)
{
    if (t == 0)
        return {};
    for (;;) {
        {
            std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
            const auto it = m_Registers.find(t);
            if (it != m_Registers.end()) {
                // A type that failed is refused at once, without the disk.
                if (!it->second || !TakeUseLocked(it->second))
                    return {};
                return TGlobalRegisterUse(*this, it->second);
            }
        }
        m_csGate.Enter();
        bool bLoading;
        {
            std::lock_guard<platform::TCriticalSection> pending(m_csPending);
            bLoading = m_Pending.count(t) != 0;
        }
        if (!bLoading) {
            // A load that ended after the look above put its table in the map
            // before it left the pending list: look again before loading twice.
            {
                std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
                const auto it = m_Registers.find(t);
                if (it != m_Registers.end()) {
                    m_csGate.Leave();
                    if (!it->second || !TakeUseLocked(it->second))
                        return {};
                    return TGlobalRegisterUse(*this, it->second);
                }
            }
            std::lock_guard<platform::TCriticalSection> pending(m_csPending);
            m_Pending[t] = 0;
            break; // with the gate held
        }
        // Another thread loads the type: wait for it to end.
        m_csGate.Leave();
        platform::SleepMs(1);
        if (pAsker && NodeProblemFacts(*pAsker).m_bStoppedForAll)
            return {};
    }
    // This thread loads the type; m_csGate is held until the register is in
    // the use map.
    TGlobalRegister* table = nullptr;
    BeginLoad();
    bool bGate = true;
    try {
        // A custom type's pawns with their ranges, as its files are named.
        table = pCustom ? new TGlobalRegister(t, pCustom->m_board, pCustom->m_fixed, false) : new TGlobalRegister(t);
        {
            std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
            m_Uses[table] = TUse{1, 0};
        }
        m_csGate.Leave();
        bGate = false;
        const bool bLoaded = table->Load(GetBusyCount() != 0, bShortcut);
        if (bLoaded)
            table->m_bLoaded = 1;
        std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
        if (bLoaded) {
            m_Registers[t] = table;
            m_nLoaded.fetch_add(1, std::memory_order_release);
        } else {
            m_Registers[t] = nullptr;
            std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
            m_Uses.erase(table);
            delete table;
            table = nullptr;
        }
    } catch (...) {
        if (bGate)
            m_csGate.Leave();
        // A failed creation or load leaves the type known as failed.
        std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
        m_Registers[t] = nullptr;
        if (table) {
            std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
            m_Uses.erase(table);
            delete table;
            table = nullptr;
        }
    }
    {
        std::lock_guard<platform::TCriticalSection> pending(m_csPending);
        m_Pending.erase(t);
    }
    EndLoad();
    return table ? TGlobalRegisterUse(*this, table) : TGlobalRegisterUse();
}

TGlobalRegisterUse TGlobalRegisterManager::AddLoaded(uint64_t typeNumber, std::unique_ptr<TGlobalRegister> table)
{
    std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
    auto [it, bInserted] = m_Registers.emplace(typeNumber, table.get());
    if (bInserted || !it->second) {
        it->second = table.release();
        it->second->m_bLoaded = 1;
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

void TGlobalRegisterManager::EraseLocked(TGlobalRegister* table)
{
    for (auto it = m_Registers.begin(); it != m_Registers.end(); ++it) {
        if (it->second == table) {
            m_Registers.erase(it);
            m_nLoaded.fetch_sub(1, std::memory_order_release);
            break;
        }
    }
}

void TGlobalRegisterManager::WaitRelease(TGlobalRegister* table, bool)
{
    for (;;) {
        {
            std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
            // Two unloads of one type wait for the same table: the one that
            // comes second finds it gone and must not free it again.
            if (std::none_of(m_Registers.begin(), m_Registers.end(), [&](const auto& entry) { return entry.second == table; }))
                return;
            std::unique_lock<platform::TCriticalSection> useLock(m_csUse);
            const auto use = m_Uses.find(table);
            if (use == m_Uses.end() || use->second.m_nCount <= 0) {
                if (use != m_Uses.end())
                    m_Uses.erase(use);
                useLock.unlock();
                EraseLocked(table);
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
            if (!it->second) {
                it = m_Registers.erase(it); // a failed type is tried again
                continue;
            }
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

void TGlobalRegisterManager::Unload(uint64_t typeNumber)
{
    TGlobalRegister* table = nullptr;
    {
        std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
        const auto it = m_Registers.find(typeNumber);
        if (it == m_Registers.end())
            return;
        if (!it->second) {
            m_Registers.erase(it);
            return;
        }
        table = it->second;
    }
    WaitRelease(table, false);
}

void TGlobalRegisterManager::GetStatusSnapshot(std::map<std::string, TGlobalRegisterStatus>& out) const
{
    std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
    std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
    for (const auto& [number, table] : m_Registers) {
        TGlobalRegisterStatus& status = out[table ? table->GetTypeString() : PositionTypeNumberToText(number, true)];
        status.m_pRegister = table;
        status.m_nMemory = table ? static_cast<int64_t>(table->GetMemoryUsed()) : -1;
        const auto use = m_Uses.find(table);
        status.m_nUses = !table || use == m_Uses.end() ? 0 : use->second.m_nCount;
        status.m_tLastUse = !table || use == m_Uses.end() ? 0 : use->second.m_tLastUse;
    }
}

uint64_t TGlobalRegisterManager::GetMemoryInUse(uint64_t typeNumber) const
{
    uint64_t bytes = 0;
    for (const auto& [number, table] : m_Registers)
        if (table)
            bytes += table->GetMemoryUsed();
    std::lock_guard<platform::TCriticalSection> pending(m_csPending);
    for (const auto& [number, size] : m_Pending)
        if (number != typeNumber)
            bytes += size;
    return bytes;
}

uint64_t TGlobalRegisterManager::GetRegistersMemoryUsage() const
{
    std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
    return GetMemoryInUse(0);
}

size_t TGlobalRegisterManager::GetPendingLoadCount() const
{
    std::lock_guard<platform::TCriticalSection> pending(m_csPending);
    return m_Pending.size();
}

void TGlobalRegisterManager::SetPendingSize(uint64_t typeNumber, uint64_t size)
{
    std::lock_guard<platform::TCriticalSection> pending(m_csPending);
    const auto it = m_Pending.find(typeNumber);
    if (it != m_Pending.end())
        it->second = size;
}

bool TGlobalRegisterManager::ReserveMemory(uint64_t size, uint64_t t)
{
    const uint64_t quota = GetPrecalcMemoryQuota();
    const auto refuse = [&] {
        if (GetBusyCount() != 0)
            platform::ShowMessageBox("Cannot load subregister: memory quota for data generation exceeded", "Warning",
                                     platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    };
    if (size >= quota)
        return refuse();
    std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
    SetPendingSize(t, size);
    const uint64_t used = GetMemoryInUse(t);
    // The count is kept: what eviction must free is measured against it.
    const uint64_t counted = CountedTableMemory(used, platform::GetProcessWorkingSet());
    if (FitsBesideCounted(quota, counted, size))
        return true;
    // Evict the tables used longest ago that nobody uses and no load waits
    // for (a type being loaded has no table in the map yet).
    std::vector<std::pair<uint64_t, TGlobalRegister*>> candidates;
    {
        std::lock_guard<platform::TCriticalSection> useLock(m_csUse);
        for (const auto& [number, table] : m_Registers)
            if (table && number != t) {
                const auto use = m_Uses.find(table);
                candidates.emplace_back(use == m_Uses.end() ? 0 : use->second.m_tLastUse, table);
            }
    }
    std::sort(candidates.begin(), candidates.end());
    // What the room left short of size, the allowance counted.
    uint64_t need = counted + size - quota;
    for (int pass = 0; pass < 3 && need > 0; ++pass) {
        for (auto& [tick, table] : candidates) {
            if (!table || need == 0)
                continue;
            std::unique_lock<platform::TCriticalSection> useLock(m_csUse);
            const auto use = m_Uses.find(table);
            if (use != m_Uses.end() && use->second.m_nCount > 0)
                continue;
            if (use != m_Uses.end())
                m_Uses.erase(use);
            useLock.unlock();
            const uint64_t freed = table->GetMemoryUsed();
            EraseLocked(table);
            delete table;
            table = nullptr;
            need = freed >= need ? 0 : need - freed;
        }
    }
    return need == 0 ? true : refuse();
}

bool ReserveGlobalRegisterMemory(uint64_t size, uint64_t typeNumber)
{
    return TGlobalRegisterManager::Instance().ReserveMemory(size, typeNumber);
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
        size_t left;
        {
            std::lock_guard<platform::TCriticalSection> gate(m_csGate);
            if (m_nLoadsInProgress.load(std::memory_order_acquire) != 0)
                continue; // a load started meanwhile
            std::lock_guard<platform::TCriticalSection> mapLock(m_csMap);
            left = FreeIdleTablesLocked();
        }
        if (bIdleOnly || left == 0)
            return;
        // Tables still in use: wait for their users, holding no section.
        platform::SleepMs(0);
    }
}

namespace {

bool HasNodeHeuristics(const TChessboard& node)
{
    return (node.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK |
                                        SH_ASSERTBLACKKINGSURROUNDED)) != 0;
}

int NonKingMen(const TChessboard& b)
{
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nWhitePawns +
           b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights + b.m_nBlackPawns;
}

// Shallow nodes load no new table, and a band above them only tables of at
// most two men besides the kings.
bool NodeMayLoad(const TChessboard& node, bool bAllSolutions)
{
    const int plies = node.m_shPliesLeft;
    const int w = node.m_nWhiteQueens;
    const bool m2 = NonKingMen(node) <= 2;
    if (!(HasNodeHeuristics(node) || w == 0)) {
        if (bAllSolutions)
            return plies >= 13 || (plies >= 9 && m2);
        return plies >= 19 || (plies >= 15 && m2);
    }
    if (bAllSolutions)
        return plies >= 15 || (plies >= 13 && m2) || (plies >= 11 && m2 && w > 0);
    return plies >= 21 || (plies >= 19 && m2) || (plies >= 17 && m2 && w > 0);
}

// Inside a reply ordering or a position test's search big tables are not
// loaded.
bool ContextMayLoad(const TChessboard& node)
{
    if (!node.m_pContext)
        return true;
    const TBoardSolveFields& fields = node.m_pContext->Fields();
    if (fields.m_nOrderingNesting == 0 && fields.m_bTestMode == 0)
        return true;
    const int men = NonKingMen(node) + 2;
    return men < 6 && (men < 5 || UseDataPackedForRandomAccess.load(std::memory_order_relaxed) >= 2);
}

bool IsShortcut(const TChessboard& node)
{
    if (!node.m_pContext)
        return false;
    const TBoardSolveFields& st = node.m_pContext->Fields();
    return st.m_bQuickerMateMode != 0 && st.m_nAdditionalPlies != 0;
}

} // namespace

namespace {

// The precalculation mode matters only where a single-queen mate is played:
// the query is asked only then.
bool PrecalcModeOf(const TChessboard& node, bool bPrecalcMode)
{
    return bPrecalcMode || ((node.m_specialHeuristics & SH_SINGLEQUEENMATE) && NodeProblemFacts(node).m_bPrecalcMode);
}

// The table of a board's type: a custom type's register is made from the
// board.  Boards whose fixed men stand on other squares can share a custom
// type's number: a table of other fixed squares is no answer.
TGlobalRegisterUse RequestForBoard(const TChessboard& node, uint64_t t, const TCustomTypeLists& lists, bool bShortcut)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    if (lists.m_fixed.empty())
        return manager.Request(t, bShortcut, &node);
    // A custom table where Black may pass would be one of the game without
    // White's one-colour rule: a node of one-colour play takes none.
    if (node.OneColorPlayMode() != 0)
        return {};
    const TCustomTypeOfBoard custom{node, lists.m_fixed};
    TGlobalRegisterUse use = manager.Request(t, bShortcut, &node, &custom);
    if (use && use->GetTypeString() != GetCustomPositionTypeString(node, lists.m_fixed, false))
        return {};
    return use;
}

// The type whose table answers for a node of a search: a custom type only
// while its table is being made (GlobalRegister.h), else the simple type.
uint64_t TypeNumberAtSearchNode(const TChessboard& node, TCustomTypeLists& lists, bool bPrecalcMode)
{
    if (PrecalcModeOf(node, bPrecalcMode))
        return GetPositionTypeNumber(node, lists, true);
    lists = {};
    return GetPositionTypeNumberSimple(node);
}

} // namespace

TGlobalRegisterUse TGlobalRegister::GetForPositionType(const TChessboard& node, bool bPrecalcMode)
{
    TCustomTypeLists lists;
    const uint64_t t = TypeNumberAtSearchNode(node, lists, bPrecalcMode);
    return RequestForBoard(node, t, lists, IsShortcut(node));
}

TGlobalRegisterUse TGlobalRegister::GetForPositionTypeAtNode(const TChessboard& node, bool bAllSolutions, bool bPrecalcMode)
{
    TCustomTypeLists lists;
    const uint64_t t = TypeNumberAtSearchNode(node, lists, bPrecalcMode);
    if (t == 0)
        return {};
    // The rules hold only for types not known yet.
    if (!TGlobalRegisterManager::Instance().IsKnown(t) &&
        (!NodeMayLoad(node, bAllSolutions || NodeProblemFacts(node).m_bAllSolutions) || !ContextMayLoad(node)))
        return {};
    return RequestForBoard(node, t, lists, IsShortcut(node));
}

TGlobalRegisterUse TGlobalRegister::GetForPositionTypeForVerification(const TChessboard& node)
{
    return TGlobalRegisterManager::Instance().Request(GetPositionTypeNumberSimple(node), false, &node);
}

TGlobalRegisterUse TGlobalRegister::GetForPositionTypeForStats(const TChessboard& node)
{
    return TGlobalRegisterManager::Instance().Request(GetPositionTypeNumberSimple(node), IsShortcut(node), &node);
}

TGlobalRegisterUse TGlobalRegister::GetForPositionTypeFromMenu(const TChessboard& node)
{
    TCustomTypeLists lists;
    const uint64_t t = GetPositionTypeNumberForMenu(node, lists);
    return RequestForBoard(node, t, lists, IsShortcut(node));
}

void UnloadGlobalRegisterForBoard(const TChessboard& node)
{
    // A board of fixed men is of its custom type: its table is the one the
    // filling of that type saves.  Any other board gets its simple type.
    TCustomTypeLists lists;
    TGlobalRegisterManager::Instance().Unload(GetPositionTypeNumberForMenu(node, lists));
}

bool ReleaseAllGlobalRegistersCommand(TChessboard& node)
{
    ClearGenerationErrors();
    TGlobalRegisterManager::Instance().ReleaseAll(false);
    node.m_specialHeuristics = 0;
    node.m_heurParams = ComputeHeurParams(node);
    return false;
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
