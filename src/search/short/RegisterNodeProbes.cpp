#include "search/short/RegisterProbes.h"

#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "endgame/GlobalRegisterManager.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/RegisterKey.h"

bool MayLookUpInRegister(const TChessboard& node)
{
    if (!node.m_pProblem || !node.m_pProblem->m_TempRegister || node.m_shPliesAtRoot <= 9)
        return false;
    const TSolveState& st = SolveStateOf(node);
    return (node.m_shPliesLeft >= 3 || (st.m_bQuickerMateMode && st.m_nAdditionalPlies)) && IsRegisterKeyComplete(node);
}

namespace {

enum class TProof { Proven, Unproven, Escapes };

// One reply's child, proved by the temporary register, a mate in one or the
// tables, in that order.
TProof ProveReply(TChessboard& child, uint16_t depth)
{
    if (const int8_t known = LookUpChildInRegister(child, depth); known != REGISTER_NOT_KNOWN)
        return known > 0 ? TProof::Proven : TProof::Escapes;
    if (FindMateInOne(child))
        return TProof::Proven;
    if (!MayAskTablesAtReply(child))
        return FindMoveProvenByRegisters(child, 0).IsNoMove() ? TProof::Unproven : TProof::Proven;
    switch (AskTablesAtReply(child, depth)) {
    case 1: return TProof::Proven;
    case 0: return TProof::Escapes;
    default: return TProof::Unproven;
    }
}

} // namespace

bool MayAskTablesAtReply(const TChessboard& reply)
{
    if (reply.m_nodeFlags & NF_PRECALCULATED)
        return true;
    const TSolveState& st = SolveStateOf(reply);
    return 2 + endgame_material::AllMen(reply) <= 6 && st.m_nOrderingNesting != 0 &&
           !(st.m_pOrderingRoot && st.m_pOrderingRoot->m_shPliesLeft < 16);
}

int8_t AskTablesAtReply(TChessboard& reply, uint16_t plies)
{
    // Loaded on demand for a small position while an outer ordering runs,
    // else only the tables at hand.
    TGlobalRegisterUse table = (reply.m_nodeFlags & NF_PRECALCULATED) ? TGlobalRegister::GetForPositionTypeAtNode(reply)
                                                                      : TGlobalRegister::GetForPositionType(reply);
    if (!table || !IsFreeOfCastlingAndEnPassant(reply))
        return -1;
    const int16_t length = table.Get()->IsMateByIndex(reply);
    // A table without an answer for the position proves nothing either way.
    if (length < 0)
        return -1;
    return length > 0 && length <= plies ? 1 : 0;
}

uint8_t CountForcingMovesInList(TChessboard& node, uint8_t count, const TMove* moves)
{
    uint8_t forcing = 0;
    for (TLegalWhiteMoves walk(node, moves, count); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker != NO_CHECK || IsMateInTwoAfterBlackPass(child))
            ++forcing;
    }
    return forcing;
}

int8_t ProbeRegistersAtNode(TChessboard& node)
{
    // With no ply left no reply can be made: only a mate on the board counts.
    if (node.m_shPliesLeft == 0)
        return node.m_blackKingChecker != NO_CHECK && !node.CanBlackEscapeCheck() ? 1 : 0;
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, replies);
    const uint16_t depth = static_cast<uint16_t>(node.m_shPliesLeft - 1);
    bool bAllProven = true;
    TLegalBlackReplies walk(node, replies, n);
    while (walk.Next()) {
        const TProof proof = ProveReply(walk.Child(), depth);
        if (proof == TProof::Escapes)
            return 0;
        if (proof == TProof::Unproven)
            bAllProven = false;
    }
    if (walk.Refuted())
        return 0;
    if (walk.AnyMade())
        return bAllProven ? 1 : -1;
    return node.m_blackKingChecker != NO_CHECK ? 1 : 0;
}

TMove FindMoveProvenByRegisters(TChessboard& node, uint16_t depth, std::vector<TMove>* pAll)
{
    const uint16_t b = depth ? depth : node.m_shPliesLeft;
    if (!MayLookUpInRegister(node))
        return NO_MOVE;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        if ((child.m_blackKingChecker != NO_CHECK && !child.CanBlackEscapeCheck()) ||
            (b >= 2 && CheckMateInTwoByRegisters(child, static_cast<uint16_t>(b - 2)) > 0)) {
            if (!pAll)
                return moves[i];
            pAll->push_back(moves[i]);
        }
    }
    return pAll && !pAll->empty() ? pAll->front() : NO_MOVE;
}

int16_t LookUpTableMateLength(TChessboard& node, TTableReadGate pMayRead)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    if (!(node.m_nodeFlags & NF_PRECALCULATED) || (pProblem && pProblem->m_bDefenceAnalysis.load()) ||
        !IsFreeOfCastlingAndEnPassant(node))
        return -1;
    TGlobalRegisterUse table = TGlobalRegister::GetForPositionTypeAtNode(node);
    if (!table || (pMayRead && !pMayRead(node, table.Get()->HasPackedData())))
        return -1;
    const int16_t length = table.Get()->IsMateByIndex(node);
    return length < 0 ? int16_t(-1) : length;
}
