#include "search/main/RootMoveTests.h"

#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/OneColourPlay.h"
#include "registers/RegisterHashTable.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/common/MoveCutoffs.h"
#include "search/main/RootMoveScoring.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/RegisterProbes.h"
#include "search/short/RelocationProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/RegisterKey.h"
#include "board/movegen/PieceMoveGenerators.h"
#include "board/makers/HeurParams.h"

namespace {

bool StopAddressesThread(const TChessboard& node)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    return pProblem && pProblem->StopAppliesTo(SolveStateOf(node).m_nWorkerId);
}

// The register may answer for a node of this depth: a long enough solve, or
// a quicker-mate search that accepts extra plies.
bool IsDeepEnoughForRegister(const TChessboard& node)
{
    const TBoardSolveFields& fields = node.m_pContext->Fields();
    return node.m_shPliesLeft > 2 || (fields.m_bQuickerMateMode && fields.m_nAdditionalPlies);
}

TAggregatedTemporaryChessboardRegister* RegisterOf(const TChessboard& node)
{
    return node.m_pProblem ? node.m_pProblem->m_TempRegister.get() : nullptr;
}

// The main table alone, as the quick pass reads it: 1 mated within the
// node's plies, anything else not proved.
bool IsMatedInMainTable(TChessboard& node)
{
    TAggregatedTemporaryChessboardRegister* pRegister = RegisterOf(node);
    if (!pRegister)
        return false;
    TPassMarkerGuard marker(node);
    return pRegister->ProbeDepth(node.m_shPliesLeft, node.m_squares, GetRegisterHash(node.m_squares)) == REGISTER_MATE;
}

// White mates within two moves, on a copy cut to three plies when more remain.
bool MatesInTwoOnCopy(TChessboard& node, TChessboard& parent)
{
    if (node.m_shPliesLeft <= 3)
        return FindMateInTwo(node);
    TChessboard& copy = node.m_pContext->Slot(node.m_shPliesLeft);
    copy = node;
    copy.m_pParent = &parent;
    copy.m_shPliesLeft = 3;
    return FindMateInTwo(copy);
}

} // namespace

int8_t QuickTestFirstMove(TChessboard& child)
{
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = child.GenerateBlackMoves(replies);
    const TSearchProblem* pProblem = child.m_pProblem;
    const bool bPrecalc = pProblem && pProblem->m_bPrecalcMode.load();
    const TChessboard* pRoot = child.m_pContext->Fields().m_pRootBoard;
    TLegalBlackReplies walk(child, replies, nReplies, true);
    int nMade = 0;
    while (walk.Next()) {
        ++nMade;
        TChessboard& g = walk.Child();
        if (StopAddressesThread(child))
            return -1;
        const bool bProbe = IsDeepEnoughForRegister(g) && IsRegisterKeyComplete(g) &&
                            (bPrecalc || (pRoot && pRoot->m_shPliesAtRoot > 9));
        if (bProbe) {
            if (IsMatedInMainTable(g))
                continue;
            TMove proof;
            if (FindRegisterBackedWhiteMove(g, &proof))
                continue;
        }
        if (FindMateInOne(g))
            continue;
        if (g.m_shPliesLeft < 2)
            return 0;
        if (MatesInTwoOnCopy(g, child))
            continue;
        if (g.m_shPliesLeft >= 4 && FindMateInThree(g))
            continue;
        return 0;
    }
    if (walk.Refuted())
        return 0;
    // A legal reply the maker refuses (a heuristic's bar) was not answered:
    // it may escape, in check or not, so the move is no solution.  Without
    // any legal reply Black is mated or stalemated.
    if (nMade < nReplies)
        return 0;
    return nReplies > 0 || child.m_blackKingChecker >= 0 ? 1 : 0;
}

bool FindRegisterBackedWhiteMove(TChessboard& node, TMove* pMove)
{
    const TChessboard* pRoot = node.m_pContext->Fields().m_pRootBoard;
    if (!pRoot || pRoot->m_shPliesAtRoot <= 9 || !IsDeepEnoughForRegister(node) || !IsRegisterKeyComplete(node))
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const int nMoves = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, nMoves); walk.Next();) {
        TChessboard& child = walk.Child();
        const bool bMate = child.m_blackKingChecker >= 0 && !child.CanBlackEscapeCheck();
        if (bMate || ProbeRegistersAtBlackNode(child, static_cast<uint16_t>(node.m_shPliesLeft - 2)) >= 1)
        {
            *pMove = walk.Move();
            return true;
        }
    }
    return false;
}

