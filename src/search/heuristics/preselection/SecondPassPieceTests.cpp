// The tests of the analysis pass by the kind of the man that moved.

#include "search/heuristics/preselection/SecondPass.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/BishopReach.h"
#include "board/predicates/reach/KingLines.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/BlackMaterialTest.h"
#include "search/heuristics/preselectionpredicates/KingRouteToBlackKing.h"
#include "search/heuristics/preselection/SecondPassPawnRuns.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/AttackerScan.h"

namespace {

constexpr int kEdge[8] = {0, 1, 2, 3, 3, 2, 1, 0};
constexpr int kCentre[8] = {3, 2, 1, 0, 0, 1, 2, 3};

int Manhattan(int a, int b) { return std::abs(SquareFile(a) - SquareFile(b)) + std::abs(SquareRank(a) - SquareRank(b)); }

bool IsOnDiagonalOf(int square, int centre)
{
    return square != centre &&
           std::abs(SquareFile(square) - SquareFile(centre)) == std::abs(SquareRank(square) - SquareRank(centre));
}

// A black pawn diagonally above the square can take on it without opening
// a line onto its own king.
bool CanBlackPawnTakeOn(const TChessboard& child, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (child.m_nBlackPawns == 0 || r >= 6)
        return false;
    for (const int df : {-1, 1}) {
        if (f + df < 0 || f + df > 7)
            continue;
        const int pawn = MakeSquare(f + df, r + 1);
        if (child.m_squares[pawn] == BLACK_PAWN && !attacker_scan::IsPinnedFor<false>(child, pawn, square))
            return true;
    }
    return false;
}

// A rook or queen taking the lone black line piece that checks the white
// king from beside the black king: the nearer the edge the black king is
// left, the better.
void ScoreCheckerCapture(TChessboard& node, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int K = node.BlackKingSquare();
    const int c = v.whiteKingCheckerSquare;
    if (c >= 64 || !(v.whiteKingCheckerCode & KIND_ROOK) || m.move.m_to != c || SquareDistance(c, K) > 1)
        return;
    // The square asked about is the checker's own, where the capture lands.
    if (IsSquareAttackedByWhite(node, SquareFile(c), SquareRank(c))) {
        const int d = std::min(kEdge[SquareFile(K)], kEdge[SquareRank(K)]) - std::min(kEdge[SquareFile(c)], kEdge[SquareRank(c)]);
        m.baseScore -= d;
        if (PieceKind(m.movedPiece) == KIND_QUEEN)
            m.bonusCount -= d;
    } else {
        m.bonusCount -= board_scratch::PieceValueOf(v.whiteKingCheckerCode);
    }
}

// Closing in on the black king along the lines; a rook's gain counts
// double up to four.
// With a black pawn running, a rook's approach counts double only when it
// checks and leaves the black king fewer than two flight squares.
bool IsRookHeldBackByBlackPawn(TChessboard& child, const TSecondPassNode& v, const TSecondPassMove& m)
{
    if (v.advancedBlackPawnSquare == NO_SQUARE)
        return false;
    if (child.m_blackKingChecker != m.move.m_to)
        return true;
    board_scratch::TLiftedMan king(child, child.BlackKingSquare());
    return CountBlackKingFlightSquares(child) >= 2;
}

// The hunt for the black knight: taking it, or a rook or queen on its line,
// comes first, the more so from the square that cuts it off.  True when
// the line approach is not to count.
bool ScoreRookKnightHunt(TChessboard& node, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int n = v.knightSquare;
    if (n > 63 || v.bKnightProtected)
        return false;
    const int T = m.move.m_to;
    bool bSkip = false;
    if (T == n) {
        m.bonusCount -= 3;
        bSkip = true;
    } else if ((SquareFile(T) == SquareFile(n) || SquareRank(T) == SquareRank(n)) &&
               geometry::IsLineClear(node.m_squares, T, n)) {
        m.bonusCount -= m.checkClass != 0 ? 2 : 1;
        bSkip = true;
    }
    if (T == v.rookTargetSquare)
        m.bonusCount -= 1;
    return bSkip;
}

// Bishops and queens against the hunted knight when the black king stands
// off the edge: taking it, or a square three lines from it on its file or
// rank, the nearer the centre the better; leaving such a square costs.
// True when the rest of the diagonal tests is not to count.
bool ScoreDiagonalKnightHunt(TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int n = v.knightSquare;
    if (n > 63 || v.blackKingEdgeDistance < 2)
        return false;
    const int F = m.move.m_from, T = m.move.m_to;
    const auto threeAway = [n](int s) {
        const int df = std::abs(SquareFile(s) - SquareFile(n)), dr = std::abs(SquareRank(s) - SquareRank(n));
        return (df == 0 && dr == 3) || (dr == 0 && df == 3);
    };
    if (T == n) {
        m.bonusCount -= 2;
        return true;
    }
    if (threeAway(T)) {
        m.baseScore -= (kEdge[SquareRank(T)] + kEdge[SquareFile(T)]) / 2;
        if (m.capturedValue < m.checkClass && !CanBlackPawnTakeOn(child, T))
            m.bonusCount += m.capturedValue - m.checkClass;
    }
    if (threeAway(F))
        m.baseScore += (kEdge[SquareFile(F)] + kEdge[SquareRank(F)]) / 2 + 1;
    return true;
}

// The square the chosen white pawn guards (its own, or the one it went to):
// a move after which Black can force a man onto it, no white pawn covering
// it, comes later.
void ScoreGuardSquare(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!(node.m_nodeFlags & NF_BLACK_KING_NOT_HEMMED) || v.chosenWhitePawnSquare > 63)
        return;
    const int s = m.move.m_from == v.chosenWhitePawnSquare ? m.move.m_to : v.chosenWhitePawnSquare;
    if (child.CanWhitePawnCaptureOn(SquareFile(s), SquareRank(s)) ||
        !CanBlackForceReachSquare(child, s, child.m_shPliesLeft >= 3 ? 3 : 1))
        return;
    if (v.bOtherWhitePawnMobile) {
        m.bonusCount += 1;
    } else {
        m.bonusCount += 2;
        m.bGuardPenalised = true;
    }
}

