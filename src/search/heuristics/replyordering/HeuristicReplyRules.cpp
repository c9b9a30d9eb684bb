// The scoring rules of the heuristic reply ordering.  They run in a fixed
// order over one reply: checks, the special heuristics' switches, captures,
// promotions and king moves, pawn moves, piece moves, the closing rules.
// A rule that would need a service the engine does not have yet adds
// nothing: the rules only order, so a missing term costs time, never an
// answer.

#include "search/heuristics/replyordering/HeuristicReplyRules.h"
#include "search/heuristics/replyordering/HeuristicRuleTerms.h"
#include <algorithm>
#include <array>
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
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/movegen/AttackTests.h"

namespace heuristic_rules {

namespace {

bool NoHeavyPieces(const TChessboard& b)
{
    return b.m_nWhiteQueens + b.m_nBlackQueens + b.m_nWhiteRooks + b.m_nBlackRooks == 0;
}

int FlightsWithKingLifted(TChessboard& b)
{
    board_scratch::TLiftedMan lifted(b, b.BlackKingSquare());
    return CountBlackKingFlightSquares(b);
}

// A promotion of the black pawn on p to q, that White cannot take back.
// White cannot be in check at a Black node, so its king and its other men
// are asked as on White's move (no en-passant capture reaches the first rank).
bool IsUnanswerablePromotion(TChessboard& node, int p, int q)
{
    return !IsSquarePinnedToBlackKing(node, p) && !CanWhiteTakeOn(node, q);
}

// The black pawn on the third rank, Black not in check, that runs through:
// beside a white king on the first rank, both squares ahead covered by
// Black and out of White's reach but for the king; or a step or capture
// that leaves White, the square not attacked, without a move.
int FindThirdRankPromotionPawn(TChessboard& node)
{
    const int wk = node.WhiteKingSquare();
    for (int p = 16; p < 24; ++p) {
        if (node.m_squares[p] != BLACK_PAWN)
            continue;
        const int f = SquareFile(p);
        if (SquareRank(wk) == 0 && std::abs(SquareFile(wk) - f) == 1 &&
            (!IsSquarePinnedToBlackKing(node, p) || node.m_blackKingFile == f)) {
            board_scratch::TLiftedMan lifted(node, p);
            uint8_t takers[MAX_ATTACKERS + 2];
            bool bHeld = true;
            for (const int q : {p - 8, p - 16})
                bHeld = bHeld && AttackedByBlack(node, q) &&
                        ListWhitePiecesReachingSquareForOrdering(node, SquareFile(q), SquareRank(q), takers) == 0;
            if (bHeld)
                return p;
        }
        for (const int q : {p - 9, p - 8, p - 7}) {
            if ((q == p - 9 && f == 0) || (q == p - 7 && f == 7))
                continue;
            if (q == p - 8 ? node.m_squares[q] != EMPTY || node.m_squares[q - 8] != EMPTY : !IsWhitePiece(node.m_squares[q]))
                continue;
            TChessboard& child = CopyToChildSlot(node);
            TMove move = PackMove(p, q);
            if (child.MakeBlackMove(move, false) == BLACK_MOVE_MADE && !AttackedByWhite(child, q) &&
                !CanWhiteCoverSquareInOneMove(child, SquareFile(q), SquareRank(q)) && !HasWhiteLegalMove(child))
                return p;
        }
    }
    return 255;
}

// The black pawn that promotes at once without being taken back (the first
// from a1 on), else, without such a pawn on the second rank, the pawn of
// the low ranks that runs through; 255 none.
int FindBlackPromotionPawn(TChessboard& node)
{
    const int checker = node.m_blackKingChecker;
    if (checker == NO_CHECK || (checker != DOUBLE_CHECK && checker < 8)) {
        for (int p = 8; p < 16; ++p) {
            if (node.m_squares[p] != BLACK_PAWN)
                continue;
            const int f = SquareFile(p);
            if (checker == NO_CHECK && node.m_squares[p - 8] == EMPTY && IsUnanswerablePromotion(node, p, p - 8))
                return p;
            for (const int q : {p - 9, p - 7}) {
                if ((q == p - 9 && f == 0) || (q == p - 7 && f == 7) || !IsWhitePiece(node.m_squares[q]))
                    continue;
                if (checker != NO_CHECK && q != checker)
                    continue;
                if (IsUnanswerablePromotion(node, p, q))
                    return p;
            }
        }
    }
    if (checker != NO_CHECK)
        return FindBlackPawnOnLowRanks(node);
    return node.m_shPliesLeft > 1 ? FindThirdRankPromotionPawn(node) : 255;
}


} // namespace

namespace {

// For a square a and the square p of a line piece: the directions (a bit
// each) along which a ray from p passes next to a or through it, along a
// rook's lines and along a bishop's.  The ordering asks it of every line
// piece's reply, twice: a table read instead of the geometry each time.
struct TNearRays {
    uint8_t rook = 0, bishop = 0;
};

constexpr std::array<std::array<TNearRays, 64>, 64> BuildNearRays()
{
    // The direction of the step (file, rank), each -1, 0 or 1.
    constexpr int8_t kDirectionOfStep[3][3] = {
        {geometry::DIR_DOWN_LEFT, geometry::DIR_LEFT, geometry::DIR_UP_LEFT},
        {geometry::DIR_DOWN, geometry::DIR_NONE, geometry::DIR_UP},
        {geometry::DIR_DOWN_RIGHT, geometry::DIR_RIGHT, geometry::DIR_UP_RIGHT},
    };
    const auto magnitude = [](int x) { return x < 0 ? -x : x; };
    const auto bit = [&](int sf, int sr) { return static_cast<uint8_t>(1u << kDirectionOfStep[sf + 1][sr + 1]); };
    std::array<std::array<TNearRays, 64>, 64> t{};
    for (int a = 0; a < 64; ++a)
        for (int p = 0; p < 64; ++p) {
            const int df = (a & 7) - (p & 7), dr = (a >> 3) - (p >> 3);
            TNearRays& rays = t[a][p];
            if (magnitude(df) <= 1 && dr != 0)
                rays.rook |= bit(0, Sign(dr));
            if (magnitude(dr) <= 1 && df != 0)
                rays.rook |= bit(Sign(df), 0);
            if (magnitude(df - dr) <= 2) {
                const int sf = df ? Sign(df) : Sign(dr), sr = dr ? Sign(dr) : Sign(df);
                if (sf && sr)
                    rays.bishop |= bit(sf, sr);
            }
            if (magnitude(df + dr) <= 2) {
                const int sf = df ? Sign(df) : -Sign(dr), sr = dr ? Sign(dr) : -Sign(df);
                if (sf && sr)
                    rays.bishop |= bit(sf, sr);
            }
        }
    return t;
}

constexpr std::array<std::array<TNearRays, 64>, 64> kNearRays = BuildNearRays();

} // namespace

int CountLineSquaresNearSquare(const TChessboard& b, int a, int p)
{
    const TPieceCode piece = b.m_squares[p];
    // The rays that pass next to a: most squares have none, and then the
    // board is not read at all.
    const TNearRays& near = kNearRays[a][p];
    unsigned dirs = ((piece & KIND_ROOK) ? near.rook : 0u) | ((piece & KIND_BISHOP) ? near.bishop : 0u);
    if (dirs == 0)
        return 0;
    // The squares next to a and a itself, met on the ray up to its first man.
    const uint64_t zone = king_neighbours::kKingStepSets[a] | uint64_t{1} << a;
    const uint64_t occupied = geometry::OccupiedSquares(b.m_squares);
    uint64_t seen = 0;
    for (; dirs; dirs &= dirs - 1) {
        const int d = std::countr_zero(dirs);
        uint64_t ray = geometry::g_RayMask[p][d];
        const int first = geometry::FirstOnRay(occupied, p, d);
        if (first >= 0)
            ray &= ~geometry::g_RayMask[first][d];
        seen |= ray & zone;
    }
    return seen ? geometry::CountBits(seen) : 0;
}

int AdjustedRank(int kind, const TChessboard& node, bool bBlackPromoPawn)
{
    const int rank = RankOf(kind);
    return rank == 2 && NoHeavyPieces(node) && !bBlackPromoPawn ? 3 : rank;
}

namespace {

// How White could take Black's lone officer on the square: 0 not at all,
// 1 only in exchange for a piece, 2 for free.
int ClassifyLoneOfficerCapture(TChessboard& node, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    uint8_t found[MAX_ATTACKERS + 2];
    const int n = GetWhitePiecesReachingSquare(node, f, r, found);
    int attackers = 0;
    for (int i = 0; i < n; ++i)
        attackers += found[i] < 64 && found[i] != wk ? 1 : 0;
    uint8_t covers[4];
    const bool bDefended = node.FindBlackPieceReachingSquare(f, r, covers);
    const bool bKingDefends = SquareDistance(bk, square) == 1;
    if (attackers == 0)
        return SquareDistance(wk, square) == 1 && !bDefended && !bKingDefends ? 2 : 0;
    if (bDefended)
        return 1;
    if (!bKingDefends)
        return 2;
    uint8_t all[MAX_ATTACKERS + 2];
    return node.ListWhitePiecesAttackingSquareExt(f, r, all) >= 2 ? 2 : 1;
}

} // namespace

void SetUpNodeTerms(TChessboard& node, TNodeTerms& t)
{
    // Inside a depth-range search or a preselection's sub-search the node is
    // treated as near the leaves.
    const TSolveState& st = SolveStateOf(node);
    const bool bInSearch = st.m_nDepthRangeNesting != 0 || st.m_nPreselectionNesting != 0;
    t.bShallow7 = node.m_shPliesLeft <= 7 || bInSearch;
    t.bShallow13 = node.m_shPliesLeft <= 13 || bInSearch;
    t.nWhiteOfficers = WhiteOfficers(node);
    t.nBlackOfficers = node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens;
    t.sqBlackPromoPawn = t.bShallow7 ? 255 : FindBlackPromotionPawn(node);
    t.nBlackKingFlights = t.bShallow7 ? 0 : FlightsWithKingLifted(node);
    t.bExhaustive = node.m_pProblem && node.m_pProblem->m_bSafeMode;
    t.nBlackKingStepsToCentre =
        !t.bShallow13 && (node.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) ? BlackKingCapturingStepsToCentre(node) : 6;
    t.bBlackKingCanCaptureNearWhiteKing = !t.bShallow13 && CanBlackKingCaptureNextToWhiteKing(node);
    t.sqThreatenedBlackPiece = 255;
    if (!t.bShallow13 && t.nBlackOfficers >= 2 && !t.HasBlackPromoPawn() && t.nBlackKingFlights >= 4) {
        // Queens are looked at before rooks, and both before the minor
        // pieces: a hanging minor piece means no queen or rook hangs, and
        // it is left to the rules of an attacked officer's escape.
        const uint8_t q = FindHangingBlackPiece(node);
        if (q != NO_SQUARE && (PieceKind(node.m_squares[q]) == KIND_QUEEN || PieceKind(node.m_squares[q]) == KIND_ROOK))
            t.sqThreatenedBlackPiece = q;
    }
    t.nAttackedBlackPieces = node.m_shPliesLeft > 33
                                 ? CollectAttackedBlackPieces(node, t.attackedBlackSquares, t.attackedBlackFlags)
                                 : 0;
    t.sqLoneBlackOfficer = 255;
    t.nLoneOfficerCapture = 0;
    if (!t.bShallow13 && t.nBlackOfficers == 1 && !t.HasBlackPromoPawn()) {
        for (int sq = 0; sq < 64 && t.sqLoneBlackOfficer == 255; ++sq)
            if (IsBlackPiece(node.m_squares[sq]) && PieceKind(node.m_squares[sq]) >= KIND_BISHOP)
                t.sqLoneBlackOfficer = sq;
        if (t.sqLoneBlackOfficer != 255)
            t.nLoneOfficerCapture = ClassifyLoneOfficerCapture(node, t.sqLoneBlackOfficer);
    }
    t.nLoneWhiteOfficerGains = CollectLoneWhiteOfficerGains(node, t, t.loneWhiteOfficerGains);
    // The material test is read far from the leaves, and nearer only to
    // weigh the pawn lists: without a list it is not asked there.
    t.bBlackMaterialTest = !t.bShallow13 && IsBlackMaterialTestMet(node);
    // The black pawns that matter: with their tags far from the leaves
    // against at most two white officers, else the plain lists (which the
    // pawn-move rules read near the leaves too).
    t.bPawnDataEx = false;
    t.blackPawnsA.m_nCount = 0;
    t.blackPawnsB.m_nCount = 0;
    if (!t.bShallow7 && !(node.m_specialHeuristics & SH_FINDFORCEDMATE)) {
        if (t.bShallow13 || t.nWhiteOfficers > 2) {
            CollectBlackPawnData(node, t.blackPawnsA, t.blackPawnsB);
        } else {
            CollectBlackPawnDataEx(node, t.blackPawnsA, t.blackPawnValuesA, t.blackPawnsB);
            t.bPawnDataEx = true;
            if (t.bBlackMaterialTest)
                for (int i = 0; i < t.blackPawnsA.m_nCount; ++i)
                    if (t.blackPawnValuesA[i] == 1)
                        t.blackPawnValuesA[i] = 0;
        }
    }
    const bool bPawnLists = t.blackPawnsA.m_nCount != 0 || t.blackPawnsB.m_nCount != 0;
    if (t.bShallow13 && bPawnLists)
        t.bBlackMaterialTest = IsBlackMaterialTestMet(node);
    t.bBlackPawnData = bPawnLists && t.bBlackMaterialTest;
}

void StartPass(TChessboard& node, TNodeTerms& t)
{
    t.whitePawnScan = reply_ordering::ScanLeadingWhitePawn(node, t.nWhiteOfficers);
    t.nKingZoneLimit = reply_ordering::KingEdgeValue(node, node.m_nodeFlags);
    t.nWhiteHeavyMinor = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops;
    t.nWhiteMaterial = material::WhiteValue(node);
    t.nBlackMaterial = material::BlackValue(node);
    t.bBlackMaterialRich = (node.m_nodeFlags & NF_WHITE_MATERIAL_TESTED) || t.nBlackMaterial >= 2 * t.nWhiteMaterial - 2;
    t.lastWhitePawn = reply_ordering::FindLastWhitePawn(node);
    const int anchor = FindDiagonalKeySquare(node);
    t.sqDiagonalAnchor = anchor < 0 ? 255 : anchor;
    t.nPassByte = node.m_passState;
    t.bQuietPass = false;
    t.bRecursiveReplyTest = !t.bShallow7 && HasUncapturableBlackCheck(node);
    t.sqWhitePromoPawn = promotion_stop::FindFreelyPromotingPawn(node);
    std::fill(std::begin(t.nodeFreeLines), std::end(t.nodeFreeLines), int8_t{-1});
    std::fill(std::begin(t.nodeFreeDiagonals), std::end(t.nodeFreeDiagonals), int8_t{-1});
    std::fill(std::begin(t.nodeKingLines), std::end(t.nodeKingLines), int8_t{-1});
    std::fill(std::begin(t.nodeHeldPinTaken), std::end(t.nodeHeldPinTaken), int8_t{-1});
}

void ScoreReply(TChessboard& node, TChessboard& child, const TMove& reply, int nReplyKingFlights, const TNodeTerms& t,
                TReplyScore& s, int nHeuristicDelta)
{
    TReply r;
    r.heuristicDelta = nHeuristicDelta;
    r.from = reply.m_from;
    r.to = reply.m_to;
    r.fromFile = SquareFile(r.from);
    r.fromRank = SquareRank(r.from);
    r.toFile = SquareFile(r.to);
    r.toRank = SquareRank(r.to);
    r.mover = node.m_squares[r.from];
    r.moverKind = PieceKind(r.mover);
    r.capturedKind = r.from != r.to ? PieceKind(node.m_squares[r.to]) : 0;
    r.captureRank = AdjustedRank(r.capturedKind, node, false);
    r.promotionKind = reply.PromotionKind();
    r.check = child.m_whiteKingChecker != NO_CHECK;
    r.replyKingFlights = nReplyKingFlights;

    // The rules run in their order over the reply; a rule whose entry
    // condition fails adds nothing, so that condition is asked here, where
    // it costs a compare instead of a call (most replies meet most rules'
    // conditions nowhere near the leaves, or not at all).
    // Threats and rescues far from the leaves, then checks.
    if (!t.bShallow7) {
        ScoreNetAroundWhiteKing(node, child, r, t, s);
        ScorePromotionPawn(node, child, r, t, s);
        ScoreOfficerEscape(node, child, r, t, s);
    }
    if (r.check)
        r.discoveredCheck = reply_ordering::ScoreCheckingReply(
            node, child, reply,
            reply_ordering::TCheckTerms{t.bSecondPass, t.nWhiteOfficers, NoHeavyPieces(node), t.HasBlackPromoPawn()}, s);
    if (!r.check && !t.bShallow7)
        ScoreQuietReply(node, child, r, t, s);
    if (r.check && !t.bSecondPass && !t.bShallow7)
        ScoreCheckDanger(node, child, r, t, s);
    if ((r.mover & (KIND_BISHOP | KIND_ROOK)) && (t.bBlackMaterialRich || !t.bShallow7))
        ScoreLinePieceReply(node, child, r, t, s);
    if (r.fromRank == 0)
        ScoreBackRankPawnFreed(node, child, r, t, s);
    // The switches' terms: most masks hold no switch with terms there.
    if (node.m_specialHeuristics & reply_ordering::kSwitchesWithReplyTerms)
        reply_ordering::ScoreHeuristicSwitches(node, child, reply, s, true);
    if ((node.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) && !t.bShallow13)
        ScoreWayToCentre(node, child, r, t, s);
    // The watched man leaves the diagonal anchor (255 when none is watched).
    if (r.from == t.sqDiagonalAnchor)
        reply_ordering::ScoreDiagonalAnchorReply(node, r.from, r.to, r.captureRank, t.sqDiagonalAnchor, s);
    if (r.capturedKind)
        ScoreHeuristicCapture(node, child, r, t, s);
    else if (r.moverKind != KIND_KING && SquareDistance(r.to, node.BlackKingSquare()) == 1 &&
             SquareDistance(r.from, node.BlackKingSquare()) > 1)
        ScoreStepBesideKing(child, r, t, s);
    if (r.promotionKind)
        ScoreHeuristicPromotion(node, child, r, t, s);
    if (t.bPawnDataEx)
        ScoreBlackPawnTable(node, child, r, t, s);
    if (r.moverKind != KIND_PAWN && t.blackPawnsA.m_nCount != 0)
        ScoreListedPawnBlocked(r, t, s);
    if (r.moverKind == KIND_KING) {
        if (!r.centreRuleHit) {
            const int nEdgeTerm = ScoreKingMove(node, child, r, t, s);
            // In the lone-pawn ending the way to the pawn stands alone.
            if (!IsLoneWhitePawnEnding(node)) {
                ScoreKingPawnSupport(node, child, t, s);
                ScoreKingAttacks(node, child, r, t, nEdgeTerm, s);
            }
        }
    } else {
        if (!t.bShallow13 && t.blackPawnsB.m_nCount != 0 && !r.check)
            ScoreFreedBlockadedPawn(child, t, s);
        if (r.moverKind == KIND_PAWN)
            ScorePawnMove(node, child, r, t, s);
        else
            ScorePieceMove(node, child, r, t, s);
    }
    // Near the leaves the lone queen's rules are the quick ordering's;
    // the opened line and the last pass's checks always are.
    ScoreLoneQueenRules(node, child, reply, t, s);
    if (reply_ordering::IsScannedWhitePawnScored(node, t.whitePawnScan))
        reply_ordering::ScoreScannedWhitePawn(node, child, reply, t.whitePawnScan, !t.bShallow7, true, s);
    if (t.sqWhitePromoPawn >= 0 || !t.bShallow7)
        ScoreWhitePromotionPawns(node, child, reply, t, s);
    if (node.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE))
        ScoreClosing(node, child, r, s);
    if (t.nLoneOfficerCapture == 2)
        ScoreHangingLoneOfficer(node, child, r, t, s);
    else if (node.m_shPliesLeft > 33 && !t.bShallow7)
        ScoreExposedMaterial(node, child, t, s);
    // The rules that act only far from the leaves.
    if (!t.bShallow13) {
        if (node.m_specialHeuristics & SH_FINDFORCEDMATE)
            ScoreForcedMateReply(node, child, s);
        ScoreWinnableKingNeighbour(child, s);
        if (node.m_specialHeuristics & SH_FINDFORCEDMATE)
            ScoreForcedMateKingArea(node, child, r, s);
        ScoreLoneWhiteOfficerWin(reply, t, s);
    }
    if (node.m_passState == PASS_FINAL)
        reply_ordering::ScoreFinalPassTerms(node, child, reply, s);
}

