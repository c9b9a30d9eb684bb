// Stand-in for the manager of the precalculated tables until the tables are
// built: no table exists, so every look-up finds nothing and nothing is
// loaded, counted or released.

#include "endgame/GlobalRegisterManager.h"

bool CRandomAccessLZWBuffer::IsDiskAccess() const
{
    return false;
}

bool TGlobalRegister::IsLoaded() const
{
    return false;
}

bool TGlobalRegister::HasOpenFile() const
{
    return false;
}

bool TGlobalRegister::HasPackedData() const
{
    return false;
}

CRandomAccessLZWBuffer* TGlobalRegister::GetPackedBuffer() const
{
    return nullptr;
}

int16_t TGlobalRegister::IsMateByIndex(const TChessboard&) const
{
    return -1;
}

TGlobalRegisterUse TGlobalRegister::GetForPositionType(const TChessboard&)
{
    return {};
}

TGlobalRegisterUse TGlobalRegister::GetForPositionTypeAtNode(const TChessboard&)
{
    return {};
}

TGlobalRegisterManager& TGlobalRegisterManager::Instance()
{
    static TGlobalRegisterManager manager;
    return manager;
}

TGlobalRegister* TGlobalRegisterManager::FindForBoard(const TChessboard&)
{
    return nullptr;
}

void TGlobalRegisterManager::Touch(TGlobalRegister*, bool)
{
}
