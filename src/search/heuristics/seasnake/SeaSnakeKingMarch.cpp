#include "search/heuristics/seasnake/SeaSnakeKingMarch.h"

#include <algorithm>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "search/heuristics/seasnake/BlackEscapes.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/heuristics/seasnake/SeaSnakeEnclosure.h"
#include "search/heuristics/seasnake/SeaSnakeKingRoutes.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "search/heuristics/seasnake/SeaSnakeMoveGenerators.h"
#include "search/heuristics/seasnake/SeaSnakeMoveTests.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/QuietMateThreats.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

namespace {

int8_t Score(const TMove& m) { return static_cast<int8_t>(m.m_score); }
void SetScore(TMove& m, int score) { m.m_score = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(score, -128, 127))); }
int8_t Signed(const uint8_t* map, int square) { return static_cast<int8_t>(map[square]); }

// King distance; a missing square counts as far away.
int Dist(int a, int b) { return a < 64 && b < 64 ? SquareDistance(a, b) : 8; }

// The square is up-left or up-right of the goal, without wrapping.
bool IsDiagonallyAboveGoal(int square, int goal)
{
    if (goal > 63 || square > 63)
        return false;
    return (SquareFile(goal) > 0 && square == goal + 7) || (SquareFile(goal) < 7 && square == goal + 9);
}

// Another black pawn stands on the pawn's file from two ranks above it up to
// the seventh rank: the king could be shut in below it.
bool HasBlackPawnHigherOnFile(const TChessboard& node, int pawn)
{
    for (int s = pawn + 16; s < 56; s += 8)
        if (node.m_squares[s] == BLACK_PAWN)
            return true;
    return false;
}

// The black pawn a move takes, en passant included (a pawn's diagonal step
// onto an empty square takes the pawn on Black's last target square); 255
// when it takes none.
int CapturedBlackPawn(const TChessboard& node, const TMove& move)
{
    const TPieceCode target = node.m_squares[move.m_to];
    if (target == BLACK_PAWN)
        return move.m_to;
    if (target == EMPTY && node.m_squares[move.m_from] == WHITE_PAWN && SquareFile(move.m_from) != SquareFile(move.m_to) &&
        node.m_squares[node.m_lastMove.m_to] == BLACK_PAWN)
        return node.m_lastMove.m_to;
    return 255;
}

// White's last two moves were both king moves.
bool WereLastTwoWhiteMovesKingMoves(const TChessboard& node)
{
    const TChessboard* p = node.m_pParent;
    if (!p || !p->m_pParent || p->WhiteKingSquare() != p->m_lastMove.m_to || p->m_lastMove.IsPass())
        return false;
    const TChessboard* q = p->m_pParent->m_pParent;
    return q && q->m_pParent && q->WhiteKingSquare() == q->m_lastMove.m_to && !q->m_lastMove.IsPass();
}

// The second approach square beside the first, when the king stands two
// squares from a target the approach square touches; 255 none.
int FindSecondApproachSquare(const TChessboard& node, int target, int goal, int approach, const uint8_t* map)
{
    const int king = node.WhiteKingSquare();
    if (approach > 63 || goal > 63 || target > 63 || target == goal || Dist(approach, target) != 1 || Dist(king, target) != 2)
        return 255;
    int corner = 255;
    for (int f = std::max(0, SquareFile(target) - 1); f <= std::min(7, SquareFile(target) + 1); ++f)
        for (int r = std::max(0, SquareRank(target) - 1); r <= std::min(7, SquareRank(target) + 1); ++r) {
            const int s = MakeSquare(f, r);
            if (s == target || s == approach || Signed(map, s) <= 0)
                continue;
            if (corner == 255 || f > SquareFile(corner))
                corner = s; // the highest file, within it the lowest rank
        }
    if (corner == 255)
        return 255;
    const int f0 = std::max(0, std::min(SquareFile(target), SquareFile(corner)) - 1);
    const int f1 = std::min(7, std::max(SquareFile(target), SquareFile(corner)) + 1);
    const int r0 = std::max(0, std::min(SquareRank(target), SquareRank(corner)) - 1);
    const int r1 = std::min(7, std::max(SquareRank(target), SquareRank(corner)) + 1);
    for (int f = f0; f <= f1; ++f)
        for (int r = r0; r <= r1; ++r) {
            const int s = MakeSquare(f, r);
            if (Signed(map, s) > 0 && Dist(s, king) == 1 && s != approach && Dist(s, goal) == Dist(approach, goal))
                return s;
        }
    return 255;
}

void SortAscending(TMove* moves, uint8_t count)
{
    for (int i = 1; i < count; ++i) {
        const TMove m = moves[i];
        int j = i;
        for (; j > 0 && Score(moves[j - 1]) > Score(m); --j)
            moves[j] = moves[j - 1];
        moves[j] = m;
    }
}

