// The tests of the analysis pass against the most advanced black pawn.

#include "search/heuristics/preselection/SecondPass.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/heuristics/preselection/SecondPassPawnRuns.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "board/node/NodeStack.h"
#include "board/predicates/figures/FileBlockers.h"
#include "board/predicates/reach/ChecksProbe.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/combined/PromotionStops.h"
#include "search/heuristics/preselectionpredicates/BlackKingPawnRoutes.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

namespace {

// The advanced pawn's class of ways forward after the move: a capture down
// to the left (4 from the second rank, else 3), else down to the right (3,
// else 2), else the push (3, else 2), each onto a path White does not hold;
// 0 when none is open.
int ClassifyBlackPawnWays(TChessboard& child, int P)
{
    const int f = SquareFile(P), r = SquareRank(P);
    const auto captureOpen = [&](int file) {
        return file >= 0 && file <= 7 && IsWhitePiece(child.m_squares[MakeSquare(file, r - 1)]) &&
               IsFileBelowFreeOfWhiteBlockers(child, file, r - 1) && !IsSquareCoveredInBox(child, file, file, r - 1, P);
    };
    if (captureOpen(f - 1))
        return r < 2 ? 4 : 3;
    if (captureOpen(f + 1))
        return r < 2 ? 3 : 2;
    if (child.m_squares[P - 8] == EMPTY && !DoesWhiteControlSquareInBoxWithout(child, f, f, r - 1, P) &&
        IsFileBelowFreeOfWhiteBlockers(child, f, r - 1))
        return r < 2 ? 3 : 2;
    return 0;
}

} // namespace

namespace {

// The white king beside the push square of an unstoppable black pawn that
// Black does not cover, with no white man on the pawn's capture squares.
void ScoreKingBesidePushSquare(const TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int P = v.advancedBlackPawnSquare;
    if (P == NO_SQUARE || P < 8 || !v.bBlackPawnUnstoppable)
        return;
    const int f = SquareFile(P), r = SquareRank(P) - 1;
    if (SquareDistance(child.WhiteKingSquare(), MakeSquare(f, r)) > 1 || IsSquareAttackedByBlack(child, f, r))
        return;
    for (const int df : {-1, 1})
        if (f + df >= 0 && f + df < 8 && IsWhitePiece(node.m_squares[MakeSquare(f + df, r)]))
            return;
    m.bonusCount -= 3;
}

// Black can take the checker on c: the moving man as any single checker,
// a discovering one only with the king.
bool CanBlackTakeChecker(TChessboard& child, int c, bool bMovedPiece)
{
    if (bMovedPiece)
        return IsCheckAnswered(child, c);
    const int K = child.BlackKingSquare();
    return SquareDistance(c, K) == 1 && !IsAttackedWithSquareVacated(child, SquareFile(c), SquareRank(c), K);
}

// The checker watches the promotion square q along its own kind of line.
bool WatchesPromotionSquare(TPieceCode checker, int c, int q)
{
    const int df = std::abs(SquareFile(c) - SquareFile(q)), dr = std::abs(SquareRank(c) - SquareRank(q));
    const int kind = PieceKind(checker);
    if ((kind == KIND_ROOK || kind == KIND_QUEEN) && (df == 0 || dr == 0))
        return true;
    if ((kind == KIND_BISHOP || kind == KIND_QUEEN) && df == dr)
        return true;
    return kind == KIND_KNIGHT && df * dr == 2;
}

// A check that Black cannot simply take, given by a man that also watches
// the promotion square of a black pawn one step from queening that no
// white officer stops: the pawn is held while the king answers.
void ScoreCheckWatchingPromotion(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int P = v.advancedBlackPawnSquare;
    const int h = child.m_blackKingChecker;
    if (P == NO_SQUARE || h == NO_CHECK || v.nPawnRaceClass != 0 || !v.bBlackPawnUnstoppable || SquareRank(P) != 1)
        return;
    int c = h;
    if (h == DOUBLE_CHECK) {
        c = GetCheckingPieceSquare(child);
    } else if (CanBlackTakeChecker(child, h, h == m.move.m_to)) {
        return;
    }
    if (c < 0 || c > 63)
        return;
    m.baseScore -= 1;
    const int q = P - 8;
    const TPieceCode checker = child.m_squares[c];
    if (!WatchesPromotionSquare(checker, c, q))
        return;
    if (PieceKind(checker) != KIND_KNIGHT && c != q) {
        board_scratch::TLiftedMan pawn(node, P);
        board_scratch::TLiftedMan king(node, node.BlackKingSquare());
        if (!geometry::IsLineClear(node.m_squares, c, q))
            return;
    }
    m.bonusCount -= endgame_material::BlackOfficers(child) == 0 ? 4 : 2;
}

void ScoreBlackPawnClass(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int P = v.advancedBlackPawnSquare;
    if (v.bLockedPosition || P == NO_SQUARE || m.move.m_to == P || child.m_squares[P] != BLACK_PAWN)
        return;
    const bool bCheck = child.m_blackKingChecker != NO_CHECK;
    if ((bCheck && v.nPawnRaceClass == 0) || IsPawnPinnedToBlackKing(child, P))
        return;
    int k = ClassifyBlackPawnWays(child, P);
    const int f = SquareFile(P), r = SquareRank(P);
    if (k >= 3 && !bCheck && P < 16) {
        if (m.move.PromotionKind() == KIND_QUEEN) {
            if (CanWhitePawnPromoteSafely(node) && AnalyzeBlackPawnPromotionDefence(node, f, r) >= 1)
                k += 3;
            // Those tests may use the child's slot: the child is made again.
            TChessboard& again = CopyToChildSlot(node);
            TMove move = m.move;
            again.MakeWhiteMove(move);
        }
        m.baseScore += 2;
    }
    if (k == 0)
        return;
    if (bCheck && !IsSquareAttackedByBlack(child, f, r) && IsSquareAttackedByWhite(child, f, r) && !TestSquareCoverage(child, f, r))
        return;
    if (r < 3)
        m.bonusCount += k;
    else
        m.baseScore += 2 * k;
}

} // namespace

