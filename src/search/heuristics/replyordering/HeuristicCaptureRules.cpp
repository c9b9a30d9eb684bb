// The capture, promotion and king-move rules of the heuristic reply ordering.

#include "search/heuristics/replyordering/HeuristicRuleTerms.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "board/node/BoardGeometry.h"
#include "board/movegen/KingNeighbours.h"
#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/predicates/combined/CandidateAdders.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/BoardPredicates.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/combined/BlackMaterialTest.h"
#include "board/predicates/combined/BlackPawnRun.h"
#include "board/predicates/combined/PromotionStops.h"
#include "board/predicates/pawns/BlackPawnAssessment.h"
#include "board/predicates/scans/BlackOfficerThreats.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "board/predicates/reach/ImmediateGain.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/figures/KingForks.h"
#include "board/predicates/reach/KingLines.h"
#include "board/predicates/reach/OpenedLines.h"
#include "board/predicates/scans/KingZoneBearing.h"
#include "board/predicates/reach/MoveScoring.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "board/predicates/scans/PawnScans.h"
#include "search/heuristics/replyordering/BlackMaterialGains.h"
#include "board/predicates/figures/PieceWinsAndHistory.h"
#include "board/predicates/figures/ProfitableCaptures.h"
#include "board/predicates/figures/ReplyCaptureTests.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "board/predicates/reach/SafeCheckingMoves.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "board/predicates/figures/WhitePieceSafeMoves.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/heuristics/replyordering/BlackKingCentre.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSelection.h"
#include "search/heuristics/replyordering/PinGrading.h"
#include "search/heuristics/positiontest/LoneQueenChecks.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/replyordering/PromotionStopTests.h"
#include "search/heuristics/replyordering/WhitePieceLoss.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/SafeChecks.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/CheckingMoves.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/NodePawnTests.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/predicates/pawns/SecondRankPawnMove.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace heuristic_rules {

// Under SH_KEEPKINGWITHINEXTEDGE: a reply that shortens the black king's
// way to the centre, unless White takes back at once and undoes it.
void ScoreWayToCentre(TChessboard& node, TChessboard& child, TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (child.m_nWhiteRooks + child.m_nWhiteQueens != 0 || (node.m_kingFlags & KF_WRONG_BISHOP))
        return;
    const int q = BlackKingQuietStepsToCentre(child);
    int d = t.nBlackKingStepsToCentre - q;
    if (d > 0 && r.moverKind != KIND_KING) {
        uint8_t found[MAX_ATTACKERS + 2], defenders[MAX_ATTACKERS + 2];
        const int nWhite = GetWhitePiecesReachingSquare(child, r.toFile, r.toRank, found);
        int takers = 0;
        for (int i = 0; i < nWhite; ++i)
            takers += found[i] < 64 ? 1 : 0;
        const int nBlack = child.ListBlackPiecesAttackingSquareExt(r.toFile, r.toRank, defenders);
        const bool bOnlyKing = nBlack == 1 && child.m_squares[defenders[0] & 63] == BLACK_KING;
        const bool bKeep = takers == 0 || nBlack >= 2 || (nBlack == 1 && !bOnlyKing) || (bOnlyKing && takers < 2);
        for (int i = 0; !bKeep && i < nWhite && d > 0; ++i) {
            if (found[i] >= 64)
                continue;
            TChessboard& next = CopyToChildSlot(child);
            const bool bPromotes = next.m_squares[found[i]] == WHITE_PAWN && r.toRank == 7;
            TMove capture = PackMove(found[i], static_cast<uint8_t>(r.to), bPromotes ? KIND_QUEEN : 0);
            if (next.MakeWhiteMove(capture) && BlackKingCapturingStepsToCentre(next) >= t.nBlackKingStepsToCentre)
                d = 0;
        }
    }
    s.major -= (node.m_nodeFlags & NF_PRESELECTED) ? 2 * d : d;
    r.centreRuleHit = !(d == 0 && t.nBlackKingStepsToCentre == 6 && q == 6);
}

