// The SH_ASSERTBLACKKINGSURROUNDED block of the position test: a black king
// with more room than the threshold allows cuts the line, unless White holds
// one of a fixed list of resources (material just won, a promotion next to
// the king, a discovered check, a king battery, a queen contact, a short
// mate).

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/predicates/pawns/PromotionWins.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/KingNeighbours.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/BlackKingFreedom.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/figures/PositionTestPredicates.h"
#include "board/predicates/reach/WhiteMovesOntoSquare.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"

using endgame_material::BlackOfficers;
using endgame_material::FirstSquareHolding;
using endgame_material::IsCorner;
using endgame_material::WhiteOfficers;
using king_neighbours::AnyNeighbour;
using geometry::FirstPieceByStep;
using geometry::g_Direction;
using geometry::IsOpenLineBetween;
using namespace position_test;

namespace {

bool IsRookOrQueen(TPieceCode code)
{
    return (code & KIND_ROOK) != 0 && (PieceKind(code) == KIND_ROOK || PieceKind(code) == KIND_QUEEN);
}

int KingDistance(const TChessboard& b)
{
    return SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare());
}

// Calls visit(square) for White's pieces of the code: the tracked squares
// while they are valid, else the board from a1 on, until visit answers true.
template <class F>
bool AnyWhitePiece(const TChessboard& b, TPieceCode code, F&& visit)
{
    if (b.m_bWhitePieceSquaresValid) {
        if (code == WHITE_QUEEN)
            return b.m_nWhiteQueens && b.m_whiteQueenSquare < 64 && b.m_squares[b.m_whiteQueenSquare] == WHITE_QUEEN &&
                   visit(b.m_whiteQueenSquare);
        if (code == WHITE_ROOK) {
            for (int i = 0; i < 2 && i < b.m_nWhiteRooks; ++i)
                if (b.m_whiteRookSquares[i] < 64 && b.m_squares[b.m_whiteRookSquares[i]] == WHITE_ROOK && visit(b.m_whiteRookSquares[i]))
                    return true;
            return false;
        }
    }
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == code && visit(s))
            return true;
    return false;
}

// The exceptions after which the measure looks one step beyond the flight
// squares before it calls the king free.
bool IsOnwardCheckDue(TChessboard& node)
{
    const int bk = node.BlackKingSquare(), kf = bk & 7, kr = bk >> 3;
    const int heavy = HeavyWhitePieces(node), officers = WhiteOfficers(node);
    const auto linesUp = [&](int s) { return IsOpenLineBetween(node.m_squares, s, bk); };
    if (heavy >= 2 && (AnyWhitePiece(node, WHITE_QUEEN, linesUp) || AnyWhitePiece(node, WHITE_ROOK, linesUp)))
        return true;
    if (node.m_nWhiteQueens && officers >= 2 && (node.BlackKingEdgeDistance() <= 1 || KingDistance(node) == 2))
        return true;
    // A rook that can check from a square Black does not attack.
    const auto checkSquare = [&](int rook, int x) {
        return !IsWhitePiece(node.m_squares[x]) && IsOpenLineBetween(node.m_squares, x, bk) &&
               (x == rook || IsOpenLineBetween(node.m_squares, rook, x)) && !IsSquareAttackedByBlack(node, x & 7, x >> 3);
    };
    if (AnyWhitePiece(node, WHITE_ROOK, [&](int rook) {
            return (kr != (rook >> 3) && checkSquare(rook, (rook & 7) + 8 * kr)) ||
                   (kf != (rook & 7) && checkSquare(rook, kf + 8 * (rook >> 3)));
        }))
        return true;
    // Cut-off lines two files or ranks over from a king one step off the edge.
    if (node.BlackKingEdgeDistance() == 1 && heavy && officers >= 2) {
        int file = -1, rank = -1;
        if (kf == 1 || kf == 6)
            file = kf == 1 ? 3 : 4;
        if (kr == 1 || kr == 6)
            rank = kr == 1 ? 3 : 4;
        const auto onLine = [&](int s) { return (s & 7) == file || (s >> 3) == rank; };
        if ((file >= 0 || rank >= 0) && (AnyWhitePiece(node, WHITE_QUEEN, onLine) || AnyWhitePiece(node, WHITE_ROOK, onLine)))
            return true;
    }
    const TChessboard* parent = node.m_pParent;
    return parent && parent->m_blackKingChecker != NO_CHECK && node.m_lastMove.m_to != parent->m_blackKingChecker &&
           PieceKind(node.m_squares[node.m_lastMove.m_to]) != KIND_KING;
}

