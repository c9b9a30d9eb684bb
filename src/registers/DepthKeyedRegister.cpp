#include "registers/TemporaryRegister.h"

#include <cstring>
#include <new>

#include "board/node/ChessException.h"
#include "registers/RegisterSettings.h"
#include "registers/SolvedProblemsFiles.h"
#include "settings/LangText.h"

// The depth-keyed register of a problem's analysed positions.  A result
// proved at one depth answers questions at other depths of the same side to
// move, so look-ups walk the depths in order instead of asking for one.

namespace {

TRegisterPosition PositionOf(const uint8_t* squares)
{
    TRegisterPosition p;
    std::memcpy(p.m_squares, squares, sizeof p.m_squares);
    return p;
}

// Odd depths (White to move): a mate within e plies answers every d >= e, no
// mate within e every d <= e.  Even depths (Black to move) the other way
// round: a mate stored at e answers every d <= e, a defence every d >= e.
TRegisterLookupResult FindAtParity(const TChessboardRegister::TDepthMap& map, uint16_t d, const TRegisterPosition& p,
                                   bool bOdd, TMove* pMove)
{
    for (const auto& [e, positions] : map) {
        if (((e & 1) != 0) != bOdd)
            continue;
        const auto it = positions.find(p);
        if (it == positions.end())
            continue;
        const bool bMate = it->second.m_bResult != 0;
        const bool bAnswers = bOdd ? (bMate ? e <= d : e >= d) : (bMate ? e >= d : e <= d);
        if (bAnswers) {
            if (pMove)
                *pMove = it->second.m_move;
            return bMate ? REGISTER_MATE : REGISTER_NO_MATE;
        }
    }
    return REGISTER_UNKNOWN;
}

// Removes p from the depths of d's parity that the new result makes
// redundant: those above d (bAbove) or below it.
uint32_t Prune(TChessboardRegister::TDepthMap& map, uint16_t d, const TRegisterPosition& p, bool bMate, bool bAbove)
{
    uint32_t nRemoved = 0;
    for (auto& [e, positions] : map) {
        if ((e & 1) != (d & 1) || e == d || (e > d) != bAbove)
            continue;
        const auto it = positions.find(p);
        if (it != positions.end() && (it->second.m_bResult != 0) == bMate) {
            positions.erase(it);
            ++nRemoved;
        }
    }
    return nRemoved;
}

} // namespace

struct TDepthKeyedInsertion {
    TChessboardRegister& reg;
    uint16_t d;
    const uint8_t* squares;
    bool bMate;
    const TMove* pMove;
    bool bWriteFile;

    // Under the exclusive lock: the entry when the position is unknown at d,
    // and the pruning while the register is loaded; true when the entry was
    // made.  Throws the incoherence exception when a known result
    // contradicts this one.
    bool Run(bool bOdd, const char* pszPolishMessage)
    {
        const TRegisterPosition p = PositionOf(squares);
        TExclusiveSpinLockGuard guard(&reg.m_lock);
        const TRegisterLookupResult known = FindAtParity(reg.m_depthMap, d, p, bOdd, nullptr);
        if (known != REGISTER_UNKNOWN) {
            if ((known == REGISTER_MATE) != bMate)
                throw ChessException(GetLangText(pszPolishMessage, "Incoherent information in TChessboardRegister::Insert()",
                                                 "Incoherent information in TChessboardRegister::Insert()"));
            return false;
        }
        TSubproblemRegisterInfo info;
        info.m_wDepth = d;
        info.m_move = pMove ? *pMove : TMove{};
        info.m_bResult = bMate ? 1 : 0;
        if (!reg.m_depthMap[d].emplace(p, info).second)
            return false;
        reg.m_nElements.fetch_add(1);
        if (reg.m_bLoaded) {
            // A shorter mate makes the longer ones redundant, a longer
            // no-mate the shorter ones; on even depths the order turns round.
            const bool bAbove = bOdd == bMate;
            reg.m_nElements.fetch_sub(Prune(reg.m_depthMap, d, p, bMate, bAbove));
        }
        return true;
    }

    // The insertion, then the register file when asked and an entry was made.
    void RunAndWrite(bool bOdd, const char* pszPolishMessage)
    {
        if (Run(bOdd, pszPolishMessage) && bWriteFile)
            reg.WriteFile();
    }
};

