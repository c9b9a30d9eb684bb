#include "registers/TemporaryRegister.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "board/node/BoardTables.h"
#include "board/node/Chessboard.h"
#include "board/texts/FenPlacement.h"
#include "platform/LogFile.h"
#include "platform/MessageBox.h"
#include "platform/SystemInfo.h"
#include "platform/Ticks.h"
#include "registers/RegisterSettings.h"
#include "settings/Options.h"

namespace {

// Subtracts without going below zero.
void SubtractClamped(std::atomic<uint32_t>& counter, uint32_t n)
{
    uint32_t v = counter.load();
    while (!counter.compare_exchange_weak(v, v > n ? v - n : 0)) {
    }
}

void ExchangeAtomic(std::atomic<uint32_t>& a, std::atomic<uint32_t>& b)
{
    b.store(a.exchange(b.load()));
}

// How an existing main-register entry that claims a mate within m and no mate
// within n >= m is answered.
enum class ECoherence {
    RepairAlways, // records of a register file
    ByPass,       // a search node: repaired in a pass with heuristics outside safe mode
};

template <class F>
uint8_t ProbeTable(THashedRegister& table, TReadWriteSpinLock& lock, const uint8_t* squares, uint32_t nHash, F decide)
{
    TSharedSpinLockGuard guard(&lock);
    if (!table.HasBuckets())
        return REGISTER_UNKNOWN;
    TRegisterBucketWord& bucket = table.BucketFor(nHash);
    bucket.PrefetchStorage();
    TBucketLock bucketLock(bucket);
    const TRegisterDepthWord* p = bucket.Find(squares);
    return p ? decide(*p) : REGISTER_UNKNOWN;
}

// The store under the table lock and the bucket's spin byte.  Instance 0
// keeps the shortest mate and the longest no-mate, instance 1 the longest of
// both.  A coherence report for the user is left in *pReport.  Throws on a
// failed allocation, with every lock released.
template <int N>
bool StoreInTable(TTemporaryChessboardRegister<N>& reg, uint16_t d, const uint8_t* squares, bool bMate,
                  ECoherence coherence, uint8_t nPassNumber, const TRegisterSettings* pProblem, std::string* pReport)
{
    const uint32_t nHash = GetRegisterHash(squares);
    TSharedSpinLockGuard guard(&reg.m_tableLock);
    if (!reg.m_hashTable.HasBuckets())
        return false;
    TRegisterBucketWord& bucket = reg.m_hashTable.BucketFor(nHash);
    bucket.PrefetchStorage();
    TBucketLock bucketLock(bucket);
    TRegisterDepthWord* p = bucket.Find(squares);
    if (!p) {
        bucket.InsertNew(squares, bMate ? MakeDepthWord(d, 0) : MakeDepthWord(0, d));
        reg.m_nTableElements.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    uint16_t m = MateDepth(*p);
    uint16_t n = NoMateDepth(*p);
    if constexpr (N == 0) {
        if (bMate) {
            if (m == 0 || d < m)
                m = d;
        } else if (d > n) {
            n = d;
        }
        if (m != 0 && n >= m) {
            const bool bSafeMode = pProblem && pProblem->m_bSafeMode;
            if (coherence == ECoherence::RepairAlways || (nPassNumber < 2 && !bSafeMode)) {
                n = m == 1 ? 0 : static_cast<uint16_t>(m - 2);
            } else if (CheckTempRegCoherency.load(std::memory_order_relaxed) && pReport) {
                std::string& r = *pReport;
                r = SquaresToFenPlacement(squares);
                r += "\n\nnMoves=";
                r += std::to_string(d);
                r += ", bThereIsMate=";
                r += bMate ? '1' : '0';
                r += "\nMovesMate=";
                r += std::to_string(m);
                r += ", MovesNoMate=";
                r += std::to_string(n);
            }
        }
    } else {
        if (bMate) {
            if (d > m)
                m = d;
        } else if (d > n) {
            n = d;
        }
    }
    *p = MakeDepthWord(m, n);
    return false;
}

// A sub-register's store without the emptying check, for callers that hold
// the register lock or ran the check already.
bool StoreIntoSubregister(TSubRegister& sub, uint16_t d, const uint8_t* squares, bool bMate)
{
    if (!sub.m_bKeepShortResults.load(std::memory_order_relaxed) && d <= 3)
        return false;
    return StoreInTable(sub, d, squares, bMate, ECoherence::ByPass, 0, nullptr, nullptr);
}

// A store with the checks that come first: short results only while they are
// kept, and room made in a full register.  With bCatch a failed allocation is
// logged and answered by emptying, and no report is left; without it the
// exception goes to the caller.
template <int N>
bool StoreAfterChecks(TTemporaryChessboardRegister<N>& reg, uint16_t d, const uint8_t* squares, bool bMate,
                      ECoherence coherence, uint8_t nPassNumber, const TRegisterSettings* pProblem, std::string* pReport,
                      bool bCatch)
{
    if (!reg.m_bKeepShortResults.load(std::memory_order_relaxed) && d <= 3)
        return false;
    TAggregatedTemporaryChessboardRegister* pAggregate = reg.GetAggregate();
    const uint32_t nMax = reg.m_nMaxElements.load(std::memory_order_relaxed);
    if (nMax != 0 && pAggregate && pAggregate->HoldsAtLeast(nMax))
        EmptySomeDataWhenRegisterFull(*pAggregate, 0);
    if (!bCatch)
        return StoreInTable(reg, d, squares, bMate, coherence, nPassNumber, pProblem, pReport);
    try {
        return StoreInTable(reg, d, squares, bMate, coherence, nPassNumber, pProblem, pReport);
    } catch (...) {
        if (pReport)
            pReport->clear();
        reg.LogRegisterInfo("Exception caught in method TChessboardRegister::Insert", 0);
        if (pAggregate)
            EmptySomeDataWhenRegisterFull(*pAggregate, 0);
        return false;
    }
}

} // namespace

// Small helpers

uint8_t PlacePassMarker(uint8_t* squares, uint8_t nPassBits)
{
    if (nPassBits != 1 && nPassBits != 2)
        return 255;
    for (int sq = nPassBits & 1; sq < 64; sq += 2) {
        if (squares[sq] == EMPTY) {
            squares[sq] = BLACK_BISHOP;
            return static_cast<uint8_t>(sq);
        }
    }
    return PASS_MARKER_NO_ROOM;
}

TPassMarkerGuard::TPassMarkerGuard(TChessboard& node)
    : m_node(node), m_square(PlacePassMarker(node.m_squares, node.m_moveFlags & MF_ONE_COLOR_MASK))
{
}

TPassMarkerGuard::~TPassMarkerGuard()
{
    if (m_square < 64)
        m_node.m_squares[m_square] = EMPTY;
}

std::string SquaresToFenPlacement(const uint8_t* squares)
{
    return WriteFenPlacement(squares, [](uint8_t code) { return g_LetterFromPiece[code]; });
}

// TChessboardRegister

TChessboardRegister::TChessboardRegister()
{
    SetMemoryLimits();
}

TChessboardRegister::~TChessboardRegister() = default;

void TChessboardRegister::SetMemoryLimits()
{
    SetMemoryLimits(platform::GetTotalPhysicalMemory(), TempRegMemoryLimitMB.load(std::memory_order_relaxed));
}

void TChessboardRegister::SetMemoryLimits(uint64_t nPhysicalMemory, uint64_t nLimitMB)
{
    m_nMemoryTotal = std::min<uint64_t>(nPhysicalMemory, nLimitMB << 20);
    m_nByteLimit = static_cast<uint64_t>(static_cast<double>(m_nMemoryTotal) * 0.73);
    m_nMaxElements.store(static_cast<uint32_t>(std::min<uint64_t>(m_nByteLimit / 96, 0xFFFFFFFFu)));
}

uint32_t TChessboardRegister::ResetContents()
{
    m_depthMap.clear();
    m_rootRecord.m_bMate = 0;
    m_rootRecord.m_bNoMate = 0;
    m_rootMoves.clear();
    const uint32_t nPrevious = m_nElements.exchange(0);
    m_nSecondary.store(0);
    m_bKeepShortResults.store(1);
    return nPrevious;
}

void TChessboardRegister::Swap(TChessboardRegister& other)
{
    std::swap(m_depthMap, other.m_depthMap);
    std::swap(m_rootPosition, other.m_rootPosition);
    std::swap(m_bLoaded, other.m_bLoaded);
    m_bTemporary.store(other.m_bTemporary.exchange(m_bTemporary.load()));
    other.m_bKeepShortResults.store(m_bKeepShortResults.exchange(other.m_bKeepShortResults.load()));
    std::swap(m_rootId, other.m_rootId);
    std::swap(m_rootRecord, other.m_rootRecord);
    std::swap(m_rootMoves, other.m_rootMoves);
    std::swap(m_sRegisterFileName, other.m_sRegisterFileName);
    std::swap(m_sIndexFileName, other.m_sIndexFileName);
    ExchangeAtomic(m_nElements, other.m_nElements);
    ExchangeAtomic(m_nSecondary, other.m_nSecondary);
    std::swap(m_nMemoryTotal, other.m_nMemoryTotal);
    std::swap(m_nByteLimit, other.m_nByteLimit);
    ExchangeAtomic(m_nMaxElements, other.m_nMaxElements);
    std::swap(m_pOwner, other.m_pOwner);
}

void TChessboardRegister::LogRegisterInfo(const char* pszMessage, int32_t nParam1)
{
    if (TAggregatedTemporaryChessboardRegister* pAggregate = GetAggregate())
        pAggregate->LogRegisterInfo(pszMessage, nParam1, 0);
}

// TTemporaryChessboardRegister

template <int N>
TTemporaryChessboardRegister<N>::TTemporaryChessboardRegister()
{
    m_bTemporary = 1;
    // A heuristics sub-register is sized like its main register and holds
    // a small part of its entries.
    m_hashTable.m_bLargePages = N == 0;
}

template <int N>
TTemporaryChessboardRegister<N>::~TTemporaryChessboardRegister() = default;

template <int N>
bool TTemporaryChessboardRegister<N>::Store(uint16_t wDepth, const TChessboard& node, bool bMate)
{
    TAggregatedTemporaryChessboardRegister* pAggregate = GetAggregate();
    return StoreSquares(wDepth, node.m_squares, bMate, node.m_passState, pAggregate ? pAggregate->m_pProblem : nullptr);
}

template <int N>
bool TTemporaryChessboardRegister<N>::StoreSquares(uint16_t wDepth, const uint8_t* squares, bool bMate,
                                                   uint8_t nPassNumber, const TRegisterSettings* pProblem)
{
    if constexpr (N == 1) {
        return StoreAfterChecks(*this, wDepth, squares, bMate, ECoherence::ByPass, nPassNumber, pProblem, nullptr, false);
    } else {
        std::string report;
        const bool bNew =
            StoreAfterChecks(*this, wDepth, squares, bMate, ECoherence::ByPass, nPassNumber, pProblem, &report, true);
        // Shown with every lock released.
        if (!report.empty())
            platform::ShowMessageBox(report, "Error", platform::MB_OK | platform::MB_ICONERROR);
        return bNew;
    }
}

template <int N>
bool TTemporaryChessboardRegister<N>::StoreLoaded(uint16_t wDepth, const uint8_t* squares, bool bMate)
{
    return StoreAfterChecks(*this, wDepth, squares, bMate, ECoherence::RepairAlways, 0, nullptr, nullptr, true);
}

template <int N>
TRegisterLookupResult TTemporaryChessboardRegister<N>::ProbeDepth(uint16_t d, const uint8_t* squares, uint32_t nHash)
    requires(N == 0)
{
    return ProbeTable(m_hashTable, m_tableLock, squares, nHash, [d](TRegisterDepthWord w) -> uint8_t {
        const uint16_t m = MateDepth(w);
        const uint16_t n = NoMateDepth(w);
        if (n != 0 && n >= d)
            return REGISTER_NO_MATE;
        if (m != 0 && m <= d)
            return REGISTER_MATE;
        return REGISTER_UNKNOWN;
    });
}

template <int N>
TRegisterLookupResult TTemporaryChessboardRegister<N>::LookupSharedNoMate(uint16_t d, const uint8_t* squares,
                                                                          uint32_t nHash)
    requires(N == 1)
{
    return ProbeTable(m_hashTable, m_tableLock, squares, nHash, [d](TRegisterDepthWord w) -> uint8_t {
        const uint16_t n = NoMateDepth(w);
        return n != 0 && n >= d ? REGISTER_NO_MATE : REGISTER_UNKNOWN;
    });
}

template <int N>
uint8_t TTemporaryChessboardRegister<N>::LookupShared(uint16_t d1, uint16_t d2, const uint8_t* squares, uint32_t nHash)
    requires(N == 1)
{
    return ProbeTable(m_hashTable, m_tableLock, squares, nHash, [d1, d2](TRegisterDepthWord w) -> uint8_t {
        const uint16_t m = MateDepth(w);
        const uint16_t n = NoMateDepth(w);
        if (n != 0 && n >= d1)
            return 0;
        return m != 0 && m >= d2 ? 1 : 0;
    });
}

template <int N>
uint8_t TTemporaryChessboardRegister<N>::LookupSharedWithLongerMate(uint16_t d, uint16_t d2, const uint8_t* squares,
                                                                    uint32_t nHash)
    requires(N == 0)
{
    return ProbeTable(m_hashTable, m_tableLock, squares, nHash, [d, d2](TRegisterDepthWord w) -> uint8_t {
        const uint16_t m = MateDepth(w);
        const uint16_t n = NoMateDepth(w);
        if (n != 0 && n >= d)
            return REGISTER_NO_MATE;
        if (m == 0)
            return REGISTER_UNKNOWN;
        if (m <= d)
            return REGISTER_MATE;
        return d >= d2 ? REGISTER_LONGER_MATE : REGISTER_UNKNOWN;
    });
}

template <int N>
TRegisterDepthWord TTemporaryChessboardRegister<N>::GetDepthWord(const uint8_t* squares)
{
    TSharedSpinLockGuard guard(&m_tableLock);
    if (!m_hashTable.HasBuckets())
        return 0;
    TRegisterBucketWord& bucket = m_hashTable.BucketFor(GetRegisterHash(squares));
    TBucketLock bucketLock(bucket);
    const TRegisterDepthWord* p = bucket.Find(squares);
    return p ? *p : 0;
}

template <int N>
uint32_t TTemporaryChessboardRegister<N>::RemoveNMovers(uint16_t n)
{
    LogRegisterInfo("TTemporaryChessboardRegister::RemoveNMovers start.", n);
    uint32_t k;
    bool bRecount;
    {
        TSharedSpinLockGuard guard(&m_tableLock);
        // Doubtful no-mate results stay two plies longer.
        const uint16_t nNoMate = N == 0 ? n : static_cast<uint16_t>(n < 2 ? 0 : n - 2);
        k = m_hashTable.RemoveByDepths(n, nNoMate);
        // Counted down under the same guard, so that no recount (which takes
        // the table exclusively) falls between the count and its bound.
        bRecount = m_nTableElements.load() < k;
        if (!bRecount)
            m_nTableElements.fetch_sub(k);
    }
    if (bRecount) {
        TExclusiveSpinLockGuard guard(&m_tableLock);
        m_nTableElements.store(static_cast<uint32_t>(std::min<uint64_t>(m_hashTable.CountEntries(), 0xFFFFFFFFu)));
    }
    if (m_pOwner)
        SubtractClamped(m_pOwner->m_nSubregisterElements, k);
    LogRegisterInfo("TTemporaryChessboardRegister::RemoveNMovers complete.", n);
    return k;
}

template <int N>
void TTemporaryChessboardRegister<N>::Clear(bool bKeepArray, std::atomic<uint32_t>* pCounterB, bool bNoUi,
                                            uint64_t nThreshold)
{
    TExclusiveSpinLockGuard guard(&m_tableLock);
    m_hashTable.Clear(bKeepArray, nullptr, pCounterB, bNoUi, nThreshold);
    ResetContents();
    m_nTableElements.store(0);
}

template <int N>
void TTemporaryChessboardRegister<N>::ClearWithProgress(bool bKeepArray, bool bNoUi, uint64_t nThreshold)
{
    Clear(bKeepArray, nullptr, bNoUi, nThreshold);
}

template class TTemporaryChessboardRegister<0>;
template class TTemporaryChessboardRegister<1>;

// TAggregatedTemporaryChessboardRegister

TAggregatedTemporaryChessboardRegister::TAggregatedTemporaryChessboardRegister()
{
    m_nLastEmptyTime.store(platform::GetTickCount64() - 100);
}

TAggregatedTemporaryChessboardRegister::~TAggregatedTemporaryChessboardRegister()
{
    Clear(0, true);
}

void TAggregatedTemporaryChessboardRegister::SetMemoryLimits()
{
    TChessboardRegister::SetMemoryLimits();
    TSharedSpinLockGuard guard(&m_lock);
    for (auto& [key, pSub] : m_subregisters)
        pSub->SetMemoryLimits();
}

uint32_t TAggregatedTemporaryChessboardRegister::GetElementsCount() const
{
    const uint64_t n = uint64_t{m_nElements.load(std::memory_order_relaxed)} +
                       m_nSubregisterElements.load(std::memory_order_relaxed) +
                       m_nTableElements.load(std::memory_order_relaxed);
    return static_cast<uint32_t>(std::min<uint64_t>(n, 0xFFFFFFFFu));
}

bool TAggregatedTemporaryChessboardRegister::HoldsAtLeast(uint32_t n) const
{
    const uint64_t nOthers = uint64_t{m_nElements.load(std::memory_order_relaxed)} +
                             m_nSubregisterElements.load(std::memory_order_relaxed);
    if (nOthers < n && m_nTableElements.Bound() < n - nOthers)
        return false;
    return GetElementsCount() >= n;
}

namespace {

// Sizes a table and recounts it, also when no array of the new size could be had.
template <int N>
uint64_t ResizeTable(TTemporaryChessboardRegister<N>& reg, uint32_t nBuckets, bool bKeepContents)
{
    TExclusiveSpinLockGuard guard(&reg.m_tableLock);
    auto recount = [&reg]() {
        const uint64_t n = reg.m_hashTable.CountEntries();
        reg.m_nTableElements.store(static_cast<uint32_t>(std::min<uint64_t>(n, 0xFFFFFFFFu)));
        return n;
    };
    try {
        reg.m_hashTable.SetSize(nBuckets, bKeepContents);
    } catch (...) {
        recount();
        throw;
    }
    return recount();
}

} // namespace

void TAggregatedTemporaryChessboardRegister::SetHashTableSize(uint32_t nBuckets, bool bKeepContents)
{
    m_nHashTableSize.store(nBuckets, std::memory_order_relaxed);
    ResizeTable(*this, nBuckets, bKeepContents);
    TSharedSpinLockGuard guard(&m_lock);
    uint64_t nSubTotal = 0;
    for (auto& [key, pSub] : m_subregisters)
        nSubTotal += ResizeTable(*pSub, nBuckets, bKeepContents);
    m_nSubregisterElements.store(static_cast<uint32_t>(std::min<uint64_t>(nSubTotal, 0xFFFFFFFFu)));
}

TSubRegister* TAggregatedTemporaryChessboardRegister::FindSubregister(uint64_t nKey) const
{
    if (m_subregisters.empty())
        return nullptr;
    auto it = m_subregisters.find(nKey);
    return it == m_subregisters.end() ? nullptr : it->second.get();
}

TRegisterLookupResult TAggregatedTemporaryChessboardRegister::LookUpNoMateUnderHeuristics(uint16_t d, const uint8_t* squares,
                                                                                          uint32_t nHash, uint32_t nMask,
                                                                                          uint32_t nHeurParams) const
{
    // A search without heuristics takes no doubt of another's: a no-mate kept
    // under the empty mask (a register file of an older build) is not exact.
    if (nMask == 0)
        return REGISTER_UNKNOWN;
    TSubRegister* pSub = FindSubregister(HeuristicsKey(nMask, nHeurParams));
    if (!pSub)
        return REGISTER_UNKNOWN;
    return pSub->LookupSharedNoMate(d, squares, nHash) == REGISTER_NO_MATE ? REGISTER_NO_MATE_UNDER_HEURISTICS
                                                                            : REGISTER_UNKNOWN;
}

TRegisterLookupResult TAggregatedTemporaryChessboardRegister::LookUp(uint16_t d, const uint8_t* squares, uint32_t nMask,
                                                                     uint32_t nHeurParams)
{
    TSharedSpinLockGuard guard(&m_lock);
    const uint32_t nHash = GetRegisterHash(squares);
    const TRegisterLookupResult r = ProbeDepth(d, squares, nHash);
    if (r != REGISTER_UNKNOWN)
        return r;
    return LookUpNoMateUnderHeuristics(d, squares, nHash, nMask, nHeurParams);
}

int16_t TAggregatedTemporaryChessboardRegister::FindShortestMateDepth(uint16_t d, const uint8_t* squares, uint32_t nMask,
                                                                      uint32_t nHeurParams)
{
    const TRegisterLookupResult r = LookUp(d, squares, nMask, nHeurParams);
    if (static_cast<int8_t>(r) <= 0 || d == 1)
        return static_cast<int8_t>(r);
    uint16_t best = d;
    for (uint16_t e = static_cast<uint16_t>(d - 2); e >= 1 && e < d; e = static_cast<uint16_t>(e - 2)) {
        if (static_cast<int8_t>(LookUp(e, squares, nMask, nHeurParams)) <= 0)
            break;
        best = e;
        if (e == 1)
            break;
    }
    return static_cast<int16_t>(best);
}

TRegisterLookupResult TAggregatedTemporaryChessboardRegister::LookUpWithLongerMate(uint16_t d, uint16_t d2,
                                                                                   const uint8_t* squares,
                                                                                   uint32_t nMask, uint32_t nHeurParams)
{
    TSharedSpinLockGuard guard(&m_lock);
    const uint32_t nHash = GetRegisterHash(squares);
    const uint8_t r = LookupSharedWithLongerMate(d, d2, squares, nHash);
    if (r != REGISTER_UNKNOWN)
        return r;
    return LookUpNoMateUnderHeuristics(d, squares, nHash, nMask, nHeurParams);
}

TRegisterLookupResult TAggregatedTemporaryChessboardRegister::LookUpSubregister(uint16_t a, uint16_t b,
                                                                                const uint8_t* squares, uint32_t nMask,
                                                                                uint32_t nHeurParams)
{
    TSharedSpinLockGuard guard(&m_lock);
    TSubRegister* pSub = FindSubregister(HeuristicsKey(nMask, nHeurParams));
    if (!pSub)
        return REGISTER_NO_MATE_UNDER_HEURISTICS;
    const uint8_t r = pSub->LookupShared(a, b, squares, GetRegisterHash(squares));
    return r == REGISTER_UNKNOWN ? REGISTER_NO_MATE_UNDER_HEURISTICS : r;
}

bool TAggregatedTemporaryChessboardRegister::StoreInSubregister(uint64_t nKey, uint16_t wDepth, const uint8_t* squares,
                                                                bool bMate)
{
    auto storeExisting = [&](bool& bStored) {
        TSharedSpinLockGuard guard(&m_lock);
        TSubRegister* pSub = FindSubregister(nKey);
        if (!pSub)
            return false;
        bStored = StoreIntoSubregister(*pSub, wDepth, squares, bMate);
        return true;
    };
    bool bStored = false;
    if (!storeExisting(bStored)) {
        TCriticalSectionGuard create(&m_subregisterSection);
        if (!storeExisting(bStored)) {
            // A new sub-register is filled before others can see it.
            auto pSub = std::make_unique<TSubRegister>();
            pSub->m_pOwner = this;
            pSub->m_hashTable.SetSize(m_nHashTableSize.load(std::memory_order_relaxed), false);
            bStored = StoreIntoSubregister(*pSub, wDepth, squares, bMate);
            TExclusiveSpinLockGuard guard(&m_lock);
            m_subregisters.emplace(nKey, std::move(pSub));
        }
    }
    if (bStored)
        m_nSubregisterElements.fetch_add(1, std::memory_order_relaxed);
    return bStored;
}

void TAggregatedTemporaryChessboardRegister::StoreUnderHeuristics(uint16_t wDepth, const uint8_t* squares, uint32_t nMask,
                                                                  uint32_t nHeurParams)
{
    // A register without a limit keeps exact results only: a no-mate found
    // under heuristics is a cache entry that may be left out, and while the
    // limit is 0 nothing bounds how many of them the sub-registers would hold.
    if (m_nMaxElements.load(std::memory_order_relaxed) == 0)
        return;
    InsertSection(wDepth, squares, nMask, nHeurParams, true);
}

void TAggregatedTemporaryChessboardRegister::InsertSection(uint16_t wDepth, const uint8_t* squares, uint32_t nMask,
                                                           uint32_t nHeurParams, bool bNoMate)
{
    // A limit of 0 is no limit (as for the mate stores), not a full register.
    const uint32_t nMax = m_nMaxElements.load(std::memory_order_relaxed);
    if (nMax != 0 && HoldsAtLeast(nMax))
        EmptySomeDataWhenRegisterFull(*this, 0);
    if (bNoMate && wDepth == 3 && !m_bKeepShortResults.load(std::memory_order_relaxed))
        return;
    try {
        StoreInSubregister(HeuristicsKey(nMask, nHeurParams), wDepth, squares, !bNoMate);
    } catch (...) {
        // The result is dropped; every lock is released by now.
        if (nMax != 0)
            EmptySomeDataWhenRegisterFull(*this, 0);
    }
}

void TAggregatedTemporaryChessboardRegister::Clear(int8_t s, bool bNoUi)
{
    TExclusiveSpinLockGuard guard(&m_lock);
    TRegisterOccupancyStats stats;
    // While the program closes the tables are given up whole (no bucket is
    // freed), so the count that picks which storage to free is not needed.
    const bool bGivenUp = s == 0 && IsRegisterPoolClosing();
    if (s >= 0 && !bGivenUp) {
        TExclusiveSpinLockGuard table(&m_tableLock);
        m_hashTable.AddOccupancy(stats);
    }
    if (s <= 0 && !bGivenUp) {
        for (auto& [key, pSub] : m_subregisters) {
            TExclusiveSpinLockGuard table(&pSub->m_tableLock);
            pSub->m_hashTable.AddOccupancy(stats);
        }
    }
    const uint64_t nThreshold = stats.GetFreeThreshold();
    if (s >= 0)
        ClearWithProgress(s != 0, bNoUi, nThreshold);
    if (s <= 0) {
        for (auto& [key, pSub] : m_subregisters)
            pSub->Clear(false, &m_nSubregisterElements, bNoUi, nThreshold);
        m_subregisters.clear();
        m_nSubregisterElements.store(0);
    }
}

void TAggregatedTemporaryChessboardRegister::DropHeuristicsSubRegisters()
{
    TExclusiveSpinLockGuard guard(&m_lock);
    m_subregisters.clear();
    m_doubtCounts.clear();
    m_nSubregisterElements.store(0);
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveNMovers(uint16_t n)
{
    LogRegisterInfo("TAggregatedTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
    uint32_t nRemoved = TTemporaryChessboardRegister<0>::RemoveNMovers(n);
    {
        TSharedSpinLockGuard guard(&m_lock);
        for (auto& [key, pSub] : m_subregisters) {
            if (IsBeingStopped())
                break;
            nRemoved += pSub->RemoveNMovers(n);
        }
    }
    LogRegisterInfo("TAggregatedTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);
    return nRemoved;
}

void TAggregatedTemporaryChessboardRegister::AddDoubtfulUse(uint32_t nMask, uint32_t nHeurParams)
{
    TExclusiveSpinLockGuard guard(&m_lock);
    ++m_doubtCounts[HeuristicsKey(nMask, nHeurParams)];
}

uint32_t TAggregatedTemporaryChessboardRegister::EmptyUnusedSubregister(uint64_t nKey)
{
    LogRegisterInfo("RemoveDoubtful start.", static_cast<int32_t>(nKey), static_cast<int32_t>(nKey >> 32));
    uint32_t nRemoved = 0;
    int32_t& nCount = m_doubtCounts[nKey];
    if (nCount != 0) {
        --nCount;
    } else if (TSubRegister* pSub = FindSubregister(nKey)) {
        nRemoved = pSub->GetElementsCount();
        SubtractClamped(m_nSubregisterElements, nRemoved);
        pSub->Clear(true, nullptr, false, THashedRegister::KEEP_ALL_STORAGE);
    }
    LogRegisterInfo("RemoveDoubtful complete.", static_cast<int32_t>(nKey), static_cast<int32_t>(nKey >> 32));
    return nRemoved;
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveDoubtful(uint32_t nMask, uint32_t nHeurParams)
{
    TExclusiveSpinLockGuard guard(&m_lock);
    return EmptyUnusedSubregister(HeuristicsKey(nMask, nHeurParams));
}

uint32_t TAggregatedTemporaryChessboardRegister::FreeUnusedSubregisters()
{
    // One exclusive hold: a use added meanwhile cannot be taken for a removal.
    TExclusiveSpinLockGuard guard(&m_lock);
    uint32_t nSum = 0;
    for (const auto& [key, count] : m_doubtCounts)
        if (count == 0)
            nSum += EmptyUnusedSubregister(key);
    return nSum;
}

namespace {

// Both registers and both tables exclusively, in address order.
class TPairLock {
public:
    TPairLock(TAggregatedTemporaryChessboardRegister& a, TAggregatedTemporaryChessboardRegister& b)
        : m_first(&a < &b ? a : b), m_second(&a < &b ? b : a)
    {
        m_first.m_lock.EnterExclusive();
        m_second.m_lock.EnterExclusive();
        m_first.m_tableLock.EnterExclusive();
        m_second.m_tableLock.EnterExclusive();
    }
    ~TPairLock()
    {
        m_second.m_tableLock.LeaveExclusive();
        m_first.m_tableLock.LeaveExclusive();
        m_second.m_lock.LeaveExclusive();
        m_first.m_lock.LeaveExclusive();
    }

private:
    TAggregatedTemporaryChessboardRegister& m_first;
    TAggregatedTemporaryChessboardRegister& m_second;
};

} // namespace

void TAggregatedTemporaryChessboardRegister::SwapContents(TAggregatedTemporaryChessboardRegister& other)
{
    if (&other == this)
        return;
    TPairLock lock(*this, other);
    std::swap(m_subregisters, other.m_subregisters);
    std::swap(m_doubtCounts, other.m_doubtCounts);
    m_hashTable.Swap(other.m_hashTable);
    ExchangeAtomic(m_nSubregisterElements, other.m_nSubregisterElements);
    const uint32_t nOwn = m_nTableElements.load();
    m_nTableElements.store(other.m_nTableElements.load());
    other.m_nTableElements.store(nOwn);
    for (auto& [key, pSub] : m_subregisters)
        pSub->m_pOwner = this;
    for (auto& [key, pSub] : other.m_subregisters)
        pSub->m_pOwner = &other;
}

void TAggregatedTemporaryChessboardRegister::Swap(TAggregatedTemporaryChessboardRegister& other)
{
    if (&other == this)
        return;
    SwapContents(other);
    TPairLock lock(*this, other);
    TChessboardRegister::Swap(other);
    other.m_nLastEmptyTime.store(m_nLastEmptyTime.exchange(other.m_nLastEmptyTime.load()));
    std::swap(m_pProblem, other.m_pProblem);
    ExchangeAtomic(m_nHashTableSize, other.m_nHashTableSize);
}

void TAggregatedTemporaryChessboardRegister::LogRegisterInfo(const char* pszMessage, int32_t nParam1, int32_t nParam2)
{
    if (!RegisterInfoLog.load(std::memory_order_relaxed))
        return;
    TCriticalSectionGuard guard(&m_logSection);
    std::FILE* f = platform::OpenLogFile("registerInfo.log", true);
    if (!f)
        return;
    std::fprintf(f, "%s, msg params: %d, %d\n", pszMessage, nParam1, nParam2);
    std::fprintf(f, "\t\t\tElementsIn= %d, DoubtfulElementsIn=%d\n", static_cast<int>(m_nElements.load()),
                 static_cast<int>(m_nSubregisterElements.load()));
    std::fclose(f);
}

TRegisterStats TAggregatedTemporaryChessboardRegister::GetStats()
{
    TRegisterStats stats;
    stats.m_nMaxElements = m_nMaxElements.load();
    stats.m_nElements = GetElementsCount();
    {
        TSharedSpinLockGuard table(&m_tableLock);
        m_hashTable.AddDepthStatistics(stats, false);
    }
    TSharedSpinLockGuard guard(&m_lock);
    for (auto& [key, pSub] : m_subregisters) {
        TSharedSpinLockGuard table(&pSub->m_tableLock);
        pSub->m_hashTable.AddDepthStatistics(stats, true);
    }
    return stats;
}

bool TAggregatedTemporaryChessboardRegister::IsBeingStopped() const
{
    TRegisterSettings* p = m_pProblem;
    if (!p || !p->StopsAll())
        return false;
    p->LockSpin();
    const bool bStopped = p->StopsAll();
    p->UnlockSpin();
    return bStopped;
}