// Where the kings are to come near in one-colour play, a move that
// lengthens the white king's walk to the black king, or shuts it, comes
// later; one that shortens it or opens it earlier.
void ScoreKingRouteChange(const TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!HasKingsNearInOneColour(node) || (v.bBlackMayPass && v.bBlackPassResult))
        return;
    uint8_t route[2];
    FindWhiteKingRouteToBlackKing(child, route);
    const int before = static_cast<int8_t>(v.whiteKingRouteLength);
    if (static_cast<int8_t>(route[0]) < 0) {
        if (before >= 1)
            m.baseScore += 8 * (12 - before);
        return;
    }
    m.baseScore += 8 * (static_cast<int8_t>(route[1]) - (before < 0 ? 12 : before));
}

void ScoreLineApproach(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.bPawnPromotes || v.nPawnRaceClass != 0 || v.bSplitPawnsVsRook)
        return;
    const int K = node.BlackKingSquare();
    int gain = Manhattan(m.move.m_from, K) - Manhattan(m.move.m_to, K);
    if (PieceKind(m.movedPiece) == KIND_ROOK && !IsRookHeldBackByBlackPawn(child, v, m))
        gain += Sign(gain) * std::min(std::abs(gain), 4);
    m.baseScore -= gain;
}

// While a white pawn promotes and a white officer hangs, a quiet rook or
// queen move next to the black king onto a square White leaves unguarded,
// or below a free passer, comes a little later.
void ScorePawnRaceSupport(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!v.bPawnPromotes || m.capturedValue != 0 || v.queenLineValue == 0)
        return;
    const int T = m.move.m_to;
    if ((SquareDistance(T, node.BlackKingSquare()) <= 2 && !IsSquareAttackedByWhite(child, SquareFile(T), SquareRank(T))) ||
        IsWhitePawnBelowFreePasser(node, SquareFile(T), SquareRank(T)))
        m.baseScore += 1;
}

