// The check rules of the heuristic reply ordering and the special heuristics'
// switches: checks that win or lose material, the net around White's king,
// the king's attacks and the quiet replies.

#include "search/heuristics/replyordering/HeuristicRuleTerms.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "board/node/BoardGeometry.h"
#include "board/node/CapturedMan.h"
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
#include "board/predicates/reach/InterposerSearch.h"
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
#include "board/nodetests/SmallPositionTests.h"
#include "board/nodetests/SquareReach.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/movegen/AttackTests.h"

namespace heuristic_rules {

namespace {

// In check by a line piece: the white bishop, rook, queen or knight just
// behind White's king on the checking line, which the check wins when the
// king steps aside (unless White holds it and it is worth less); 255 none.
int FindSkeweredWhitePiece(const TChessboard& child)
{
    const int king = child.WhiteKingSquare();
    const int checker = child.m_whiteKingChecker == DOUBLE_CHECK ? child.m_lastMove.m_to : child.m_whiteKingChecker;
    if (checker < 0 || checker >= 64)
        return 255;
    const int checkerKind = PieceKind(child.m_squares[checker]);
    if (checkerKind != KIND_BISHOP && checkerKind != KIND_ROOK && checkerKind != KIND_QUEEN)
        return 255;
    const int df = Sign(SquareFile(king) - SquareFile(checker)), dr = Sign(SquareRank(king) - SquareRank(checker));
    int f = SquareFile(king) + df, rk = SquareRank(king) + dr;
    for (; f >= 0 && f < 8 && rk >= 0 && rk < 8; f += df, rk += dr) {
        const TPieceCode code = child.m_squares[f + 8 * rk];
        if (code == EMPTY)
            continue;
        const int kind = PieceKind(code);
        if (!IsWhitePiece(code) || kind == KIND_PAWN || kind == KIND_KING)
            return 255;
        const int x = f + 8 * rk;
        auto value = [](int k) { return k == KIND_QUEEN ? 9 : k == KIND_ROOK ? 5 : 3; };
        if (value(kind) > value(checkerKind))
            return x;
        if (value(kind) == value(checkerKind)) {
            const bool bOnly = kind == KIND_QUEEN ? child.m_nWhiteQueens == 1
                               : kind == KIND_ROOK ? child.m_nWhiteQueens == 0 && child.m_nWhiteRooks == 1
                                                   : child.m_nWhiteQueens + child.m_nWhiteRooks == 0 &&
                                                         child.m_nWhiteBishops + child.m_nWhiteKnights == 1;
            if (bOnly)
                return x;
        }
        return AttackedByWhite(child, x) ? 255 : x;
    }
    return 255;
}

// A single check by a line piece from afar that White can block with a man
// on one of the squares between.
bool IsCheckLineBlockable(TChessboard& child)
{
    const int checker = child.m_whiteKingChecker;
    const int king = child.WhiteKingSquare();
    if (checker == NO_CHECK || checker == DOUBLE_CHECK || SquareDistance(checker, king) <= 1 ||
        geometry::g_Direction[king][checker] == geometry::DIR_NONE)
        return false;
    const int step = geometry::kDirStep[geometry::g_Direction[king][checker]];
    int8_t found[2];
    for (int s = king + step; s != checker; s += step)
        if (FindWhitePieceReachingEmptySquare(child, SquareFile(s), SquareRank(s), found))
            return true;
    return false;
}

} // namespace

// A check that wins a white piece behind the king, or that White can meet
// only with the king.
void ScoreCheckDanger(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const int skewered = FindSkeweredWhitePiece(child);
    const int fewOfficers = WhiteOfficers(child) <= 2 ? 2 : 1;
    if (skewered != 255 && !IsCheckLineBlockable(child)) {
        const int c = child.m_whiteKingChecker == DOUBLE_CHECK ? r.to : child.m_whiteKingChecker;
        if (SquareDistance(c, node.WhiteKingSquare()) == 1) {
            uint8_t takers[MAX_ATTACKERS + 2];
            const int n = GetWhitePiecesReachingSquare2(child, SquareFile(c), SquareRank(c), takers);
            int real = 0;
            for (int i = 0; i < n; ++i)
                real += takers[i] < 64 ? 1 : 0;
            if (real == 0 || (real == 1 && AttackedByBlack(child, c))) {
                s.major -= fewOfficers;
            } else if (real == 1 && node.m_nBlackKnights > 0 &&
                       (PieceKind(child.m_squares[skewered]) == KIND_ROOK ||
                        PieceKind(child.m_squares[skewered]) == KIND_QUEEN || t.nWhiteOfficers <= 2)) {
                // The king takes the checker, and a black knight then forks
                // it with the skewered man.
                TChessboard& next = CopyToChildSlot(child);
                TMove take = PackMove(static_cast<uint8_t>(child.WhiteKingSquare()), static_cast<uint8_t>(c));
                if (next.MakeWhiteMove(take) && CanBlackKnightReachWhiteKing(next, skewered))
                    s.major -= fewOfficers + AdjustedRank(PieceKind(child.m_squares[c]), node, t.HasBlackPromoPawn());
            }
        } else if (!AttackedByWhite(child, c)) {
            s.major -= fewOfficers;
        }
    }
    if (t.bBlackMaterialRich && (skewered != 255 || CanBlackPieceCaptureWhitePiece(child, r.to)) &&
        !child.CanWhitePawnCaptureOn(r.toFile, r.toRank) &&
        (!AttackedByWhite(child, r.to) || IsSquareAttackedByBlackExceptKing(child, r.toFile, r.toRank)))
        s.major -= 5;
    // A check White answers by a king step that forks black men costs
    // Black material: searched later.  Counting every king step would put
    // back nearly every check and bury the refutations.
    if (!t.bShallow13 && CanWhiteKingForkBlackPieces(child))
        s.major += 2;
}

namespace {

// A checking capture that White cannot win back, while the black pawn on
// the second rank promotes on a square far from White's king that nothing
// of White's reaches: when each capture promotion open to the pawn lands
// where White can take the new piece and White has no move to cover the
// promotion square, the reply is tried earlier.
void ScoreCheckingCaptureBesidePromotionPawn(TChessboard& node, TChessboard& child, int p, TReplyScore& s)
{
    const int f = SquareFile(p), promotion = p - 8;
    if (CanLastMovedPieceBeWon(child) || node.m_squares[promotion] != EMPTY ||
        SquareDistance(node.WhiteKingSquare(), promotion) <= 2)
        return;
    uint8_t list[MAX_ATTACKERS + 2];
    const int n = GetWhitePiecesReachingSquare(child, f, 0, list);
    for (int i = 0; i < n; ++i)
        if (list[i] < 64)
            return;
    const int bk = node.BlackKingSquare();
    const bool bPinned = IsPinnedOnLineToBlackKing(node, f, SquareRank(p));
    for (const int target : {p - 9, p - 7}) {
        if ((target == p - 9 && f == 0) || (target == p - 7 && f == 7) || !IsWhitePiece(node.m_squares[target]))
            continue;
        if (bPinned && geometry::g_Direction[bk][target] != geometry::g_Direction[bk][p])
            continue;
        if (!ScoreBlackKingMobility(node, SquareFile(target), SquareRank(target), p))
            return;
    }
    if (!CanWhiteMoveAttackSquare(child, f, 0))
        s.major -= 1;
}

} // namespace

// A reply that closes the net round a white king on the edge, far from the
// leaves: the man lands near a king left with at most one free square and
// no unattacked neighbour, White cannot take it, Black threatens (White in
// check, or a check White cannot simply take) and White has no check of its
// own that Black cannot take.  Such a reply is tried a little earlier.
void ScoreNetAroundWhiteKing(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (t.bShallow13)
        return;
    const int wf = node.m_whiteKingFile, wr = node.m_whiteKingRank;
    if (wf != 0 && wf != 7 && wr != 0 && wr != 7)
        return;
    if (!IsSquareNearWhiteKing(child, r.toFile, r.toRank) || CountWhiteKingFreeSquares(child) > 1 ||
        HasUnattackedSquareNextToWhiteKing(child) || CanWhiteTakeOn(child, r.to))
        return;
    if ((child.m_whiteKingChecker != NO_CHECK || HasUncapturableBlackCheck(child)) && !HasUncapturableWhiteCheck(child))
        s.minor -= 1; // the first rule of the reply: its bonus is the start value less one
}

// The black pawn that promotes at once: a reply that leaves it to White
// is searched later, one that guards its way earlier.
void ScorePromotionPawn(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const int p = t.sqBlackPromoPawn;
    if (p == 255 || r.from == p)
        return;
    int c = 0;
    if (CanWhiteTakeOn(child, p)) {
        if (child.m_whiteKingChecker == NO_CHECK)
            c = !child.CanWhitePawnCaptureOn(SquareFile(p), SquareRank(p)) && AttackedByBlack(child, p) ? 1 : 4;
        else
            c = SquareDistance(child.WhiteKingSquare(), p) == 1 &&
                        !node.IsSquareAttackedByBlackWithout(SquareFile(p), SquareRank(p), node.WhiteKingSquare())
                    ? 4
                    : 0;
    }
    // The score is set from the reply's start value (below 0 where the
    // position test rejected the reply's position).
    const int start = s.major;
    s.major = start + c;
    if (!t.bShallow13 && t.nBlackKingFlights >= 2 && !CanWhiteGiveSafeCheck(child)) {
        t.bQuietPass = true;
        s.major = start + c - 1;
    }
    const int f = SquareFile(p);
    const bool bLeft = f > 0 && IsWhitePiece(node.m_squares[p - 9]);
    const bool bRight = f < 7 && IsWhitePiece(node.m_squares[p - 7]);
    if (r.to == p - 8 && !bLeft && !bRight)
        s.major += 1;
    if (r.check && r.capturedKind)
        ScoreCheckingCaptureBesidePromotionPawn(node, child, p, s);
}

// An officer that White attacks with profit escapes to a safe square.
// Another black officer's move that saves the queen or rook White could
// win: the more so the more it is worth, a little less when the reply
// leaves it covered.
void ScoreOfficerEscape(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (r.moverKind != KIND_BISHOP && r.moverKind != KIND_ROOK && r.moverKind != KIND_QUEEN && r.moverKind != KIND_KNIGHT)
        return;
    if (child.m_whiteKingChecker != NO_CHECK && child.m_whiteKingChecker != r.to)
        return;
    const bool bSurrounded = (node.m_specialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) != 0;
    const bool bFromEnPrise = !IsSafeForBlack(node, r.from);
    const int q = t.sqThreatenedBlackPiece;
    if (q != 255 && q != r.from) {
        const int threatenedKind = PieceKind(node.m_squares[q]);
        if (!bFromEnPrise || PieceValueOf(r.moverKind) < PieceValueOf(threatenedKind)) {
            if (IsSafeForBlack(child, q)) {
                // Covered: Black takes back on q (its king only where White
                // does not cover the square; White to move, so no en passant).
                const int b = !child.CanWhitePawnCaptureOn(SquareFile(q), SquareRank(q)) &&
                                      promotion_stop::CanBlackReachSquare(child, q)
                                  ? 1
                                  : 0;
                (bSurrounded ? s.major : s.minor) += b - AdjustedRank(threatenedKind, node, t.HasBlackPromoPawn());
            }
            return;
        }
    } else if (!bFromEnPrise) {
        return;
    }
    if (t.bSecondPass || bSurrounded)
        return;
    if (IsSafeForBlack(child, r.to))
        s.minor -= AdjustedRank(r.moverKind, node, t.HasBlackPromoPawn());
}

namespace {

// The men of an attacker list that take part: a pinned one (0x40) does
// not, nor does the rear of a battery (0x80) behind a pinned one.
int CountFreeListedMen(const uint8_t* list, int n)
{
    int count = 0;
    bool bFrontPinned = false;
    for (int i = 0; i < n; ++i) {
        const bool bPinned = (list[i] & 0x40) != 0, bRear = (list[i] & 0x80) != 0;
        if (bPinned && bRear)
            bFrontPinned = true;
        if (!bPinned && !(bRear && bFrontPinned))
            ++count;
    }
    return count;
}

// A white man other than a pawn (the king included) on the pawn's file or a
// neighbouring one, below its rank.
bool IsWhitePieceOnFilesNearRank(const TChessboard& b, int file, int rank)
{
    for (int f = std::max(0, file - 1); f <= std::min(7, file + 1); ++f)
        for (int rk = 0; rk < rank; ++rk) {
            const TPieceCode code = b.m_squares[f + 8 * rk];
            if (IsWhitePiece(code) && PieceKind(code) != KIND_PAWN)
                return true;
        }
    return false;
}

// The black pawn on p cannot step down: it is pinned against its king (on an
// edge line only along that edge).
bool IsPawnPinnedOffItsFile(const TChessboard& b, int p)
{
    return attacker_scan::IsPinnedFor<false>(b, p, p - 8);
}

// What one black pawn beside the king's new square makes of the king move:
// a pawn of the table that runs freed from a pin, or a second-rank pawn
// White has no sure stop of, is searched earlier; a defended pawn outside
// the table earlier still; a loose one that White's men below it cannot
// reach later.  The per-reply state: Black's weak defence (-1 until asked)
// and the edge-class term, given back once at most.
struct TBesidePawnState {
    int8_t nWeakBlack = -1;
    int nEdgeTerm = 0;
    bool bEdgeTermTaken = false;
};

void ScoreKingBesideBlackPawn(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, int n,
                              TBesidePawnState& st, TReplyScore& s)
{
    const int f = SquareFile(n), rk = SquareRank(n);
    auto weakBlack = [&] {
        if (st.nWeakBlack < 0)
            st.nWeakBlack = DoesPromotionGateFail(child) ? 1 : 0;
        return st.nWeakBlack != 0;
    };
    const bool bWhiteHeavy = child.m_nWhiteRooks + child.m_nWhiteQueens > 0;
    // A second-rank pawn White has no sure stop of, far from the leaves.
    auto unstoppable = [&] { return !t.bShallow13 && rk == 1 && AnalyzeBlackPawnPromotionDefence(child, f, 1) <= 0; };
    // Unless White holds it with many officers or a heavy piece: one more,
    // and the edge-class term the king move earned is given back.
    auto againstThinDefence = [&] {
        const int w = WhiteOfficers(child);
        if ((rk < w && w > 2) || bWhiteHeavy)
            return;
        s.major -= 1;
        if (st.nEdgeTerm > 0 && !st.bEdgeTermTaken) {
            s.minor -= st.nEdgeTerm;
            st.bEdgeTermTaken = true;
        }
    };
    const bool bListed = t.blackPawnsA.Holds(static_cast<uint8_t>(n));
    const bool bDefended = EvaluateBlackPawnRun(child, f, rk) != 0;
    if (bListed && bDefended) {
        if (IsPawnPinnedOffItsFile(node, n) && !IsPawnPinnedOffItsFile(child, n)) {
            // Freed by the king move: the more when the king now guards
            // the pawn's whole way down.
            const int k = child.BlackKingSquare();
            int v = 0;
            if (SquareDistance(k, n - 8) == 1) {
                v = 2;
                for (int q = n - 16; q >= 0; q -= 8)
                    if (SquareDistance(k, q) != 1)
                        v = 1;
            }
            s.minor -= 2 + v;
            if (unstoppable()) {
                s.major -= 1;
                againstThinDefence();
            }
        } else if (!t.bShallow13 && rk == 1 && !IsPawnPinnedOffItsFile(child, n) &&
                   AnalyzeBlackPawnPromotionDefence(child, f, 1) <= 0) {
            s.major -= 1;
        }
    } else if (bListed) {
        s.minor += bWhiteHeavy ? 1 : 4;
    } else if (bDefended) {
        bool bLowerListed = false;
        for (int i = 0; i < t.blackPawnsA.m_nCount; ++i)
            bLowerListed |= SquareRank(t.blackPawnsA.m_squares[i]) < rk;
        s.minor -= bWhiteHeavy && (weakBlack() || bLowerListed) ? 1 : 4;
        if (unstoppable()) {
            s.major -= 2;
            againstThinDefence();
        }
    } else if (n != r.to + 8 || r.capturedKind) {
        if (SquareDistance(n, r.from) > 1 && !weakBlack() && !IsWhitePieceOnFilesNearRank(child, f, rk) &&
            (!AttackedByWhite(child, n) || IsAttackedWithSquareVacated(child, f, rk, r.from))) {
            const int below = n - 8;
            const TPieceCode code = child.m_squares[below];
            const bool bHeldBelow = AttackedByWhite(child, below) ||
                                    (IsWhitePiece(code) && PieceKind(code) != KIND_QUEEN && PieceKind(code) != KIND_KING);
            if (bHeldBelow && !IsAttackedWithSquareVacated(child, f, rk - 1, r.from))
                s.minor -= 3;
            else
                s.major -= 1;
        }
    } else if (!weakBlack() && !IsWhitePieceOnFilesNearRank(child, f, rk)) {
        s.minor += 2;
    }
}

} // namespace

// The king steps next to a white man White does not cover, or leaves a
// black officer of its own to an attack; and the black pawns beside its new
// square.  nEdgeTerm: the edge-class term the move added to the bonus.
void ScoreKingAttacks(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, int nEdgeTerm,
                      TReplyScore& s)
{
    TBesidePawnState pawnState;
    pawnState.nEdgeTerm = nEdgeTerm;
    if ((node.m_specialHeuristics & SH_FINDFORCEDMATE) || t.bShallow7)
        return;
    if (t.nBlackKingFlights < 2 &&
        (node.m_nWhiteQueens || (node.m_nWhiteRooks && node.m_nWhiteRooks + node.m_nWhiteKnights + node.m_nWhiteBishops > 1)))
        return;
    const bool bMaterialRule = t.nBlackOfficers >= 2 || node.m_nBlackRooks + node.m_nBlackQueens > 0 ||
                               t.blackPawnsA.m_nCount + t.blackPawnsB.m_nCount > 0;
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0)
                continue;
            const int f = r.toFile + df, rk = r.toRank + dr;
            if (f >= 0 && f < 8 && rk >= 0 && rk < 8) {
                const int n = f + 8 * rk;
                const TPieceCode code = child.m_squares[n];
                if (IsWhitePiece(code) && PieceKind(code) != KIND_KING && SquareDistance(n, r.from) > 1 &&
                    !AttackedByWhite(child, n) && (t.bShallow13 || !CanWhitePieceWinMaterial(node, n))) {
                    bool bPawnHeld = false;
                    if (PieceKind(code) == KIND_PAWN && bMaterialRule) {
                        bPawnHeld = IsPawnOrKingAheadOnAdjacentFiles(node, f, rk);
                        for (int above = n + 8; above < 56 && !bPawnHeld; above += 8)
                            bPawnHeld = node.m_squares[above] == WHITE_PAWN;
                        bPawnHeld |= t.nBlackMaterial >= t.nWhiteMaterial + 9 || IsBlackMoveLegal(node, f, 7, n);
                    }
                    if (bPawnHeld)
                        s.minor -= 1;
                    else
                        s.major -= 1;
                } else if (IsBlackPiece(code) && PieceKind(code) == KIND_PAWN && rk >= 1) {
                    ScoreKingBesideBlackPawn(node, child, r, t, n, pawnState, s);
                }
            }
            if (r.captureRank > 1)
                continue;
            // The officer the king stood next to, left to White's attack.
            const int mf = r.fromFile + df, mr = r.fromRank + dr;
            if (mf < 0 || mf > 7 || mr < 0 || mr > 7)
                continue;
            const int m = mf + 8 * mr;
            const TPieceCode piece = child.m_squares[m];
            const int kind = PieceKind(piece);
            if (!IsBlackPiece(piece) || kind < KIND_BISHOP || SquareDistance(m, r.to) < 2 || !AttackedByWhite(child, m))
                continue;
            uint8_t defenders[MAX_ATTACKERS + 2], attackers[MAX_ATTACKERS + 2];
            const int nDefenders =
                CountFreeListedMen(defenders, child.ListBlackPiecesAttackingSquareExt(mf, mr, defenders));
            const int nAttackers = CountFreeListedMen(attackers, GetWhitePiecesReachingSquare(child, mf, mr, attackers));
            if (nDefenders < nAttackers)
                s.major += AdjustedRank(kind, node, t.HasBlackPromoPawn());
        }
    }
}