uint8_t AssessWithExceptions(TChessboard& node, uint8_t threshold, bool bEdgeWeighted)
{
    const int n = RateBlackKingFreedom(node, threshold, 0, bEdgeWeighted, true);
    if (n <= threshold || !IsOnwardCheckDue(node))
        return static_cast<uint8_t>(n);
    return static_cast<uint8_t>(RateBlackKingFreedom(node, threshold, 1, bEdgeWeighted, true));
}

// A queen on q would eye the black king's zone.
bool DoesSquareEyeKingZone(const TChessboard& b, int q)
{
    const int bk = b.BlackKingSquare(), kf = bk & 7, kr = bk >> 3, qf = q & 7, qr = q >> 3;
    if (IsOpenLineBetween(b.m_squares, q, bk) || SquareDistance(q, bk) <= 2)
        return true;
    const int df = qf - kf, dr = qr - kr, adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
    const auto emptyTo = [&](int to) { return to == q || IsOpenLineBetween(b.m_squares, q, to); };
    if (adf <= 1 && emptyTo(qf + 8 * (kr + (dr > 0 ? 1 : -1))))
        return true;
    if (adr <= 1 && emptyTo((kf + (df > 0 ? 1 : -1)) + 8 * qr))
        return true;
    if (adf - adr <= 2 && adr - adf <= 2) {
        const int sf = df > 0 ? -1 : 1, sr = dr > 0 ? -1 : 1;
        for (int f = qf + sf, r = qr + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
            if (SquareDistance(f + 8 * r, bk) <= 1)
                return true;
            if (b.m_squares[f + 8 * r])
                return false;
        }
    }
    return false;
}

// The pawn on p may go to q without leaving a pin to its king.
bool MayPawnMove(const TChessboard& b, int p, int q)
{
    const int wk = b.WhiteKingSquare();
    if (!IsOpenLineBetween(b.m_squares, wk, p))
        return true;
    if (((p & 7) == 0 || (p & 7) == 7) && (wk & 7) != (p & 7))
        return true;
    if (!IsPinnedToWhiteKing(b, p & 7, p >> 3))
        return true;
    // Pinned: the move stays on the pin line.
    return g_Direction[wk][p] == g_Direction[wk][q];
}

// The promotion resource: a white pawn on the seventh rank promotes on a
// square that eyes the king's zone, that Black cannot take, and that the
// pawn may reach.
bool HasPromotionResource(TChessboard& b)
{
    const int bk = b.BlackKingSquare();
    const int checker = b.m_whiteKingChecker;
    for (int p = 48; p < 56; ++p) {
        if (b.m_squares[p] != WHITE_PAWN)
            continue;
        board_scratch::TSquareOverride lifted(b, p, EMPTY);
        int candidates[3], n = 0;
        const int f = p & 7;
        if (checker != NO_CHECK) {
            if (checker != DOUBLE_CHECK && checker >= 56 && ((checker & 7) == f - 1 || (checker & 7) == f + 1))
                candidates[n++] = checker;
        } else {
            if (b.m_squares[p + 8] == EMPTY)
                candidates[n++] = p + 8;
            if (f > 0 && IsBlackPiece(b.m_squares[p + 7]))
                candidates[n++] = p + 7;
            if (f < 7 && IsBlackPiece(b.m_squares[p + 9]))
                candidates[n++] = p + 9;
        }
        for (int i = 0; i < n; ++i) {
            const int q = candidates[i];
            if (!DoesSquareEyeKingZone(b, q))
                continue;
            uint8_t reach[64];
            const bool bNextToKing = SquareDistance(q, bk) <= 1;
            const bool bUncovered = bNextToKing && !IsAttackedWithSquareVacated(b, q & 7, q >> 3, bk);
            if (b.m_blackKingChecker >= 0 && b.m_blackKingChecker < 64 && b.m_blackKingChecker != q) {
                if (bNextToKing && bUncovered)
                    continue;
            } else if (bUncovered || b.FindBlackPieceReachingSquare(q & 7, q >> 3, reach)) {
                continue;
            }
            b.m_squares[p] = WHITE_PAWN;
            const bool bLegal = MayPawnMove(b, p, q);
            b.m_squares[p] = EMPTY;
            if (bLegal)
                return true;
        }
    }
    return false;
}