void ScoreBlackPawnWays(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!v.bLockedPosition)
        ScoreCheckWatchingPromotion(node, child, v, m);
    ScoreBlackPawnClass(node, child, v, m);
    if (!v.bLockedPosition)
        ScoreKingBesidePushSquare(node, child, v, m);
}

void ScoreAdvancedBlackPawn(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int P = v.advancedBlackPawnSquare;
    // Only a pawn one step from promotion. A move that takes it is judged
    // too: the man on its square is lifted for the count like the pawn.
    if (v.bLockedPosition || P >= 16)
        return;
    const int f = SquareFile(P), r = SquareRank(P), u = P - 8;
    uint8_t capturers[MAX_ATTACKERS * 2];
    int n;
    {
        board_scratch::TLiftedMan pawn(child, P);
        n = child.ListWhitePiecesAbleToCapture(f, r - 1, capturers);
    }
    int held;
    if (child.m_squares[u] != EMPTY || IsPawnPinnedToBlackKing(child, P)) {
        held = 1;
    } else if (n < 2 && (n == 0 || (child.m_squares[capturers[0] & 63] == WHITE_KING &&
                                    child.IsSquareAttackedByBlackWithout(f, r - 1, P)))) {
        held = 0;
    } else if (IsStalemateTrapOnPushSquare(child, f, r, capturers, n)) {
        // Taking the pushed pawn stalemates: no hold, and the pass is to
        // start again with checks worth more.
        held = 0;
        m.bStalemateTrap = true;
    } else {
        held = 1;
    }
    const int d = held - (v.bBlackPawnHeld ? 1 : 0);
    if (d >= 0 || child.m_blackKingChecker == NO_CHECK || IsSquareAttackedByBlack(child, f, r) ||
        !IsSquareAttackedByWhite(child, f, r) || TestSquareCoverage(child, f, r)) {
        m.bonusCount -= d;
        if (endgame_material::BlackOfficers(child) == 0 && (v.nWhiteOfficers >= 2 || v.chosenWhitePawnSquare != NO_SQUARE))
            m.baseScore -= 6 * d;
    }
    if (!v.bBlackPawnHeld || v.bBlackPawnSquareAttacked)
        return;
    for (int q = P + 1; q < 24; ++q)
        if (node.m_squares[q] == BLACK_PAWN)
            return;
    if (IsSquareAttackedByWhite(child, f, r) && SquareDistance(P, child.BlackKingSquare()) >= 3 &&
        !IsSquareAttackedByBlackExceptKing(child, f, r) && !TestSquareCoverage(child, f, r))
        m.bonusCount -= 2;
}

