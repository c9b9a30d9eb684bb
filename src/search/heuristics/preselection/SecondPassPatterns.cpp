// The pattern tests of the analysis pass.

#include "search/heuristics/preselection/SecondPass.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/predicates/pawns/PawnBreakthrough.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/preselectionpredicates/FirstPassPredicates.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "board/movegen/AttackTests.h"

namespace {

// The node's flag marking that the colour of Black's bishop matters.
constexpr uint16_t kBishopColourPattern = 0x0010;
// The node's flag marking two connected passed black pawns, on the file the
// selection kept and the file after it.
constexpr uint16_t kPassedPawnPairPattern = 0x0040;

// Squares of the colour of Black's bishop are the worse ones to stand on.
void ScoreBishopColour(const TChessboard& node, TSecondPassMove& m)
{
    if (!(node.m_nodeFlags & kBishopColourPattern))
        return;
    const int bishop = endgame_material::FirstSquareHolding(node, BLACK_BISHOP);
    if (bishop < 0)
        return;
    const int T = m.move.m_to;
    if (SquareColor(T) == SquareColor(bishop)) {
        m.bonusCount += 1;
        if (PieceKind(m.movedPiece) == KIND_PAWN && m.move.PromotionKind() == 0 && T < 56 && node.m_squares[T + 8] != EMPTY)
            m.bonusCount += 3;
    } else if (PieceKind(m.movedPiece) != KIND_BISHOP) {
        m.bonusCount -= 2;
    }
}

// Black's pair of passed pawns: a move in front of both of them, into the
// two files they run down, stops them early.  A move that already stood in
// front of both only shifts within the zone and gains nothing.
void ScorePassedPawnPairZone(const TChessboard& node, TSecondPassMove& m)
{
    if (!(node.m_nodeFlags & kPassedPawnPairPattern) || !node.m_pContext)
        return;
    const int F = node.m_pContext->Fields().m_byPassedPawnPairFile;
    // Both files hold a black pawn from the rank on up to the seventh.
    const auto bothAbove = [&](int rank) {
        return HasBlackPawnInFileRange(node.m_squares, F, rank, F) && HasBlackPawnInFileRange(node.m_squares, F + 1, rank, F + 1);
    };
    const auto onPair = [&](int square) { return SquareFile(square) == F || SquareFile(square) == F + 1; };
    const int T = m.move.m_to, from = m.move.m_from;
    const int toRank = SquareRank(T), fromRank = SquareRank(from);
    if (!onPair(T) || toRank >= 7 || !bothAbove(toRank == 6 ? 6 : toRank + 1))
        return;
    if (onPair(from) && bothAbove(fromRank == 7 ? 7 : fromRank + 1))
        return;
    m.baseScore -= 22;
}

// The chosen white pawn on the seventh rank: keep its promotion square in
// hand, and unblock it with check.
void ScoreGuardPawn(TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int g = v.chosenWhitePawnSquare;
    if (g == NO_SQUARE || SquareRank(g) != 6)
        return;
    const int s8 = g + 8, f = SquareFile(g);
    const bool bFromFront = m.move.m_from == s8;
    const bool bCheck = m.checkClass != 0;
    if (v.bPromotionSquareGuarded) {
        if (IsSquareAttackedByWhite(child, f, 7)) {
            if (!v.bPromotionSquareCovered)
                m.bonusCount -= 1;
        } else if (v.bPromotionSquareCovered) {
            m.bonusCount += 1;
        }
        if (!v.bChosenPawnAttacked && m.move.m_from != g && child.m_squares[g] == WHITE_PAWN) {
            bool bFree;
            {
                board_scratch::TLiftedMan pawn(child, g);
                bFree = !IsSquareAttackedByBlack(child, f, 7);
            }
            if (bFree && (m.move.m_to == v.promotionSquareCapturer ||
                          IsSquareAttackedByWhite(child, SquareFile(m.move.m_to), SquareRank(m.move.m_to))))
                m.bonusCount -= 2;
        }
        if (v.bChosenPawnBlocked && bCheck && bFromFront) {
            m.bonusCount -= 1;
            if (m.checkMinusCapture >= 1)
                m.bonusCount -= std::max(m.checkMinusCapture, 5);
        }
    } else if (v.bChosenPawnBlocked && bFromFront) {
        m.bonusCount -= 1;
        if (bCheck) {
            m.bonusCount -= 1;
            if (m.checkMinusCapture >= 1)
                m.bonusCount -= std::max(m.checkMinusCapture, 5);
        }
    }
}

// A single white pawn, attacked and undefended, against a thinly sheltered
// black king: move it to safety or defend it.
void ScoreSinglePawn(const TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int g = v.chosenWhitePawnSquare;
    if (node.m_nWhitePawns != 1 || g == NO_SQUARE || !v.bBlackKingShelterThin || !v.bChosenPawnAttacked ||
        v.bChosenPawnDefended)
        return;
    const int s = m.move.m_from == g ? m.move.m_to : g;
    const int blackFree = IsSquareAttackedByBlack(child, SquareFile(s), SquareRank(s)) ? 0 : 1;
    const int whiteHolds = IsSquareAttackedByWhite(child, SquareFile(s), SquareRank(s)) ? 1 : 0;
    if (m.move.m_from == g)
        m.bonusCount += -4 * blackFree - 3 * whiteHolds;
    else
        m.bonusCount -= blackFree + 3 * whiteHolds;
}

// Two rooks holding the black king on the edge: line them up while keeping
// their distance along it.
void ScoreTwoRooksAtEdge(TChessboard& node, TChessboard& child, TSecondPassMove& m)
{
    if (!(node.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) || node.m_nWhiteRooks != 2 || node.m_nWhiteQueens != 0 ||
        PieceKind(m.movedPiece) != KIND_ROOK)
        return;
    const int a = IsFarAlongKingEdge(node, m.move.m_from), b = IsVeryFarAlongKingEdge(child, m.move.m_to);
    if (a < 0 || b < 0)
        return;
    const int p = AreWhiteRooksSideBySide(node) ? 1 : 0, c = AreWhiteRooksSideBySide(child) ? 1 : 0;
    if (p + (1 - b) == c + (1 - a))
        return;
    m.bonusCount += c + (1 - a) - (1 - b) - p < 1 ? 4 : -4;
}

// With Black able to pass, a move that brings the white king nearer by the
// others' doing scores by the approach.
void ScorePassMode(const TSecondPassNode& v, TSecondPassMove& m)
{
    if (!v.bBlackMayPass || PieceKind(m.movedPiece) == KIND_KING || !v.bQueenEndgameMode || v.bBlackPassResult ||
        m.capturedValue != 0)
        return;
    const int x = ApproachDelta(m.whiteKingApproach, v.whiteKingApproachNode);
    // In a pawn race against two or more black pawns only a move onto one of
    // them counts twice.
    if (v.nPawnRaceClass == 0 || v.advancedBlackPawnSquare == NO_SQUARE || v.watchedPawnsB.m_nCount < 2 ||
        v.watchedPawnsB.Holds(m.move.m_to))
        m.bonusCount += x;
    m.baseScore += 2 * x;
}

// The lone queen narrows the black king's region.
void ScoreBlackKingRegion(TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.nLoneQueenClass == 0 || PieceKind(m.capturedPiece) >= KIND_BISHOP || v.whiteKingApproachNode >= 32)
        return;
    if (PieceKind(m.movedPiece) == KIND_PAWN && SquareDistance(m.move.m_to, child.BlackKingSquare()) >= 3)
        return;
    const int d = GetBlackKingRegionWidth(child) - v.kingRegionWidth;
    if (v.bQueenEndgameMode || v.bCanWinBlackOfficer || v.bQueenEndgameFar ||
        (d < 0 && m.bishopRaceValue < v.bishopRaceNode))
        m.baseScore += d;
    else
        m.bonusCount += d;
}