// Bishops and queens: leaving a diagonal of a black king on the edge costs,
// centralisation and diagonal mobility gained pay.
void ScoreDiagonalPiece(TChessboard& node, TChessboard& child, TSecondPassNode& v, TSecondPassMove& m)
{
    const int K = node.BlackKingSquare();
    if (v.blackKingEdgeDistance == 0 && IsOnDiagonalOf(m.move.m_from, K)) {
        if (IsOnDiagonalOf(m.move.m_to, K))
            m.bonusCount += 1;
        else
            m.bonusCount += v.bBlackKingInCorner ? 5 : 3;
        return;
    }
    const int F = m.move.m_from, T = m.move.m_to;
    const int u = std::max(kCentre[SquareRank(T)], kCentre[SquareFile(T)]) - std::max(kCentre[SquareRank(F)], kCentre[SquareFile(F)]);
    if (v.mobilityCache[F] == 255)
        v.mobilityCache[F] = static_cast<uint8_t>(CountFreeDiagonalSquaresForWhite(node, F));
    const int mFrom = v.mobilityCache[F], mTo = CountFreeDiagonalSquaresForWhite(child, T);
    // floor((mTo - mFrom) / 2)
    const int diff = mTo - mFrom;
    int x = u - (diff >= 0 ? diff / 2 : -((-diff + 1) / 2));
    if (v.bLockedPosition)
        x /= 2;
    if (PieceKind(m.movedPiece) == KIND_QUEEN) {
        m.baseScore += x / 2;
        return;
    }
    m.baseScore += x;
    // A bishop that gets within reach of the king's box or of an inner step
    // only now comes earlier, unless it is lost on its new square.
    if (CanBishopReachKingZone(node, F, K) || HasInnerDiagonalStep(node, F))
        return;
    if (!CanBishopReachKingZone(child, T, K) && !HasInnerDiagonalStep(child, T))
        return;
    const bool bHangsAtKing =
        SquareDistance(T, K) == 1 && !IsAttackedWithSquareVacated(child, SquareFile(T), SquareRank(T), K);
    uint8_t taker;
    const bool bOtherCheck = child.m_blackKingChecker != NO_CHECK && child.m_blackKingChecker != T;
    const bool bTakeable = !bOtherCheck && child.FindBlackPieceReachingSquare(SquareFile(T), SquareRank(T), &taker);
    if (!bHangsAtKing && !bTakeable)
        m.bonusCount -= 1;
}

void ScoreKnight(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int K = node.BlackKingSquare();
    int a = SquareDistance(m.move.m_from, K) - SquareDistance(m.move.m_to, K);
    const bool bHeavy = node.m_nWhiteRooks + node.m_nWhiteQueens > 0;
    // Taking a watched pawn weighs the approach once.
    if (m.capturedValue == 0 || !v.watchedPawnsA.Holds(m.move.m_to))
        a *= bHeavy ? 8 : 7;
    const bool bNoLists = v.watchedPawnsA.m_nCount == 0 && v.watchedPawnsB.m_nCount == 0;
    // A knight that leaves the square where Black could win it, and is lost
    // nowhere else, is not held to the approach.
    const bool bRescued = m.move.m_from == v.queenLineSquare && FindHangingWhiteOfficer(child) == NO_SQUARE;
    if (child.m_nBlackRooks + child.m_nBlackQueens == 0 && (bNoLists || bHeavy) && !bRescued)
        m.baseScore -= a;
    else
        m.baseScore += (a < 0) + (a < 1) - 1;
    if (bHeavy)
        return;
    // Without rooks and queens the knight is rated against Black's pawns: a
    // move to a square where it stops them comes first; racing a pawn that
    // wins, a far knight that comes nearer to it does too.
    const int F = m.move.m_from, T = m.move.m_to, P = v.advancedBlackPawnSquare;
    if (P != NO_SQUARE || !bNoLists)
        m.baseScore += 3 * v.knightStop[F] - 3 * RateKnightAgainstBlackPawns(child, T, P, v.watchedPawnsA, v.watchedPawnsB);
    if (v.bBlackPawnWinsRace && P != NO_SQUARE && SquareDistance(F, P) >= 4)
        m.bonusCount += SquareDistance(T, P) - SquareDistance(F, P);
}