namespace {

// A capture of the white piece that had a black officer en prise, after
// which the officer stands safe: searched earlier, more so when the taken
// piece could not have been hit otherwise.
void ScoreRescueByCapture(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const TBoardSolveFields& fields = node.m_pContext->Fields();
    const bool bForcedMate = (node.m_specialHeuristics & SH_FINDFORCEDMATE) != 0;
    if (t.bShallow7 || (bForcedMate && (fields.m_bFFMCycleTwice || fields.m_bFFMInitialEdgePass ||
                                        (!SolveStateOf(node).m_bFFMAddCaptures && fields.m_nFFMKind <= 4))))
        return;
    const int p = FindBestCaptureTarget(node, r.to);
    if (p == 255 || p == r.from || PieceKind(node.m_squares[p]) < KIND_BISHOP)
        return;
    if (bForcedMate && fields.m_nFFMKind < 5 &&
        (!SolveStateOf(node).m_bFFMAddCaptures || SquareDistance(p, node.BlackKingSquare()) > 3))
        return;
    if (!IsSafeForBlack(child, p))
        return;
    const int q = node.m_lastMove.m_to;
    const int k = node.BlackKingSquare();
    // The officer stands on a line with its king that does not run through q.
    const auto& dir = geometry::g_Direction;
    const bool bOnKingLine = dir[p][k] != geometry::DIR_NONE;
    const bool bQOnLine = q == p || dir[p][q] == dir[p][k] || dir[q][p] == dir[p][k];
    // The officer could not take the mover back, or stands pinned to its
    // king off the mover's line, or the mover was covered.
    if (!node.CanPieceReach(q, p) || (bOnKingLine && !bQOnLine && IsPinnedToBlackKing(node, SquareFile(p), SquareRank(p))) ||
        CanWhiteTakeOn(node, q))
        s.major -= AdjustedRank(PieceKind(node.m_squares[p]), node, t.HasBlackPromoPawn());
    else
        s.minor -= 1;
}

// Under node flag 0x2 far from the leaves: a capture by a king kept on the
// edge, with room around it, that the white king's neighbourhood does not
// answer.
void ScoreEdgeKingCapture(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    auto onEdge = [](int sq) { return SquareFile(sq) == 0 || SquareFile(sq) == 7 || SquareRank(sq) == 0 || SquareRank(sq) == 7; };
    if (t.bShallow13 || !(node.m_nodeFlags & NF_PRESELECTED) || !onEdge(node.BlackKingSquare()) ||
        !onEdge(child.BlackKingSquare()) || (child.m_nWhiteRooks + child.m_nWhiteQueens > 0 && r.captureRank < 3))
        return;
    if (r.replyKingFlights > 2 && !TestWhiteKingNeighbourhoodForSquare(child, r.to))
        s.major -= 3;
}

// Captures, and a man stepping next to its king.
// A pawn taken on the sixth rank beside a white pawn on the seventh next to
// the black king, when the king had no flight before the reply and has one
// after: the taken pawn bore on the king's neighbourhood, so the capture
// may be what saves Black; it is tried earlier.
void ScorePawnTakenBesidePromotingPawn(TChessboard& node, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (r.toRank != 5 || t.bShallow7 || t.nBlackKingFlights != 0 || r.replyKingFlights <= 0)
        return;
    const int bk = node.BlackKingSquare();
    bool bBeside = false;
    for (const int f : {r.toFile - 1, r.toFile + 1}) {
        if (f < 0 || f > 7)
            continue;
        const int p = MakeSquare(f, 6);
        if (node.m_squares[p] == WHITE_PAWN) {
            bBeside = SquareDistance(p, bk) == 1;
            break;
        }
    }
    if (bBeside && DoesPieceBearOnBlackKing(node, r.toFile, r.toRank))
        s.major -= 1 + ((node.m_specialHeuristics & SH_FINDFORCEDMATE) ? 1 : 0) +
                   (t.nBlackMaterial > t.nWhiteMaterial ? 1 : 0);
}

} // namespace

