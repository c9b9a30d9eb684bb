// The pawn-ending tests of the analysis pass: how a move changes the
// weakness of Black's pawns against the node's, the white king's stop of a
// pawn beside it, a lone rook against pawns by the files and ranks of the
// kings, and three small king patterns.

#include "search/heuristics/preselection/SecondPass.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardTables.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/predicates/figures/BlackCounterplay.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/preselection/SecondPassPawnRuns.h"
#include "search/heuristics/preselection/SecondPassPawnStops.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "board/predicates/scans/KingZoneTests.h"
#include "board/movegen/AttackTests.h"

namespace {

bool HasSquareBelowRank(const TSquareList& list, int rank)
{
    for (int i = 0; i < list.m_nCount; ++i)
        if (SquareRank(list.m_squares[i]) < rank)
            return true;
    return false;
}

} // namespace

void ScoreLoneRookAgainstPawns(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int F = v.rookStopFile, R1 = MakeSquare(F, 0);
    const int from = m.move.m_from, to = m.move.m_to, tf = SquareFile(to), tr = SquareRank(to);
    const int wkf = node.m_whiteKingFile, wkr = node.m_whiteKingRank;
    const int bkf = node.m_blackKingFile, bkr = node.m_blackKingRank;
    const int cwkf = child.m_whiteKingFile, cwkr = child.m_whiteKingRank;
    const bool bQuiet = m.capturedPiece == 0;
    const bool bKing = m.movedPiece == WHITE_KING, bRook = m.movedPiece == WHITE_ROOK;
    const bool bChildRook = child.m_squares[R1] == WHITE_ROOK, bNodeRook = node.m_squares[R1] == WHITE_ROOK;
    const bool bBesideF = std::abs(bkf - F) == 1;
    // The black king one file from F on the to-file, or on F two ranks above
    // the to-square: the king's step lets it through.
    const bool bLetsThrough = bKing && ((bBesideF && bkf == tf) || (bkf == F && tr == bkr - 2));

    if (bQuiet && wkr == 3 && wkf == F) {
        if (!bChildRook) {
            if (bkr == 5 && bBesideF && cwkf == F)
                m.bonusCount -= 5;
        } else if (bkr == 5 && std::abs(bkf - F) <= 1 && bkf == cwkf) {
            m.bonusCount -= 5;
            if (cwkr != 3) {
                m.bonusCount += 2;
                if (bKing && to == from - 8)
                    m.bonusCount += 4;
            }
        } else if ((bkr == 6 || bkr == 7) && bLetsThrough) {
            m.bonusCount -= 5;
        }
    } else if (bQuiet && wkr == 4 && bkr == 7) {
        if (!bChildRook || wkf != F) {
            if (cwkr == 3 && cwkf != F)
                m.bonusCount -= 5;
        } else if (bLetsThrough) {
            m.bonusCount -= 5;
        }
    } else if (bQuiet && wkr == 2 && cwkr != 1) {
        if (wkf == F) {
            if (bkf == F) {
                if (bkr == 4 && bRook && to == R1)
                    m.bonusCount += HasBlackSafePawnMove(child) ? 1 : -5;
                else if (bkr == 5 && bChildRook && bKing && to == MakeSquare(F, 3))
                    m.bonusCount -= 5;
            } else if ((bkr == 4 || bkr == 5) && bBesideF && bChildRook && bKing && tf == bkf && tr < 3) {
                m.bonusCount -= 5;
            }
        } else if (cwkf == F && bBesideF && !bChildRook) {
            m.bonusCount -= cwkr == bkr - 2 ? 12 : 5;
        }
    } else if (bQuiet && wkr == 2 && (bkr == 3 || bkr == 4)) {
        m.bonusCount += 5;
    }

    // The kings against the file: approach, then the edge, file or rook rule.
    enum class TNext { None, Edge, File, Rook } next = TNext::None;
    if (std::abs(F - bkf) <= 1 && (cwkf == F || cwkf == bkf) && cwkr >= 2) {
        if (cwkr == wkr - 1) {
            m.bonusCount += 1;
            next = TNext::Edge;
        } else if (bkr >= wkr + 3 && (wkr >= 4 || wkf != F)) {
            next = TNext::Edge;
        } else {
            if (!bNodeRook || F == bkf)
                m.bonusCount -= 2;
            if (cwkf != F) {
                next = TNext::Edge;
            } else {
                if (cwkf == child.m_blackKingFile)
                    m.bonusCount -= 2;
                if (F != bkf) {
                    next = TNext::File;
                } else {
                    if (bkr == cwkr + 2 && bRook && from != R1 && to != R1)
                        m.bonusCount += 3;
                    next = TNext::Rook;
                }
            }
        }
    }
    if (next == TNext::Edge)
        next = F == bkf ? TNext::Rook : TNext::File;
    if (next == TNext::File && bkf == wkf && bRook && to == R1 && (wkr > bkr - 3 || (wkr < 4 && wkf == F)))
        m.bonusCount -= 3;
    if (next == TNext::Rook && bNodeRook && bQuiet && bRook && from == R1)
        m.bonusCount += 2;

    if (bkr < cwkr + 4 || (cwkr < 4 && cwkf == F)) {
        const int d = std::abs(cwkf - bkf);
        if (bQuiet)
            m.baseScore += 4 * d;
        else if (tr >= 2 && HasWhitePawnBelow(node, tf, tr))
            m.baseScore += d;
        else
            m.baseScore += 2 * d;
    }
}

bool IsFileBelowEmpty(const TChessboard& board, int s)
{
    for (int q = s - 8; q >= 0; q -= 8)
        if (board.m_squares[q] != EMPTY)
            return false;
    return true;
}