// A promotion is tried early, a queen's earliest; a pawn that runs through
// comes earlier the nearer it gets, one that does not a little later.
void ScorePawn(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (m.checkClass != 0 || (m.bGuardPenalised && m.move.m_from == v.chosenWhitePawnSquare))
        return;
    const int F = m.move.m_from, T = m.move.m_to;
    const int fromRank = SquareRank(F), toFile = SquareFile(T), toRank = SquareRank(T);
    int run = 0;
    if (fromRank == 6) {
        m.bonusCount -= 3;
        if (m.move.PromotionKind() == KIND_QUEEN) {
            m.bonusCount -= 5;
            // A new queen that Black cannot trade off for nothing.
            const int minPlies = node.m_passState == PASS_FINAL ? 13 : 5;
            if (node.m_shPliesLeft > minPlies &&
                DoesWhiteRegainAfterEveryReply(child, 5, static_cast<int8_t>(v.blackKingEdgeDistance)))
                m.bonusCount -= 1;
        }
    } else {
        run = CanPawnRunToPromotion(child, fromRank, toFile, toRank) ? 1 : 0;
        if ((node.m_shPliesLeft + 1) / 2 >= 7 - fromRank) {
            const bool bHinted = (node.m_nodeFlags & NF_ORDERING_HINT) != 0;
            if (run) {
                int t = bHinted || v.bBlackPawnWinsRace ? -2 : -5;
                const int w = 7 - fromRank;
                const int k = std::max(std::abs(node.m_blackKingFile - toFile), 7 - node.m_blackKingRank);
                int y = 6 - toRank;
                if (w < k) {
                    y -= 1;
                    if (w != k - 1)
                        y -= 1;
                }
                if (w == k - 1 && F == v.chosenWhitePawnSquare && !HasFartherFreePasserOnSameRank(node, F))
                    t -= 1;
                // A running black pawn races down against it.
                if (!v.bBlackPawnWinsRace && !HasFreePasserAboveRank(node, F) && IsPasserFacingBlackPawn(node, F, T))
                    t -= 1;
                // Where White wins an officer anyway, a low pawn's run weighs
                // a quarter.
                if (v.bCanWinBlackOfficer && T < 40) {
                    m.baseScore += (y + 4 * t) / 4;
                } else {
                    m.bonusCount += t;
                    m.baseScore += y;
                }
            } else {
                m.bonusCount -= bHinted || toRank < 4 ? 1 : 2;
            }
        }
        if (fromRank == 1 && toRank == 2 && SquareFile(F) == toFile)
            m.baseScore += run + 1;
    }
    // In a pawn race a pawn the white king escorts comes first.
    if (v.nPawnRaceClass != 0) {
        const int w = SquareDistance(T, node.WhiteKingSquare()), b = SquareDistance(T, node.BlackKingSquare());
        if (w < b || (w == 1 && b == 1))
            m.baseScore -= 6;
    }
}

// Kings and pawns: the white king goes for the nearest loose black pawn,
// keeping near its own loose pawns.  True when the test applied.
bool ScoreKingInPawnEnding(const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!v.bPawnsOnly || v.looseBlackPawns.m_nCount == 0)
        return false;
    const int T = m.move.m_to;
    const int c = MinDistanceCodeToSquares(T, v.looseBlackPawns);
    const int newHigh = (c >> 4) & 0xF, oldHigh = (v.nearestLooseBlackPawnCode >> 4) & 0xF;
    const auto signed4 = [](int nibble) { return nibble >= 8 ? nibble - 16 : nibble; };
    m.bonusCount += signed4(newHigh) - signed4(oldHigh);
    m.baseScore += (c & 0xF) - (v.nearestLooseBlackPawnCode & 0xF);
    if (signed4(newHigh) >= signed4(oldHigh) || oldHigh != ((v.blackKingCodeToIt >> 4) & 0xF) - 1) {
        const int farthest = static_cast<int8_t>(MaxDistanceCodeToSquares(T, v.looseWhitePawns));
        const int before = static_cast<int8_t>(v.farthestLooseWhitePawnCode);
        m.baseScore += (farthest > before) - (farthest < before);
    }
    return true;
}

// A lone rook against the pawn pattern: the white king below the black one
// goes for the pawns of the two files and stays between them, near the
// black king's file.  True when the pattern holds.
bool ScoreKingBetweenPawnFiles(TChessboard& node, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!v.bRookVsPawns)
        return false;
    if (node.m_whiteKingRank >= node.m_blackKingRank)
        return true;
    const int toFile = SquareFile(m.move.m_to), toRank = SquareRank(m.move.m_to);
    const int lo = std::min(v.rookPatternFiles[0], v.rookPatternFiles[1]);
    const int hi = std::max(v.rookPatternFiles[0], v.rookPatternFiles[1]);
    if (m.capturedPiece != EMPTY && (toFile == lo || toFile == hi))
        m.bonusCount -= 4;
    if (toFile < lo || toFile > hi)
        m.bonusCount += toRank + 2 < node.m_blackKingRank ? 1 : 3;
    else
        m.bonusCount -= 2;
    if (std::abs(node.m_blackKingFile - toFile) < 2)
        m.bonusCount -= 2;
    return true;
}

