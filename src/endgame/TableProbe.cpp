#include "endgame/TableProbe.h"

#include <mutex>

#include "board/TableProbe.h"
#include "endgame/GlobalRegisterManager.h"

namespace {

TTableAvailability FindTable(const TChessboard& node, bool bAtNode)
{
    TGlobalRegisterUse table = bAtNode ? TGlobalRegister::GetForPositionTypeAtNode(node) : TGlobalRegister::GetForPositionType(node);
    if (!table)
        return TTableAvailability::None;
    const CRandomAccessLZWBuffer* packed = table->GetPackedBuffer();
    return table->HasOpenFile() || (packed && packed->IsDiskAccess()) ? TTableAvailability::FromDisk
                                                                      : TTableAvailability::InMemory;
}

bool IsTableInMemory(const TChessboard& node)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    if (!manager.HasLoadedTables())
        return false;
    std::lock_guard<platform::TCriticalSection> lock(manager.MapLock());
    const TGlobalRegister* table = manager.FindForBoard(node);
    return table && table->IsLoaded() && !table->HasOpenFile() && !table->HasPackedData();
}

} // namespace

TTableProbe PrecalculatedTableProbe()
{
    return {FindTable, IsTableInMemory};
}

TGlobalRegister** LookupGlobalRegister(const TChessboard& node, TGlobalRegister** ppRegister)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    std::lock_guard<platform::TCriticalSection> lock(manager.MapLock());
    *ppRegister = manager.FindForBoard(node);
    return ppRegister;
}
