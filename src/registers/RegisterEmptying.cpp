#include "registers/TemporaryRegister.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/Ticks.h"
#include "registers/AutoSave.h"

std::atomic<uint8_t> g_bEmptyingRegister{0};
std::atomic<int16_t> g_shLastRemovalDepth{0};

namespace {

// One emptying at a time in the whole process.
std::mutex g_emptyingSection;

uint32_t FreeRoom(TAggregatedTemporaryChessboardRegister& reg, uint32_t nMax)
{
    const uint32_t nCount = reg.GetElementsCount();
    return nCount < nMax ? nMax - nCount : 0;
}

} // namespace

bool EmptySomeDataWhenRegisterFull(TAggregatedTemporaryChessboardRegister& reg, uint8_t bOnlyIfNeeded)
{
    reg.LogRegisterInfo("EmptySomeDataWhenRegisterFull started", bOnlyIfNeeded, 0);
    // A second caller does not queue: it goes on storing.
    if (g_bEmptyingRegister.load())
        return false;
    std::lock_guard<std::mutex> section(g_emptyingSection);
    const uint8_t bWasEmptying = g_bEmptyingRegister.exchange(1);
    struct TRestoreFlag {
        uint8_t m_bValue;
        ~TRestoreFlag() { g_bEmptyingRegister.store(m_bValue); }
    } restore{bWasEmptying};

    const uint32_t nMax = reg.m_nMaxElements.load();
    if (platform::GetTickCount64() <= reg.m_nLastEmptyTime.load() + 64)
        return true;
    if (bOnlyIfNeeded && FreeRoom(reg, nMax) >= nMax / 4)
        return true;

    RunAutoSaveCheck(reg);

    const uint32_t nBefore = reg.GetElementsCount();
    uint64_t nFreed = reg.FreeUnusedSubregisters();
    bool bEnough = bOnlyIfNeeded ? nFreed > 0x40000 : nFreed > 4096;
    if (!bEnough && reg.m_bKeepShortResults.load()) {
        nFreed += reg.RemoveNMovers(3);
        bEnough = nFreed > 4096;
        if (nFreed < nMax / 3) {
            // From now on results of 3 plies or fewer are not stored.
            reg.m_bKeepShortResults.store(0);
            TSharedSpinLockGuard guard(&reg.m_lock);
            for (auto& [key, pSub] : reg.m_subregisters)
                pSub->m_bKeepShortResults.store(0);
        }
    }

    uint16_t n = 5;
    const int16_t shLast = g_shLastRemovalDepth.load();
    if (shLast > 6)
        n = static_cast<uint16_t>(shLast - 2);
    for (;;) {
        if (bEnough && reg.GetElementsCount() < nBefore) {
            // Done once the heap can give a little again.
            if (void* p = std::malloc(1024)) {
                std::free(p);
                break;
            }
        }
        if (reg.IsBeingStopped())
            break;
        nFreed += reg.RemoveNMovers(n);
        nFreed += reg.RemoveNMovers(static_cast<uint16_t>(n - 1));
        g_shLastRemovalDepth.store(static_cast<int16_t>(n));
        const uint64_t nTarget =
            bOnlyIfNeeded ? std::max<uint64_t>(nMax / 12, 0x80000) : std::max<uint64_t>(nMax / 25, 4096);
        if (nFreed > nTarget) {
            bEnough = true;
        } else if (!bEnough) {
            const uint32_t nCount = reg.GetElementsCount();
            if (nCount <= nMax && nMax - nCount >= nMax / 5)
                bEnough = true;
        }
        if (n >= 255) {
            if (!reg.IsBeingStopped())
                reg.LogRegisterInfo("!!!! EmptySomeDataWhenRegisterFull failed.", 0, 0);
            break;
        }
        n = static_cast<uint16_t>(n + 2);
    }
    reg.LogRegisterInfo("EmptySomeDataWhenRegisterFull complete", 0, 0);
    reg.m_nLastEmptyTime.store(platform::GetTickCount64());
    return true;
}

bool MakeRoomForStore(TAggregatedTemporaryChessboardRegister& reg)
{
    const uint32_t nMax = reg.m_nMaxElements.load();
    if (nMax == 0 || !reg.HoldsAtLeast(nMax))
        return true;
    return !EmptySomeDataWhenRegisterFull(reg, 0) || !reg.HoldsAtLeast(nMax);
}