// The approach move's pawn race of the scorer with routes: the king on m
// could rather go for the nearest catchable pawn.
bool IsApproachBetterThanPawn(TChessboard& node, const TSeaSnakeRecord& record, const TCatchablePawn& pawn, int bound, int m,
                              const uint8_t* map)
{
    if (pawn.m_square > 63)
        return true;
    const int p = pawn.m_square;
    const uint8_t length = GetPawnRaceLength(node, record, node.WhiteKingSquare(), p, record.m_sqKeyFigureTarget);
    int race = length == 255 ? 127 : length + Dist(p, record.m_sqKeyFigureTarget);
    const bool bLow = SquareRank(p) <= 2 ||
                      (p >= 16 && node.m_squares[p - 16] == BLACK_PAWN && p >= 24 && node.m_squares[p - 24] != EMPTY);
    if (!bLow)
        race -= 2;
    if (bound != 255 && race >= 2 * bound + pawn.m_length + 1)
        return true;
    uint8_t route[66];
    const int8_t path = FindKingPath(node, m, p, map, route);
    return path >= 0 && path < pawn.m_length + 1;
}

// The pawn scan that scores a white king move onto m: the nearest black pawn
// the king can go for gives the score; a pawn next to m won at once ends the
// scan.
template <bool kRoutes>
void ScoreKingMoveByPawns(TChessboard& node, const TSeaSnakeRecord& record, TMove& move, const uint8_t* map)
{
    const int m = move.m_to, king = node.WhiteKingSquare();
    int best = 255;
    for (int f = std::max(0, SquareFile(m) - 5); f <= std::min(7, SquareFile(m) + 5); ++f)
        for (int r = std::max(0, SquareRank(m) - 5); r <= std::min(7, SquareRank(m) + 5); ++r) {
            const int p = MakeSquare(f, r);
            if (p == m || node.m_squares[p] != BLACK_PAWN || Signed(map, p) < 1 || !IsFileOpenBelowPawn(node, p))
                continue;
            if (HasBlackPawnHigherOnFile(node, p) && CanWhiteKingBeCaughtOnAnIsland(node, record, f, r))
                continue;
            if (Dist(m, p) == 1) {
                TChessboard& child = CopyToChildSlot(node);
                TMove trial = move;
                if (child.MakeWhiteMove(trial) && CanKingWinPawnSafely(child, record, f, r)) {
                    SetScore(move, kRoutes ? -125 : -126);
                    return;
                }
                continue;
            }
            const uint8_t length = GetKingRouteLength(node, SquareFile(m), SquareRank(m), f, r, map);
            if (length == 255)
                continue;
            if constexpr (kRoutes) {
                if (length >= GetKingRouteLength(node, SquareFile(king), SquareRank(king), f, r, map))
                    continue;
                const int below = p - 8;
                if (r >= 2 && node.m_squares[below] == EMPTY && IsFileOpenBelowPawn(node, below)) {
                    // The pawn one square lower: the route of that position
                    // may already admit the king below it.
                    TChessboard& lower = CopyToChildSlot(node);
                    lower.SetSquare(p, EMPTY);
                    lower.SetSquare(below, BLACK_PAWN);
                    const TKingRouteDataPtr entry =
                        FindReducedPosition(lower, record, record.m_sqKeyFigure, record.m_sqKeyFigureTarget);
                    if (entry && static_cast<int8_t>(entry->m_kingMap[below]) >= 1 &&
                        !CanWhiteKingBeCaughtOnAnIsland(lower, record, SquareFile(below), SquareRank(below))) {
                        SetScore(move, -128);
                        return;
                    }
                }
            }
            best = std::min<int>(best, length);
        }
    if (best != 255)
        SetScore(move, best - (kRoutes ? 126 : 127));
}

