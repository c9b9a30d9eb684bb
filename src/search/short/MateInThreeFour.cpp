#include "search/short/ShortSolvers.h"

#include "board/movegen/LegalReplies.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/ShortSolverSupport.h"

namespace {

// The Black node after a reply, with `plies` left, White to move: mate
// within min(plies, kPlies - 2)?
template <int kPlies>
bool AnswerReply(TChessboard& g)
{
    if constexpr (kPlies == 7) {
        return FindMateInThree(g);
    } else {
        return FindMateInTwoCapped(g);
    }
}

// Full width: every White move, every Black reply (as the quick ordering
// leaves them), each answered by the next shorter solver.  The result is
// stored; with kLookUp the register is asked first.  *pMating: the mating
// first move.
template <int kPlies, bool kLookUp = true>
bool FindMateWithin(TChessboard& node, TMove* pMating = nullptr)
{
    if constexpr (kLookUp) {
        const uint8_t known = short_solvers::LookUpResult(node, kPlies, kPlies);
        if (known != 255)
            return known == 1;
    }
    bool bPruned = false, bMate = false;
    TMove moves[MOVE_LIST_SIZE];
    const int nMoves = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, nMoves); !bMate && walk.Next();) {
        TChessboard& child = walk.Child();
        TMove replies[MOVE_LIST_SIZE];
        const int nOrdered = OrderMovesQuick(child, GenerateBlackMovesBySquare(child, replies), replies);
        if (nOrdered < 0) {
            bPruned = true;
            continue;
        }
        short_solvers::PutKnownRefutationFirst(child, replies, nOrdered);
        bMate = short_solvers::AllRepliesAllow<true>(child, replies, nOrdered, AnswerReply<kPlies>);
        if (bMate && pMating)
            *pMating = walk.Move();
    }
    // A move cut by the ordering may have mated: no proof of the contrary.
    if (bMate || !bPruned)
        short_solvers::StoreResult(node, kPlies, bMate);
    return bMate;
}

} // namespace

bool FindMateInThree(TChessboard& node)
{
    // The side to move follows the parity of the remaining plies: a node with
    // an even count (four plies among them) has Black to move, and a capped
    // White search on it would play White's moves in Black's turn.  Such a
    // node is not proved, and nothing is stored for it.
    if (!node.IsWhiteToMove())
        return false;
    if (node.m_shPliesLeft == 1)
        return FindMateInOne(node);
    if (node.m_shPliesLeft <= 3)
        return FindMateInTwo(node);
    return FindMateWithin<5>(node);
}

bool FindMateInFour(TChessboard& node)
{
    if (!node.IsWhiteToMove())
        return false;
    if (node.m_shPliesLeft < 7)
        return FindMateInThree(node);
    return FindMateWithin<7>(node);
}

bool FindMateInFive(TChessboard& node)
{
    if (!node.IsWhiteToMove())
        return false;
    if (node.m_shPliesLeft < 9)
        return FindMateInFour(node);
    // The defence shown to the user is chosen by this answer: at this node
    // every White move and every reply is tried, in generation order, with
    // no register entry or ordering cut deciding and nothing stored for this
    // position; the replies are answered by the mate-in-four solver, which
    // keeps its own proved entries as it always does.
    TMove moves[MOVE_LIST_SIZE];
    const int nMoves = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, nMoves); walk.Next();) {
        TChessboard& child = walk.Child();
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = GenerateBlackMovesBySquare(child, replies);
        if (short_solvers::AllRepliesAllow<false>(child, replies, nReplies, FindMateInFour))
            return true;
    }
    return false;
}

bool FindMateInTwoCapped(TChessboard& g)
{
    if (g.m_shPliesLeft <= 1)
        return FindMateInOne(g);
    if (g.m_shPliesLeft <= 3)
        return FindMateInTwo(g);
    // Capped at three plies: a copy in the node's own child slot.
    TChessboard& capped = g.m_pContext->Slot(g.m_shPliesLeft);
    capped = g;
    capped.m_shPliesLeft = 3;
    return FindMateInTwo(capped);
}

bool FindMateInFourWithoutLookUp(TChessboard& node)
{
    if (!node.IsWhiteToMove())
        return false;
    if (node.m_shPliesLeft < 7)
        return FindMateInThree(node);
    TMove mating = {};
    if (!FindMateWithin<7, false>(node, &mating))
        return false;
    SolveStateOf(node).m_moveMateFound = mating;
    return true;
}