void ScoreHeuristicCapture(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const uint32_t mask = node.m_specialHeuristics;
    s.major -= r.captureRank;
    ScoreRescueByCapture(node, child, r, t, s);
    bool bHeavyRules = false, bPromotionThreat = false;
    if (r.captureRank == 1) {
        if (r.toRank == 6) {
            reply_ordering::ScoreCaptureOfPromotingPawn(node, child, r.to, s);
        } else {
            // A pawn that would not have promoted safely anyway is little gain.
            if (!(node.m_nodeFlags & NF_PRESELECTED) &&
                (t.bShallow7 || !CanWhitePawnPromoteSafely(node, r.toFile, r.toRank)))
                s.minor += 3;
            ScorePawnTakenBesidePromotingPawn(node, r, t, s);
        }
        // Against bare pawns.
        if (t.nWhiteOfficers == 0 && !(!t.bShallow7 && node.m_nWhitePawns != 1 && CanWhiteTakeOn(child, r.to))) {
            if (t.whitePawnScan.square != NO_SQUARE && r.toRank == SquareRank(t.whitePawnScan.square))
                s.major -= 1;
            else
                s.minor -= 1;
        }
        // Taking a pawn that would have promoted safely comes earlier,
        // the less so when White takes the capturing officer back.
        if (!t.bShallow7 && CanWhitePawnPromoteSafely(node, r.toFile, r.toRank)) {
            if (r.moverKind == KIND_KING || r.moverKind == KIND_PAWN)
                s.minor -= 2;
            else
                s.minor -= CanWhiteTakeOn(child, r.to) ? 1 : 2;
        }
    } else if (r.captureRank == 2) {
        bPromotionThreat = true;
    } else {
        bHeavyRules = true;
        bPromotionThreat = true;
        if (mask & SH_FINDFORCEDMATE) {
            // Under the forced-mate switch: White's last queen or rook.
            if (r.capturedKind == KIND_QUEEN) {
                if (promotion_stop::FindPawnPromotingWithCheck(child) < 0) {
                    s.major -= 11;
                    bHeavyRules = false;
                }
            } else if (r.capturedKind == KIND_ROOK && node.m_nWhiteRooks + node.m_nWhiteQueens == 1) {
                if (promotion_stop::FindFreelyPromotingPawn(child) < 0) {
                    s.major -= node.m_nWhitePawns > 0 || node.m_nWhiteKnights + node.m_nWhiteBishops > 1 ? 7 : 11;
                    bHeavyRules = false;
                }
            }
        }
    }
    if (bHeavyRules) {
        // Heavy material.
        if (node.m_nWhiteRooks + node.m_nWhiteQueens == 1) {
            s.minor -= (mask & SH_FINDFORCEDMATE) ? 6 : 2;
            if (node.m_nWhitePawns == 0 && node.m_nWhiteKnights + node.m_nWhiteBishops <= 1)
                s.major -= 11;
        } else if (node.m_nBlackRooks + node.m_nBlackQueens > 0) {
            s.minor -= 2;
            // Black still ahead once White has made its best capture.
            if (KeepsLeadAfterBestImmediateGain(child, material::BlackValue(child) - material::WhiteValue(child)))
                s.major -= !t.bShallow7 && CanBlackPawnOnSecondRankMove(child) ? 3 : 2;
        }
    }
    if (bPromotionThreat) {
        // A promotion threat against the capture, and the surrounded king.
        int promotionTest = 255;
        if ((node.m_nodeFlags & NF_WHITE_MATERIAL_TESTED) ||
            ((mask & (SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED)) && t.nBlackOfficers > 3 &&
             BlackMaterialValue(node) > WhiteMaterialValue(node))) {
            promotionTest = promotion_stop::FindFreelyPromotingPawn(child) >= 0 ? 1 : 0;
            if (promotionTest == 0)
                s.major -= r.captureRank;
        }
        if ((mask & SH_ASSERTBLACKKINGSURROUNDED) && t.nWhiteOfficers <= 3 &&
            SquareDistance(r.to, node.BlackKingSquare()) <= 2 &&
            (promotionTest == 0 || (promotionTest == 255 && promotion_stop::FindFreelyPromotingPawn(child) < 0)))
            s.major -= 5;
    }
    ScoreEdgeKingCapture(node, child, r, t, s);
}