// The white queen on q steps next to the black king, onto a square no black
// man can reach and that another white man covers.
bool CanWhiteQueenMakeSupportedContact(TChessboard& node, int q)
{
    const int bk = node.BlackKingSquare();
    if (IsPinnedOnLineToWhiteKing(node, q & 7, q >> 3))
        return false;
    const int checker = node.m_whiteKingChecker;
    bool bFound = false;
    AnyNeighbour(bk & 7, bk >> 3, [&](int f, int r) {
        const int s = f + 8 * r;
        if (IsWhitePiece(node.m_squares[s]) || !IsOpenLineBetween(node.m_squares, q, s))
            return false;
        if (checker == DOUBLE_CHECK || (checker != NO_CHECK && s != checker))
            return false;
        // Pinned queens only move along the pin line.
        if (IsPinnedToWhiteKing(node, q & 7, q >> 3) && g_Direction[node.WhiteKingSquare()][q] != g_Direction[node.WhiteKingSquare()][s])
            return false;
        board_scratch::TSquareOverride queenOff(node, q, EMPTY);
        uint8_t reach[64];
        if (node.FindBlackPieceReachingSquare(f, r, reach))
            return false;
        board_scratch::TSquareOverride queenOn(node, s, WHITE_QUEEN);
        bFound = IsSquareAttackedByWhite(node, f, r);
        return bFound;
    });
    return bFound;
}

// Black men (no pawns) that reach the squares beside their king, pins
// respected: each man counted once for every such square it reaches.
int CountBlackDefendersAroundKing(TChessboard& node)
{
    int n = 0;
    AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank, [&](int f, int r) {
        uint8_t men[64];
        const uint8_t k = ListBlackPiecesReachingSquareExt(node, f, r, men);
        for (uint8_t i = 0; i < k; ++i)
            n += PieceKind(node.m_squares[men[i]]) == KIND_PAWN ? 0 : 1;
        return false;
    });
    return n;
}

// A white queen wins the black man that shields the black king on one of its
// lines (or, in check, the checker) and Black cannot take back.
bool CanQueenWinKingLineShield(TChessboard& node)
{
    const uint8_t s = node.m_bWhitePieceSquaresValid ? FindBlackPieceExposedToQueen(node) : FindBlackPieceExposedToQueens(node);
    return s != NO_SQUARE;
}

// The short-mate check that ends the block.
int8_t ShortMateCheck(TChessboard& node)
{
    return ProbeThreePlies(node) ? PT_PASSES : PT_REJECTED;
}

// The threshold of the free-king measure.
int SurroundThreshold(const TChessboard& node)
{
    if (BlackOfficers(node) != 0 || WhiteOfficers(node) < 3)
        return 3;
    const int base = TakenByWhite(node) != EMPTY ? 5 : 4;
    return KingDistance(node) <= 3 ? base + 1 : base;
}

// The check by Black's only officer: White takes it and keeps a promotion.
bool CanTakeLoneCheckerAndPromote(TChessboard& node)
{
    const int checker = node.m_whiteKingChecker;
    if (checker < 0 || checker >= 64 || BlackOfficers(node) > 1 || FindNextBlackOfficer(node, NO_SQUARE) != checker)
        return false;
    const int wk = node.WhiteKingSquare();
    uint8_t takers[64];
    // The king takes only a checker Black does not guard; the other takers
    // are the white men its own pins leave free.
    const bool bTake = (SquareDistance(checker, wk) == 1 && !node.IsSquareAttackedByBlackWithout(checker & 7, checker >> 3, wk)) ||
                       ListWhitePiecesReachingSquareExt(node, checker & 7, checker >> 3, takers) > 0;
    return bTake && IsPromotionWinAfterCapturingChecker(node, checker);
}

// Black just took a white knight that had given check from a square beside
// the black king White did not hold.
bool WasCheckingKnightTaken(const TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    const TChessboard* gp = parent ? parent->m_pParent : nullptr;
    if (!gp || TakenByBlack(node) != WHITE_KNIGHT)
        return false;
    const int t = node.m_lastMove.m_to;
    if (parent->m_blackKingChecker != t && parent->m_blackKingChecker != DOUBLE_CHECK)
        return false;
    const int from = parent->m_lastMove.m_from;
    return SquareDistance(from, node.BlackKingSquare()) <= 1 && !IsSquareAttackedByWhite(*gp, from & 7, from >> 3);
}