namespace {

int Manhattan(int a, int b)
{
    return std::abs(SquareFile(a) - SquareFile(b)) + std::abs(SquareRank(a) - SquareRank(b));
}

// A black pawn diagonally above q could take back on q without leaving its
// king open.
bool CanBlackPawnRetakeOn(const TChessboard& child, int q)
{
    const int f = SquareFile(q), r = SquareRank(q);
    for (const int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7)
            continue;
        const int p = MakeSquare(pf, r + 1);
        if (child.m_squares[p] != BLACK_PAWN)
            continue;
        // A pin along the capture's own diagonal does not hold the pawn.
        const int k = child.BlackKingSquare();
        const int kf = SquareFile(k) - pf, kr = SquareRank(k) - (r + 1);
        const bool bAlongPin = kr != 0 && kf == -(f - pf) * kr;
        if (!IsPawnPinnedToBlackKing(child, p) || bAlongPin)
            return true;
    }
    return false;
}

// King distance for the race: the smaller of the file and rank distances
// plus twice the larger.
int RaceDistance(int king, int target)
{
    const int df = std::abs(SquareFile(king) - SquareFile(target)), dr = std::abs(SquareRank(king) - SquareRank(target));
    return std::min(df, dr) + 2 * std::max(df, dr);
}

// The square the race is about: the advanced pawn, else the lowest of the
// watched pawns still standing in the child; -1 when none.
int FindRaceTarget(const TChessboard& child, const TSecondPassNode& v)
{
    if (v.advancedBlackPawnSquare != NO_SQUARE)
        return v.advancedBlackPawnSquare;
    int best = -1;
    for (int i = 0; i < v.watchedPawns.m_nCount && i < TSquareList::CAPACITY; ++i) {
        const int s = v.watchedPawns.m_squares[i];
        if (s < 64 && child.m_squares[s] == BLACK_PAWN && (best < 0 || SquareRank(s) < SquareRank(best)))
            best = s;
    }
    return best;
}

// A queen Black promotes to on t that White takes at once, or whose square
// the white king holds, does no harm.
bool IsPromotionHarmless(TChessboard& after, int t)
{
    const int W = after.WhiteKingSquare();
    const bool bKingHolds =
        SquareDistance(W, t) == 1 && !after.IsSquareAttackedByBlackWithout(SquareFile(t), SquareRank(t), W);
    const int checker = after.m_whiteKingChecker;
    if (checker != NO_CHECK && checker != t)
        return bKingHolds;
    uint8_t takers[MAX_ATTACKERS * 2];
    // The king was judged above: here only the other men count.
    return bKingHolds || after.ListWhitePiecesAttackingSquareDirect(SquareFile(t), SquareRank(t), takers) > 0;
}

} // namespace