void ScorePawnEnding(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    if (v.nPawnRaceClass == 0)
        return;
    if (child.m_nBlackPawns == 0) {
        m.bonusCount -= 4;
        return;
    }
    const int from = m.move.m_from, to = m.move.m_to, tr = SquareRank(to);
    const bool bQuiet = m.capturedPiece == 0, bKing = m.movedPiece == WHITE_KING;
    const bool bPawnTaken = m.capturedPiece == BLACK_PAWN;
    const TBlackPawnWeakness& n = v.pawnWeakness;
    TBlackPawnWeakness c;
    const bool bList = v.watchedPawnsB.m_nCount != 0 && node.m_nWhiteQueens > 0;
    int r = AnalyseBlackPawnWeakness(child, c, bList ? &v.watchedPawns : nullptr);

    // The white king steps beside a pawn the officer alone could stop: now
    // it stops it, so that pawn no longer counts as attacked and winnable.
    if (bKing)
        for (int i = 0; i < v.blackPawnsToStop.m_nCount; ++i) {
            const int s = v.blackPawnsToStop.m_squares[i];
            if (SquareDistance(s, to) != 1 || v.pawnStopTable[s] == 0 ||
                !CanWhitePieceStopPawn(child, s, FindFirstWhiteOfficer(node), 2))
                continue;
            c.attacked -= 1;
            c.winnable -= 1;
            c.nearestLoose = std::max(c.nearestLoose, n.nearestLoose);
            c.nearestUnprotected = std::max(c.nearestUnprotected, n.nearestUnprotected);
            r -= 1;
            break;
        }

    const int diff = child.m_nBlackPawns - node.m_nBlackPawns;
    int rn = v.pawnWeaknessTotal, c2n = n.winnable;
    if (diff + v.pawnWeaknessTotal >= 4)
        rn = 3 - diff;
    if (diff + n.winnable >= 3)
        c2n = 2 - diff;
    if (c.winnable >= 3)
        c.winnable = 2;
    const int rc = std::min(r, 3);

    int t = 0, a = 0;
    const bool bWatchedCapture =
        !bQuiet && ((to < 40 && (v.watchedPawnsA.Holds(static_cast<uint8_t>(to)) || v.watchedPawnsB.Holds(static_cast<uint8_t>(to)))) || to < 16);
    if (bWatchedCapture) {
        t = 4 * diff;
        if (m.checkClass == 0 && IsFileBelowEmpty(node, to) && !IsFileBelowCoveredByWhite(node, to))
            t -= HasSquareBelowRank(v.watchedPawns, tr) ? 1 : 2;
    } else if (node.WhiteKingSquare() == to - 8 &&
               (HasSquareBelowRank(v.watchedPawnsB, tr) || HasSquareBelowRank(v.watchedPawnsA, tr))) {
        a = 6 * diff;
    } else {
        t = 3 * diff;
    }

    const int B = a + 8 * diff + 5 * c2n + 3 * rn - 5 * c.winnable - 3 * rc;
    int W;
    if (bQuiet) {
        W = B + 2 * (c.nearestLoose - n.nearestLoose) + (c.nearestUnprotected - n.nearestUnprotected);
    } else {
        const int d = SquareDistance(to, node.WhiteKingSquare());
        W = d == n.nearestLoose ? B : B + 2 * (c.nearestLoose - n.nearestLoose);
        if (d != n.nearestUnprotected)
            W += c.nearestUnprotected - n.nearestUnprotected;
    }
    int V = W;
    if (v.rookStopFile == 0) {
        const int u = bPawnTaken && to < 24 && v.watchedPawns.Holds(static_cast<uint8_t>(to)) ? 11 : 0;
        V += 2 * n.winnableLow + 8 * n.undefendable + n.attackedLow - 2 * c.winnableLow - 8 * c.undefendable -
             c.attackedLow - u;
    }
    int z = 0;
    if (v.nWhiteOfficers == 1 && child.m_nBlackPawns >= 2 && CanStopTwoBlackPawns(child, v.blackPawnsToStop))
        z = 1;
    else if (v.bStopsTwoPawns && bPawnTaken)
        z = 1;
    m.bonusCount += 4 * (v.bStopsTwoPawns ? 1 : 0) + t - 4 * z;
    m.baseScore += V;

    if (v.rookStopFile != 0)
        ScoreLoneRookAgainstPawns(node, child, v, m);
    if (IsWhiteOfficerEnPrise(child))
        m.bonusCount += 5;
    // The king that takes a pawn between two unguarded black pawns of a file
    // sets the sweeping rook's trap.
    if ((node.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && node.m_nWhiteRooks > 0 && bKing && bPawnTaken &&
        to >= 8 && to < 56 && child.m_squares[to - 8] == BLACK_PAWN && child.m_squares[to + 8] == BLACK_PAWN &&
        !IsSquareAttackedByBlack(child, SquareFile(to - 8), SquareRank(to - 8)) &&
        !IsSquareAttackedByBlack(child, SquareFile(to + 8), SquareRank(to + 8)))
        m.bonusCount += 3;
    // A king step sideways behind a black pawn chain White holds from below.
    const int ff = SquareFile(from), tf = SquareFile(to);
    const int g = tf + (tf - ff);
    if (bKing && bQuiet && tr >= 2 && tf != ff && g >= 0 && g < 8 &&
        child.m_squares[MakeSquare(g, tr - 1)] == BLACK_PAWN && child.m_squares[MakeSquare(ff, tr)] == BLACK_PAWN &&
        !IsSquareAttackedByBlack(node, ff, tr) && DoesWhiteHoldSquareInArea(child, g, g, tr - 2))
        m.bonusCount += 1;
}
