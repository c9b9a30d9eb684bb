#include "search/heuristics/replyordering/ReplyClosingStep.h"

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/BlackPawnRun.h"
#include "board/predicates/scans/KingZoneBearing.h"
#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "endgame/GlobalRegisterManager.h"
#include "search/heuristics/replyordering/DepthBoundedSearch.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "board/nodetests/FlightSquares.h"

namespace reply_ordering {

namespace {

int Officers(const TChessboard& b)
{
    return b.m_nWhiteKnights + b.m_nWhiteBishops + b.m_nWhiteRooks + b.m_nWhiteQueens + b.m_nBlackKnights +
           b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens;
}

// The move that led to x captured an officer.
bool CapturedOfficer(const TChessboard& x)
{
    const TMove& m = x.m_lastMove;
    return x.m_pParent && m.m_from != m.m_to && PieceKind(x.m_pParent->m_squares[m.m_to]) >= KIND_BISHOP;
}

// One of the last nine moves of the line promoted or took an officer.
bool ChangedMaterialLately(const TChessboard& node)
{
    int looked = 0;
    for (const TChessboard* x = &node; looked < 9 && x->m_pParent; x = x->m_pParent, ++looked)
        if ((x->m_lastMove.m_flags & MOVE_PROMOTION_MASK) || CapturedOfficer(*x))
            return true;
    return false;
}

// The reply made on the child slot; null when the maker does not make it.
TChessboard* MakeReply(TChessboard& node, const TMove& reply)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove made = reply;
    return child.MakeBlackMove(made, false) == 1 ? &child : nullptr;
}

// Black's previous move (the one that led to p) took something worth a
// trial of every reply: an officer, or in the capture mode (a weak White
// against a surrounded king) anything but a pawn far from the king.
bool WasCaptureWorthTrials(const TChessboard& p, bool bCaptureMode)
{
    const TChessboard* g = p.m_pParent;
    if (!g)
        return false;
    const TMove& m = p.m_lastMove;
    const TPieceCode taken = m.m_from != m.m_to ? g->m_squares[m.m_to] : TPieceCode{EMPTY};
    if (!bCaptureMode)
        return PieceKind(taken) >= KIND_BISHOP;
    if (taken == EMPTY)
        return false;
    if (PieceKind(taken) != KIND_PAWN)
        return true;
    const int df = p.m_blackKingFile - (m.m_to & 7), dr = p.m_blackKingRank - (m.m_to >> 3);
    TChessboard& board = const_cast<TChessboard&>(p);
    return df >= -2 && df <= 2 && dr >= 0 && dr <= 2 && HasKingFlightSquare(board, p.m_blackKingFile, p.m_blackKingRank);
}

bool TriesEveryReply(const TChessboard& node, bool bCaptureMode)
{
    const int played = node.m_shPliesAtRoot - node.m_shPliesLeft;
    const int blackHeavy = node.m_nBlackRooks + node.m_nBlackQueens;
    const int minors = node.m_nWhiteBishops + node.m_nWhiteKnights + node.m_nBlackBishops + node.m_nBlackKnights;
    if (played <= 8 && node.m_nWhiteRooks + node.m_nWhiteQueens == 0 && (blackHeavy == 0 || (blackHeavy == 1 && minors < 7)))
        return true;
    const TChessboard* p = node.m_pParent;
    if (!p || !p->m_pParent)
        return false;
    if (WasCaptureWorthTrials(*p, bCaptureMode) || (p->m_lastMove.m_flags & MOVE_PROMOTION_MASK))
        return true;
    const TChessboard* g = p->m_pParent;
    const TChessboard* h = g->m_pParent;
    return h && h->m_pParent && g->m_blackKingChecker != NO_CHECK && WasCaptureWorthTrials(*h, bCaptureMode);
}

// A reply that changes the game enough to be tried: an officer taken, a
// promotion or en-passant capture, a guarded figure moved, a pawn move after
// which the pawn may run to promotion, or, around a surrounded king, a king step
// from which the king reaches open ground in two steps.
bool IsForcingReply(const TChessboard& node, TChessboard& child, const TMove& reply)
{
    if ((reply.m_from != reply.m_to && PieceKind(node.m_squares[reply.m_to]) >= KIND_BISHOP) ||
        (reply.m_flags & MOVE_PROMOTION_MASK) || IsLastMoveToGuardedFigureSquare(child))
        return true;
    const int f = SquareFile(reply.m_to), r = SquareRank(reply.m_to);
    if (child.m_squares[reply.m_to] == BLACK_PAWN && EvaluateBlackPawnRun(child, f, r) != 0)
        return true;
    // A pass counts as a king move: the king stands on its target.
    return (node.m_specialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) && child.BlackKingSquare() == reply.m_to &&
           CanBlackKingReachSafeSquareInMoves(child, 2, f, r);
}

// What a trial that found no mate says, by the depth-range search's answer.
TClosingVerdict MissedTrial(uint8_t miss)
{
    return miss == BOUNDED_UNSETTLED ? TClosingVerdict::Unsettled
           : miss == BOUNDED_NO_MATE ? TClosingVerdict::NoMate
                                     : TClosingVerdict::Refuted;
}

// A trial that found no mate because a jump aimed above it cut it short
// settles nothing.
bool WasCutByJump(const TChessboard& trialRoot)
{
    TSearchProblem* pProblem = trialRoot.m_pProblem;
    if (!pProblem || pProblem->m_nCommand.load() != CMD_JUMP)
        return false;
    return PollSearchControl(*pProblem, SolveStateOf(trialRoot)) == TControlPoll::Jump &&
           trialRoot.m_shPliesLeft < pProblem->m_wJumpLevel;
}

} // namespace