template <bool kRoutes>
void ScoreKingMarch(TChessboard& node, const TSeaSnakeRecord& record, TMove* moves, uint8_t count, int target, int approach,
                    const uint8_t* map)
{
    const int goal = record.m_sqSeaSnakeFrom, keyA = record.m_sqKeyFigure, keyB = record.m_sqKeyFigureTarget;
    const int king = node.WhiteKingSquare();
    const int second = FindSecondApproachSquare(node, target, goal, approach, map);
    const TMove previous = node.m_pParent && node.m_pParent->m_pParent ? node.m_pParent->m_lastMove : NO_MOVE;
    const bool bKingShuffle = WereLastTwoWhiteMovesKingMoves(node);
    TCatchablePawn pawn;
    int bound = 127;
    if constexpr (kRoutes) {
        pawn = FindNearestCatchablePawn(node, record, SquareFile(king), SquareRank(king));
        bound = target > 63 ? 127 : GetPawnRouteBound(node, record, target);
    }
    bool bMarked = false;
    for (uint8_t i = 0; i < count; ++i) {
        TMove& move = moves[i];
        const int m = move.m_to;
        const TPieceCode mover = node.m_squares[move.m_from];
        const int o = Signed(map, m);
        int score = Dist(m, goal) + 8 * Dist(m, target);
        bool bFinal = false;
        const bool bApproach = (m == approach || m == second) && (!kRoutes || mover == WHITE_KING);
        if (o > 0) {
            if (bApproach) {
                const bool bClose = Dist(m, keyB) < 2 || (Dist(m, keyB) == 2 && Dist(m, target) < 2);
                if (bClose && !kRoutes) {
                    score = -128;
                    bFinal = true;
                } else if (bClose && IsApproachBetterThanPawn(node, record, pawn, bound, m, map)) {
                    score = -127;
                } else {
                    score -= 90;
                }
            } else {
                score -= 20;
            }
        }
        SetScore(move, score);
        if (bFinal)
            continue;
        const TPieceCode victim = node.m_squares[m];
        if ((m == keyA || m == keyB) && IsBlackPiece(victim) && PieceKind(victim) >= KIND_BISHOP && victim != BLACK_KING)
            SetScore(move, m == approach || m == second ? -10 : -80);
        const int captured = CapturedBlackPawn(node, move);
        if (captured != 255 && !((node.m_nodeFlags & NF_HEURISTIC_WHITE_MOVES) && !IsDiagonallyAboveGoal(captured, goal))) {
            if (mover == WHITE_KING) {
                if (o != 0 && (IsFileOpenBelowPawn(node, captured) || IsDiagonallyAboveGoal(captured, goal)))
                    SetScore(move, kRoutes ? -127 : -128);
            } else {
                SetScore(move, 127);
                bMarked = true;
            }
        }
        if (mover == WHITE_PAWN)
            SetScore(move, kRoutes ? -127 : -128);
        else if (mover != WHITE_KING && (move.m_from == previous.m_to || bKingShuffle))
            SetScore(move, kRoutes ? -124 : -125);
        if (mover == WHITE_KING && o >= 1 && Score(move) != -128)
            ScoreKingMoveByPawns<kRoutes>(node, record, move, map);
    }
    if (bMarked) {
        const int8_t front = ScoreBelowLowest(moves, count);
        for (uint8_t i = 0; i < count; ++i)
            if (node.m_squares[moves[i].m_from] != WHITE_KING && CapturedBlackPawn(node, moves[i]) != 255)
                moves[i].m_score = static_cast<uint8_t>(front);
    }
    SortAscending(moves, count);
    if (count < 2 || Score(moves[0]) != Score(moves[1]))
        return;
    // Among the moves tied for first, those after which Black still has a
    // move go behind.
    const int8_t lowest = Score(moves[0]);
    for (uint8_t i = 0; i < count && Score(moves[i]) == lowest; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove trial = moves[i];
        if (child.MakeWhiteMove(trial) && HasBlackLegalMove(child))
            SetScore(moves[i], lowest + 1);
    }
    SortAscending(moves, count);
}

} // namespace

int8_t ScoreBelowLowest(const TMove* moves, uint8_t count)
{
    int lowest = 127;
    for (uint8_t i = 0; i < count; ++i)
        lowest = std::min<int>(lowest, Score(moves[i]));
    return static_cast<int8_t>(std::max(-128, lowest - 1));
}

void ScoreKingMarchMoves(TChessboard& node, const TSeaSnakeRecord& record, TMove* moves, uint8_t count, int target,
                         int approach, const uint8_t* map)
{
    ScoreKingMarch<false>(node, record, moves, count, target, approach, map);
}

void ScoreKingMarchMovesWithRoutes(TChessboard& node, const TSeaSnakeRecord& record, TMove* moves, uint8_t count, int target,
                                   int approach, const uint8_t* map)
{
    ScoreKingMarch<true>(node, record, moves, count, target, approach, map);
}

int CountSpareBlackPawnSteps(const TChessboard& node)
{
    TPieceCode squares[64];
    std::copy(node.m_squares, node.m_squares + 64, squares);
    int steps = 0;
    for (int s = 8; s < 56; ++s) {
        if (squares[s] != BLACK_PAWN)
            continue;
        int p = s;
        while (p - 8 >= 8 && squares[p - 8] == EMPTY) {
            squares[p - 8] = BLACK_PAWN;
            squares[p] = EMPTY;
            p -= 8;
            ++steps;
        }
    }
    return steps;
}