// A bishop, rook or queen reply that pins a white piece to White's king:
// graded by the pin, the plain grade when Black is rich in material, else
// the one that passes over a pinned pawn.  A piece that held a white piece
// pinned where White could take it is not scored for the new pin.
void ScoreLinePieceReply(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    int8_t& heldTaken = t.nodeHeldPinTaken[r.from];
    if (heldTaken < 0)
        heldTaken = reply_ordering::HeldWhitePieceBeforeKing(node, r.from) && CanWhiteTakeOn(node, r.from) ? 1 : 0;
    if (heldTaken)
        return;
    if (t.bBlackMaterialRich) {
        s.major += reply_ordering::PinGradeTerm(node, child, r.to, pin_grading::GradeReplyPin(child));
        return;
    }
    const int k = pin_grading::GradeReplyPinA(child);
    if (k == 0)
        return;
    uint8_t covers[4];
    const bool bDefended = child.FindBlackPieceReachingSquare(r.toFile, r.toRank, covers);
    if (r.discoveredCheck ? !(SquareDistance(r.to, child.WhiteKingSquare()) == 1 && !bDefended) : !CanWhiteTakeOn(child, r.to))
        s.minor -= k;
}

namespace {

// Black cannot take the white man on t at once: not with the king (White
// covers t once the king is lifted), not with another man, not en passant
// after its double step; against a check from elsewhere only the king's
// capture counts.
bool IsWhiteManSafeOn(TChessboard& b, int t)
{
    return !CanBlackCaptureMovingPiece(b, SquareFile(t), SquareRank(t), NO_SQUARE);
}

// Every answer of Black to White's check on w leaves the man from a (now
// on its square or where it went) to be won, and no answer wins White more
// than half its worth.
bool DoesCheckWinPiece(TChessboard& w, int a, int worth, int gained)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = w.GenerateBlackMovesOutOfCheck(replies);
    if (n == 0)
        return true; // mate
    TLegalBlackReplies walk(w, replies, n);
    while (walk.Next()) {
        TChessboard& answer = walk.Child();
        const TMove& reply = walk.Reply();
        const int lost = PieceValueOf(CapturedByBlackMove(w, reply));
        const int d = reply.m_from == a ? reply.m_to : a;
        const int balance = gained - lost;
        if (balance < 0 && -balance >= worth / 2)
            return false;
        if (balance < -1 ? !TestWhiteKingNeighbourhoodForSquare(answer, d) : IsSafeForBlack(answer, d))
            return false;
    }
    return !walk.Refuted();
}

} // namespace