int8_t ProbeRegistersAtBlackNode(TChessboard& node, uint16_t depth)
{
    if (depth == 0)
        depth = static_cast<uint16_t>(node.m_shPliesLeft - 1);
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = node.GenerateBlackMoves(replies);
    if (nReplies == 0)
        return node.m_blackKingChecker >= 0 ? 1 : 0;
    TAggregatedTemporaryChessboardRegister* pRegister = RegisterOf(node);
    const TChessboard* pRoot = node.m_pContext->Fields().m_pRootBoard;
    bool bUndecided = false;
    TLegalBlackReplies walk(node, replies, nReplies, true);
    int nMade = 0;
    while (walk.Next()) {
        ++nMade;
        TChessboard& r = walk.Child();
        if (pRegister && pRoot && pRoot->m_shPliesAtRoot > 9 && IsDeepEnoughForRegister(r) && IsRegisterKeyComplete(r)) {
            TRegisterLookupResult found;
            {
                TPassMarkerGuard marker(r);
                found = pRegister->LookUp(depth, r.m_squares, r.m_specialHeuristics, r.m_heurParams);
            }
            if (found >= 1 && found <= 127)
                continue;
            // Anything known but a mate (a no-mate under heuristics too)
            // leaves the reply unproved here: the probe proves mates only,
            // and its callers search on what it does not prove.
            if (found != REGISTER_UNKNOWN && found != REGISTER_MATE_UNDER_HEURISTICS)
                return 0;
        }
        if (depth > 2 && (r.m_shPliesLeft == 1 ? FindMateInOne(r) : MatesInTwoOnCopy(r, node)))
            continue;
        const int8_t table = MayAskTablesAtReply(r) ? AskTablesAtReply(r, depth) : -1;
        if (table == 0)
            return 0;
        if (table < 0)
            bUndecided = true;
    }
    if (walk.Refuted())
        return 0;
    // A legal reply the maker refuses was not answered: nothing is proved.
    if (nMade < nReplies)
        return 0;
    return bUndecided ? -1 : 1;
}

int32_t RejectFirstMoveByHeuristics(TChessboard& child, TChessboard& root)
{
    // The cut-offs of the main search's pass with heuristics, made on the
    // first move before it is searched.
    if (const int32_t cut = FindFirstMoveHeuristicCut(root, child, child.m_lastMove))
        return cut;
    if (IsOutsideSeaSnakeMoveSet(child, child.m_lastMove))
        return FIRST_MOVE_OUTSIDE_MOVE_SET;
    const TSearchProblem* pProblem = child.m_pProblem;
    if (pProblem && pProblem->m_bPrecalcMode.load() && child.m_passState == PASS_HEURISTICS)
        ApplyOneColourBishopReduction(child);
    return 0;
}

bool IsOutsideSeaSnakeMoveSet(TChessboard& child, const TMove& move)
{
    if (!(child.m_specialHeuristics & SH_SEASNAKE))
        return false;
    DropKeyFigureAndForcedMateSwitches(child);
    return !IsMoveInProblemMoveSet(child, move);
}

namespace {

int SquareColour(int square)
{
    return ((square & 7) + (square >> 3)) & 1;
}

} // namespace

bool ApplyOneColourBishopReductionWithSwitch(TChessboard& node)
{
    const bool bAtRoot = node.m_shPliesLeft == node.m_shPliesAtRoot;
    if (!node.m_bWhitePieceSquaresValid ||
        (node.m_moveFlags & MF_ONE_COLOR_MASK) || node.m_shPliesLeft <= 12 ||
        (bAtRoot && !(node.m_pProblem && node.m_pProblem->m_bPrecalcMode.load())))
        return false;
    if (node.m_nWhiteQueens || node.m_nWhiteRooks || node.m_nBlackQueens || node.m_nBlackRooks || node.m_nBlackKnights ||
        node.m_nBlackBishops != 1 || node.m_nWhiteBishops != 1 || node.m_whiteKingChecker != NO_CHECK)
        return false;
    int bishop = -1;
    for (int s = 0; s < 64 && bishop < 0; ++s)
        if (node.m_squares[s] == BLACK_BISHOP)
            bishop = s;
    // White keeps to colour c; the black bishop must stand on the other.
    const int c = SquareColour(node.m_whiteBishopSquares[0]);
    if (bishop < 0 || SquareColour(bishop) == c)
        return false;
    if (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)
        for (uint8_t guarded : node.m_dontLetFigureUnblockSquares)
            if (guarded == bishop)
                return false;
    if (node.m_nBlackPawns) {
        TMove moves[16];
        if (GenerateBlackBishopMoves(node, bishop, moves) <= 4)
            return false;
    }
    if (!IsSquareHarmlessNextToBlackKing(node, bishop) || SquareColour(node.WhiteKingSquare()) != c ||
        !CanEveryWhiteKnightApproachBlackKing(node) || !CanBlackPawnsStayOnColor(node, c))
        return false;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_KNIGHT && SquareColour(s) != c)
            return false;
    if (node.m_nWhiteKnights && !AreWhiteKnightsGuardingBlackKingZone(node))
        return false;
    // Black may pass instead, on the bishop's colour; the register keys tell
    // such positions apart by the pass bits.
    node.m_squares[bishop] = EMPTY;
    --node.m_nBlackBishops;
    node.m_moveFlags = static_cast<uint8_t>((node.m_moveFlags & ~MF_ONE_COLOR_MASK) | ((c ^ 1) + 1));
    node.m_heurParams = ComputeHeurParams(node);
    return true;
}