// A square from which the black rook on R could check the white king on N
// next move: open when the rook gets there and White does not hold it.
bool IsOpenCheckCorner(TChessboard& child, int R, int C, int N)
{
    if (C == R || C == N || !geometry::IsLineClear(child.m_squares, R, C) || !geometry::IsLineClear(child.m_squares, C, N) || IsBlackPiece(child.m_squares[C]))
        return false;
    uint8_t list[MAX_ATTACKERS * 2];
    const int n = GetWhitePiecesReachingSquare(child, SquareFile(C), SquareRank(C), list);
    bool bKingOnly = n >= 1;
    for (int i = 0; i < n; ++i)
        bKingOnly = bKingOnly && (list[i] & 63) == N;
    const int b = child.ListBlackPiecesAttackingSquareExt(SquareFile(C), SquareRank(C), list);
    const bool bHeld = n >= 1 && n >= b - 1 && (!bKingOnly || n >= b);
    if (!bHeld)
        return true;
    // The king's hold on the corner counts only while the black king keeps
    // a way out once the rook is gone.
    if (n == 1 && SquareDistance(N, C) == 1 && child.BlackKingEdgeDistance() == 0 &&
        child.m_nBlackPawns + child.m_nBlackQueens + child.m_nBlackKnights + child.m_nBlackBishops == 0) {
        board_scratch::TSavedNode saved(child);
        child.m_squares[R] = EMPTY;
        child.m_squares[N] = EMPTY;
        child.m_squares[C] = WHITE_KING;
        child.m_whiteKingFile = static_cast<int8_t>(SquareFile(C));
        child.m_whiteKingRank = static_cast<int8_t>(SquareRank(C));
        return CountBlackKingFlightSquares(child) == 0;
    }
    return false;
}

// The white king in check from a lone black rook: take it, check back, or
// step where the rook has few ways to check again.  True when it applied.
bool ScoreKingAgainstLoneRook(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.whiteKingCheckerCode != BLACK_ROOK || v.whiteKingCheckerSquare > 63 || node.m_whiteKingChecker > 63 ||
        node.m_nBlackQueens + node.m_nBlackKnights + node.m_nBlackBishops != 0)
        return false;
    const int R = v.whiteKingCheckerSquare;
    if (m.move.m_to == R) {
        m.baseScore -= 1;
        return true;
    }
    if (m.checkClass != 0) {
        m.bonusCount -= 1;
        return true;
    }
    const int N = child.WhiteKingSquare();
    const int open = (IsOpenCheckCorner(child, R, MakeSquare(SquareFile(R), SquareRank(N)), N) ? 1 : 0) +
                     (IsOpenCheckCorner(child, R, MakeSquare(SquareFile(N), SquareRank(R)), N) ? 1 : 0);
    m.baseScore += open == 0 ? -3 : open == 2 ? 1 : 0;
    return true;
}

// Some square of the list below the rank holds a black pawn.
bool HasBlackPawnBelowRank(const TChessboard& node, const TSquareList& list, int rank)
{
    for (int i = 0; i < list.m_nCount; ++i)
        if (SquareRank(list.m_squares[i]) < rank && node.m_squares[list.m_squares[i]] == BLACK_PAWN)
            return true;
    return false;
}

// The king's approach is weighed loosely (by the distance alone) against a
// checking rook or queen, a pawn race or a thin shelter; tightly (every line
// counts) where White's officer stops the running black pawn; and loosely
// again where Black's pawns are watched and Black keeps enough material for
// White's few officers to stay back.
bool UsesDefaultApproachFormula(TChessboard& node, const TSecondPassNode& v)
{
    if (v.whiteKingCheckerCode >= BLACK_ROOK || v.nPawnRaceClass != 0 || v.bBlackKingShelterThin)
        return true;
    if (v.advancedBlackPawnSquare < 64 && v.pawnStopTable[v.advancedBlackPawnSquare] != 0)
        return false;
    return v.watchedPawnsA.m_nCount != 0 && IsBlackMaterialTestMet(node);
}

