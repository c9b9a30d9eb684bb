#include "search/heuristics/replyordering/VerificationSearch.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/movegen/AttackTests.h"

namespace {

// A node's answer inside the search.  An unsettled one (a stop, a reply
// ordering that gave up) counts as no mate to the caller but is never
// stored as one.
enum class TVerdict : uint8_t { Mate, NoMate, Unsettled };

TVerdict Verify(TChessboard& node);

bool StopsEveryWorker(const TChessboard& node)
{
    TSearchProblem* pProblem = node.m_pProblem;
    if (!pProblem || !pProblem->StopsAll())
        return false;
    pProblem->LockSpin();
    const bool bStop = pProblem->m_nCommand.load() > CMD_JUMP && pProblem->m_shSelector.load() == ALL_WORKERS;
    pProblem->UnlockSpin();
    return bStop;
}

// The node may be probed: a register, a long enough root, a parent and a
// key that en passant and castling cannot make ambiguous.
bool MayProbe(const TChessboard& node)
{
    return node.m_pParent && MayLookUpInRegister(node);
}

// What the register knows of the node: 1 mate, 0 no mate, 255 nothing usable.
// "No mate under these heuristics" counts only while heuristics apply.
uint8_t Probe(TChessboard& node)
{
    if (!MayProbe(node))
        return 255;
    TPassMarkerGuard marker(node);
    if (!marker.IsKeyComplete())
        return 255;
    const TRegisterLookupResult found = node.m_pProblem->m_TempRegister->LookUp(
        node.m_shPliesLeft, node.m_squares, node.m_specialHeuristics, node.m_heurParams);
    if (found == REGISTER_MATE)
        return 1;
    if (found == REGISTER_NO_MATE || (found == REGISTER_NO_MATE_UNDER_HEURISTICS && short_solvers::MayTakeNoMateUnderHeuristics(node)))
        return 0;
    return 255;
}

// A command that sends this worker elsewhere (jump or stop).
bool IsRedirected(const TChessboard& node)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    return pProblem && pProblem->m_nCommand.load() > CMD_PAUSE && pProblem->CommandAppliesTo(SolveStateOf(node).m_nWorkerId);
}

// The answers hold without heuristics: no mask, no strict edge rule.
bool IsExact(const TChessboard& node)
{
    return node.m_specialHeuristics == 0 && !SolveStateOf(node).m_bKeepKingOnTheEdgeStrict;
}

TVerdict VerifyWhiteNode(TChessboard& node)
{
    if (const uint8_t known = Probe(node); known != 255)
        return known == 1 ? TVerdict::Mate : TVerdict::NoMate;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    bool bSettled = true;
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const TVerdict verdict = Verify(child);
        if (verdict == TVerdict::Unsettled)
            bSettled = false;
        if (verdict != TVerdict::Mate)
            continue;
        if (!IsRedirected(node) && IsExact(node) && node.m_pParent)
            short_solvers::StoreResult(node, short_solvers::ProvenMateDepth(node, node.m_shPliesLeft), true);
        return TVerdict::Mate;
    }
    if (!bSettled)
        return TVerdict::Unsettled;
    if (node.m_pParent)
        short_solvers::StoreNoMateUnderHeuristics(node);
    return TVerdict::NoMate;
}

// The Black move that led to b checks White by the moved man itself, alone
// or with the piece it uncovered (a double check always holds the moved man).
bool DidLastMoveCheckByItself(const TChessboard& b)
{
    return b.m_whiteKingChecker == b.m_lastMove.m_to || b.m_whiteKingChecker == DOUBLE_CHECK;
}

