// The scoring rules of the heuristic reply ordering.  They run in a fixed
// order over one reply: checks, the special heuristics' switches, captures,
// promotions and king moves, pawn moves, piece moves, the closing rules.
// A rule that would need a service the engine does not have yet adds
// nothing: the rules only order, so a missing term costs time, never an
// answer.

#include "search/heuristics/replyordering/HeuristicReplyRules.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "board/node/BoardGeometry.h"
#include "board/node/KingNeighbours.h"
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
#include "board/nodetests/RepetitionTest.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/nodetests/SquareReach.h"

namespace heuristic_rules {

using board_scratch::PieceValueOf;
using reply_ordering::TReplyScore;

namespace {

constexpr int kEdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};
constexpr int kKnightCentre[8] = {3, 2, 1, 0, 0, 1, 2, 3};

int RankOf(int kind)
{
    return CaptureClassOfKind(kind);
}

bool NoHeavyPieces(const TChessboard& b)
{
    return b.m_nWhiteQueens + b.m_nBlackQueens + b.m_nWhiteRooks + b.m_nBlackRooks == 0;
}
using endgame_material::WhiteOfficers;

int FlightsWithKingLifted(TChessboard& b)
{
    board_scratch::TLiftedMan lifted(b, b.BlackKingSquare());
    return b.CountBlackKingFlightSquares();
}

bool AttackedByWhite(const TChessboard& b, int square)
{
    return b.IsSquareAttackedByWhite(SquareFile(square), SquareRank(square));
}
bool AttackedByBlack(const TChessboard& b, int square)
{
    return b.IsSquareAttackedByBlack(SquareFile(square), SquareRank(square));
}

// White, to move, can take on the square at once.
bool CanWhiteTakeOn(TChessboard& b, int square)
{
    return promotion_stop::CanWhiteReachSquare(b, square);
}

// A promotion of the black pawn on p to q, that White cannot take back.
// White cannot be in check at a Black node, so its king and its other men
// are asked as on White's move (no en-passant capture reaches the first rank).
bool IsUnanswerablePromotion(TChessboard& node, int p, int q)
{
    return !node.IsSquarePinnedToBlackKing(p) && !CanWhiteTakeOn(node, q);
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
            (!node.IsSquarePinnedToBlackKing(p) || node.m_blackKingFile == f)) {
            board_scratch::TLiftedMan lifted(node, p);
            uint8_t takers[MAX_ATTACKERS + 2];
            bool bHeld = true;
            for (const int q : {p - 8, p - 16})
                bHeld = bHeld && AttackedByBlack(node, q) &&
                        ListWhitePiecesReachingSquareExt(node, SquareFile(q), SquareRank(q), takers) == 0;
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

// The black man on the square stays there without loss: nothing of White's
// attacks it, or its cheapest attacker is worth as much and Black covers the
// square (the king counts against a single attacker).  Under the sweeping
// rook only White's rooks count.
bool IsSafeForBlack(TChessboard& b, int square)
{
    uint8_t found[MAX_ATTACKERS + 2];
    const int n = b.GetWhitePiecesReachingSquare(SquareFile(square), SquareRank(square), found);
    uint8_t attackers[MAX_ATTACKERS + 2];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (found[i] >= 64)
            continue;
        if ((b.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && PieceKind(b.m_squares[found[i]]) != KIND_ROOK)
            continue;
        attackers[count++] = found[i];
    }
    if (count == 0)
        return true;
    const uint8_t cheapest = b.PickLeastValuablePieceSquare(count, attackers);
    if (cheapest >= 64 || PieceValueOf(b.m_squares[cheapest]) < PieceValueOf(b.m_squares[square]))
        return false;
    uint8_t covers[4];
    const bool bCovered = count == 1 ? b.GetBlackPiecesReachingSquareWithout(SquareFile(square), SquareRank(square), covers, cheapest)
                                     : b.FindBlackPieceReachingSquare(SquareFile(square), SquareRank(square), covers);
    return bCovered || (count == 1 && SquareDistance(b.BlackKingSquare(), square) == 1);
}

} // namespace

int CountLineSquaresNearSquare(const TChessboard& b, int a, int p)
{
    const TPieceCode piece = b.m_squares[p];
    // The rays that pass next to a, chosen first: most squares have none,
    // and then the board is not read at all.
    int dirs[4];
    int nDirs = 0;
    auto walk = [&](int sf, int sr) {
        // The direction of the step (file, rank), each -1, 0 or 1.
        static constexpr int8_t kDirectionOfStep[3][3] = {
            {geometry::DIR_DOWN_LEFT, geometry::DIR_LEFT, geometry::DIR_UP_LEFT},
            {geometry::DIR_DOWN, geometry::DIR_NONE, geometry::DIR_UP},
            {geometry::DIR_DOWN_RIGHT, geometry::DIR_RIGHT, geometry::DIR_UP_RIGHT},
        };
        dirs[nDirs++] = kDirectionOfStep[sf + 1][sr + 1];
    };
    const int df = SquareFile(a) - SquareFile(p), dr = SquareRank(a) - SquareRank(p);
    if (piece & KIND_ROOK) {
        if (std::abs(df) <= 1 && dr != 0)
            walk(0, Sign(dr));
        if (std::abs(dr) <= 1 && df != 0)
            walk(Sign(df), 0);
    }
    if (piece & KIND_BISHOP) {
        if (std::abs(df - dr) <= 2) {
            const int sf = df ? Sign(df) : Sign(dr), sr = dr ? Sign(dr) : Sign(df);
            if (sf && sr)
                walk(sf, sr);
        }
        if (std::abs(df + dr) <= 2) {
            const int sf = df ? Sign(df) : -Sign(dr), sr = dr ? Sign(dr) : -Sign(df);
            if (sf && sr)
                walk(sf, sr);
        }
    }
    if (nDirs == 0)
        return 0;
    // The squares next to a and a itself, met on the ray up to its first man.
    const uint64_t zone = king_neighbours::kKingStepSets[a] | uint64_t{1} << a;
    const uint64_t occupied = geometry::OccupiedSquares(b.m_squares);
    uint64_t seen = 0;
    for (int i = 0; i < nDirs; ++i) {
        const int d = dirs[i];
        uint64_t ray = geometry::g_RayMask[p][d];
        const int first = geometry::FirstOnRay(occupied, p, d);
        if (first >= 0)
            ray &= ~geometry::g_RayMask[first][d];
        seen |= ray & zone;
    }
    return seen ? std::popcount(seen) : 0;
}

namespace {

// The line squares next to White's king (and, against White's many line
// pieces, next to Black's) that the mover commands before and after.
void KingLineCounts(const TChessboard& node, const TChessboard& child, int from, int to, const TNodeTerms& t, int& before,
                    int& after)
{
    const bool bBoth = t.nWhiteHeavyMinor > 2;
    int8_t& cached = t.nodeKingLines[from];
    if (cached < 0)
        cached = static_cast<int8_t>(CountLineSquaresNearSquare(node, node.WhiteKingSquare(), from) +
                                     (bBoth ? CountLineSquaresNearSquare(node, node.BlackKingSquare(), from) : 0));
    before = cached;
    after = CountLineSquaresNearSquare(child, child.WhiteKingSquare(), to) +
            (bBoth ? CountLineSquaresNearSquare(child, child.BlackKingSquare(), to) : 0);
}

int NodeFreeLines(const TChessboard& node, int from, const TNodeTerms& t)
{
    if (t.nodeFreeLines[from] < 0)
        t.nodeFreeLines[from] = static_cast<int8_t>(CountFreeLineSquares(node, from));
    return t.nodeFreeLines[from];
}

int NodeFreeDiagonals(const TChessboard& node, int from, const TNodeTerms& t)
{
    if (t.nodeFreeDiagonals[from] < 0)
        t.nodeFreeDiagonals[from] = static_cast<int8_t>(CountFreeDiagonalSquares(node, from));
    return t.nodeFreeDiagonals[from];
}

// What the rules know of one reply.
struct TReply {
    int from, to, fromFile, fromRank, toFile, toRank;
    TPieceCode mover;
    int moverKind;
    int capturedKind;  // 0 for a quiet move or a pass
    int captureRank;   // with the no-heavy-pieces rule
    int promotionKind;
    bool check;        // the white king is in check in the child
    int replyKingFlights;
    bool discoveredCheck = false;
    bool centreRuleHit = false; // the extended-edge rule judged the king's way to the centre
    int heuristicDelta = 0;     // the guarded-figure and key-square rules' term
};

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
            const int n = child.GetWhitePiecesReachingSquare2(SquareFile(c), SquareRank(c), takers);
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
        (!AttackedByWhite(child, r.to) || child.IsSquareAttackedByBlackExceptKing(r.toFile, r.toRank)))
        s.major -= 5;
    // A check White answers by a king step that forks black men costs
    // Black material: searched later.  Counting every king step would put
    // back nearly every check and bury the refutations.
    if (!t.bShallow13 && CanWhiteKingForkBlackPieces(child))
        s.major += 2;
}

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
    const int n = child.GetWhitePiecesReachingSquare(f, 0, list);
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
    if ((child.m_whiteKingChecker != NO_CHECK || child.HasUncapturableBlackCheck()) && !child.HasUncapturableWhiteCheck())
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
            (!AttackedByWhite(child, n) || child.IsAttackedWithSquareVacated(f, rk, r.from))) {
            const int below = n - 8;
            const TPieceCode code = child.m_squares[below];
            const bool bHeldBelow = AttackedByWhite(child, below) ||
                                    (IsWhitePiece(code) && PieceKind(code) != KIND_QUEEN && PieceKind(code) != KIND_KING);
            if (bHeldBelow && !child.IsAttackedWithSquareVacated(f, rk - 1, r.from))
                s.minor -= 3;
            else
                s.major -= 1;
        }
    } else if (!weakBlack() && !IsWhitePieceOnFilesNearRank(child, f, rk)) {
        s.minor += 2;
    }
}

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
            const int nAttackers = CountFreeListedMen(attackers, child.GetWhitePiecesReachingSquare(mf, mr, attackers));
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
    if (!(r.mover & (KIND_BISHOP | KIND_ROOK)) || (!t.bBlackMaterialRich && t.bShallow7))
        return;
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
    for (int i = 0; i < n; ++i) {
        TChessboard& answer = CopyToChildSlot(w);
        TMove reply = replies[i];
        const TBlackMoveResult made = answer.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES)
            return false;
        const int lost = reply.m_from != reply.m_to ? PieceValueOf(w.m_squares[reply.m_to]) : 0;
        const int d = reply.m_from == a ? reply.m_to : a;
        const int balance = gained - lost;
        if (balance < 0 && -balance >= worth / 2)
            return false;
        if (balance < -1 ? !TestWhiteKingNeighbourhoodForSquare(answer, d) : IsSafeForBlack(answer, d))
            return false;
    }
    return true;
}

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
        const int gained = PieceValueOf(b.m_squares[move.m_to]);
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
    if (r.check || t.bShallow7)
        return;
    if (!t.bRecursiveReplyTest && r.replyKingFlights != 0) {
        int m = child.CountBlackMaterialNotAttacked();
        if (m - node.m_nBlackPawns >= 11 && r.replyKingFlights >= 3)
            m += r.replyKingFlights;
        if (material::WhiteValue(child) < m && child.HasUncapturableBlackCheck())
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
// promotion; and the switches' terms.
void ScoreSwitches(TChessboard& node, TChessboard& child, const TReply& r, const TMove& reply, const TNodeTerms& t,
                   TReplyScore& s)
{
    if (reply_ordering::UnblocksBackRankPawn(node, r.from, r.to)) {
        s.minor -= 7;
        if (!t.bShallow13 && AnalyzeBlackPawnPromotionDefence(child, r.fromFile, 1) <= 0)
            s.minor -= 1;
    }
    // Most masks have no switch with terms there: no call for those.
    if (node.m_specialHeuristics & reply_ordering::kSwitchesWithReplyTerms)
        reply_ordering::ScoreHeuristicSwitches(node, child, reply, s, true);
}

// Under SH_KEEPKINGWITHINEXTEDGE: a reply that shortens the black king's
// way to the centre, unless White takes back at once and undoes it.
void ScoreWayToCentre(TChessboard& node, TChessboard& child, TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (!(node.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) || t.bShallow13 ||
        child.m_nWhiteRooks + child.m_nWhiteQueens != 0 || (node.m_kingFlags & KF_WRONG_BISHOP))
        return;
    const int q = BlackKingQuietStepsToCentre(child);
    int d = t.nBlackKingStepsToCentre - q;
    if (d > 0 && r.moverKind != KIND_KING) {
        uint8_t found[MAX_ATTACKERS + 2], defenders[MAX_ATTACKERS + 2];
        const int nWhite = child.GetWhitePiecesReachingSquare(r.toFile, r.toRank, found);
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
            if (next.MakeWhiteMove(capture) && BlackKingStepsToCentre(next) >= t.nBlackKingStepsToCentre)
                d = 0;
        }
    }
    s.major -= (node.m_nodeFlags & NF_PRESELECTED) ? 2 * d : d;
    r.centreRuleHit = !(d == 0 && t.nBlackKingStepsToCentre == 6 && q == 6);
}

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
    if (!node.CanPieceReach(p, q) || (bOnKingLine && !bQOnLine && IsBlackPiecePinnedToKing(node, p)) ||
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

void ScoreCapture(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const uint32_t mask = node.m_specialHeuristics;
    // The watched man leaves the diagonal anchor.
    reply_ordering::ScoreDiagonalAnchorReply(node, r.from, r.to, r.captureRank, t.sqDiagonalAnchor, s);
    if (r.capturedKind) {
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
                // The gain is never negative: Black not ahead in material
                // needs no search for it.
                const int white = material::WhiteValue(child), black = material::BlackValue(child);
                if (white < black && white < black - GetBestImmediateGain(child))
                    s.major -= !t.bShallow7 && child.CanBlackPawnOnSecondRankMove() ? 3 : 2;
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
    // A man steps next to its king from farther away.
    const int bk = node.BlackKingSquare();
    if (r.moverKind != KIND_KING && !r.capturedKind && SquareDistance(r.to, bk) == 1 && SquareDistance(r.from, bk) > 1 &&
        (t.bShallow13 || material::BlackValue(child) < material::WhiteValue(child) || r.replyKingFlights < 2 ||
         child.HasUncapturableWhiteCheck()))
        s.minor += 1;
}

// Promotions.
void ScorePromotion(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (!r.promotionKind)
        return;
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

// A king move that comes closer to the pawn table's pawns (the blockaded
// ones count the more) is searched earlier; one that leaves them, later.
void ScoreKingPawnSupport(TChessboard& node, TChessboard& child, const TNodeTerms& t, TReplyScore& s)
{
    if (t.bShallow13 || !t.bBlackMaterialTest)
        return;
    const bool bBlackHeavy = node.m_nBlackRooks + node.m_nBlackQueens > 0;
    if (t.nBlackOfficers > 2 && bBlackHeavy && node.CountBlackMaterialNotAttacked() - node.m_nBlackPawns > 10)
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
void ScoreFreedBlockadedPawn(TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    static_assert(offsetof(TSquareList, m_nCount) == TSquareList::CAPACITY, "the pawn record is the list's layout");
    if (t.bShallow13 || t.blackPawnsB.m_nCount == 0 || r.check)
        return;
    if (HasBlackPawnWithFreeAdvance(child, reinterpret_cast<const uint8_t*>(&t.blackPawnsB)))
        s.minor -= 1;
}

// Looking for a forced mate: a king move is searched later the more safe
// checks White has after it (and the better White's captures among them),
// earlier when White has none; a White pawn advance puts it one later.
void ScoreForcedMateChecks(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const int base = s.major - (CountWhitePiecesNextToBlackKing(child) >= 514 ? 1 : 0);
    if (!r.check) {
        TMove checks[MOVE_LIST_SIZE];
        const int n = child.FilterLegalWhiteMoves(checks, GenerateWhiteCheckingMoves(child, checks));
        TMove safe[MOVE_LIST_SIZE];
        const int k = FilterSafeCheckingMoves(child, checks, n, safe);
        if (k > 0 && (k > 1 || node.m_nWhiteQueens > 0 || child.TryMoveAndCountFlightSquares(safe[0]) < 4)) {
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
    if (t.nPassByte == PASS_FINAL && !t.bShallow7)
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

// The black pawns of the table: a reply after which White can take one
// (the more when its king's neighbourhood holds) is searched later by what
// the table expected of it, and so is one that blocks the square in front
// of it; one that lets a second-rank pawn's promotion square be entered by
// Black's men as White cannot stop it is searched earlier.
void ScoreBlackPawnTable(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (!t.bPawnDataEx)
        return;
    for (int i = 0; i < t.blackPawnsA.m_nCount; ++i) {
        int q = t.blackPawnsA.m_squares[i];
        if (r.from == q) {
            if (r.to < 8)
                continue;
            q = r.to;
        }
        int v = 0;
        if (CanWhiteTakeOn(child, q)) {
            const bool bHeld = TestWhiteKingNeighbourhoodForSquare(child, q);
            v = !bHeld && t.bBlackMaterialTest ? 0 : 1 + (bHeld ? 1 : 0);
        }
        s.minor += 2 * (v - t.blackPawnValuesA[i]);
        if (r.mover == BLACK_PAWN || q < 8)
            continue;
        const int ahead = q - 8;
        s.minor += 2 * ((node.m_squares[ahead] == EMPTY ? 1 : 0) - (child.m_squares[ahead] == EMPTY ? 1 : 0));
        if (v != 0 || !(child.m_shPliesLeft > 24 || material::BlackValue(child) < material::WhiteValue(child)) || q < 8 || q > 15)
            continue;
        const int f = SquareFile(q);
        const bool bSidesFree = (f == 0 || !IsWhitePiece(node.m_squares[ahead - 1])) && (f == 7 || !IsWhitePiece(node.m_squares[ahead + 1]));
        if (!bSidesFree || node.m_squares[ahead] != EMPTY || child.m_squares[ahead] != EMPTY)
            continue;
        if (ScoreBlackKingMobility(node, f, 0, q) && !IsBlackMoveLegal(node, f, 0, q) && IsBlackMoveLegal(child, f, 0, q))
            s.minor -= 2;
    }
}

// White's fork test of the promotion square p, far from the leaves, when
// White's men beside p on the first rank do not already hold it and White
// is not left with a lone officer under the edge switches.
int ForkOnPromotionSquare(const TChessboard& node, TChessboard& child, int p, const TNodeTerms& t)
{
    if (t.bShallow13)
        return 0;
    const int f = SquareFile(p);
    if ((f > 0 && IsWhitePiece(node.m_squares[p - 1])) || (f < 7 && IsWhitePiece(node.m_squares[p + 1])))
        return 0;
    if (WhiteOfficers(child) <= 1 && (node.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)))
        return 0;
    return TestKnightForkSquares(child, p);
}

// A man that stops in front of a listed black pawn blocks it: searched later.
void ScoreListedPawnBlocked(const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (r.to + 8 < 64 && t.blackPawnsA.Holds(static_cast<uint8_t>(r.to + 8)))
        s.minor += 1;
}

// A listed black pawn stands on a lower rank than the square: the
// blockaded ones asked first.
bool IsListedPawnBelow(const TNodeTerms& t, int square)
{
    for (const TSquareList* list : {&t.blackPawnsB, &t.blackPawnsA})
        for (int i = 0; i < list->m_nCount; ++i)
            if (SquareRank(list->m_squares[i]) < SquareRank(square))
                return true;
    return false;
}

// Pawn moves.  With the black-pawn lists the lists judge the pawn's way
// down instead of the walk along its file.
// Under SH_SAVEQUEEN/ROOK, a pawn on the second rank that White cannot win
// where it stands: unless White's lone queen keeps a check in hand there
// (and the pawn is not simply defended), a pawn whose promotion a defended
// black pawn beside it supports is tried far earlier.  `cover` tells how
// the pawn's square stands: 0 White attacks it and Black does not cover
// it, 1 both do, 255 White does not attack it.
void ScoreSavedHeavyPiecePawn(TChessboard& node, TChessboard& child, const TReply& r, int cover, TReplyScore& s)
{
    if (!(node.m_specialHeuristics & SH_SAVEQUEENROOK))
        return;
    uint8_t attackers[MAX_ATTACKERS + 2];
    uint8_t n = child.GetWhitePiecesReachingSquare(r.toFile, r.toRank, attackers);
    if (child.m_specialHeuristics & SH_SWEEPINGWHITEROOK)
        child.KeepWhiteRookSquares(attackers, n);
    const uint8_t cheapest = child.PickLeastValuablePieceSquare(n, attackers);
    int real = 0;
    for (int i = 0; i < n; ++i)
        real += attackers[i] < 64 ? 1 : 0;
    bool bHeld = cheapest == NO_SQUARE;
    if (!bHeld) {
        uint8_t defenders[MAX_ATTACKERS + 2];
        bHeld = real == 1 ? child.GetBlackPiecesReachingSquareWithout(r.toFile, r.toRank, defenders, cheapest)
                          : child.FindBlackPieceReachingSquare(r.toFile, r.toRank, defenders);
        bHeld |= real == 1 && SquareDistance(child.BlackKingSquare(), r.to) == 1;
    }
    if (!bHeld || cover == 1)
        return;
    if ((cover != 255 || !AttackedByBlack(child, r.to)) && TestLoneQueenMove(child, r.toFile, r.toRank))
        return;
    // The black pawns beside the promotion square that cover it.
    for (const int f : {r.toFile - 1, r.toFile + 1})
        if (f >= 0 && f < 8 && child.m_squares[f + 8] == BLACK_PAWN && AttackedByBlack(child, f + 8)) {
            s.major -= 7;
            return;
        }
}

void ScorePawnMove(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const bool bDoubleStep = r.from - r.to == 16;
    if (child.m_shPliesLeft / 2 >= r.toRank + 1 && r.toRank > 0) {
        bool bFree = true;
        for (int rank = r.toRank - 1; rank >= 0 && bFree && !t.bBlackPawnData; --rank) {
            const TPieceCode code = child.m_squares[r.toFile + 8 * rank];
            bFree = !(IsWhitePiece(code) || code == BLACK_PAWN);
        }
        if (!bFree) {
            if (t.nBlackOfficers + t.nWhiteOfficers < 3)
                s.minor += 4;
        } else if (node.m_nodeFlags & NF_PRESELECTED) {
            if (!t.bShallow13 && t.bBlackPawnData && IsListedPawnBelow(t, r.to))
                s.minor -= 3;
            else
                s.major -= 1;
            if (bDoubleStep)
                s.minor -= 1;
            if (r.toRank == 1) {
                s.minor -= 2;
                if (!t.bShallow13 && node.m_squares[r.to - 8] == EMPTY && AttackedByBlack(child, r.to) &&
                    AttackedByBlack(child, r.to - 8))
                    s.major -= 4;
            }
        } else {
            s.minor -= r.toRank < 3 ? 2 : 1;
            if (r.toRank == 1 && node.m_squares[r.to - 8] == EMPTY) {
                const int p = r.to - 8;
                const bool a = AttackedByWhite(child, r.to);
                const int cover = !a ? 255 : AttackedByBlack(child, r.to) ? 1 : 0;
                // A pawn White wins at once is stopped anyway.
                if (cover != 0) {
                    const bool h = child.IsAttackedWithSquareVacated(SquareFile(p), 0, r.to);
                    if (!h || child.IsSquareAttackedByBlackWithout(SquareFile(p), 0, r.to)) {
                        // A promotion White answers by a fork of Black's men
                        // on the new piece's square is the less urgent.
                        const int fork = ForkOnPromotionSquare(node, child, p, t);
                        if (fork != 0) {
                            s.major += fork - 1;
                        } else {
                            s.minor -= node.m_nBlackQueens == 0 ? 6 : 3;
                            if (a || h)
                                s.minor += 1;
                        }
                    }
                }
                if (cover == 0 || !t.bShallow13)
                    ScoreSavedHeavyPiecePawn(node, child, r, cover, s);
            } else if (!t.bShallow13 && EvaluateBlackPawnRun(child, r.toFile, r.toRank) != 0) {
                // A pawn that White cannot stop on its way down is urgent.
                s.minor -= 1;
            }
        }
    }
    // Every pawn move.
    const int bk = node.BlackKingSquare();
    if (SquareDistance(r.from, bk) == 1 && SquareDistance(r.to, bk) > 1 && !AttackedByWhite(child, r.from)) {
        if (!t.bShallow7 && material::WhiteValue(child) < material::BlackValue(child) && t.nBlackKingFlights > 2) {
            s.minor -= 1;
        } else {
            s.major -= 1;
            if (!HasKingFlightSquare(node, SquareFile(bk), SquareRank(bk)))
                s.major -= 1;
        }
    }
    if (bDoubleStep && !t.bBlackPawnData && t.nPassByte < PASS_FINAL && !t.bExhaustive)
        s.minor += 2;
    if ((node.m_nodeFlags & NF_NO_SEASNAKE) && r.toFile == r.toRank)
        s.major -= 1;
    const int last = node.m_lastMove.m_to;
    if (node.m_pParent && node.m_squares[last] == WHITE_KING && t.nWhiteOfficers >= 3 && t.nBlackOfficers >= 3)
        s.minor += 1;
}

// A black pawn diagonally above the square could take back there: one not
// held on a line to its king by a white slider beyond it.
bool CanBlackPawnRetake(const TChessboard& b, int square)
{
    const int f = SquareFile(square), rank = SquareRank(square);
    if (b.m_nBlackPawns == 0 || rank >= 6)
        return false;
    const int king = b.BlackKingSquare();
    for (const int pf : {f - 1, f + 1}) {
        if (pf < 0 || pf > 7)
            continue;
        const int p = pf + 8 * (rank + 1);
        if (b.m_squares[p] != BLACK_PAWN)
            continue;
        if (!board_scratch::IsLineBehindOpenTo(b.m_squares, king, p, COLOR_WHITE))
            return true;
    }
    return false;
}

// The queen's capture is no loss when it wins enough: a queen taken with
// Black far ahead, a lesser piece taken far ahead that White's lone taker
// cannot take back for good, or a rich Black against a bare White.
bool IsQueenCaptureNoLoss(TChessboard& child, const TReply& r, const TNodeTerms& t)
{
    if (r.capturedKind < KIND_BISHOP)
        return false;
    const int W = material::WhiteValue(child), B = material::BlackValue(child);
    if (W < B - 9) {
        if (r.capturedKind == KIND_QUEEN)
            return true;
        if (!CanBlackPawnRetake(child, r.to)) {
            uint8_t reaching[MAX_ATTACKERS + 2];
            if (child.GetWhitePiecesReachingSquare(r.toFile, r.toRank, reaching) == 1 &&
                child.IsSquareAttackedByBlackWithout(r.toFile, r.toRank, reaching[0] & 63))
                return true;
        }
    }
    return B - 9 >= W + 5 && t.nBlackOfficers >= 3 && t.nWhiteOfficers <= 1;
}

// A rook reply onto a square White contests.  A capture that decides the
// game on material is left to the line rules (false); so is a square White
// does not reach, or a capture whose only answer is the checked white king
// taking back while it can still block Black's promoting pawn.  Otherwise a
// rook White attacks more often than Black defends, or wins with a cheaper
// man, is searched later, and the line rules are skipped (true).
bool ScoreRookExchange(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const int W = material::WhiteValue(child), B = material::BlackValue(child);
    const bool bTakesHeavy = r.capturedKind == KIND_ROOK || r.capturedKind == KIND_QUEEN;
    const bool bTakesOfficer = r.capturedKind != 0 && r.capturedKind != KIND_PAWN;
    if (bTakesHeavy && B - 5 >= W)
        return false;
    if (bTakesOfficer) {
        if (const int o = GetLastMoveOriginSquare(child); o >= 0 && child.m_squares[o] >= 0x44)
            return false;
        // With the white king next to the square and nothing but the king to
        // take back, the exchange is worth two points more to Black.
        const int wk = child.WhiteKingSquare();
        const int m = !t.bShallow13 && SquareDistance(r.to, wk) == 1 &&
                              !child.IsSquareAttackedByBlackExceptKing(r.toFile, r.toRank) &&
                              !IsSquareAttackedByWhitePawnOrKnight(child, r.toFile, r.toRank) &&
                              TestAfterPieceRelocation(child, r.to, wk, r.to)
                          ? 2
                          : 0;
        if (m + B - 5 >= W && t.nBlackOfficers >= 3)
            return false;
    }
    uint8_t white[MAX_ATTACKERS + 2];
    const int a = child.GetWhitePiecesReachingSquare(r.toFile, r.toRank, white);
    if (a == 0)
        return false;
    if (r.capturedKind && t.HasBlackPromoPawn() && a == 1 && (white[0] & 63) == child.WhiteKingSquare() && r.check &&
        CanPawnBeBlockedNearWhiteKing(child, t.sqBlackPromoPawn))
        return false;
    uint8_t black[MAX_ATTACKERS + 2];
    if (child.ListBlackPiecesAttackingSquareExt(r.toFile, r.toRank, black) < a) {
        s.major += bTakesHeavy && B >= W && B >= 15 ? 2 : 3;
        if (r.check)
            s.major += node.m_shPliesLeft > 11 ? 3 : 2;
        return true;
    }
    const uint8_t cheapest = node.PickLeastValuablePieceSquare(a, white);
    if (cheapest >= 64)
        return false;
    const TPieceCode taker = node.m_squares[cheapest];
    if (taker == WHITE_PAWN) {
        s.major += 3;
        return true;
    }
    if (taker != WHITE_BISHOP && taker != WHITE_KNIGHT)
        return false;
    if (!r.capturedKind)
        s.minor += 2;
    else if (SquareDistance(r.to, node.BlackKingSquare()) == 1)
        s.minor -= 1;
    if ((node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) &&
        std::find(std::begin(node.m_dontLetFigureUnblockSquares), std::end(node.m_dontLetFigureUnblockSquares), r.from) !=
            std::end(node.m_dontLetFigureUnblockSquares))
        s.major += 1;
    return true;
}

// Bishops, knights, rooks and queens.
void ScorePieceMove(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    const uint32_t mask = node.m_specialHeuristics;
    const int bk = node.BlackKingSquare();
    switch (r.moverKind) {
    case KIND_BISHOP: {
        bool bEnPrise = false;
        if (!(node.m_nodeFlags & NF_PRESELECTED) && !t.bShallow7 && !r.discoveredCheck && AttackedByWhite(child, r.to) &&
            !AttackedByBlack(child, r.to)) {
            // Less so where the reply already frees a guarded figure.
            if (r.heuristicDelta < 0)
                s.minor += 1;
            else
                s.major += 2;
            bEnPrise = true;
        }
        reply_ordering::ScoreBishopDiagonals(node, child, r.from, r.to, r.capturedKind != 0, !bEnPrise, s);
        if (!t.bShallow13 && t.nWhiteMaterial < t.nBlackMaterial) {
            int before, after;
            KingLineCounts(node, child, r.from, r.to, t, before, after);
            s.minor += (after - before) / -2;
        }
        break;
    }
    case KIND_KNIGHT: {
        // A knight White attacked with profit where it stood is judged by
        // its escape, not by the centre.
        const bool bFled = !t.bShallow7 && !IsSafeForBlack(node, r.from);
        if (r.capturedKind < KIND_BISHOP && !bFled) {
            if (!r.check) {
                s.minor += std::max(kKnightCentre[r.toRank], kKnightCentre[r.toFile]) -
                           std::max(kKnightCentre[r.fromRank], kKnightCentre[r.fromFile]);
                if (node.m_nodeFlags & NF_PRESELECTED)
                    s.minor += (SquareDistance(r.from, bk) - SquareDistance(r.to, bk)) / -2;
            } else if (!t.bShallow13 && CanWhiteCheckFromSquare(child, r.to)) {
                // A knight check White takes with check.
                s.minor += 1;
            }
        }
        // A knight White wins is searched later, unless Black, not behind
        // in material, may win White's single strongest man in return.
        if (!t.bShallow13 && t.nBlackKingFlights >= 3 && child.CompareCaptureValue() &&
            !(material::BlackValue(child) >= material::WhiteValue(child) && CanWhitePieceBeLost(child, FindSinglePieceSquare(child))))
            s.minor += 1 + (r.check ? 1 : 0);
        if (t.nWhiteOfficers <= 2 && t.nBlackOfficers >= 2) {
            constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
            for (const auto& j : kJumps) {
                const int f = r.toFile + j[0], rk = r.toRank + j[1];
                if (f < 0 || f > 7 || rk < 0 || rk > 7)
                    continue;
                const TPieceCode code = child.m_squares[f + 8 * rk];
                if (IsWhitePiece(code) && (code & (KIND_BISHOP | KIND_ROOK)))
                    s.minor -= 1;
            }
        }
        break;
    }
    case KIND_ROOK: {
        if (!t.bShallow7 && !r.discoveredCheck && ScoreRookExchange(node, child, r, t, s))
            break;
        if (node.m_nodeFlags & NF_PRESELECTED) {
            s.major += Sign(std::min(SquareDistance(r.to, bk), 3) - std::min(SquareDistance(r.from, bk), 3));
        } else if ((mask & SH_KEYLINE) && node.m_pProblem && r.toFile == node.m_pProblem->m_byKeyLineFile) {
            s.major -= 3;
        } else {
            // The rook's lines are read once for the count and the loose minor piece.
            bool bLooseMinor = false;
            const int free = CountFreeLineSquaresSeeingLooseMinor(child, r.to, bLooseMinor);
            s.minor -= (free - NodeFreeLines(node, r.from, t)) / 4;
            const int wk = node.WhiteKingSquare();
            auto sharesLine = [wk](int x) { return SquareFile(x) == SquareFile(wk) || SquareRank(x) == SquareRank(wk); };
            s.minor += (sharesLine(r.from) ? 1 : 0) - (sharesLine(r.to) ? 1 : 0) - 1 + (bLooseMinor ? 0 : 1);
            if (node.m_nBlackQueens) {
                int before, after;
                KingLineCounts(node, child, r.from, r.to, t, before, after);
                s.minor += before - after;
            }
        }
        break;
    }
    case KIND_QUEEN: {
        uint8_t takers[MAX_ATTACKERS + 2];
        const int c = t.bShallow7 ? 0 : child.ListWhitePiecesAbleToCapture(r.toFile, r.toRank, takers);
        if (c > 0 && !IsQueenCaptureNoLoss(child, r, t)) {
            // The queen is lost when nothing defends her, or White
            // takes her with something cheaper.  The king is not cheaper:
            // it is listed next to a defended queen too, and counting it
            // would put back every queen check next to the white king.
            uint8_t defenders[MAX_ATTACKERS + 2];
            const int listed = child.ListBlackPiecesAttackingSquareExt(r.toFile, r.toRank, defenders);
            int b = 0;
            for (int i = 0; i < listed; ++i)
                b += defenders[i] < 64 ? 1 : 0;
            const bool bUndefended = b == 0 || (b == 1 && c > 1 && SquareDistance(r.to, bk) == 1);
            if (bUndefended || ContainsPieceCheaperThan(child, static_cast<uint8_t>(c), takers, 8)) {
                // In the last pass a queen given for White's last heavy man
                // (or its last officer) costs Black less while it keeps
                // enough to fight on: the reply goes back a little only.
                if (t.nPassByte == PASS_FINAL && DidLastMoveCapturePiece(child) &&
                    node.m_nBlackRooks + node.m_nBlackQueens > 1 && t.nBlackOfficers > 2)
                    s.minor += 6;
                else
                    s.major += r.capturedKind == KIND_QUEEN ? ((mask & SH_FINDFORCEDMATE) ? 1 : 4) : 5;
                if (bUndefended && r.check) {
                    if (node.m_nodeFlags & NF_PRESELECTED)
                        s.major += 4;
                    else
                        s.minor += 6;
                }
                break;
            }
        }
        if (!r.capturedKind) {
            const int o = NodeFreeDiagonals(node, r.from, t) + NodeFreeLines(node, r.from, t);
            const int n = CountFreeQueenSquares(child, r.to);
            const int v = (n - o) / (o < 4 ? 4 : 6);
            if (v != 0) {
                if (n < 11 || o < 11)
                    s.major -= v;
                else
                    s.minor -= v;
            } else if (2 * o < n && o < 5) {
                s.major -= 1;
            }
            int before, after;
            KingLineCounts(node, child, r.from, r.to, t, before, after);
            s.minor += before - after;
        }
        break;
    }
    default: break;
    }
}

// An attack on White's lone queen on q far from the leaves: a rook,
// bishop, knight or pawn reply that White cannot simply take, and whose
// square Black holds once the queen has taken there, is searched earlier,
// by far when the queen cannot be saved; more so with a check the queen
// cannot step out of.
void ScoreAttackOnLoneQueen(TChessboard& node, TChessboard& child, const TReply& r, int q, TReplyScore& s)
{
    const bool bPreselected = (node.m_nodeFlags & NF_PRESELECTED) != 0;
    const bool bFewOfficers = WhiteOfficers(child) <= 2;
    const int t = r.to;
    // The queen takes on t and Black takes back (or she may not take).
    auto blackHolds = [&] {
        return !promotion_stop::KeepsPinLine(child, q, t) || IsBlackMoveLegal(child, SquareFile(t), SquareRank(t), q);
    };
    auto trapped = [&] {
        return child.m_nWhiteRooks == 0 && child.m_nWhiteBishops + child.m_nWhiteKnights <= 1 &&
               !HasWhiteQueenSafeLine(child, q) && reply_ordering::IsLoneQueenTrapped(child);
    };
    auto minorPenalty = [&] {
        if (bPreselected)
            s.major -= 1;
        else
            s.minor -= 2;
    };
    const int df = std::abs(SquareFile(t) - SquareFile(q)), dr = std::abs(SquareRank(t) - SquareRank(q));
    switch (r.moverKind) {
    case KIND_ROOK:
    case KIND_BISHOP:
        if (!geometry::SlidesTo(child.m_squares, t, q, static_cast<uint8_t>(r.moverKind)) ||
            reply_ordering::IsQueenAttackerPinned(child, t, q) || !blackHolds() ||
            FindGoodWhiteCapturer(child, SquareFile(t), SquareRank(t), q) != NO_SQUARE)
            return;
        if (promotion_stop::CanBlackReachSquare(node, q)) {
            // She stood en prise already: only a capture gains by it.
            if (!r.capturedKind)
                return;
            s.minor -= bPreselected ? 2 : 1;
        } else {
            s.minor -= bPreselected ? 4 : 2;
        }
        if (trapped())
            s.major -= 7;
        break;
    case KIND_KNIGHT:
        if (df * dr != 2 || reply_ordering::IsQueenAttackerPinned(child, t, q) ||
            promotion_stop::CanWhiteReachSquare(child, t))
            return;
        if (!promotion_stop::CanBlackReachSquare(node, q)) {
            minorPenalty();
            if (trapped())
                s.major -= 7;
        }
        if (r.check && !CanWhitePieceStep(child, q))
            s.major -= bFewOfficers ? 4 : 3;
        return;
    case KIND_PAWN:
        if (SquareRank(t) != SquareRank(q) + 1 || df != 1 || reply_ordering::IsQueenAttackerPinned(child, t, q) ||
            !blackHolds())
            return;
        if (!promotion_stop::CanBlackReachSquare(node, q)) {
            minorPenalty();
            if (trapped())
                s.major -= 7;
        }
        break;
    default: return;
    }
    // The attack comes with a check: earlier when the queen cannot step
    // out of the attack, unless White's king takes the checker or the
    // checker is lost where it stands.
    if (!r.check)
        return;
    if (SquareDistance(child.WhiteKingSquare(), t) == 1 && !promotion_stop::CanBlackReachSquare(child, t))
        return;
    if (child.m_whiteKingChecker == t && !blackHolds())
        return;
    if (!CanWhitePieceStep(child, q))
        s.major -= bFewOfficers ? 3 : 2;
}

// White's pawns on the seventh rank: a reply that lets one promote is
// searched later, one that stops the node's promoting pawn first.
void ScoreWhitePromotionPawns(const TChessboard& node, TChessboard& child, const TMove& reply, const TNodeTerms& t,
                              TReplyScore& s)
{
    if (t.sqWhitePromoPawn < 0) {
        if (t.bShallow7)
            return;
        if (promotion_stop::FindFreelyPromotingPawn(child) >= 0) {
            s.major += child.m_nWhiteQueens == 0 ? 2 : 1;
        } else if (!t.bShallow13 && child.m_whiteKingChecker == reply.m_to && CanWhiteCheckFromSquare(child, reply.m_to) &&
                   promotion_stop::FindPawnPromotingAfterCheck(child) >= 0) {
            // A direct check that White takes with check, and a pawn
            // still promotes after it.
            s.major += 1;
        }
        return;
    }
    reply_ordering::ScorePromotingPawnStopped(node, child, t.sqWhitePromoPawn, reply.m_to, t.nWhiteOfficers, s);
}

// Black's lone officer hangs: every reply after which it still stands to
// be taken (no white pawn covers its square, and White's king cannot take
// it undefended) is searched earlier by its rank.
void ScoreHangingLoneOfficer(const TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (t.nLoneOfficerCapture != 2)
        return;
    const int sq = r.from == t.sqLoneBlackOfficer ? r.to : t.sqLoneBlackOfficer;
    const int f = SquareFile(sq), rank = SquareRank(sq);
    if (rank > 0 && ((f > 0 && child.m_squares[sq - 9] == WHITE_PAWN) || (f < 7 && child.m_squares[sq - 7] == WHITE_PAWN)))
        return;
    uint8_t covers[MAX_ATTACKERS + 2];
    if (SquareDistance(child.WhiteKingSquare(), sq) <= 1 && !child.FindBlackPieceCoveringSquare(f, rank, covers))
        return;
    const int kind = PieceKind(node.m_squares[t.sqLoneBlackOfficer]);
    const bool bNoHeavy = child.m_nWhiteRooks + child.m_nBlackRooks + child.m_nWhiteQueens + child.m_nBlackQueens == 0;
    const int rank1 = RankOf(kind);
    s.major -= rank1 == 2 && bNoHeavy ? 3 : rank1;
}

// A man next to the king leaves the edge the king is kept on.
void ScoreClosing(const TChessboard& node, const TChessboard& child, const TReply& r, TReplyScore& s)
{
    const uint32_t mask = node.m_specialHeuristics;
    if (!(mask & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) || SquareDistance(r.from, child.BlackKingSquare()) != 1)
        return;
    const int d = std::min(kEdgeDistance[r.fromFile], kEdgeDistance[r.fromRank]);
    if (mask & SH_KEEPKINGONTHEEDGE) {
        if (node.BlackKingEdgeDistance() == 0 && d == 1)
            s.major -= 1;
    } else if (node.BlackKingEdgeDistance() == 1 && d == 2) {
        s.major -= 1;
    }
}

// Under the forced-mate switch: a reply that leaves White without a move
// is tried first; far from the leaves, one that allows a mate in one
// later, and one after which White has no mating threat and the forced-mate
// generator proposes nothing earlier.
void ScoreForcedMateReply(TChessboard& node, TChessboard& child, const TNodeTerms& t, TReplyScore& s)
{
    if (t.bShallow13 || !(node.m_specialHeuristics & SH_FINDFORCEDMATE))
        return;
    if (!HasWhiteLegalMove(child))
        s.major -= 1;
    if (node.m_shPliesLeft <= 15)
        return;
    if (FindMateInOne(child)) {
        s.major += 6;
        return;
    }
    TMove list[MOVE_LIST_SIZE];
    if (!HasMateThreatMove(child) && SelectFFMMovesByKind(child, list, IsPositionRepeated(child, 8)) == 0)
        s.major -= 3;
}

// Far from the leaves: a reply that wins a white man pinned beside White's
// king is tried earlier, the more so when the pinning line piece is among
// its attackers and the man is worth more than a pawn.
void ScoreWinnableKingNeighbour(TChessboard& child, const TNodeTerms& t, TReplyScore& s)
{
    if (t.bShallow13 || RateWhiteKingNeighbours(child) == 0)
        return;
    const int v = RateWhiteKingNeighboursB(child);
    if (v >= 2)
        s.major -= 2;
    else if (v == 1)
        s.major -= 1;
    else
        s.minor -= 2;
}

// The most a line capture through a square the reply emptied wins (by
// capture rank), over black men not attacked at the node already: less
// two where Black defends the man.  With White in check only the men next
// to White's king count, at their full rank.
int RateCapturesThroughEmptiedSquares(const TChessboard& node, TChessboard& child, const TNodeTerms& t)
{
    uint8_t targets[32], attackers[32];
    const int n = ListWhiteLinePiecesOpenedByLastMove(child, targets, attackers);
    const bool bInCheck = child.m_whiteKingChecker != NO_CHECK;
    const int king = child.WhiteKingSquare();
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const int q = targets[i];
        if (q >= 64 || std::find(t.attackedBlackSquares, t.attackedBlackSquares + t.nAttackedBlackPieces, q) !=
                           t.attackedBlackSquares + t.nAttackedBlackPieces)
            continue;
        const int r = AdjustedRank(PieceKind(child.m_squares[q]), node, t.HasBlackPromoPawn());
        if (!bInCheck) {
            m = std::max(m, child.IsSquareAttackedByBlack(SquareFile(q), SquareRank(q)) ? r - 2 : r);
            continue;
        }
        // In check White wins the man only with the king beside it, when no
        // black man covers it once the king has left its square.
        uint8_t covering[2];
        if (SquareDistance(king, q) == 1 &&
            !child.GetBlackPiecesReachingSquareWithout(SquareFile(q), SquareRank(q), covering, king))
            m = std::max(m, r);
    }
    return m;
}

// Deep in the tree, unless Black's lone officer hangs: what White wins of
// the black officers attacked at the node, once the reply is made, and of
// those the reply uncovers on the lines through the squares it empties; the
// larger gain counts, the smaller adds only where they pull apart.
void ScoreExposedMaterial(TChessboard& node, TChessboard& child, const TNodeTerms& t, TReplyScore& s)
{
    if (t.nLoneOfficerCapture == 2 || node.m_shPliesLeft <= 33 || t.bShallow7)
        return;
    const int base = s.major;
    const int g = static_cast<int8_t>(ScoreCapturesOfKeySquares(child, t.nAttackedBlackPieces, t.attackedBlackSquares,
                                                                t.attackedBlackFlags, t.HasBlackPromoPawn() ? 1 : 0));
    s.major = base + g;
    if (g >= 5)
        return;
    const int m = RateCapturesThroughEmptiedSquares(node, child, t);
    if (m == 0)
        return;
    if (g >= 0)
        s.major = base + (m > g ? m : g);
    else
        s.major = base + (m > -g ? m : g + m);
}

// White's only officer: the replies that win it within three plies, unless
// Black takes it at once anyway (then every reply is alike) or White's pawns
// are the real danger against Black's minor pieces.
int CollectLoneWhiteOfficerGains(TChessboard& node, const TNodeTerms& t, TMove* out)
{
    out[0] = NO_MOVE;
    if (t.bShallow13 || t.nWhiteOfficers != 1)
        return 0;
    int sq = 255;
    for (int s = 0; s < 64 && sq == 255; ++s)
        if (IsWhitePiece(node.m_squares[s]) && PieceKind(node.m_squares[s]) >= KIND_BISHOP)
            sq = s;
    if (sq == 255)
        return 0;
    const int f = SquareFile(sq), rank = SquareRank(sq);
    const int bk = node.BlackKingSquare();
    if (SquareDistance(bk, sq) == 1 && !node.IsAttackedWithSquareVacated(f, rank, bk))
        return 0;
    uint8_t from = 255;
    if ((node.m_blackKingChecker == NO_CHECK || node.m_blackKingChecker == sq) &&
        node.FindBlackPieceReachingSquare(f, rank, &from))
        return 0;
    if (node.m_nBlackRooks + node.m_nBlackQueens == 0 && ScanWhitePawns(node) != 255)
        return 0;
    return FindBlackMaterialGains(node, 3, static_cast<int16_t>(g_PieceValue[PieceKind(node.m_squares[sq])] - 1), 0, out);
}

// Far from the leaves, a reply that wins White's only officer is tried
// early.
void ScoreLoneWhiteOfficerWin(const TMove& reply, const TNodeTerms& t, TReplyScore& s)
{
    if (t.bShallow13)
        return;
    const TMove* end = t.loneWhiteOfficerGains + t.nLoneWhiteOfficerGains;
    if (std::find(t.loneWhiteOfficerGains, end, reply) != end)
        s.major -= 5;
}

// Far from the leaves of a forced-mate search of the first kinds: a reply
// after which White has no decisive check and the to square is no trouble
// for White's king is likelier to hold, so it is tried earlier.
void ScoreForcedMateKingArea(TChessboard& node, TChessboard& child, const TReply& r, const TNodeTerms& t, TReplyScore& s)
{
    if (t.bShallow13 || !(node.m_specialHeuristics & SH_FINDFORCEDMATE) || node.m_shPliesLeft <= 19 ||
        SolveStateOf(node).m_nFFMKind >= 3 || r.moverKind == KIND_KING)
        return;
    if (!CanWhiteGiveSafeCheck(child) && !TestWhiteKingNeighbourhoodForSquare(child, r.to))
        s.minor -= 14;
}

} // namespace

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
    const int n = node.GetWhitePiecesReachingSquare(f, r, found);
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
    const bool bInSearch = SolveStateOf(node).m_nDepthRangeNesting != 0;
    t.bShallow7 = node.m_shPliesLeft <= 7 || bInSearch;
    t.bShallow13 = node.m_shPliesLeft <= 13 || bInSearch;
    t.nWhiteOfficers = WhiteOfficers(node);
    t.nBlackOfficers = node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens;
    t.sqBlackPromoPawn = t.bShallow7 ? 255 : FindBlackPromotionPawn(node);
    t.nBlackKingFlights = t.bShallow7 ? 0 : FlightsWithKingLifted(node);
    t.bExhaustive = node.m_pProblem && node.m_pProblem->m_bSafeMode;
    t.nBlackKingStepsToCentre =
        !t.bShallow13 && (node.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) ? BlackKingStepsToCentre(node) : 6;
    t.bBlackKingCanCaptureNearWhiteKing = !t.bShallow13 && CanBlackKingCaptureNextToWhiteKing(node);
    t.sqThreatenedBlackPiece = 255;
    if (!t.bShallow13 && t.nBlackOfficers >= 2 && !t.HasBlackPromoPawn() && t.nBlackKingFlights >= 4)
        t.sqThreatenedBlackPiece = FindHangingBlackPiece(node);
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
    t.bRecursiveReplyTest = !t.bShallow7 && node.HasUncapturableBlackCheck();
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

    // Threats and rescues far from the leaves, then checks.
    if (!t.bShallow7) {
        ScoreNetAroundWhiteKing(node, child, r, t, s);
        ScorePromotionPawn(node, child, r, t, s);
        ScoreOfficerEscape(node, child, r, t, s);
    }
    r.discoveredCheck = reply_ordering::ScoreCheckingReply(
        node, child, reply, reply_ordering::TCheckTerms{t.bSecondPass, t.nWhiteOfficers, NoHeavyPieces(node), t.HasBlackPromoPawn()},
        s);
    ScoreQuietReply(node, child, r, t, s);
    if (r.check && !t.bSecondPass && !t.bShallow7)
        ScoreCheckDanger(node, child, r, t, s);
    ScoreLinePieceReply(node, child, r, t, s);
    ScoreSwitches(node, child, r, reply, t, s);
    ScoreWayToCentre(node, child, r, t, s);
    ScoreCapture(node, child, r, t, s);
    ScorePromotion(node, child, r, t, s);
    ScoreBlackPawnTable(node, child, r, t, s);
    if (r.moverKind != KIND_PAWN)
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
        ScoreFreedBlockadedPawn(child, r, t, s);
        if (r.moverKind == KIND_PAWN)
            ScorePawnMove(node, child, r, t, s);
        else
            ScorePieceMove(node, child, r, t, s);
    }
    // Near the leaves the lone queen's rules are the quick ordering's;
    // the opened line and the last pass's checks always are.
    ScoreLoneQueenRules(node, child, reply, t, s);
    if (reply_ordering::IsScannedWhitePawnScored(node, t.whitePawnScan))
        reply_ordering::ScoreScannedWhitePawn(node, child, reply, t.whitePawnScan, !t.bShallow7, s);
    ScoreWhitePromotionPawns(node, child, reply, t, s);
    ScoreClosing(node, child, r, s);
    ScoreHangingLoneOfficer(node, child, r, t, s);
    ScoreExposedMaterial(node, child, t, s);
    ScoreForcedMateReply(node, child, t, s);
    ScoreWinnableKingNeighbour(child, t, s);
    ScoreForcedMateKingArea(node, child, r, t, s);
    ScoreLoneWhiteOfficerWin(reply, t, s);
    if (node.m_passState == PASS_FINAL)
        reply_ordering::ScoreFinalPassTerms(node, child, reply, s);
}

void ScoreLoneQueenRules(TChessboard& node, TChessboard& child, const TMove& reply, const TNodeTerms& t, TReplyScore& s)
{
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
        ScoreAttackOnLoneQueen(node, child, r, q, s);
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
        bool bEveryReplyMated = true;
        for (int j = 0; j < k && bEveryReplyMated; ++j) {
            TChessboard& answer = CopyToChildSlot(trial);
            TMove reply = replies[j];
            const TBlackMoveResult made = answer.MakeBlackMove(reply, false);
            if (made == BLACK_MOVE_REFUSED)
                continue;
            bEveryReplyMated = made == BLACK_MOVE_MADE && FindMateInOne(answer);
        }
        if (bEveryReplyMated)
            return true;
    }
    return false;
}

} // namespace heuristic_rules
