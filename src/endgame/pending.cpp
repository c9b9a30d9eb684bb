// Stand-ins until they are built: packed tables (none is ever loaded).

#include "endgame/GlobalRegisterManager.h"

bool CRandomAccessLZWBuffer::IsDiskAccess() const
{
    return false;
}

uint64_t CRandomAccessLZWBuffer::GetBytesInUse() const
{
    return 0;
}
