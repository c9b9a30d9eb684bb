#pragma once
// Fixtures of the forced-mate tests: a problem with a temporary register,
// and one worker run as a driver runs it.

#include <ostream>
#include <thread>

#include "board/makers/HeurParams.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/forcedmate/ForcedMateAxes.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/main/LevelWorkers.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

// A tuple as the tests print it: kind, family byte, log, look-up, cap, depth
// group and mode.
inline std::ostream& operator<<(std::ostream& os, const TFFMInstanceParams& v)
{
    return os << '(' << int(v.KindNumber()) << ", " << int(static_cast<uint8_t>(v.m_verifyHeuristics)) << ", "
              << v.Logs() << ", " << v.LooksUp() << ", " << v.CapsQueenMoves() << ", " << v.QuickerMateDepth() << ", mode "
              << int(static_cast<uint8_t>(v.m_mode)) << ')';
}

namespace ffm_test {

// The tuple of the numbers the settings and the records carry (kind,
// VerifyHeuristics byte, log, look-up, cap, quicker-mate depth), so that the
// tests can loop over the axes as numbers.
constexpr TFFMInstanceParams Variant(int kind, int vh, bool log, bool lookUp, bool cap, int depth)
{
    return {TFFMKind{static_cast<uint8_t>(kind)}, TVerifyHeuristics{static_cast<uint8_t>(vh)},
            TFFMLog{log},
            TFFMLookUp{lookUp},
            TFFMQueenCap{cap},
            TFFMDepthGroup{static_cast<uint16_t>(depth)}};
}

// A problem with a temporary register for positions searched as nodes of a
// problem of pliesAtRoot plies (above 9 the register is used).
struct TRegisterProblem {
    TSearchProblem problem;
    int m_nPliesAtRoot;
    explicit TRegisterProblem(int pliesAtRoot, int levels = 0) : m_nPliesAtRoot(pliesAtRoot)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        problem.m_wPlies = static_cast<uint16_t>(pliesAtRoot);
        problem.m_byLevels = static_cast<uint8_t>(levels);
    }
    void Attach(TChessboard& root)
    {
        root.m_pProblem = &problem;
        root.m_shPliesAtRoot = static_cast<uint16_t>(m_nPliesAtRoot);
    }
};

// A tuple with the instance of the template spelled out with it, to be
// compared with the registry's row of the tuple.
struct TSpelledVariant {
    TFFMInstanceParams m_variant;
    TFFMSearchFn m_search;
};
template <TFFMInstanceParams kVariant>
TSpelledVariant Spelled()
{
    return {kVariant, &FindForcedMate<kVariant>};
}

// The worker of record (its six values set by the caller) on node, its share
// the node's checks drawn from a shared list; back when it has finished.
inline void RunFFMWorker(TFFMThreadParams& record, TChessboard& node)
{
    record.m_pNode = &node;
    TSearchMoveList shared;
    shared.m_nCount = GenerateFFMMovesKind0(node, shared.m_Moves);
    record.m_pSharedList = &shared;
    std::thread worker(&FindMateMultithreadingLevelThreadProcFFM, &record);
    record.m_nState.exchange(WORKER_RELEASED);
    worker.join();
}

// The root searched under the blocked-pawns level: the move maker refuses
// every black pawn move made with `ply` plies left, legal or not.
inline void BarBlackPawnsAt(TChessboard& root, uint16_t ply, uint8_t ffmKind)
{
    root.m_specialHeuristics = SH_USEBLOCKBLACKPAWNSLEVEL;
    root.m_heurParams = ComputeHeurParams(root);
    SolveStateOf(root).m_nBlockPawnsPly = ply;
    SolveStateOf(root).m_nFFMKind = ffmKind;
}

} // namespace ffm_test