// A man steps next to its king from farther away: earlier near the leaves,
// behind in material, with the king short of flights, or with a check of
// White's that Black cannot take.
void ScoreStepBesideKing(TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (t.bShallow13 || material::BlackValue(child) < material::WhiteValue(child) || r.replyKingFlights < 2 ||
        HasUncapturableWhiteCheck(child))
        s.minor += 1;
}

// Promotions.
void ScoreHeuristicPromotion(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const uint32_t mask = node.m_specialHeuristics;
    s.minor -= 2;
    int hit = 255; // not looked at
    if (!t.bShallow13) {
        hit = AttackedByWhite(child, r.to) ? 1 : 0;
        if (hit && !AttackedByBlack(child, r.to)) {
            // The new piece is lost; a pawn White could not take before it
            // moved, now taken with a check Black cannot simply meet, loses
            // the promotion's weight.
            if (!CanWhiteTakeOn(node, r.from) && TestWhiteKingStepSquare(child, r.toFile, r.toRank))
                s.minor += 2;
            if (r.promotionKind == KIND_QUEEN)
                s.minor -= 1;
            return;
        }
    }
    const bool bHitCounts = hit == 1; // 255 compares as not above 0
    if (r.promotionKind == KIND_QUEEN) {
        reply_ordering::ScoreNewQueenAtStake(node, t.nWhiteOfficers, !bHitCounts, s);
    } else {
        s.major -= AdjustedRank(r.promotionKind, node, t.HasBlackPromoPawn());
        if ((mask & SH_DONTLETPROMOTEDFIGUREMOVE) && !bHitCounts)
            s.minor -= 2;
    }
    if (r.check && node.m_shPliesLeft >= 13 && CountWhiteKingFreeSquares(child) <= 2)
        s.minor -= 2;
}

namespace {

// How a king on k stands to the listed pawns, each weighed by its rank
// (8 on the second rank down to 1): the sum of the weighted distances
// beyond one step, the weight of the pawns next to it, and of those whose
// way down stays next to it.
struct TPawnSupport {
    int spread = 0, beside = 0, covered = 0;
};

TPawnSupport MeasurePawnSupport(const TSquareList& pawns, int k)
{
    constexpr int kWeight[8] = {0, 8, 4, 2, 2, 1, 1, 0};
    TPawnSupport m;
    for (int i = 0; i < pawns.m_nCount; ++i) {
        const int q = pawns.m_squares[i];
        const int w = kWeight[SquareRank(q)];
        const int d = SquareDistance(q, k);
        m.spread += (d - 1) * w;
        if (d != 1)
            continue;
        m.beside += w;
        if (q >= 8 && SquareDistance(q - 8, k) == 1)
            m.covered += q > 15 && SquareDistance(q - 16, k) == 1 ? 2 * w : w;
    }
    return m;
}

} // namespace

// A king move that comes closer to the pawn table's pawns (the blockaded
// ones count the more) is searched earlier; one that leaves them, later.
void ScoreKingPawnSupport(TChessboard& node, TChessboard& child, const TNodeTerms& t, TReplyScore& s)
{
    if (t.bShallow13 || !t.bBlackMaterialTest)
        return;
    const bool bBlackHeavy = node.m_nBlackRooks + node.m_nBlackQueens > 0;
    if (t.nBlackOfficers > 2 && bBlackHeavy && CountBlackMaterialNotAttacked(node) - node.m_nBlackPawns > 10)
        return;
    const int k0 = node.BlackKingSquare(), k1 = child.BlackKingSquare();
    const TPawnSupport b0 = MeasurePawnSupport(t.blackPawnsB, k0), b1 = MeasurePawnSupport(t.blackPawnsB, k1);
    s.minor += (b1.beside - b0.beside) / -2 + (b1.spread - b0.spread) / 4 - (b1.covered - b0.covered) / 2;
    if (t.blackPawnsB.m_nCount > 1 && CountSquaresNearBlackKing(child, t.blackPawnsB) > 1)
        s.major -= 2;
    const TPawnSupport a0 = MeasurePawnSupport(t.blackPawnsA, k0), a1 = MeasurePawnSupport(t.blackPawnsA, k1);
    const int scale = node.m_nWhiteRooks + node.m_nWhiteQueens > 0 ? 1 : 2;
    s.minor += (a1.spread - a0.spread) / (8 * scale) - (a1.covered - a0.covered) / (4 * scale) - (a1.beside - a0.beside) / (4 * scale);
}