bool IsFreeLineBetween(const TChessboard& b, int a, int c)
{
    return a != c && geometry::g_Direction[a][c] != geometry::DIR_NONE && geometry::IsLineClear(b.m_squares, a, c);
}

// The lone queen against a black pawn the white king cannot catch: stand in
// front of it, or on a free line to that square, or take the pawn.
void ScoreQueenAgainstRunningPawn(const TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.nLoneQueenClass == 0 || v.blackPawnTarget == NO_SQUARE || PieceKind(m.movedPiece) != KIND_QUEEN)
        return;
    const int S = v.blackPawnTarget, R = S + 8, F = m.move.m_from, T = m.move.m_to;
    if (F == S) {
        if (T != R)
            m.bonusCount += 1;
        return;
    }
    if (T == R && v.bBlackPawnUnprotected &&
        (SquareDistance(R, child.BlackKingSquare()) != 1 || IsSquareAttackedByWhite(child, SquareFile(R), SquareRank(R))) &&
        !IsSquareAttackedByBlackExceptKing(child, SquareFile(R), SquareRank(R)))
        m.bonusCount -= 5;
    // A check along a line through the pawn that Black cannot meet while
    // keeping the pawn: it is won.
    if (T != R && !v.bBlackPawnWinnable && v.bBlackPawnUnprotected &&
        !(SquareDistance(R, child.BlackKingSquare()) == 1 && !IsSquareAttackedByWhite(child, SquareFile(R), SquareRank(R))) &&
        child.m_blackKingChecker == T && IsFreeLineBetween(node, T, R) &&
        !IsSquareAttackedByBlackExceptKing(child, SquareFile(R), SquareRank(R)) &&
        !IsSquareAttackedByBlackExceptKing(child, SquareFile(T), SquareRank(T)) &&
        (SquareDistance(T, child.BlackKingSquare()) != 1 || IsSquareCoveredByWhite(child, SquareFile(T), SquareRank(T))) &&
        !CanBlackSavePieceOn(child, SquareFile(R), SquareRank(R))) {
        m.bonusCount -= 4;
        if (v.watchedPawnsB.m_nCount >= 3)
            m.bonusCount -= 2;
    }
    if (T == S) {
        m.bonusCount -= 3;
    } else if (T != R && IsFreeLineBetween(node, T, S)) {
        const uint8_t queen[1] = {static_cast<uint8_t>(T)};
        if (!IsStalemateTrapOnPushSquare(child, SquareFile(S), SquareRank(S) + 1, queen, 1))
            m.bonusCount -= 2;
    }
}