// The white king's approach to the black king, by the distance in king
// steps and along the lines.
void ScoreKingApproach(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.bLockedPosition || v.bSplitPawnsVsRook)
        return;
    // A black pawn no white officer stops leaves the king no time to close in.
    const int P = v.advancedBlackPawnSquare;
    if (P < 64 && v.bBlackPawnUnstoppable && v.pawnStopTable[P] == 0)
        return;
    const int approach = ApproachDelta(m.whiteKingApproach, v.whiteKingApproachNode);
    if (v.bQueenEndgameMode) {
        // In a pawn race against two or more blockaded black pawns, a king
        // step away from them keeps only the base part.
        const bool bAwayFromPawns = v.nPawnRaceClass != 0 && v.advancedBlackPawnSquare != NO_SQUARE &&
                                    v.watchedPawnsB.m_nCount >= 2 && !v.watchedPawnsB.Holds(m.move.m_to);
        if (!bAwayFromPawns)
            m.bonusCount += approach;
        m.baseScore += 2 * approach;
        return;
    }
    const int K = node.BlackKingSquare(), T = m.move.m_to;
    int s = SquareDistance(T, K), md = Manhattan(T, K);
    // A king that takes a man only it can take counts as a step towards the
    // black king, unless it takes a minor or a pawn while a watched black
    // pawn stands lower down.
    if (m.capturedPiece && !m.bPawnCapture && m.checkClass == 0 &&
        !(m.capturedValue < 3 && HasBlackPawnBelowRank(node, v.watchedPawns, SquareRank(T)))) {
        uint8_t reach[MAX_ATTACKERS * 2];
        if (node.m_whiteKingChecker != NO_CHECK ||
            ListWhitePiecesReachingSquareExt(node, SquareFile(T), SquareRank(T), reach) == 0) {
            s = v.kingsDistance - 1;
            md = v.kingsManhattan - 2;
        }
    }
    int f = 0, x = 0;
    if (UsesDefaultApproachFormula(node, v)) {
        f = s - (v.kingsManhattan - md) / 2 - v.kingsDistance;
    } else if (v.bPawnPromotes || (v.nBlackOfficers >= 2 && node.m_nWhiteQueens > 0 && node.m_nWhitePawns > 0)) {
        x = s - (v.kingsManhattan - md) / 2 - v.kingsDistance;
    } else {
        const int d = s - v.kingsDistance;
        if (node.m_nodeFlags & NF_WHITE_MATERIAL_TESTED)
            f = 5 * d + (5 * md - 5 * v.kingsManhattan) / 2;
        else
            x = md + 2 * d - v.kingsManhattan;
    }
    // Far from the end, the approach alone decides when the two disagree.
    const int t = static_cast<int8_t>(f + 4 * x);
    if (node.m_shPliesLeft >= 17 && approach != 0 && t != 0 && (approach > 0) != (t > 0)) {
        f = 0;
        x = approach;
    }
    // Deep in a pawn ending, a step that closes in on the black king while
    // its pawns crowd the white king and the walk round them is longer
    // counts for nothing.
    const bool bHeldByPawns = node.m_shPliesLeft >= 23 && t < -8 &&
                              CountBlackPawnsNearSquare(child, child.WhiteKingSquare()) >= 3 && [&] {
                                  const int d = SquareDistance(child.WhiteKingSquare(), child.BlackKingSquare());
                                  const int r = GetWhiteKingRouteLength(child);
                                  return d < r && r != d + 1;
                              }();
    if (!bHeldByPawns) {
        m.bonusCount += x;
        m.baseScore += f;
    }
    const int e = CountBlackPiecesAroundSquare(node, child.WhiteKingSquare()) - v.blackPiecesNearWhiteKing;
    m.baseScore += e > 0 ? -1 : e < 0 ? 1 : 0;
}

} // namespace

void ScoreByMovedPiece(TChessboard& node, TChessboard& child, TSecondPassNode& v, TSecondPassMove& m)
{
    const TPieceCode p = m.movedPiece;
    const int kind = PieceKind(p);
    if (kind == KIND_ROOK || kind == KIND_QUEEN) {
        ScoreCheckerCapture(node, v, m);
        if (!ScoreRookKnightHunt(node, v, m))
            ScoreLineApproach(node, child, v, m);
        ScorePawnRaceSupport(node, child, v, m);
    }
    ScoreGuardSquare(node, child, v, m);
    ScoreKingRouteChange(node, child, v, m);
    if ((kind == KIND_BISHOP || kind == KIND_QUEEN) && !ScoreDiagonalKnightHunt(child, v, m))
        ScoreDiagonalPiece(node, child, v, m);
    switch (kind) {
    case KIND_KNIGHT: ScoreKnight(node, child, v, m); break;
    case KIND_PAWN: ScorePawn(node, child, v, m); break;
    case KIND_KING:
        if (!ScoreKingBetweenPawnFiles(node, v, m) && !ScoreKingAgainstLoneRook(node, child, v, m) &&
            !ScoreKingInPawnEnding(v, m))
            ScoreKingApproach(node, child, v, m);
        break;
    default: break;
    }
}