int8_t TestPreselectedSurround(TChessboard& node)
{
    if (node.m_nodeFlags & NF_BLACK_BARE_KING)
        return PT_CONTINUE;
    const bool bHeavy = HeavyWhitePieces(node) > 0 && WhiteOfficers(node) >= 3;
    if (AssessBlackKingSurround(node, 3, bHeavy ? 1 : 0) <= 3)
        return PT_CONTINUE;
    if (IsRookOrQueen(TakenByWhite(node)))
        return PT_CONTINUE;
    return HasWhiteDiscoveredCheckResource(node) ? PT_CONTINUE : int8_t{PT_REJECTED};
}

// The plain form's resources that let a free king go.
bool HasWhiteResource(TChessboard& node)
{
    if (DoesLastMoveHangPiece(node))
        return true;
    const int blackOfficers = BlackOfficers(node);
    const bool bLoneQueen = node.m_nWhiteQueens == 1 && WhiteOfficers(node) == 1;
    if (!(node.m_nodeFlags & NF_MANY_PIECES) && blackOfficers <= 3 && !bLoneQueen) {
        const TPieceCode taken = TakenByWhite(node);
        if (IsRookOrQueen(taken))
            return true;
        const int kind = PieceKind(taken);
        if ((kind == KIND_BISHOP || kind == KIND_KNIGHT) && IsBlackOfficer(TakenByWhiteBefore(node)))
            return true;
        if (CanWhitePromoteSafelyAfterQueening(node))
            return true;
    }
    if (TakenByBlack(node) != EMPTY && (node.m_shPliesLeft <= 1 || CanWhiteRecaptureLikeForLike(node)))
        return true;
    if (blackOfficers + node.m_nBlackPawns <= 0 && CountFreeSquaresTwoFromBlackKing(node) <= 3)
        return true;
    if (HasWhiteDiscoveredCheckResource(node) || HasPromotionResource(node))
        return true;
    if (KingDistance(node) <= 3) {
        uint8_t battery[8];
        const uint8_t n = ListWhiteKingBatterySquares(node, battery);
        for (uint8_t i = 0; i < n; ++i)
            if (SquareDistance(battery[i], node.BlackKingSquare()) == 2)
                return true;
    }
    if (CanTakeLoneCheckerAndPromote(node))
        return true;
    return !(node.m_specialHeuristics & SH_SEASNAKE) && KingDistance(node) == 3 && CanWhiteKingApproachBlockBlack(node);
}

int8_t TestPlainSurround(TChessboard& node)
{
    int t = SurroundThreshold(node);
    uint8_t s;
    if (node.m_nWhiteQueens <= 2) {
        s = AssessBlackKingSurround(node, static_cast<uint8_t>(t), -1);
    } else {
        t = WhiteOfficers(node) >= 5 ? t : t + 1;
        s = AssessBlackKingSurroundEdgeWeighted(node, static_cast<uint8_t>(t));
    }
    if (s <= t || HasWhiteResource(node))
        return PT_CONTINUE;
    const int officers = WhiteOfficers(node);
    if (node.m_shPliesLeft != 1 && officers >= 2) {
        if (AnyWhitePiece(node, WHITE_QUEEN, [&](int q) { return CanWhiteQueenMakeSupportedContact(node, q); }))
            return PT_CONTINUE;
        if (node.m_nWhiteQueens && CountBlackDefendersAroundKing(node) == 0 && CanQueenWinKingLineShield(node))
            return PT_CONTINUE;
    }
    if (node.m_nWhiteQueens && officers >= 4 && (node.m_shPliesLeft <= 1 || node.CanWhiteQueenGiveCheck()))
        return PT_CONTINUE;
    if (WasCheckingKnightTaken(node))
        return PT_CONTINUE;
    if (officers >= 3 && node.m_shPliesLeft <= 1)
        return PT_CONTINUE;
    if (HeavyWhitePieces(node) >= 3)
        return ShortMateCheck(node);
    if (!node.m_nWhiteQueens || node.m_nBlackQueens)
        return PT_REJECTED;
    if (TakenByWhite(node) == BLACK_QUEEN)
        return PT_CONTINUE;
    const TChessboard* gp = node.m_pParent ? node.m_pParent->m_pParent : nullptr;
    if (!gp || gp->m_whiteKingChecker == NO_CHECK)
        return PT_REJECTED;
    return TakenByWhiteBefore(node) == BLACK_QUEEN ? PT_CONTINUE : int8_t{PT_REJECTED};
}

} // namespace