// A reply by a man other than the king after which a blockaded pawn of the
// table can advance freely is searched earlier, unless it checks.
void ScoreFreedBlockadedPawn(TChessboard& child, const TNodeTerms& t, TReplyScore& s)
{
    static_assert(offsetof(TSquareList, m_nCount) == TSquareList::CAPACITY, "the pawn record is the list's layout");
    if (HasBlackPawnWithFreeAdvance(child, reinterpret_cast<const uint8_t*>(&t.blackPawnsB)))
        s.minor -= 1;
}

namespace {

// Looking for a forced mate: a king move is searched later the more safe
// checks White has after it (and the better White's captures among them),
// earlier when White has none; a White pawn advance puts it one later.
void ScoreForcedMateChecks(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const int base = s.major - (CountWhitePiecesNextToBlackKing(child) >= 514 ? 1 : 0);
    if (!r.check) {
        TMove checks[MOVE_LIST_SIZE];
        const int n = FilterLegalWhiteMoves(child, checks, GenerateWhiteCheckingMoves(child, checks));
        TMove safe[MOVE_LIST_SIZE];
        const int k = FilterSafeCheckingMoves(child, checks, n, safe);
        if (k > 0 && (k > 1 || node.m_nWhiteQueens > 0 || TryMoveAndCountFlightSquares(child, safe[0]) < 4)) {
            const bool bHeavy = child.m_nWhiteRooks + child.m_nWhiteQueens > 0;
            s.major = base + (bHeavy || t.nBlackKingFlights >= r.replyKingFlights ? k : k / 2);
            s.major += RateWhiteCapturesInList(child, safe, k, t.HasBlackPromoPawn());
        } else {
            s.major = base - (CanWhitePawnGiveCheck(child) ? 1 : 3);
        }
    } else {
        s.major = base + CountSafeCheckingMoves(child);
    }
    TMove advances[MOVE_LIST_SIZE];
    if (GenerateWhitePawnAdvances(child, 0, advances) > 0)
        s.major += 1;
}

} // namespace

// White's one pawn without rooks or queens, where the node says Black's king
// stands bare: the king's way to that pawn decides its moves.
bool IsLoneWhitePawnEnding(const TChessboard& node)
{
    return (node.m_nodeFlags & NF_BLACK_BARE_KING) && node.m_nWhitePawns == 1 &&
           node.m_nWhiteRooks + node.m_nWhiteQueens == 0;
}