void ScoreBlackPawnRace(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.bLockedPosition)
        return;
    const int whiteNode = node.WhiteKingSquare(), whiteChild = child.WhiteKingSquare();
    for (int i = 0; i < v.watchedPawnsB.m_nCount && i < TSquareList::CAPACITY; ++i) {
        const int q = v.watchedPawnsB.m_squares[i];
        if (q > 63)
            continue;
        const int dNode = Manhattan(q, whiteNode), dChild = Manhattan(q, whiteChild);
        if (child.m_nBlackPawns != 0 && q < 48 && CanBlackPawnRetakeOn(child, q))
            m.baseScore -= (dNode - dChild) / 2;
        else
            m.baseScore += dChild - dNode;
    }
    if (v.advancedBlackPawnSquare == NO_SQUARE && v.watchedPawnsA.m_nCount == 0 && v.watchedPawnsB.m_nCount == 0)
        return;
    const int from = m.move.m_from, to = m.move.m_to;
    const int chosen = v.chosenWhitePawnSquare;
    if (v.bSplitPawnsVsRook && chosen != NO_SQUARE) {
        const int r = from == chosen ? SquareRank(to) : SquareRank(chosen);
        if (8 - r < node.m_blackKingRank - 1)
            return;
    }
    uint8_t route[64] = {};
    bool race = IsBlackKingFarFromPawnsWithRoute(child, v.watchedPawns, route) != 0;
    const bool bKingCapture = m.movedPiece == WHITE_KING && m.capturedPiece != EMPTY;
    if (!race && v.bBlackKingFarFromPawns && bKingCapture)
        race = !(IsSquareInBlackKingReach(child, from) &&
                 (SquareDistance(whiteChild, node.BlackKingSquare()) <= 2 ||
                  !CanWhiteKingInterceptRoute(child, v.watchedPawns, route)));
    if (race == v.bBlackKingFarFromPawns)
        return;
    const int d = race ? 1 : -1;
    const int T = FindRaceTarget(child, v);
    if (T < 0)
        return;
    const TChessboard& board = race ? node : child;
    const int W = RaceDistance(board.WhiteKingSquare(), T), B = RaceDistance(board.BlackKingSquare(), T);
    if (W >= B)
        m.bonusCount -= 8 * d;
    else if (v.rookStopFile != 0 && node.m_whiteKingRank < node.m_blackKingRank)
        m.baseScore -= d;
    else if (W >= B - 3 || (m.capturedPiece != EMPTY && SquareDistance(to, node.BlackKingSquare()) == 2))
        m.baseScore -= 20 * d;
    else
        m.baseScore -= 4 * d;
}

void ScoreLockedKingMove(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!v.bLockedPosition || m.movedPiece != WHITE_KING)
        return;
    const int to = m.move.m_to, kingNode = node.WhiteKingSquare(), kingChild = child.WhiteKingSquare();
    const bool bPawns = v.listP.m_nCount + v.listQ.m_nCount >= 2;
    int kingSum = 0, baseSum = 0;
    if (m.capturedPiece != EMPTY) {
        m.bonusCount -= v.defendedChains.Holds(static_cast<uint8_t>(to)) && bPawns ? 1 : 6;
    } else {
        // The routes to the pawns with a free way down first; those with a
        // barred way only when none of them has a route.
        for (const TSquareList* list : {&v.listQ, &v.listP}) {
            bool bFound = false;
            for (int i = 0; i < list->m_nCount; ++i) {
                const int q = list->m_squares[i];
                const bool bDefended = v.defendedChains.Holds(static_cast<uint8_t>(q));
                const bool bInSet = bDefended && bPawns;
                int a = SquareDistance(kingChild, q);
                const int before = SquareDistance(kingNode, q);
                if (a == 2 && AreCommonNeighboursClosed(child, kingChild, q))
                    ++a;
                if (v.routeStep[q] != 255) {
                    bFound = true;
                    if (v.routeStep[q] == to)
                        kingSum -= bInSet ? 2 : 4;
                    else
                        kingSum += bInSet ? a - before : 2 * (a - before);
                }
                if (v.detourStep[q] != 255) {
                    bFound = true;
                    if (v.detourStep[q] == to)
                        kingSum -= bDefended ? 1 : 2;
                    else if (bInSet)
                        baseSum += 2 * (a - before);
                    else
                        kingSum += a - before;
                }
            }
            if (bFound)
                break;
        }
        m.bonusCount += kingSum;
        m.baseScore += baseSum;
    }
    if (IsBlackOfficerNextTo(node, kingChild) && !IsBlackOfficerNextTo(node, kingNode)) {
        m.bonusCount -= 1;
        if (baseSum + 4 * kingSum >= 1) {
            m.bonusCount -= kingSum;
            m.baseScore -= baseSum;
        }
    }
}

