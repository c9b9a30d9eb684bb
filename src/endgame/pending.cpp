// Stand-ins until they are built: packed tables (none is ever loaded) and
// the online tablebase.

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

// No online tablebase is reachable in this build: the probe ends at once
// without an answer, so that nobody waits for it.
void ProbeOnlineTablebase(const std::string&, const std::string& fen, TTablebaseProbeCallback callback)
{
    std::string key = fen;
    std::replace(key.begin(), key.end(), ' ', '_');
    if (callback)
        callback(key);
}
