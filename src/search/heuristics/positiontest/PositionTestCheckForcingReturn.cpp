// A White check that leaves Black nothing but to take its last move back (or
// to refill the square it left and be mated): Black's move gained nothing.

#include <cstring>
#include <utility>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/common/WhiteChecks.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackDefenceTests.h"

namespace {

// The move that made `node` was a pawn move or a capture (a pass is neither).
bool IsIrreversible(const TChessboard& node)
{
    const TMove& move = node.m_lastMove;
    if (move.m_from == move.m_to)
        return false;
    const TChessboard& before = *node.m_pParent;
    return PieceKind(before.m_squares[move.m_from]) == KIND_PAWN || before.m_squares[move.m_to] != EMPTY;
}

// Black's castling rights that still count at `node`: 2 for the a8 rook, 1
// for the h8 rook, when king and rook stand at home here and at the search's
// start and no move of the line ended on e8 or on the rook's square.
int BlackCastlingRights(const TChessboard& node, const TChessboard* pStart)
{
    constexpr int e8 = 60, a8 = 56, h8 = 63;
    if (node.m_squares[e8] != BLACK_KING || !pStart || pStart->m_squares[e8] != BLACK_KING)
        return 0;
    int rights = 0;
    for (const auto& [corner, weight] : {std::pair{a8, 2}, std::pair{h8, 1}}) {
        if (node.m_squares[corner] != BLACK_ROOK || pStart->m_squares[corner] != BLACK_ROOK)
            continue;
        bool bTouched = false;
        for (const TChessboard* p = &node; p->m_pParent && !bTouched; p = p->m_pParent)
            bTouched = p->m_lastMove.m_from != p->m_lastMove.m_to && (p->m_lastMove.m_to == e8 || p->m_lastMove.m_to == corner);
        rights += bTouched ? 0 : weight;
    }
    return rights;
}

// Black's return move made `g`: it repeats a position of the search 4, 6,
// 8, ... plies up, with no pawn move or capture in between.
bool DoesReturnRepeat(const TChessboard& g)
{
    const TChessboard* pStart = g.m_pContext ? g.m_pContext->Fields().m_pRootBoard : nullptr;
    const bool bCastlingMatters = g.m_squares[60] == BLACK_KING && (g.m_squares[56] == BLACK_ROOK || g.m_squares[63] == BLACK_ROOK);
    const int rights = bCastlingMatters ? BlackCastlingRights(g, pStart) : 0;
    const TChessboard* p = &g;
    for (int plies = 1;; ++plies) {
        if (!p->m_pParent || IsIrreversible(*p))
            return false;
        p = p->m_pParent;
        if (plies < 4 || plies % 2 != 0)
            continue;
        if (std::memcmp(p->m_squares, g.m_squares, sizeof g.m_squares) != 0)
            continue;
        if (bCastlingMatters) {
            const int earlier = BlackCastlingRights(*p, pStart);
            if (earlier != 0 && earlier != rights)
                continue;
        }
        const uint16_t u = p->m_shPliesLeft;
        // A sub-search's line may run above its own root: the horizon is
        // the problem's length.
        return u != 0 && (u & 1) == (g.m_shPliesLeft & 1) && u <= RepetitionHorizon(g);
    }
}

} // namespace

namespace {

// Hands each White check after which every legal Black reply is harmless to
// take(check), in generation order, until take answers true.  That answer.
template <class TTake>
bool VisitChecksForcingReturn(TChessboard& node, TTake take)
{
    // The move makers ask this in the middle of their own work on these
    // slots: they get them back as they were.
    TChessboard& childSlot = node.m_pContext->Slot(node.m_shPliesLeft);
    TChessboard& grandchildSlot = node.m_pContext->Slot(node.m_shPliesLeft > 0 ? node.m_shPliesLeft - 1u : 0u);
    const TChessboard savedChild = childSlot, savedGrandchild = grandchildSlot;
    const int b0 = node.m_lastMove.m_from, b1 = node.m_lastMove.m_to;
    const bool bStopped = AnyWhiteCheck(node, [&](TChessboard& child, const TMove& check) {
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t nReplies = ListLegalBlackReplies(child, replies);
        for (uint8_t j = 0; j < nReplies; ++j) {
            TChessboard& g = CopyToChildSlot(child);
            TMove reply = replies[j];
            bool bHarmless;
            // A reply the search bars is none; one that ends White's chances
            // at once escapes.
            const TBlackMoveResult made = g.MakeBlackMove(reply, false);
            if (made == BLACK_MOVE_REFUSED)
                continue;
            if (made != BLACK_MOVE_MADE)
                bHarmless = false;
            else if (reply.m_from == b1 && reply.m_to == b0)
                bHarmless = !DoesReturnRepeat(g);
            else
                bHarmless = reply.m_to == b0 && g.m_shPliesLeft > 1 &&
                            ((node.m_specialHeuristics & SH_SEASNAKE) ? CanBlackAvoidMateInTwo(g) : CanBlackAvoidMateInOneAfterPass(g)) == 0;
            if (!bHarmless)
                return false;
        }
        return take(check);
    });
    childSlot = savedChild;
    grandchildSlot = savedGrandchild;
    return bStopped;
}

} // namespace

uint8_t FindCheckForcingReturn(TChessboard& node, TMove* pCheck)
{
    return VisitChecksForcingReturn(node, [&](const TMove& check) {
        *pCheck = check;
        return true;
    }) ? 1 : 0;
}

// SH_KEYWHITEFIGURE stays on after a Black move while a check forces the
// moved man straight back.
uint8_t TSearchContext::CountMoveSequences(TChessboard& node, TMove* buffer)
{
    return FindCheckForcingReturn(node, buffer);
}

uint8_t GenerateChecksForcingReturn(TChessboard& node, TMove* out)
{
    uint8_t n = 0;
    VisitChecksForcingReturn(node, [&](const TMove& check) {
        out[n++] = check;
        return false;
    });
    return n;
}