// The black queen's reply checks again from a square off the rim or after
// more than a step, where the heuristics let such a repetition count as
// answered: the reply is skipped when White cannot simply take the queen.
bool IsRepeatedQueenCheckSkipped(TChessboard& node, TChessboard& child, const TMove& reply)
{
    const int q = reply.m_to;
    const bool bOffRim = SquareFile(q) >= 1 && SquareFile(q) <= 6 && SquareRank(q) >= 1 && SquareRank(q) <= 6;
    if (!bOffRim && SquareDistance(reply.m_from, q) <= 1)
        return false;
    const TChessboard* white = node.m_pParent;
    const TChessboard* earlierWhite = white && white->m_pParent ? white->m_pParent->m_pParent : nullptr;
    const bool bFewQueensFar = child.m_nWhiteQueens <= 1 && SquareDistance(child.WhiteKingSquare(), child.BlackKingSquare()) > 2;
    if (!bFewQueensFar && !(earlierWhite && earlierWhite->m_whiteKingChecker != NO_CHECK))
        return false;
    if (IsQueenAndPawnSeventhRankWin(child)) {
        // The pattern holds: only a queen that has checked with each of the
        // last three Black moves is passed over.
        int checks = 0;
        for (const TChessboard* b = &child; b && b->m_pParent && checks < 3; b = b->m_pParent->m_pParent) {
            const TChessboard* before = b->m_pParent;
            if (before->m_squares[b->m_lastMove.m_from] != BLACK_QUEEN || b->m_whiteKingChecker == NO_CHECK)
                break;
            if (!DidLastMoveCheckByItself(*b))
                break;
            ++checks;
        }
        if (checks < 3)
            return false;
    }
    if (CanWhiteTakeLastMovedPiece(child))
        return false;
    uint8_t takers[32];
    return child.m_nWhiteQueens < 2 || GetWhitePiecesReachingSquare(child, SquareFile(q), SquareRank(q), takers) == 0;
}

// The black queen's move to a square with an open line to the white king,
// after a Black move that put the queen on a square from which it checked
// (alone, or with the piece it uncovered): a check the queen only uncovered
// does not count.
bool IsQueenCheckCandidate(const TChessboard& node, const TMove& reply)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent || node.m_squares[reply.m_from] != BLACK_QUEEN ||
        parent->m_squares[parent->m_lastMove.m_to] != BLACK_QUEEN || !DidLastMoveCheckByItself(*parent))
        return false;
    return geometry::IsOpenLineBetween(node.m_squares, reply.m_to, node.WhiteKingSquare(), reply.m_from);
}

// The child (White to move) after a reply: mated within the plies it has,
// tried at 1, 3, 5, ... plies so that short mates are found first.
TVerdict VerifyReply(TChessboard& child)
{
    const uint16_t full = child.m_shPliesLeft;
    for (uint16_t plies = 1; plies < full; plies += 2) {
        const TChessboard saved = child;
        child.m_shPliesLeft = plies;
        const TVerdict verdict = Verify(child);
        child = saved;
        if (verdict == TVerdict::Mate)
            return verdict;
    }
    return Verify(child);
}

TVerdict VerifyBlackNode(TChessboard& node)
{
    TMove replies[MOVE_LIST_SIZE];
    uint8_t n = GenerateBlackMovesBySquare(node, replies);
    bool bOrdered = false;
    if (n >= 3 && node.m_shPliesLeft >= 4) {
        const int ordered = OrderMovesByHeuristics(node, n, replies);
        if (ordered < 0)
            return TVerdict::Unsettled;
        n = static_cast<uint8_t>(ordered);
        bOrdered = true;
    }
    const bool bHeuristic = !IsExact(node);
    TLegalBlackReplies walk(node, replies, n, bOrdered);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        if (bHeuristic && child.m_whiteKingChecker != NO_CHECK && IsQueenCheckCandidate(node, walk.Reply()) &&
            IsRepeatedQueenCheckSkipped(node, child, walk.Reply()))
            continue;
        const uint8_t known = Probe(child);
        if (known == 1)
            continue;
        if (known == 0)
            return TVerdict::NoMate;
        const TVerdict verdict = node.m_shPliesLeft > 1 ? VerifyReply(child) : Verify(child);
        if (verdict != TVerdict::Mate)
            return verdict;
    }
    if (walk.Refuted())
        return TVerdict::NoMate;
    // Without a legal reply Black is mated only in check: stalemate is no mate.
    return walk.AnyMade() || node.m_blackKingChecker != NO_CHECK ? TVerdict::Mate : TVerdict::NoMate;
}

TVerdict Verify(TChessboard& node)
{
    if (StopsEveryWorker(node))
        return TVerdict::Unsettled;
    if (node.m_shPliesLeft == 0)
        return node.m_blackKingChecker != NO_CHECK && !node.CanBlackEscapeCheck() ? TVerdict::Mate : TVerdict::NoMate;
    if (node.m_shPliesLeft == 1)
        return FindMateInOne(node) ? TVerdict::Mate : TVerdict::NoMate;
    return node.IsWhiteToMove() ? VerifyWhiteNode(node) : VerifyBlackNode(node);
}

} // namespace

uint8_t VerifyMateWithRegister(TChessboard& node)
{
    return Verify(node) == TVerdict::Mate ? 1 : 0;
}
