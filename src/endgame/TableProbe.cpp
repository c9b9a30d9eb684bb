#include "endgame/TableProbe.h"

#include "board/node/TableProbeHooks.h"
#include "endgame/GlobalRegisterManager.h"

namespace {

// The process's manager, looked up once: the move makers probe at many
// nodes, and the answer while nothing is loaded should cost them a test.
TGlobalRegisterManager& g_Manager = TGlobalRegisterManager::Instance();

TTableAvailability FindTable(const TChessboard& node, bool bAtNode)
{
    TGlobalRegisterUse table = bAtNode ? TGlobalRegister::GetForPositionTypeAtNode(node) : TGlobalRegister::GetForPositionType(node);
    if (!table)
        return TTableAvailability::None;
    const auto* packed = table->GetPackedBuffer();
    return table->HasOpenFile() || (packed && packed->IsDiskAccess()) ? TTableAvailability::FromDisk
                                                                      : TTableAvailability::InMemory;
}

// The common answer (nothing loaded) stays an inline test before the call.
bool IsTableInMemory(const TChessboard& node)
{
    return g_Manager.HasLoadedTables() && g_Manager.HasTableInMemoryForBoard(node);
}

} // namespace

TTableProbe PrecalculatedTableProbe()
{
    return {FindTable, IsTableInMemory};
}

TGlobalRegisterUse& LookupGlobalRegister(const TChessboard& node, TGlobalRegisterUse& use)
{
    use = TGlobalRegister::GetForPositionTypeAtNode(node);
    return use;
}