// White, to move, has a check that wins the black man on a: taking it with
// a check it survives, or a check after which every answer leaves the man
// to be won without White losing half its worth.
bool CanWhiteWinPieceByCheck(TChessboard& b, int a)
{
    const int worth = PieceValueOf(b.m_squares[a]);
    const int k = b.BlackKingSquare();
    TMove checks[MOVE_LIST_SIZE];
    const int n = GenerateWhiteCheckingMoves(b, checks);
    for (TLegalWhiteMoves walk(b, checks, n); walk.Next();) {
        TChessboard& w = walk.Child();
        const TMove& move = walk.Move();
        if (w.m_blackKingChecker == NO_CHECK)
            continue;
        if (move.m_to == a) {
            // Against a discovered or a double check only the king's capture
            // answers; the safety test knows.
            if (IsWhiteManSafeOn(w, a))
                return true;
            continue;
        }
        if (!ScoreBlackKingMobility(w, SquareFile(a), SquareRank(a), k) && HasKingFlightSquare(w, w.m_blackKingFile, w.m_blackKingRank))
            continue;
        const int gained = PieceValueOf(CapturedByWhiteMove(b, move));
        if (DoesCheckWinPiece(w, a, worth, gained))
            return true;
    }
    return false;
}

// A quiet reply that leaves Black more unattacked material than White has
// on the board, with flights for the king and a counter-chance by check,
// is searched a little earlier (unless the node itself had that chance);
// one that leaves Black's only queen to a winning check, a little later.
void ScoreQuietReply(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (!t.bRecursiveReplyTest && r.replyKingFlights != 0) {
        int m = CountBlackMaterialNotAttacked(child);
        if (m - node.m_nBlackPawns >= 11 && r.replyKingFlights >= 3)
            m += r.replyKingFlights;
        if (material::WhiteValue(child) < m && HasUncapturableBlackCheck(child))
            s.minor -= 1;
    }
    // Black's only queen, safe where it stands, that White wins by a check.
    if (t.bShallow13 || child.m_nBlackQueens != 1 || r.replyKingFlights < 3)
        return;
    int q = 0;
    while (q < 64 && child.m_squares[q] != BLACK_QUEEN)
        ++q;
    if (q < 64 && IsSafeForBlack(child, q) && CanWhiteWinPieceByCheck(child, q))
        s.minor += 1;
}

// A first-rank man that steps off from in front of its pawn, the more so
// far from the leaves where White has no sure answer to the pawn's
// promotion.
void ScoreBackRankPawnFreed(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (!reply_ordering::UnblocksBackRankPawn(node, r.from, r.to))
        return;
    s.minor -= 7;
    if (!t.bShallow13 && AnalyzeBlackPawnPromotionDefence(child, r.fromFile, 1) <= 0)
        s.minor -= 1;
}

} // namespace heuristic_rules