int8_t TestSurroundBlock(TChessboard& node, TMove*, bool&)
{
    const TSolveState& st = SolveStateOf(node);
    if ((node.m_specialHeuristics & SH_FINDFORCEDMATE) && st.m_bFFMCycleTwice)
        return PT_CONTINUE;
    if (st.m_bStrictSurround) {
        return CountFlightsKingLifted(node) >= 3 && !FindMateInOne(node) ? int8_t{PT_REJECTED} : PT_CONTINUE;
    }
    if (node.m_nodeFlags & NF_PRESELECTED)
        return TestPreselectedSurround(node);
    return TestPlainSurround(node);
}

uint8_t AssessBlackKingSurround(TChessboard& node, uint8_t threshold, int8_t mode)
{
    if (mode >= 0)
        return static_cast<uint8_t>(RateBlackKingFreedom(node, threshold, static_cast<uint8_t>(mode), false, true));
    return AssessWithExceptions(node, threshold, false);
}

uint8_t AssessBlackKingSurroundEdgeWeighted(TChessboard& node, uint8_t threshold)
{
    return AssessWithExceptions(node, threshold, true);
}

uint8_t ListWhiteKingBatterySquares(TChessboard& node, uint8_t* out)
{
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    const int df = (bk & 7) - (wk & 7), dr = (bk >> 3) - (wk >> 3);
    if (df == 0 || (df != dr && df != -dr) || !IsOpenLineBetween(node.m_squares, wk, bk))
        return 0;
    const int sf = df > 0 ? -1 : 1, sr = dr > 0 ? -1 : 1;
    const int behind = FirstPieceByStep(node.m_squares, wk & 7, wk >> 3, sf, sr);
    if (behind < 0 || (node.m_squares[behind] & 0x44) != 0x44 || !IsWhitePiece(node.m_squares[behind]))
        return 0;
    board_scratch::TSquareOverride lifted(node, wk, EMPTY);
    uint8_t n = 0;
    AnyNeighbour(wk & 7, wk >> 3, [&](int f, int r) {
        const int s = f + 8 * r;
        const int of = f - (wk & 7), orr = r - (wk >> 3);
        if ((of == -sf && orr == -sr) || (of == sf && orr == sr))
            return false; // the two squares on the battery's diagonal
        if (!IsWhitePiece(node.m_squares[s]) && !IsSquareAttackedByBlack(node, f, r))
            out[n++] = static_cast<uint8_t>(s);
        return false;
    });
    return n;
}

bool CanWhiteKingApproachBlockBlack(TChessboard& node)
{
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    if (SquareDistance(wk, bk) != 3)
        return false;
    bool bBlocked = false;
    AnyNeighbour(wk & 7, wk >> 3, [&](int f, int r) {
        const int s = f + 8 * r;
        if (SquareDistance(s, bk) != 2 || IsWhitePiece(node.m_squares[s]))
            return false;
        {
            board_scratch::TSquareOverride lifted(node, wk, EMPTY);
            if (IsSquareAttackedByBlackExceptKing(node, f, r))
                return false;
        }
        board_scratch::TSavedNode saved(node);
        if (node.m_squares[s])
            board_scratch::RemoveMan(node, s);
        node.m_squares[wk] = EMPTY;
        node.m_squares[s] = WHITE_KING;
        node.m_whiteKingFile = static_cast<int8_t>(f);
        node.m_whiteKingRank = static_cast<int8_t>(r);
        int flights;
        {
            board_scratch::TSquareOverride king(node, bk, EMPTY);
            flights = CountBlackKingFlightSquares(node);
        }
        const TMove& last = node.m_lastMove;
        const bool bKingMoved = PieceKind(node.m_squares[last.m_to]) == KIND_KING && last.m_from != last.m_to;
        const bool bFew = flights == 0 ||
                          (flights == 1 && (!bKingMoved || !IsSquareAttackedByWhite(node, last.m_from & 7, last.m_from >> 3)));
        if (bFew) {
            --node.m_shPliesLeft;
            bBlocked = !HasBlackLegalMove(node);
        }
        return bBlocked;
    });
    return bBlocked;
}
