// Whether every Black reply of a node is already known to lose: the reply
// positions are looked up in the problem's temporary register and in the
// precalculated tables, nothing is searched.

#include "search/short/RegisterProbes.h"

#include "board/movegen/BoardScratch.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/LegalReplies.h"
#include "endgame/GlobalRegisterManager.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/NodeSafeChecks.h"

namespace {

enum class TReplyVerdict { Mated, Escapes, Open };

// The temporary register's answer for the reply position: mated, escapes, or
// open when it does not know (or knows only a longer mate).
TReplyVerdict LookUpInRegister(TChessboard& k, uint16_t d)
{
    const int8_t known = LookUpChildInRegister(k, d);
    return known > 0 ? TReplyVerdict::Mated : known == REGISTER_NOT_KNOWN ? TReplyVerdict::Open : TReplyVerdict::Escapes;
}

// A table may answer for the position: no castling or en-passant right left
// that its stored lengths ignore, no one-colour play.  Rights the squares
// merely agree with are still rights: a table knows none of them.
bool CanTableAnswer(const TChessboard& k)
{
    return IsFreeOfCastlingAndEnPassant(k);
}

TReplyVerdict LookUpInTables(TChessboard& k, uint16_t d)
{
    TGlobalRegisterUse table;
    if (k.m_nodeFlags & NF_PRECALCULATED) {
        table = TGlobalRegister::GetForPositionTypeAtNode(k);
    } else {
        // Loading a table pays only for small material under a deep ordering.
        const TSolveState& st = SolveStateOf(k);
        if (endgame_material::AllMen(k) + 2 > 6 || !st.m_nOrderingNesting || !st.m_pOrderingRoot || st.m_pOrderingRoot->m_shPliesLeft < 16)
            return TReplyVerdict::Open;
        table = TGlobalRegister::GetForPositionType(k);
    }
    if (!table || !CanTableAnswer(k))
        return TReplyVerdict::Open;
    const uint16_t length = table->IsMateByIndex(k);
    if (length == TABLE_NO_ANSWER)
        return TReplyVerdict::Open;
    return length == 0 || length > d ? TReplyVerdict::Escapes : TReplyVerdict::Mated;
}

int8_t CheckReplies(TChessboard& node, uint16_t plies, bool bMateInOne)
{
    if (!node.m_pContext)
        return REPLIES_OPEN;
    // Without a ply left White can no longer move: only a mate on the board
    // counts, and any legal reply (or none, out of check) escapes.
    if (node.m_shPliesLeft == 0)
        return node.m_blackKingChecker != NO_CHECK && !node.CanBlackEscapeCheck() ? 1 : 0;
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    bool bAllKnown = true;
    TLegalBlackReplies walk(node, replies, n);
    while (walk.Next()) {
        TChessboard& k = walk.Child();
        const uint16_t d = plies ? plies : static_cast<uint16_t>(node.m_shPliesLeft - 1);
        TReplyVerdict verdict = LookUpInRegister(k, d);
        if (verdict == TReplyVerdict::Open && bMateInOne && FindMateInOne(k))
            verdict = TReplyVerdict::Mated;
        if (verdict == TReplyVerdict::Open)
            verdict = LookUpInTables(k, d);
        if (verdict == TReplyVerdict::Escapes)
            return 0;
        if (verdict == TReplyVerdict::Open)
            bAllKnown = false;
    }
    if (walk.Refuted())
        return 0;
    if (!walk.AnyMade())
        return node.m_blackKingChecker >= 0 ? 1 : 0;
    return bAllKnown ? 1 : REPLIES_OPEN;
}

} // namespace

int8_t LookUpChildInRegister(TChessboard& node, uint16_t depth)
{
    if (!MayLookUpInRegister(node))
        return REGISTER_NOT_KNOWN;
    TPassMarkerGuard marker(node);
    if (!marker.IsKeyComplete())
        return REGISTER_NOT_KNOWN;
    switch (node.m_pProblem->m_TempRegister->LookUp(depth, node.m_squares, node.m_specialHeuristics, node.m_heurParams)) {
    case REGISTER_MATE: return 1;
    case REGISTER_NO_MATE: return 0;
    case REGISTER_NO_MATE_UNDER_HEURISTICS:
        // Found under heuristics: it decides only a search under the same
        // heuristics; an exact search could still find the mate.
        return short_solvers::MayTakeNoMateUnderHeuristics(node) ? -1 : REGISTER_NOT_KNOWN;
    default: return REGISTER_NOT_KNOWN;
    }
}

bool IsMateKnownInRegister(TChessboard& node, uint16_t plies)
{
    return LookUpInRegister(node, plies) == TReplyVerdict::Mated;
}

int8_t CheckBlackRepliesInRegisters(TChessboard& node)
{
    return CheckReplies(node, 0, false);
}

int8_t CheckMateInTwoByRegisters(TChessboard& node, uint16_t plies)
{
    return CheckReplies(node, plies, true);
}

bool CanWhiteWinByCaptureOnLastSquare(TChessboard& node)
{
    const int men = 2 + node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks +
                    node.m_nWhiteBishops + node.m_nBlackBishops + node.m_nWhiteKnights + node.m_nBlackKnights +
                    node.m_nWhitePawns + node.m_nBlackPawns;
    if (node.m_shPliesLeft <= 1 || men > 7)
        return false;
    TMove captures[MOVE_LIST_SIZE];
    const int n = node.GenerateWhiteCapturesOnSquare(node.m_lastMove.m_to, captures);
    for (TLegalWhiteMoves walk(node, captures, n); walk.Next();)
        if (CheckBlackRepliesInRegisters(walk.Child()) > 0)
            return true;
    return false;
}