namespace {

// Whether the temporary register the register is or belongs to holds its
// limit; a plain depth-keyed register keeps growing.
bool IsFull(TChessboardRegister& reg)
{
    const uint32_t nMax = reg.m_nMaxElements.load();
    TAggregatedTemporaryChessboardRegister* pAggregate = reg.GetAggregate();
    return nMax != 0 && pAggregate && pAggregate->HoldsAtLeast(nMax);
}

} // namespace

void TChessboardRegister::Insert(uint16_t d, const uint8_t* squares, bool bMate, const TMove* pMove, bool bWriteFile)
{
    if (!m_bKeepShortResults.load() && d <= 3)
        return;
    if (IsFull(*this))
        EmptySomeDataWhenRegisterFull(*GetAggregate(), 0);
    try {
        TDepthKeyedInsertion{*this, d, squares, bMate, pMove, bWriteFile}.RunAndWrite(
            true, "Sprzeczna informacja w TChessboardRegister::Insert()");
    } catch (const std::bad_alloc&) {
        LogRegisterInfo("Exception caught in method TChessboardRegister::Insert", 0);
        if (GetAggregate())
            EmptySomeDataWhenRegisterFull(*GetAggregate(), 0);
    }
}

void TChessboardRegister::InsertDefence(uint16_t d, const uint8_t* squares, bool bMate, const TMove* pMove,
                                        bool bWriteFile)
{
    if (!m_bKeepShortResults.load() && d <= 3)
        return;
    if (IsFull(*this)) {
        if (EmptySomeDataWhenRegisterFull(*GetAggregate(), 0) && IsFull(*this))
            return;
    }
    TDepthKeyedInsertion{*this, d, squares, bMate, pMove, bWriteFile}.RunAndWrite(
        false, "Sprzeczna informacja w TChessboardRegister::InsertDefence()");
}

TRegisterLookupResult TChessboardRegister::FindOddDepth(uint16_t d, const uint8_t* squares)
{
    TSharedSpinLockGuard guard(&m_lock);
    return FindAtParity(m_depthMap, d, PositionOf(squares), true, nullptr);
}

TRegisterLookupResult TChessboardRegister::FindDepth(uint16_t d, const uint8_t* squares, TMove* pMove)
{
    TSharedSpinLockGuard guard(&m_lock);
    return FindAtParity(m_depthMap, d, PositionOf(squares), false, pMove);
}

void TChessboardRegister::SetRootPosition(const uint8_t* squares, TRegisterSettings* pProblem)
{
    if (std::memcmp(squares, m_rootPosition, sizeof m_rootPosition) == 0 && m_rootId.GetBitCount() != 0)
        return;
    std::memcpy(m_rootPosition, squares, sizeof m_rootPosition);
    m_rootId.FromSquares(squares);
    ResetContents();
    if (m_bTemporary)
        return;
    m_sRegisterFileName = GetSolvedProblemsDBFileName(m_rootId);
    m_sIndexFileName = GetSolvedProblemsDBFileName2(m_rootId);
    if (pProblem) {
        pProblem->m_bRegisterRootChanged.store(1);
        return;
    }
    ReadFile();
    ReadIndexFile();
}

bool TChessboardRegister::IsRootMate(uint16_t plies) const
{
    return AllSolutionsAnswer(m_rootRecord, plies);
}

bool TChessboardRegister::IsRootNoMate(uint16_t plies) const
{
    return SingleSolutionAnswers(m_rootRecord, plies);
}

bool AllSolutionsAnswer(const TSolvedProblemRecord& r, uint16_t plies)
{
    const int16_t p = static_cast<int16_t>(plies);
    if (p < 0)
        return r.m_bMate != 0;
    return r.m_bMate != 0 && r.m_shDepth == p;
}

bool SingleSolutionAnswers(const TSolvedProblemRecord& r, uint16_t plies)
{
    const int16_t p = static_cast<int16_t>(plies);
    if (p < 0)
        return r.m_bNoMate != 0;
    if (!r.m_bNoMate)
        return false;
    return r.m_nMoveFlag ? p >= r.m_shDepth : p <= r.m_shDepth;
}