namespace {

using TAnswer = TSeaSnakeAnswer;
TAnswer Answer(uint8_t count, bool bMate = false) { return TAnswer{true, count, bMate}; }

bool IsWhiteOfficerCode(TPieceCode code) { return IsWhitePiece(code) && code != WHITE_KING && PieceKind(code) >= KIND_BISHOP; }

void SwitchOff(TChessboard& node)
{
    node.m_specialHeuristics &= ~SH_SEASNAKE;
    node.m_heurParams = ComputeHeurParams(node);
}

// A pause only holds the search and must not cost the node its moves.
bool IsStopRequested(const TChessboard& node)
{
    return node.m_pProblem && node.m_pProblem->JumpOrStopAppliesTo(SolveStateOf(node).m_nWorkerId);
}

bool HasDutyMap(const TChessboard& node)
{
    return node.m_pProblem && !SeaSnakeDataOf(*node.m_pProblem).m_mapGuardDuties.empty();
}

bool IsExactReversal(const TMove& a, const TMove& b)
{
    return !a.IsPass() && a.m_from == b.m_to && a.m_to == b.m_from && (a.m_flags & MOVE_PROMOTION_MASK) == 0 &&
           (b.m_flags & MOVE_PROMOTION_MASK) == 0;
}

// Both sides' last two moves undid their moves before: four plies of
// shuffling.
bool IsShuffling(const TChessboard& node)
{
    const TChessboard* p = node.m_pParent;
    const TChessboard* g = p ? p->m_pParent : nullptr;
    const TChessboard* gg = g ? g->m_pParent : nullptr;
    if (!gg || !gg->m_pParent)
        return false;
    return IsExactReversal(node.m_lastMove, g->m_lastMove) && IsExactReversal(p->m_lastMove, gg->m_lastMove);
}

// The route entry of an ancestor's position.  The ancestor is copied into
// the node's child slot first, so that a lookup that extends the entry
// works below the node and never in the slots of the line being searched.
TKingRouteDataPtr FindEntryOfAncestor(TChessboard& node, const TChessboard& ancestor, const TSeaSnakeRecord& record)
{
    TChessboard& copy = CopyToChildSlot(node);
    copy = ancestor;
    copy.m_shPliesLeft = static_cast<uint16_t>(node.m_shPliesLeft - 1);
    return FindReducedPosition(copy, record, record.m_sqKeyFigure, record.m_sqKeyFigureTarget);
}

struct TMarch {
    TChessboard& node;
    const TSeaSnakeRecord& rec;
    TMove* out;
    const TKingMarchInputs& in;
    const TChessboard* parent;
    const TChessboard* grand;
    TMove last = NO_MOVE;     // Black's last move
    TMove previous = NO_MOVE; // White's previous move
    bool bBlackPawnMove = false;
    TKingRouteDataPtr entry;
};

// Whether the position calls for a fresh route map of its reduced position.
bool NeedsFreshRouteMap(TMarch& m)
{
    TChessboard& node = m.node;
    const int keyA = m.rec.m_sqKeyFigure, keyB = m.rec.m_sqKeyFigureTarget;
    bool bStore = m.bBlackPawnMove && m.last.m_to != keyA && m.last.m_to != keyB;
    if (m.grand && (m.grand->m_nodeFlags & NF_HEURISTIC_GENERATION)) {
        bStore = true;
        if (node.m_kingFlags & KF_HEURISTIC_GENERATION) {
            node.m_kingFlags &= static_cast<uint16_t>(~KF_HEURISTIC_GENERATION);
            node.m_heurParams = ComputeHeurParams(node);
        }
    }
    if (m.grand && !(m.grand->m_specialHeuristics & SH_SEASNAKE))
        bStore = true;
    if (m.grand && !m.previous.IsPass()) {
        const TPieceCode taken = m.grand->m_squares[m.previous.m_to];
        if ((node.m_nodeFlags & NF_HEURISTIC_WHITE_MOVES) && taken != EMPTY)
            bStore = true;
        if (m.grand->m_squares[m.previous.m_from] == WHITE_PAWN || taken == BLACK_PAWN)
            bStore = true;
        if (!bStore && HasDutyMap(node)) {
            // The man White moved last, followed back to its root square.
            const int square = m.parent ? m.parent->TraceSquareBackToRoot(m.previous.m_to) : m.previous.m_to;
            bStore = IsSeaSnakeDutySquare(node, square);
        }
    }
    return bStore;
}

// White's previous move took a black piece that had just promoted there.
bool HasCapturedPromotion(const TMarch& m)
{
    return m.grand && m.grand->m_pParent && m.grand->m_lastMove.PromotionKind() != 0 && !m.previous.IsPass() &&
           m.grand->m_lastMove.m_to == m.previous.m_to;
}

// White's previous move left the piece the record names on its goal square,
// and Black promoted two White moves earlier: the promotion's capture and
// the goal move were played.
bool HasPieceOnGoalAfterPromotion(const TMarch& m)
{
    const int goal = m.rec.m_sqPawnRookSquare;
    if (goal > 63 || !m.parent || m.parent->m_squares[goal] != m.rec.m_pcPawnRookPiece || !m.grand ||
        !m.grand->m_pParent)
        return false;
    const TChessboard* promoted = m.grand->m_pParent->m_pParent;
    return promoted && promoted->m_pParent && promoted->m_lastMove.PromotionKind() != 0;
}

// Without an entry below the root: the takeback answer of a king in check
// on the parent's map, else a quicker mate or nothing.
TAnswer AnswerWithoutEntry(TMarch& m)
{
    TChessboard& node = m.node;
    TSolveState& st = SolveStateOf(node);
    const int king = node.WhiteKingSquare(), r = node.m_shPliesLeft;
    if (node.m_whiteKingChecker != NO_CHECK) {
        if (m.rec.m_bPawnsChecked && (HasCapturedPromotion(m) || HasPieceOnGoalAfterPromotion(m)) &&
            m.parent->m_squares[m.last.m_to] == EMPTY &&
            QuickMateTestForSeaSnake(node))
            return TAnswer{}; // the march goes on without an entry
        const TKingRouteDataPtr above = FindEntryOfAncestor(node, *m.parent, m.rec);
        if (above && static_cast<int8_t>(above->m_kingMap[king]) > 0) {
            if (m.parent->m_squares[m.last.m_to] != EMPTY)
                node.m_nodeFlags |= NF_HEURISTIC_GENERATION;
            const uint8_t n = m.in.selectInCheck(node, m.out);
            if (r < 14)
                return Answer(n);
            int target = st.m_sqPlyTarget[std::min((r + 2) / 2, 127)];
            if (target > 63 || target == king)
                target = m.rec.m_sqSeaSnakeFrom;
            ScoreKingMarchMovesWithRoutes(node, m.rec, m.out, n, target, 255, above->m_kingMap);
            return Answer(n);
        }
    }
    SwitchOff(node);
    if (r < 14)
        return Answer(GenerateWhiteMovesBySquare(node, m.out));
    const int steps = CountSpareBlackPawnSteps(node);
    bool bMate;
    if (steps >= 6 && !CanBlackAvoidMateInOneAfterPass(node))
        bMate = steps == 6 ? LookForQuickerMate<15>(node) : steps == 7 ? LookForQuickerMate<17>(node) : LookForQuickerMate<19>(node);
    else
        bMate = LookForQuickerMate<13>(node);
    return Answer(0, bMate);
}

// The king's next route step: a non-zero value when it must lose a tempo
// first, whether the march keeps every pawn move (a white pawn stands on the
// route), and the next route square (255 none).
struct TKingRouteHint {
    uint8_t m_value = 0;
    bool m_bKeepPawnMoves = true;
    uint8_t m_square = 255;
};

// On a line whose recorded squares are being followed the entry's next
// square is taken as it stands; otherwise the step choice decides.
TKingRouteHint AnalyzeKingRouteStep(const TMarch& m)
{
    TChessboard& node = m.node;
    TKingRouteHint hint;
    if (node.m_nodeFlags & NF_HEURISTIC_WHITE_MOVES) {
        hint.m_square = m.entry ? m.entry->m_firstStep[node.WhiteKingSquare()] : 255;
        return hint;
    }
    hint.m_value = ChooseSeaSnakeKingStep(node, m.entry.get(), m.in.key < 64 ? m.in.key : -1, hint.m_bKeepPawnMoves,
                                          &hint.m_square);
    return hint;
}

// The target of the march: the goal, or with a blocked route the second
// goal, or a square of the box between king and goal the entry admits.
int ChooseTarget(const TMarch& m, const TKingRouteHint& hint)
{
    const int goal = m.rec.m_sqSeaSnakeFrom, king = m.node.WhiteKingSquare();
    if (hint.m_value == 0)
        return goal;
    int target = m.rec.m_sqSeaSnakeTo < 64 ? m.rec.m_sqSeaSnakeTo : goal;
    if (Dist(target, goal) <= 1 || Dist(king, goal) != 1 || !m.entry)
        return target;
    int f0 = std::min(SquareFile(king), SquareFile(goal)), f1 = std::max(SquareFile(king), SquareFile(goal));
    int r0 = std::min(SquareRank(king), SquareRank(goal)), r1 = std::max(SquareRank(king), SquareRank(goal));
    if (f0 == f1) {
        f0 = std::max(0, f0 - 1);
        f1 = std::min(7, f1 + 1);
    }
    if (r0 == r1) {
        r0 = std::max(0, r0 - 1);
        r1 = std::min(7, r1 + 1);
    }
    for (int f = f0; f <= f1; ++f)
        for (int r = r0; r <= r1; ++r) {
            const int s = MakeSquare(f, r);
            if (s != king && s != goal && static_cast<int8_t>(m.entry->m_kingMap[s]) > 0)
                return s;
        }
    return target;
}

// The white rook's move to the square the analysis gave it, along a free
// line and keeping the king covered.
uint8_t AddRookGoalMove(const TMarch& m, int rook, uint8_t n)
{
    TChessboard& node = m.node;
    const int goal = m.rec.m_sqPawnRookSquare;
    if (m.rec.m_pcPawnRookPiece != WHITE_ROOK || goal > 63 || IsWhitePiece(node.m_squares[goal]))
        return n;
    if (rook == 64 || rook == goal || (SquareFile(rook) != SquareFile(goal) && SquareRank(rook) != SquareRank(goal)))
        return n;
    const int step = SquareFile(rook) == SquareFile(goal) ? (goal > rook ? 8 : -8) : (goal > rook ? 1 : -1);
    for (int s = rook + step; s != goal; s += step)
        if (node.m_squares[s] != EMPTY)
            return n;
    const TMove move = PackMove(static_cast<uint8_t>(rook), static_cast<uint8_t>(goal));
    for (uint8_t i = 0; i < n; ++i)
        if (m.out[i] == move)
            return n;
    TChessboard& child = CopyToChildSlot(node);
    TMove trial = move;
    if (!child.MakeWhiteMove(trial))
        return n;
    m.out[n] = move;
    return static_cast<uint8_t>(n + 1);
}

// The moves of the white pawns the march names beside the king's: each
// start square's pawn, or the first white pawn above it on its file.
uint8_t AddExtraPawnMoves(const TMarch& m, uint8_t n)
{
    if (!m.in.pLists)
        return n;
    const TSquareList& extra = m.in.pLists->m_sqExtraPawns;
    for (int i = 0; i < extra.m_nCount; ++i) {
        int s = extra.m_squares[i];
        while (s < 64 && m.node.m_squares[s] != WHITE_PAWN)
            s += 8;
        if (s < 64)
            n = static_cast<uint8_t>(n + m.node.GenerateWhiteMovesFromSquare(s, m.out + n));
    }
    return n;
}

// A kept pawn push stays in the march list when the route keeps every pawn
// move, when a black pawn is the first man above its target, or when the
// pawn runs through to promote in time over squares Black cannot reach.
bool KeepsPawnMove(TChessboard& node, const TMove& move, bool bKeepAll)
{
    if (bKeepAll)
        return true;
    const int f = SquareFile(move.m_to), r = SquareRank(move.m_to);
    for (int q = r + 1; q <= 6; ++q) {
        const TPieceCode c = node.m_squares[MakeSquare(f, q)];
        if (c == BLACK_PAWN)
            return true;
        if (c != EMPTY)
            break;
    }
    if (7 - (r + 1) > (node.m_shPliesLeft + 1) / 2)
        return false;
    const int bk = node.BlackKingSquare();
    for (int q = r + 1; q <= 7; ++q) {
        const int s = MakeSquare(f, q);
        uint8_t scratch[64];
        if (node.m_squares[s] != EMPTY || node.FindBlackPieceReachingSquare(f, q, scratch))
            return false;
        if (SquareDistance(s, bk) == 1 && !IsSquareAttackedByWhite(node, f, q))
            return false;
    }
    return true;
}

} // namespace

