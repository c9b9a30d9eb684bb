#pragma once

// What the first preselection pass's files share: the small questions on a
// tried move, and the steps each file defines for the pass that runs them.

#include "search/heuristics/preselection/FirstPass.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/nodetests/BoardPredicates.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/CapturedMan.h"
#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/MaterialValue.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/predicates/combined/BlackKingFreedom.h"
#include "board/predicates/scans/PreselectionPredicates.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/common/PromotedPieceTrace.h"
#include "search/heuristics/preselection/FirstPassCaptures.h"
#include "search/heuristics/preselection/FirstPassCornerPlan.h"
#include "search/heuristics/preselection/FirstPassNodeAnalyses.h"
#include "search/heuristics/preselectionpredicates/FirstPassPredicates.h"
#include "search/heuristics/preselection/FirstPassReach.h"
#include "search/heuristics/preselection/FirstPassRookLines.h"
#include "search/heuristics/preselectionpredicates/ForcedWinLines.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/preselectionpredicates/KingRouteToBlackKing.h"
#include "search/heuristics/common/KingStepTowardBlackKing.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "search/heuristics/common/PieceChecks.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/preselection/PreselectionIndications.h"
#include "search/heuristics/preselection/RootPredicates.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/heuristics/movetrial/SweepingRook.h"
#include "search/heuristics/preselection/UncapturableChecks.h"
#include "search/heuristics/preselectionpredicates/XRayCapturers.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/KingOnEdge.h"
#include "search/short/QueenAgainstRook.h"

inline bool IsRoot(const TChessboard& node) { return node.m_shPliesLeft == node.m_shPliesAtRoot; }

inline bool Touches(int a, int b) { return a != b && SquareDistance(a, b) == 1; }

// The class of a man by its kind; a bishop or knight counts as a rook by
// class once neither side has a line piece left.
inline int ClassOfCaptured(const TChessboard& node, TPieceCode code)
{
    switch (PieceKind(code)) {
    case KIND_PAWN: return 1;
    case KIND_BISHOP:
    case KIND_KNIGHT:
        return node.m_nWhiteRooks + node.m_nBlackRooks + node.m_nWhiteQueens + node.m_nBlackQueens == 0 ? 3 : 2;
    case KIND_ROOK: return 3;
    case KIND_QUEEN: return 4;
    case KIND_KING: return 5;
    default: return 0;
    }
}

inline bool IsEdgeSquare(int square)
{
    return SquareFile(square) == 0 || SquareFile(square) == 7 || SquareRank(square) == 0 || SquareRank(square) == 7;
}

// The key figure's move off its line stays only when a sort indication of
// the move number names it.
inline bool IsKeyFigureMoveIndicated(TChessboard& node, const TPreselectionFrame& frame, const TMove& move)
{
    if (!frame.bSortIndicationsApply)
        return false;
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return false;
    const TIndicationKind kind = FitSortIndications(child, frame.nWhiteMoveNumber).m_kind;
    return kind == TIndicationKind::Named || kind == TIndicationKind::Weighted;
}

// The score byte a sort indication gives the tried move: 0 for a named move,
// the more exact patterns the lower; the negated marker; 255 for none.
inline uint8_t IndicationScore(const TPreselectionFrame& frame, const TIndicationFit& fit)
{
    switch (fit.m_kind) {
    case TIndicationKind::Negated: return FIRST_PASS_NEGATED;
    case TIndicationKind::Named: return 0;
    case TIndicationKind::Weighted: return static_cast<uint8_t>(std::max(0, frame.nMaxIndicationLetters + 1 - fit.m_nLetters));
    default: return 255;
    }
}

// FirstPassMoveRules.cpp
int ApplyKingRouteRule(TChessboard& node, const TFirstPassNode& v, TChessboard& C, const TMoveTrial& trial, const TMove& move, int S);
int AdjustForCapture(TChessboard& node, const TFirstPassNode& v, TFirstPassMove& facts, const TMoveTrial& trial,
                     const TMove& move, int S);

// FirstPassScoreAdjustment.cpp
int AdjustScore(TChessboard& node, const TFirstPassNode& v, TFirstPassMove& facts, const TMoveTrial& trial,
                const TMove& move, int S, int D, int nAttacksBefore);
void RetryLeadingTies(TChessboard& node, const TFirstPassNode& v, TMove* moves, uint8_t kept, bool bPinned);

