// The mate search with additional moves: a budget of plies per line, a
// followed black man whose return home answers a reply, and extra plies for
// safe captures after Black's special moves.

#include "search/heuristics/seasnake/AdditionalMovesSearch.h"

#include <algorithm>
#include <vector>

#include "board/movegen/BoardScratch.h"
#include "search/short/WhiteMoveScoring.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/QuietMateThreats.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/LegalReplies.h"
#include "board/predicates/reach/LastMoveThreats.h"

namespace {

enum class TKind { Entry, Step, AfterPromotion };

constexpr uint8_t NONE = 0xFF;

bool PreSearch(TChessboard& node, TKind kind, uint16_t a)
{
    if (kind == TKind::Entry)
        return LookForQuickerMate<7>(node) != 0;
    if (a >= 9)
        return LookForQuickerMate<9>(node) != 0;
    if (a >= 7)
        return LookForQuickerMate<7>(node) != 0;
    if (a >= 5)
        return LookForQuickerMate<5>(node) != 0;
    return false;
}

// The extra plies White's move w earns.
int ExtraPlies(TKind kind, TChessboard& node, TChessboard& child, const TMove& w, bool bSpecial, uint16_t a)
{
    const int lastTo = node.m_lastMove.m_to;
    const bool bOnLast = w.m_to == lastTo && !CanBlackCaptureOn(child, w.m_to);
    if (kind != TKind::AfterPromotion)
        return bSpecial && bOnLast ? (kind == TKind::Entry ? 10 : 6) : 0;
    const TChessboard* parent = node.m_pParent;
    const TPieceCode takenByBlack = parent ? parent->m_squares[lastTo] : TPieceCode(EMPTY);
    if ((w.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN && !CanBlackCaptureOn(child, w.m_to) &&
        (takenByBlack == EMPTY || takenByBlack == WHITE_PAWN))
        return 6;
    if (!bSpecial || !bOnLast || a < 7 || !parent || parent->m_blackKingChecker >= 0)
        return 0;
    const bool bQueenBefore = (parent->m_lastMove.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN;
    return bQueenBefore || HasMateThreatAtAncestor(child, *const_cast<TChessboard*>(parent)) ? 6 : 0;
}

bool Search(TKind kind, TChessboard& node, uint16_t a, uint8_t tracked, uint8_t home)
{
    if (!node.m_pContext || node.m_shPliesLeft == 0)
        return false;
    if (FindMateInOne(node))
        return true;
    if ((kind != TKind::Entry && a <= 1) || node.m_shPliesLeft <= 1)
        return false;
    if (IsMateKnownInRegister(node, node.m_shPliesLeft))
        return true;
    if (PreSearch(node, kind, a))
        return true;
    const uint16_t b = kind == TKind::Entry ? 7 : a;
    const bool bSpecial = (node.m_lastMove.m_flags & MOVE_PROMOTION_MASK) != 0 && node.m_shPliesLeft > b;
    TMove moves[MOVE_LIST_SIZE];
    int n = GenerateWhiteMovesBySquare(node, moves);
    if (kind == TKind::Entry || a >= 7)
        n = ScoreAndSortWhiteMoves(node, moves, static_cast<uint8_t>(n));
    const TKind next = kind == TKind::AfterPromotion ? TKind::AfterPromotion : TKind::Step;
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        const TMove w = moves[walk.Index()];
        TChessboard& child = walk.Child();
        const int extra = ExtraPlies(kind, node, child, w, bSpecial, a);
        const int m = std::max(3, b + extra - 4 * (DoesLastMoveHangPiece(child) ? 1 : 0));
        TMove replies[MOVE_LIST_SIZE];
        int nReplies = GenerateBlackMovesBySquare(child, replies);
        if (kind == TKind::Entry || a >= 5) {
            nReplies = OrderMovesQuickWithPositionTest(child, static_cast<uint8_t>(nReplies), replies);
            if (nReplies < 0)
                continue;
        }
        bool bHolds = true;
        TLegalBlackReplies replyWalk(child, replies, nReplies);
        while (bHolds && replyWalk.Next()) {
            const TMove r = replyWalk.Reply();
            TChessboard& grand = replyWalk.Child();
            if (m >= 7 && TestPositionByHeuristics<false>(grand, nullptr) > 0) {
                bHolds = false;
                break;
            }
            uint8_t nextTracked = tracked;
            if (tracked == NONE || w.m_to == tracked)
                nextTracked = NONE;
            else if (r.m_from == tracked)
                nextTracked = r.m_to;
            if (home != NONE && nextTracked == home)
                continue; // the followed man went home: answered
            // The entry and the step go on with the step, the variant with itself.
            bHolds = next == TKind::AfterPromotion
                         ? FindMateWithAdditionalMovesAfterPromotion(grand, static_cast<uint16_t>(m - 2), nextTracked, home)
                         : FindMateWithAdditionalMovesStep(grand, static_cast<uint16_t>(m - 2), nextTracked, home);
        }
        bHolds = bHolds && !replyWalk.Refuted();
        if (bHolds && (replyWalk.AnyMade() || child.m_blackKingChecker >= 0))
            return true;
    }
    return false;
}

} // namespace

bool FindMateWithAdditionalMoves(TChessboard& node, uint16_t, uint8_t tracked, uint8_t home)
{
    return Search(TKind::Entry, node, 7, tracked, home);
}

bool FindMateWithAdditionalMovesStep(TChessboard& node, uint16_t budget, uint8_t tracked, uint8_t home)
{
    return Search(TKind::Step, node, budget, tracked, home);
}

bool FindMateWithAdditionalMovesAfterPromotion(TChessboard& node, uint16_t budget, uint8_t tracked, uint8_t home)
{
    return Search(TKind::AfterPromotion, node, budget, tracked, home);
}

bool HasMateThreatAtAncestor(TChessboard& node, TChessboard& ancestor)
{
    if (ancestor.m_blackKingChecker >= 0 || !ancestor.m_pContext || ancestor.m_shPliesLeft == 0)
        return false;
    std::vector<TMove> line; // newest first
    for (const TChessboard* x = &node; x && x != &ancestor; x = x->m_pParent)
        line.push_back(x->m_lastMove);
    TChessboard& z = board_scratch::MakePassChild(ancestor, ancestor.BlackKingSquare());
    bool bThreat = FindMateInOne(z);
    if (!bThreat && z.m_shPliesLeft >= 2) {
        if (z.m_shPliesLeft <= 3) {
            bThreat = FindMateInTwo(z);
        } else {
            TChessboard& capped = board_scratch::CopyToChildSlot(z);
            capped.m_pParent = &ancestor;
            capped.m_shPliesLeft = 3;
            bThreat = FindMateInTwo(capped);
        }
    }
    if (!bThreat)
        bThreat = FindMateInThree(z);
    // Play the line again into the slots the test overwrote.
    TChessboard* current = &ancestor;
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        TChessboard& next = board_scratch::CopyToChildSlot(*current);
        TMove m = *it;
        if (next.IsWhiteToMove())
            next.MakeWhiteMove(m);
        else
            next.MakeBlackMove(m, false);
        current = &next;
    }
    return bThreat;
}