TSeaSnakeAnswer MarchWhiteKing(TChessboard& node, const TSeaSnakeRecord& record, TMove* out, const TKingMarchInputs& in)
{
    TMarch m{node, record, out, in, node.m_pParent, node.m_pParent ? node.m_pParent->m_pParent : nullptr, NO_MOVE, NO_MOVE, false, nullptr};
    const int keyA = record.m_sqKeyFigure, keyB = record.m_sqKeyFigureTarget, goal = record.m_sqSeaSnakeFrom;
    if (m.parent) {
        m.last = node.m_lastMove;
        m.bBlackPawnMove = !m.last.IsPass() && m.parent->m_squares[m.last.m_from] == BLACK_PAWN;
    }
    if (m.grand)
        m.previous = m.parent->m_lastMove;
    // Without a turn-back square the structure keeps no new route map.
    if (m.parent && NeedsFreshRouteMap(m) && record.m_sqSeaSnakeTo < 64) {
        // The king map stores itself with the node's reduced position.
        TSeaSnakeRecord data = record;
        uint8_t kingMap[64];
        TResolvedSquares resolved;
        CollectKingPathsAtLevel(node, data, kingMap, resolved, SeaSnakeLevelOf(node));
    }
    const bool bOfficerTaken = m.parent && IsWhiteOfficerCode(m.parent->m_squares[m.last.m_to]);
    if (bOfficerTaken || (record.m_bPawnsChecked && IsShuffling(node))) {
        TSeaSnakeRecord data = record;
        m.entry = FindOrBuildReducedPosition(node, data, keyA, keyB);
    } else {
        m.entry = FindReducedPosition(node, record, keyA, keyB);
    }
    const int king = node.WhiteKingSquare();
    if (!m.entry && m.parent) {
        if (m.grand && m.bBlackPawnMove &&
            (m.last.m_to == keyA || m.last.m_to == keyB || (king == keyB && m.previous.m_to == keyB)))
            m.entry = FindEntryOfAncestor(node, *m.grand, record);
        if (!m.entry) {
            const TAnswer a = AnswerWithoutEntry(m);
            if (a.bDone)
                return a;
        }
    }
    uint8_t n = node.GenerateWhiteMovesFromSquare(king, out);
    n = AddExtraPawnMoves(m, n);
    const TKingRouteHint hint = AnalyzeKingRouteStep(m);
    if (IsStopRequested(node))
        return Answer(0);
    // A blocked route, or the king on its goal with the key figure away from
    // its first home square: the kept pushes (at most 16) and captures.
    if ((hint.m_value != 0 || (king == goal && keyA < 64 && in.key == keyA && Dist(king, keyA) > 1)) && in.nPawnMoves > 0 &&
        node.m_whiteKingChecker == NO_CHECK && m.entry && static_cast<int8_t>(m.entry->m_kingMap[king]) > 0 &&
        !CanKeyPieceCheckWhiteKing(node, in.key)) {
        const uint8_t nPushes = std::min<uint8_t>(16, in.nPawnMoves);
        std::copy(in.pawnMoves, in.pawnMoves + nPushes, out);
        std::copy(in.pawnCaptures, in.pawnCaptures + in.nPawnCaptures, out + nPushes);
        return Answer(static_cast<uint8_t>(nPushes + in.nPawnCaptures));
    }
    // On a line whose squares are being recorded, with the king on its goal,
    // on a square the route says to leave alone, or next to a goal Black
    // holds, while the key figure stands away from it: the recorded men's and
    // the marching pawns' moves, and the captures.
    if ((node.m_nodeFlags & NF_HEURISTIC_WHITE_MOVES) && node.m_whiteKingChecker == NO_CHECK && in.pLists &&
        (king == goal || (m.entry && m.entry->m_routeLength[king] == -1) ||
         (Dist(king, goal) == 1 && IsSquareAttackedByBlack(node, SquareFile(goal), SquareRank(goal)))) &&
        in.key < 64 && Dist(in.key, king) > 1) {
        const uint8_t nRecorded = SelectRecordedPawnMoves(node, *in.pLists, SolveStateOf(node).m_watchedRootSquares, out);
        if (nRecorded > 0) {
            node.m_nodeFlags |= NF_HEURISTIC_GENERATION;
            const uint8_t nCaptures = std::min<uint8_t>(in.nPawnCaptures, static_cast<uint8_t>(MAX_MOVES - nRecorded));
            std::copy(in.pawnCaptures, in.pawnCaptures + nCaptures, out + nRecorded);
            return Answer(static_cast<uint8_t>(nRecorded + nCaptures));
        }
    }
    const int target = ChooseTarget(m, hint);
    SolveStateOf(node).m_sqPlyTarget[std::min(node.m_shPliesLeft / 2, 127)] = static_cast<uint8_t>(target);
    int approach = hint.m_square;
    if (king == keyB)
        approach = goal;
    else if (king == goal)
        approach = keyA < 64 && node.m_squares[keyA] == EMPTY ? keyB : hint.m_square;
    if (m.parent && m.bBlackPawnMove)
        n = AddPawnCapturesWithCheck(node, out, n);
    if (HasDutyMap(node) && node.m_shPliesLeft > 13)
        n = AddMovesFromSeaSnakeMap(node, out, n);
    // The kept lists are appended as they stand, a move already listed
    // included; only the list's room bounds them.
    for (uint8_t i = 0; i < in.nPawnCaptures && n < MAX_MOVES; ++i)
        out[n++] = in.pawnCaptures[i];
    for (uint8_t i = 0; i < in.nRecaptures && n < MAX_MOVES; ++i)
        out[n++] = in.recaptures[i];
    for (uint8_t i = 0; i < in.nPawnMoves && n < MAX_MOVES; ++i)
        if (KeepsPawnMove(node, in.pawnMoves[i], hint.m_bKeepPawnMoves))
            out[n++] = in.pawnMoves[i];
    if (record.m_bPawnsChecked && node.m_whiteKingChecker == NO_CHECK) {
        // The first rook: from its first-rank squares short of the corner
        // its quiet moves that threaten mate join the list.
        int rook = 0;
        while (rook < 64 && node.m_squares[rook] != WHITE_ROOK)
            ++rook;
        if (rook <= 6)
            n = CollectQuietMateThreats(node, rook, n, out);
        n = AddRookGoalMove(m, rook, n);
    }
    uint8_t localMap[64];
    const uint8_t* map = m.entry ? m.entry->m_kingMap : localMap;
    if (!m.entry)
        for (int s = 0; s < 64; ++s) {
            TSquareList scratch;
            localMap[s] = !IsSquareAttackedByBlack(node, SquareFile(s), SquareRank(s)) &&
                          IsSeaSnakeKingSquare<SEA_SNAKE_2>(node, SquareFile(s), SquareRank(s), record, scratch, nullptr) != 0;
        }
    if (IsKeyHomeSquareFree(node, record))
        ScoreKingMarchMovesWithRoutes(node, record, out, n, target, approach, map);
    else
        ScoreKingMarchMoves(node, record, out, n, target, approach, map);
    return Answer(n);
}

