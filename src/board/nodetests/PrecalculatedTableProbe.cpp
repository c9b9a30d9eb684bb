// The probe after captures and promotions, and at a solve's start node, that
// tells the searches whether a precalculated table covers the node's material
// (NF_PRECALCULATED).

#include "board/nodetests/PrecalculatedTableProbe.h"

#include <atomic>

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/TableProbeHooks.h"
#include "settings/Options.h"
#include "board/nodetests/BlackImmobility.h"

namespace {

enum class TProbe { Clear, Set, CheapLookup };

// Six men or more: a table covers the node only when the material reduces
// to a single queen's ending.
TProbe CheckReduction(TChessboard& b, const TMove& move)
{
    const bool capture = b.m_pParent && move.m_from != move.m_to && b.m_pParent->m_squares[move.m_to] != EMPTY;
    const bool atRootDepth = b.m_shPliesLeft == b.m_shPliesAtRoot;
    if (!(b.m_specialHeuristics & SH_SINGLEQUEENMATE)) {
        if (!capture && !(move.m_flags & MOVE_PROMOTION_MASK) && !atRootDepth)
            return TProbe::CheapLookup;
        if (!IsBlackBlockedWithoutQueenByEitherTest(b))
            return TProbe::CheapLookup;
    }
    if (!atRootDepth) {
        if (b.m_nWhiteQueens == 0)
            return TProbe::Clear;
        if (capture && b.m_pContext) {
            const TBoardSolveFields& st = b.m_pContext->Fields();
            if (st.m_SingleQueenForbiddenSquares.Holds(move.m_to) && !st.m_singleQueenMateCaptureSquares.Holds(move.m_to))
                return TProbe::Clear;
        }
    }
    return TProbe::Set;
}

// The table of the node's type.  bAtNode: the search-node look-up, which
// also leaves tables read from disk to deeper nodes.
TProbe LookUpTable(TChessboard& b, const TMove& move, bool bAtNode)
{
    const int total = endgame_material::AllMen(b);
    if (total == 0)
        return TProbe::Clear;
    if (total >= 6) {
        TProbe reduction = CheckReduction(b, move);
        if (reduction != TProbe::Set)
            return reduction;
    }
    const TTableAvailability table = GetTableProbe().m_pfnFindTable(b, bAtNode);
    if (table == TTableAvailability::None)
        return TProbe::CheapLookup;
    if (bAtNode && b.m_shPliesLeft < 13 && table == TTableAvailability::FromDisk)
        return TProbe::Clear;
    return TProbe::Set;
}

// Only a table held whole in memory is worth it at shallow nodes.
bool IsTableInMemory(const TChessboard& b)
{
    if (b.m_shPliesLeft < 3 || (b.m_shPliesLeft < 5 && b.m_nWhiteQueens == 0))
        return false;
    return GetTableProbe().m_pfnIsTableInMemory(b);
}

void SetPrecalcMark(TChessboard& b, TProbe probe)
{
    if (probe == TProbe::CheapLookup)
        probe = IsTableInMemory(b) ? TProbe::Set : TProbe::Clear;
    if (probe == TProbe::Set)
        b.m_nodeFlags |= NF_PRECALCULATED;
    else
        b.m_nodeFlags &= static_cast<uint16_t>(~NF_PRECALCULATED);
}

} // namespace

bool MayReduceToSingleQueenEnding(TChessboard& node)
{
    return CheckReduction(node, node.m_lastMove) == TProbe::Set;
}

void UpdatePrecalcMark(TChessboard& node, TPrecalcMarkRule rule)
{
    TProbe probe = TProbe::CheapLookup;
    if (MaxMemRatioForPrecalculatedData.load(std::memory_order_relaxed) != 0 && node.m_shPliesLeft >= 11)
        probe = LookUpTable(node, node.m_lastMove, true);
    else if (rule == TPrecalcMarkRule::RootSolve)
        probe = TProbe::Clear;
    SetPrecalcMark(node, probe);
}

void ProbePrecalculatedTables(TChessboard& node, const TMove& move)
{
    const uint8_t maxMemRatio = MaxMemRatioForPrecalculatedData.load(std::memory_order_relaxed);
    bool bInsideBoundedLookUp = false;
    if (node.m_pContext) {
        const TBoardSolveFields& st = node.m_pContext->Fields();
        bInsideBoundedLookUp = st.m_bQuickerMateMode != 0 && st.m_nAdditionalPlies != 0;
    }
    TProbe probe = TProbe::CheapLookup;
    if (maxMemRatio != 0 && (bInsideBoundedLookUp || node.m_shPliesLeft >= 11))
        probe = LookUpTable(node, move, !bInsideBoundedLookUp);
    SetPrecalcMark(node, probe);
}

namespace {

TTableAvailability FindNoTable(const TChessboard&, bool)
{
    return TTableAvailability::None;
}

bool HasNoTableInMemory(const TChessboard&)
{
    return false;
}

// Each entry on its own: a search running while a probe is installed calls
// either the old or the new function, both valid.
std::atomic<TTableAvailability (*)(const TChessboard&, bool)> g_pfnFindTable{FindNoTable};
std::atomic<bool (*)(const TChessboard&)> g_pfnIsTableInMemory{HasNoTableInMemory};

} // namespace

void InstallTableProbe(const TTableProbe& probe)
{
    g_pfnFindTable.store(probe.m_pfnFindTable ? probe.m_pfnFindTable : FindNoTable);
    g_pfnIsTableInMemory.store(probe.m_pfnIsTableInMemory ? probe.m_pfnIsTableInMemory : HasNoTableInMemory);
}

TTableProbe GetTableProbe()
{
    return {g_pfnFindTable.load(std::memory_order_relaxed), g_pfnIsTableInMemory.load(std::memory_order_relaxed)};
}

bool AllowsLargerTableTypes(const TChessboard& node)
{
    return node.m_pContext != nullptr && node.m_pContext->Fields().m_bSingleQueenMatePawnMode >= 0;
}