void ScoreBlackPawnAdvance(TChessboard&, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int P = v.advancedBlackPawnSquare;
    if (P != NO_SQUARE && P < 24)
        return;
    const uint8_t q = FindRunningBlackPawn(child);
    // Against the node's unstoppable pawn only a pawn nearer promotion counts.
    if (q == NO_SQUARE || (P != NO_SQUARE && v.bBlackPawnUnstoppable && SquareRank(q) >= SquareRank(P)))
        return;
    TMove moves[MOVE_LIST_SIZE];
    const int n = child.GenerateBlackMovesFromSquare(q, moves);
    for (int i = 0; i < n; ++i) {
        TMove move = moves[i];
        const int kind = move.PromotionKind();
        if (kind != 0 && kind != KIND_QUEEN)
            continue;
        TChessboard& after = CopyToChildSlot(child);
        const TBlackMoveResult result = after.MakeBlackMove(move, false);
        if (result == BLACK_MOVE_REFUSED)
            continue;
        if (result == BLACK_MOVE_REFUTES) {
            m.bonusCount += 8;
            return;
        }
        if (kind == KIND_QUEEN) {
            if (!IsPromotionHarmless(after, move.m_to)) {
                m.bonusCount += 3;
                return;
            }
        } else if (!CanWhitePieceStopBlackPawn(after, move.m_to)) {
            m.bonusCount += 2;
            return;
        }
    }
}

void ScoreSearchListMoves(const TSecondPassNode& v, TSecondPassMove& m)
{
    const auto holds = [&m](const TMove* list, uint8_t n) { return std::find(list, list + n, m.move) != list + n; };
    if (holds(v.promotionLineMoves, v.nPromotionLines))
        m.bonusCount -= 5;
    if (holds(v.materialWinMovesA, v.nMaterialWinsA))
        m.bonusCount += m.capturedValue - m.checkClass - 9;
    if (holds(v.materialWinMovesB, v.nMaterialWinsB))
        m.bonusCount -= 2;
}

void ScoreExchange(TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    // Where Black may pass, a new queen is made or an officer is won anyway,
    // the exchange says little.
    if (v.bBlackMayPass || v.bCanWinBlackOfficer || m.move.PromotionKind() == KIND_QUEEN)
        return;
    const auto edge = static_cast<int8_t>(v.blackKingEdgeDistance);
    if (v.bQueenJustPromoted) {
        if (DoesWhiteRegainAfterEveryReply(child, v.promotionFollowUp, edge))
            m.bonusCount -= 4;
    } else if (DoesWhiteRegainAfterEveryReply(child, 1, edge)) {
        m.bonusCount -= endgame_material::BlackOfficers(child) == 1 ? 4 : 2;
    }
}

void ApplyNoMoveTableValue(int w, TSecondPassMove& m)
{
    if (w == 0)
        return;
    // Large table values would drive the formula below 20 and past its byte.
    const int x = std::clamp(w / 2, 0, 28);
    const int p = (2240 - 80 * x) / 28 + 20;
    m.bonusCount -= (p - p % 16) / 4;
    m.baseScore -= p % 16;
}

bool HasPassedWhitePawnBelow(const TChessboard& board, int square)
{
    const int f = SquareFile(square);
    for (int r = SquareRank(square) - 1; r >= 1; --r) {
        const TPieceCode code = board.m_squares[MakeSquare(f, r)];
        if (code == BLACK_PAWN)
            return false;
        if (code == WHITE_PAWN && !HasBlackPawnAhead(board, f, r))
            return true;
    }
    return false;
}

void ScoreNoMoveTable(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int kind = PieceKind(m.movedPiece);
    if (!v.bSplitPawnsVsRook || v.chosenWhitePawnSquare == NO_SQUARE ||
        !(kind == KIND_KING || (kind == KIND_PAWN && m.move.PromotionKind() == 0)))
        return;
    const int r = SquareRank(m.move.m_from == v.chosenWhitePawnSquare ? m.move.m_to : v.chosenWhitePawnSquare);
    if (7 - r >= node.m_blackKingRank - 1)
        return;
    const uint16_t w = LoadNoMovePrecalc(child);
    if (w == 0)
        return;
    ApplyNoMoveTableValue(w, m);
    if (kind == KIND_KING && HasPassedWhitePawnBelow(child, m.move.m_to))
        m.bonusCount += node.m_blackKingRank <= 6 ? 2 : 1;
}