namespace {

// The first walk length (1 up to the plies' reach, at most 31) at which the
// turn-back search from square over the entry finds a square; 0 none.
int FirstTurnBackDepth(TChessboard& node, const TKingRouteData& entry, int square, int excluded, uint8_t* found)
{
    const int limit = std::min(node.m_shPliesLeft / 2 + 1, 32);
    for (int d = 1; d < limit; ++d) {
        const uint8_t s = FindTriangulationStep(node, d, square, entry, TSquareList64{}, excluded, nullptr);
        if (s != NO_SQUARE) {
            if (found)
                *found = s;
            return d;
        }
    }
    return 0;
}

} // namespace

uint8_t GetPawnRouteBound(TChessboard& node, const TSeaSnakeRecord& record, int square)
{
    const int goal = record.m_sqSeaSnakeFrom;
    if (goal > 63 || square > 63)
        return 255;
    int best = -1000;
    for (int p = 8; p < 56; ++p) {
        if (node.m_squares[p] != BLACK_PAWN || node.m_squares[p - 8] != EMPTY)
            continue;
        TChessboard& lower = CopyToChildSlot(node);
        lower.SetSquare(static_cast<uint8_t>(p), EMPTY);
        lower.SetSquare(static_cast<uint8_t>(p - 8), BLACK_PAWN);
        const TKingRouteDataPtr entry = FindReducedPosition(lower, record, record.m_sqKeyFigure, record.m_sqKeyFigureTarget);
        uint8_t found = NO_SQUARE;
        if (!entry || FirstTurnBackDepth(lower, *entry, goal, goal, &found) == 0)
            continue;
        uint8_t route[66];
        const int8_t length = FindKingPath(lower, square, found, entry->m_kingMap, route);
        // A pawn whose square the king cannot walk to gives no bound; a king
        // already on it gives the bound 0.
        if (length < 1)
            continue;
        best = std::max(best, length - 1);
    }
    return best < 0 ? 255 : static_cast<uint8_t>(best);
}