// King moves.  Answers the edge-class term added to the bonus (0 when none).
int ScoreKingMove(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    int nEdgeTerm = 0;
    const uint32_t mask = node.m_specialHeuristics;
    const int pf = node.m_blackKingFile, pr = node.m_blackKingRank;
    const int cf = child.m_blackKingFile, cr = child.m_blackKingRank;
    s.major += reply_ordering::LastWhitePawnTerm(child, t.lastWhitePawn);
    if (mask & SH_KEEPKINGONTHEEDGE) {
        if (child.BlackKingEdgeDistance() != 0)
            s.minor -= 4 + kEdgeDistance[pr] + kEdgeDistance[pf];
    } else if (mask & SH_KEEPKINGWITHINEXTEDGE) {
        if (std::min(kEdgeDistance[pf], kEdgeDistance[pr]) < std::min(kEdgeDistance[cf], kEdgeDistance[cr]))
            s.minor -= 2 + kEdgeDistance[pf] + kEdgeDistance[pr];
    }
    if ((mask & SH_ASSERTBLACKKINGSURROUNDED) && !t.bShallow7 &&
        (r.replyKingFlights >= t.nBlackKingFlights || (!r.capturedKind && !r.check)))
        s.minor += 2 * (t.nBlackKingFlights - r.replyKingFlights);
    if (IsLoneWhitePawnEnding(node)) {
        int w = 0;
        while (w < 64 && node.m_squares[w] != WHITE_PAWN)
            ++w;
        if (r.to == w) {
            s.major -= node.m_nWhiteKnights + node.m_nWhiteBishops < 2 ? 3 : 1;
        } else {
            auto distances = [w](int x, int& a, int& b) {
                a = std::abs(SquareRank(x) - SquareRank(w) - 1);
                b = std::abs(SquareFile(x) - SquareFile(w));
            };
            int a, b;
            distances(r.to, a, b);
            const int dTo = std::max(a, b) + a + b;
            distances(r.from, a, b);
            const int dFrom = 2 * std::max(a, b) + std::min(a, b);
            s.minor += dTo - dFrom;
        }
    } else {
        // The king's edge class, against the node's.
        const int d = child.BlackKingEdgeDistance();
        const bool corner = (cf == 0 || cf == 7) && (cr == 0 || cr == 7);
        int fN;
        // With the pawn lists, a king step that keeps more flights than the
        // kings' distance and White's officers allow changes no class.
        const int nFlightLimit =
            SquareDistance(child.BlackKingSquare(), child.WhiteKingSquare()) > 3 || WhiteOfficers(child) <= 1 ? 1 : 2;
        if (node.m_nodeFlags & NF_BLACK_KING_NOT_HEMMED) {
            fN = (d > 0 ? 1 - d : corner ? 3 : 1) - t.nKingZoneLimit;
        } else if (t.bBlackPawnData && (t.bShallow7 || r.replyKingFlights > nFlightLimit)) {
            fN = 0;
        } else if (node.m_nodeFlags & NF_PRESELECTED) {
            const int c = d > 0 ? 1 - d : corner ? 20 : 12;
            if (c == t.nKingZoneLimit) {
                fN = 0;
                if (d == 0 && node.m_nWhiteRooks + node.m_nWhiteQueens < 2)
                    s.major -= 2;
            } else {
                fN = c - t.nKingZoneLimit;
                fN += 8 * Sign(fN / 4);
                if (fN > 0 && r.captureRank >= 2)
                    fN = 0;
            }
        } else {
            fN = (d > 0 ? 1 - d : corner ? 8 : 4) - t.nKingZoneLimit;
        }
        const bool offEdge = r.toFile >= 1 && r.toFile <= 6 && r.to >= 9 && r.to <= 54;
        if (!((mask & SH_ASSERTBLACKKINGSURROUNDED) && fN >= 0 && offEdge)) {
            s.minor += fN;
            nEdgeTerm = fN;
        }
    }
    // A king step with room to spare that brings a free capture within reach
    // (the node's answer is only known far from the leaves).
    if (!t.bShallow13 && t.nBlackKingFlights > 2 && r.replyKingFlights > 2 && !t.bBlackKingCanCaptureNearWhiteKing &&
        CanBlackKingCaptureNextToWhiteKing(child))
        s.minor -= 1;
    // Near the leaves both flight counts are left at 0, and so is the term.
    if (t.nPassByte == PASS_FINAL)
        s.minor += (r.replyKingFlights - t.nBlackKingFlights) / -2;
    // Saving the queen or rook: a king move after which White has no check
    // Black cannot take comes first.
    if ((mask & SH_SAVEQUEENROOK) && !TestWhiteMovesRecursively(child)) {
        if (child.m_nBlackQueens == 0)
            s.minor -= 3;
        else
            s.major -= 2;
    }
    if (mask & SH_FINDFORCEDMATE)
        ScoreForcedMateChecks(node, child, r, t, s);
    return nEdgeTerm;
}

} // namespace heuristic_rules