TClosingVerdict RunClosingTrials(TChessboard& node, const TMove* moves, int kept, int* pRefuting, bool bKeepReplies,
                                 TRefutedTrial onRefuted)
{
    TSolveState& st = SolveStateOf(node);
    const int plies = node.m_shPliesLeft;
    const int played = node.m_shPliesAtRoot - plies;
    if (plies <= 13 || st.m_nDepthRangeNesting || st.m_nPreselectionNesting) {
        if (plies <= 11)
            return TClosingVerdict::Kept;
        if (played > 9 && (Officers(node) > 1 || !ChangedMaterialLately(node)))
            return TClosingVerdict::Kept;
    }
    const uint32_t mask = node.m_specialHeuristics;
    const int passBits = node.m_moveFlags & MF_ONE_COLOR_MASK;
    if (node.m_shPliesAtRoot < 12 || plies < 10 || st.m_bQuickerMateMode || st.m_nDepthRangeNesting ||
        ((mask & SH_ONECOLORPLAYPOSSIBLE) && (passBits == 1 || passBits == 2)))
        return TClosingVerdict::Kept;

    // Every kept reply but the first, at the bound the trial chooses.
    st.m_shQuickerMateDepth = 0;
    uint16_t lastBound = 0;
    for (int k = 1; k < kept; ++k) {
        TChessboard* child = MakeReply(node, moves[k]);
        if (!child)
            continue;
        st.m_shQuickerMateDepth = 0;
        uint8_t miss = 0;
        // The trials only judge White's move under the node's heuristics, and
        // the horizon's judgements only leave it doubtful: the heuristic
        // horizon will do.
        const bool bMated = TryQuickerMate(*child, TBoundedHorizon::Heuristic, &miss) != 0;
        const uint16_t bound = st.m_shQuickerMateDepth;
        if (bound == 0)
            continue; // no trial here
        lastBound = bound;
        if (!bMated) {
            *pRefuting = k;
            if (onRefuted)
                onRefuted(node, moves[k]);
            if (bKeepReplies) {
                if (WasCutByJump(*child))
                    return TClosingVerdict::JumpedOver;
                continue;
            }
            return miss == BOUNDED_UNSETTLED && WasCutByJump(*child) ? TClosingVerdict::JumpedOver : MissedTrial(miss);
        }
    }
    st.m_shQuickerMateDepth = lastBound;

    // The forcing replies (all of them after a capture or a promotion) two
    // plies beyond the last bound.
    if (plies < 14 || st.m_nPreselectionNesting || (mask & 0x802001Au))
        return TClosingVerdict::Kept;
    if ((mask & SH_FINDFORCEDMATE) && static_cast<int8_t>(st.m_byVerifyHeuristics) <= 0 && !st.m_bFFMInitialEdgePass &&
        !st.m_bFFMCycleTwice)
        return TClosingVerdict::Kept;
    const bool bCaptureMode = (mask & SH_ASSERTBLACKKINGSURROUNDED) && node.m_nWhiteQueens + node.m_nWhiteRooks == 0 &&
                              node.m_nWhiteBishops + node.m_nWhiteKnights <= 2;
    const bool bEvery = TriesEveryReply(node, bCaptureMode);
    const uint16_t to = plies >= 21 && !(mask & SH_FINDFORCEDMATE) ? 8 : 6;
    const uint16_t from = static_cast<uint16_t>(lastBound + 2);
    if (from > to)
        return TClosingVerdict::Kept;
    for (int k = from == to ? 1 : 0; k < kept; ++k) {
        TChessboard* child = MakeReply(node, moves[k]);
        if (!child || (!bEvery && !IsForcingReply(node, *child, moves[k])) || TGlobalRegisterManager::Instance().HasTableForBoard(*child))
            continue;
        uint8_t miss = 0;
        if (!FindMateWithinDepthRange(*child, from, to, 1, TBoundedHorizon::Heuristic, &miss)) {
            *pRefuting = k;
            if (onRefuted)
                onRefuted(node, moves[k]);
            if (!bKeepReplies)
                return MissedTrial(miss);
            if (WasCutByJump(*child))
                return TClosingVerdict::JumpedOver;
        }
    }
    return TClosingVerdict::Kept;
}

} // namespace reply_ordering