uint8_t GetPawnRaceLength(TChessboard& node, const TSeaSnakeRecord& record, int start, int pawn, int target)
{
    const int keyA = record.m_sqKeyFigure, keyB = record.m_sqKeyFigureTarget;
    if (start > 63 || pawn > 63 || target > 63 || pawn < 8)
        return 255;
    const TKingRouteDataPtr entry = FindReducedPosition(node, record, keyA, keyB);
    if (!entry)
        return 255;
    uint8_t first[66];
    const int8_t l1 = FindKingPath(node, start, pawn, entry->m_kingMap, first);
    if (l1 <= 0)
        return 255;
    const int below = pawn - 8;
    if (SquareRank(pawn) == 1 && node.m_squares[below] == EMPTY)
        return 255;
    TChessboard& lower = CopyToChildSlot(node);
    lower.SetSquare(static_cast<uint8_t>(pawn), EMPTY);
    if (node.m_squares[below] == EMPTY)
        lower.SetSquare(static_cast<uint8_t>(below), BLACK_PAWN);
    TSeaSnakeRecord data = record;
    const TKingRouteDataPtr moved = FindOrBuildReducedPosition(lower, data, keyA, keyB);
    if (!moved)
        return 255;
    uint8_t second[66];
    const int8_t l2 = FindKingPath(lower, pawn, target, moved->m_kingMap, second);
    if (l2 <= 0 || l1 < 3)
        return 255;
    int best = 255;
    for (int i = 1; i <= l1 - 2; ++i) {
        const int d = FirstTurnBackDepth(node, *entry, first[i], target, nullptr);
        if (d > 0)
            best = std::min(best, 2 * d + l1 + l2 - 4);
    }
    return static_cast<uint8_t>(std::min(best, 255));
}

