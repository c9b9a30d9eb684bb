#include "search/short/ShortSolverSupport.h"

#include "board/node/SpecialHeuristics.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "board/nodetests/RegisterKey.h"

namespace short_solvers {

namespace {

TAggregatedTemporaryChessboardRegister* RegisterOf(const TChessboard& node)
{
    return node.m_pProblem ? node.m_pProblem->m_TempRegister.get() : nullptr;
}

} // namespace

bool MayRestOnBarredReplies(const TChessboard& node)
{
    return (node.m_specialHeuristics & SH_USEBLOCKBLACKPAWNSLEVEL) && node.m_pContext &&
           node.m_pContext->Fields().m_nBlockPawnsPly != 0xFFFF && node.m_shPliesLeft >= node.m_pContext->Fields().m_nBlockPawnsPly;
}

void PutKnownRefutationFirst(TChessboard& node, TMove* replies, int n)
{
    const TMove known = SolveStateOf(node).m_RefutationFirstTry[node.m_shPliesLeft];
    for (int i = 1; i < n; ++i) {
        if (replies[i] == known) {
            const TMove found = replies[i];
            for (int j = i; j > 0; --j)
                replies[j] = replies[j - 1];
            replies[0] = found;
            return;
        }
    }
}

void NoteRefutation(TChessboard& node, const TMove& reply)
{
    SolveStateOf(node).m_RefutationFirstTry[node.m_shPliesLeft] = reply;
}

uint8_t LookUpResult(TChessboard& node, uint16_t plies)
{
    return LookUpResult(node, plies, plies);
}

uint8_t LookUpResult(TChessboard& node, uint16_t mateLimit, uint16_t noMateDepth)
{
    TAggregatedTemporaryChessboardRegister* pRegister = RegisterOf(node);
    if (!pRegister || node.m_shPliesAtRoot <= 9 || !IsRegisterKeyComplete(node))
        return 255;
    TPassMarkerGuard marker(node);
    if (!marker.IsKeyComplete())
        return 255;
    const TRegisterDepthWord word = pRegister->GetDepthWord(node.m_squares);
    if (!word)
        return 255;
    const uint16_t m = MateDepth(word), n = NoMateDepth(word);
    if (m != 0 && m <= mateLimit)
        return 1;
    if (n != 0 && n >= noMateDepth)
        return 0;
    return 255;
}

bool IsResultFitForStore(const TChessboard& node, bool bSquaresOnly)
{
    if (!node.m_pProblem)
        return false;
    const TSolveState& state = SolveStateOf(node);
    const TSearchProblem& problem = *node.m_pProblem;
    if (problem.m_nCommand.load() >= CMD_JUMP) {
        const int16_t selector = problem.m_shSelector.load();
        if (selector == ALL_WORKERS || selector == state.m_nWorkerId)
            return false;
    }
    if (state.m_nAbortLevel.Get() > 1 || state.m_nSuppressRegisterStore.Get() || !IsRegisterKeyComplete(node))
        return false;
    // A result that may rest on a Black reply a heuristic barred holds only
    // under that heuristic: the squares-only table would take it for a proof.
    if (bSquaresOnly && MayRestOnBarredReplies(node))
        return false;
    // After a skipping jump a node's result may rest on a line nobody searched.
    return !problem.m_bLineSkipped.load();
}

// The store rule: the register of the node's problem when a result of the
// node may be stored (in the squares-only table when bSquaresOnly, else
// under the node's heuristics), else null.
TAggregatedTemporaryChessboardRegister* RegisterForStore(TChessboard& node, bool bSquaresOnly)
{
    TAggregatedTemporaryChessboardRegister* pRegister = RegisterOf(node);
    if (!pRegister || node.m_shPliesAtRoot <= 9 || node.m_shPliesLeft < 3)
        return nullptr;
    return IsResultFitForStore(node, bSquaresOnly) ? pRegister : nullptr;
}

bool StoreResult(TChessboard& node, uint16_t plies, bool bMate)
{
    if (TAggregatedTemporaryChessboardRegister* pRegister = RegisterForStore(node, true)) {
        TPassMarkerGuard marker(node);
        if (marker.IsKeyComplete()) {
            // A register without room drops the store; the rules allowed it
            // all the same, which the best-defence counts go by.
            if (MakeRoomForStore(*pRegister))
                pRegister->Store(plies, node, bMate);
            return true;
        }
    }
    return false;
}

uint16_t ProvenMateDepth(const TChessboard& node, uint16_t plies)
{
    const TSolveState& st = SolveStateOf(node);
    return static_cast<uint16_t>(plies + (st.m_bAdditionalPlies ? 2 * st.m_nAdditionalPlies : 0));
}

bool StoreNoMateUnderHeuristics(TChessboard& node)
{
    return StoreUnderHeuristicsAt(node, node.m_shPliesLeft, true);
}

bool StoreUnderHeuristicsAt(TChessboard& node, uint16_t plies, bool bNoMate, TEmptyMask emptyMask)
{
    if (node.m_specialHeuristics == 0 && emptyMask == TEmptyMask::StoresNothing)
        return false;
    if (TAggregatedTemporaryChessboardRegister* pRegister = RegisterForStore(node, false)) {
        TPassMarkerGuard marker(node);
        if (marker.IsKeyComplete()) {
            if (bNoMate)
                pRegister->StoreUnderHeuristics(plies, node.m_squares, node.m_specialHeuristics, node.m_heurParams);
            else
                pRegister->InsertSection(plies, node.m_squares, node.m_specialHeuristics, node.m_heurParams, false);
            return true;
        }
    }
    return false;
}

bool MayTakeNoMateUnderHeuristics(const TChessboard& node)
{
    return node.m_specialHeuristics != 0 && node.m_passState < PASS_FINAL;
}

} // namespace short_solvers
