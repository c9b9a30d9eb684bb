// Stand-ins for the precalculated tables until they are built: no table
// exists, so every look-up finds nothing and nothing is loaded.

#include <algorithm>

#include "endgame/GlobalRegisterManager.h"
#include "endgame/OnlineTablebase.h"

bool CRandomAccessLZWBuffer::IsDiskAccess() const
{
    return false;
}

uint64_t CRandomAccessLZWBuffer::GetBytesInUse() const
{
    return 0;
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

uint16_t TGlobalRegister::IsMateByIndex(const TChessboard&) const
{
    return TABLE_NO_ANSWER;
}

// Nothing is loaded here: only a table already in the manager is found.
TGlobalRegisterUse TGlobalRegister::GetForPositionType(const TChessboard& node)
{
    return TGlobalRegisterManager::Instance().AcquireForBoard(node);
}

TGlobalRegisterUse TGlobalRegister::GetForPositionTypeAtNode(const TChessboard& node)
{
    return TGlobalRegisterManager::Instance().AcquireForBoard(node);
}

// No online tablebase is reachable in this build: the probe ends at once
// without an answer, so that nobody waits for it.
void ProbeOnlineTablebase(const std::string&, const std::string& fen, TTablebaseProbeCallback callback)
{
    std::string key = fen;
    std::replace(key.begin(), key.end(), ' ', '_');
    if (callback)
        callback(key);
}

// No answer is ever cached while no probe can reach the service.
bool FindTablebaseCacheEntry(const TChessboard&, std::vector<TTablebaseCacheRecord>& records)
{
    records.clear();
    return false;
}
