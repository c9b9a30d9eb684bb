// Stand-ins for the precalculated tables until they are built: no table
// exists, so every look-up finds nothing and nothing is loaded.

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

TGlobalRegisterUse TGlobalRegister::GetForPositionType(const TChessboard&)
{
    return {};
}

TGlobalRegisterUse TGlobalRegister::GetForPositionTypeAtNode(const TChessboard&)
{
    return {};
}