// The lone queen pins Black's minor piece to its king from a square where
// Black cannot simply take it, and Black cannot keep the piece.  A check
// from a line through the piece, or a check that leaves the piece attacked,
// is left to the other rules.
bool IsQueenPinWinningMinor(TChessboard& child, int minor)
{
    if (child.m_nWhiteQueens != 1)
        return false;
    const int Q = endgame_material::FirstSquareHolding(child, WHITE_QUEEN);
    if (Q < 0)
        return false;
    const int mf = SquareFile(minor), mr = SquareRank(minor);
    const bool bInCheck = child.m_blackKingChecker != NO_CHECK;
    if ((bInCheck && child.m_blackKingChecker == Q && geometry::g_Direction[Q][minor] != geometry::DIR_NONE) ||
        (bInCheck && IsSquareAttackedByWhite(child, mf, mr)))
        return false;
    if (!PinsBlackPieceToKing(child, Q))
        return false;
    uint8_t reacher[2];
    if ((SquareDistance(Q, child.BlackKingSquare()) == 1 && !IsSquareCoveredByWhite(child, SquareFile(Q), SquareRank(Q))) ||
        child.FindBlackPieceReachingSquare(SquareFile(Q), SquareRank(Q), reacher))
        return false;
    return !CanBlackSavePieceOn(child, SquareFile(minor), SquareRank(minor));
}

// The lone queen takes Black's loose minor piece; against a bishop, with the
// kings close, a check that drives the king to the edge comes first.
// Against a black minor not near its king (a bishop far in its race, 255
// for none), a move after which the bishop gets near comes late, and the
// region test is left out (true then).  Near the end of the search (fewer
// than 17 plies) the region test is left out too.
bool ScoreLooseBlackMinor(const TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.nLoneQueenClass == 0)
        return false;
    const bool bNearTheEnd = node.m_shPliesLeft < 17;
    if (v.blackMinorSquare == NO_SQUARE)
        return bNearTheEnd;
    if (v.bBlackMinorUnattacked) {
        if (m.move.m_to == v.blackMinorSquare)
            m.bonusCount -= 7;
        else if (IsQueenPinWinningMinor(child, v.blackMinorSquare))
            m.bonusCount -= 5;
    }
    const bool bBishop = node.m_squares[v.blackMinorSquare] == BLACK_BISHOP;
    if (bBishop && v.kingsDistance < 4 && node.m_shPliesLeft >= 19 && DoesCheckForceKingToEdge(child))
        m.baseScore -= 2;
    if (bNearTheEnd)
        return true;
    if (v.bishopRaceNode < 8 || m.move.m_to == v.blackMinorSquare)
        return false;
    if (bBishop && m.bishopRaceValue < 5 && (!v.bQueenEndgameMode || m.whiteKingApproach >= v.whiteKingApproachNode))
        m.baseScore += 18;
    return true;
}

// A pawn check that breaks through whatever Black takes it with, where
// White has at most one minor piece besides its pawns.
void ScoreBreakthroughCheck(const TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (PieceKind(m.movedPiece) != KIND_PAWN || m.checkClass == 0 || node.m_nWhitePawns < 2 || v.bPawnPromotes)
        return;
    const int heavy = node.m_nWhiteRooks + node.m_nWhiteQueens, minors = node.m_nWhiteBishops + node.m_nWhiteKnights;
    if (heavy + minors > 1 || heavy > 0)
        return;
    if (DoesPawnBreakthroughSurviveCaptures(child, m.move.m_to))
        m.bonusCount -= m.checkClass + 2;
}

} // namespace

void ScoreSecondPassPatterns(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    ScorePassMode(v, m);
    ScoreBreakthroughCheck(node, child, v, m);
    ScoreBishopColour(node, m);
    ScorePassedPawnPairZone(node, m);
    ScoreGuardPawn(child, v, m);
    ScoreSinglePawn(node, child, v, m);
    ScoreQueenAgainstRunningPawn(node, child, v, m);
    if (!ScoreLooseBlackMinor(node, child, v, m))
        ScoreBlackKingRegion(child, v, m);
    ScoreTwoRooksAtEdge(node, child, m);
}