namespace {

// Black's last move took a man off a line through its king on which, two
// plies up, it stood pinned: White's move in between freed it.
bool LeftPinLineOfGrandparent(const TChessboard& node)
{
    const TChessboard* grandparent = node.m_pParent ? node.m_pParent->m_pParent : nullptr;
    if (!grandparent)
        return false;
    const int from = node.m_lastMove.m_from, to = node.m_lastMove.m_to;
    return IsBlackPiece(grandparent->m_squares[from]) && attacker_scan::IsPinnedFor<false>(*grandparent, from, to);
}

// White in check: some White answer to the check (the checker taken, or
// another answer) leaves Black no defence.  Only when the checker on Black's
// last target square is held on a line to its own king, or has just left
// the line on which it stood pinned.
bool IsMateByCheckAnswers(TChessboard& node)
{
    if (!node.m_pParent || node.m_whiteKingChecker == NO_CHECK)
        return false;
    const int to = node.m_lastMove.m_to;
    if (!IsBlackKingLineBlocked(node, SquareFile(to), SquareRank(to)) && !LeftPinLineOfGrandparent(node))
        return false;
    TMove answers[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateWhiteMovesOutOfCheck(answers);
    for (TLegalWhiteMoves walk(node, answers, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        const bool bEscapes =
            answers[i].m_to == to ? CanBlackEscapeAfterCheckerCaptured(child) : CanBlackEscapeAfterCheckEvasion(child);
        if (!bEscapes)
            return true;
    }
    return false;
}

} // namespace

bool QuickMateTestForSeaSnake(TChessboard& node)
{
    const int r = node.m_shPliesLeft;
    if (r == 1)
        return FindMateInOne(node);
    if (r == 3)
        return FindMateInTwo(node);
    if (r < 5 || r > 11 || (r & 1) == 0)
        return IsMateByCheckAnswers(node);
    const uint32_t mask = node.m_specialHeuristics;
    const auto params = node.m_heurParams;
    node.m_specialHeuristics &= ~SH_SEASNAKE;
    node.m_heurParams = ComputeHeurParams(node);
    const bool bMate = r == 5 ? LookForQuickerMate<5>(node) : r == 7 ? LookForQuickerMate<7>(node)
                                                            : r == 9 ? LookForQuickerMate<9>(node)
                                                                     : LookForQuickerMate<11>(node);
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    return bMate;
}