void ScoreLoneQueenRules(TChessboard& node, TChessboard& child, const TMove& reply, const TNodeTerms& t, TReplyScore& s)
{
    // Every rule here is of a lone queen; most children have none.
    if (child.m_nWhiteQueens != 1)
        return;
    if (t.bShallow7) {
        reply_ordering::ScoreAttackOnLoneQueen(node, child, reply, s);
        return;
    }
    const int moverKind = PieceKind(node.m_squares[reply.m_from]);
    if (const int q = reply_ordering::FindLoneWhiteQueen(child); q >= 0 && moverKind != KIND_KING && moverKind != KIND_QUEEN) {
        TReply r;
        r.from = reply.m_from;
        r.to = reply.m_to;
        r.moverKind = moverKind;
        r.capturedKind = r.from != r.to ? PieceKind(node.m_squares[r.to]) : 0;
        r.check = child.m_whiteKingChecker != NO_CHECK;
        ScoreLoneQueenAttackFarFromLeaves(node, child, r, q, s);
    }
    reply_ordering::ScoreLineOpenedToLoneQueen(node, child, reply, s);
}

bool HasMateThreatMove(TChessboard& b)
{
    if (b.m_shPliesLeft <= 1)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    int n = 0;
    if (b.m_whiteKingChecker != NO_CHECK) {
        n = b.GenerateWhiteMovesOutOfCheck(moves);
    } else {
        for (int sq = 0; sq < 64; ++sq)
            if (IsWhitePiece(b.m_squares[sq]))
                n += b.GenerateWhiteMovesFromSquare(sq, moves + n);
    }
    for (TLegalWhiteMoves walk(b, moves, n); walk.Next();) {
        TChessboard& trial = walk.Child();
        if (trial.m_blackKingChecker == NO_CHECK) {
            // A quiet move threatens mate when a Black pass lets it mate.
            if (FindMateInOne(board_scratch::MakePassChild(trial, trial.BlackKingSquare())))
                return true;
            continue;
        }
        TMove replies[MOVE_LIST_SIZE];
        const int k = trial.GenerateBlackMovesOutOfCheck(replies);
        TLegalBlackReplies replyWalk(trial, replies, k);
        bool bEveryReplyMated = true;
        while (bEveryReplyMated && replyWalk.Next())
            bEveryReplyMated = FindMateInOne(replyWalk.Child());
        if (bEveryReplyMated && !replyWalk.Refuted())
            return true;
    }
    return false;
}

} // namespace heuristic_rules
