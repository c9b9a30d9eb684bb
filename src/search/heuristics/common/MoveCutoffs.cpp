#include "search/heuristics/common/MoveCutoffs.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/BlackKingFreedom.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "search/heuristics/common/PromotedPieceTrace.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchContext.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/reach/LastMovedPieceEnPrise.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

namespace {

constexpr int32_t kSweepingRookCut = 2;

// Who asks for the cut-offs: the search on every White move, the root solve
// on its first moves, or a root worker before it searches a first move.
enum class TCutCaller { Search, RootFirstMove, Worker };

using endgame_material::BlackOfficers;
using endgame_material::WhiteOfficers;

bool IsOfficer(TPieceCode code)
{
    const int kind = code & KIND_MASK;
    return kind == KIND_QUEEN || kind == KIND_ROOK || kind == KIND_BISHOP || kind == KIND_KNIGHT;
}

// The square lies on the black king's edge line: its file when that is a or
// h, its rank when that is the first or the eighth.
bool OnEdgeLine(const TChessboard& b, int square)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    return ((kf == 0 || kf == 7) && (square & 7) == kf) || ((kr == 0 || kr == 7) && (square >> 3) == kr);
}

// The first black pawn in square order (a1, b1, ...), or -1.
int FirstBlackPawn(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == BLACK_PAWN)
            return s;
    return -1;
}

bool OnDiagonalOf(int a, int b)
{
    return std::abs((a & 7) - (b & 7)) == std::abs((a >> 3) - (b >> 3));
}

// SH_SWEEPINGWHITEROOK: a rook move that gives up the sweep, and captures
// after which the switch is no longer needed.
int32_t CutSweepingRook(TChessboard& node, TChessboard& child, const TMove& move, TCutCaller caller)
{
    const int t = move.m_to, f = move.m_from, bk = child.BlackKingSquare();
    const TSolveState& st = SolveStateOf(node);
    const TPieceCode captured = node.m_squares[t];
    uint8_t found[2];
    // A worker weighs only a rook's own move: a pawn promoting to a rook has
    // not given up any sweep.
    const bool bRookMove = caller == TCutCaller::Worker ? node.m_squares[f] == WHITE_ROOK : child.m_squares[t] == WHITE_ROOK;
    if (bRookMove && (t >> 3) > 0) {
        bool bExamine = !(st.m_bQuickerMateMode && !OnEdgeLine(child, f));
        if ((f >> 3) > 0 && !OnEdgeLine(child, f) && OnEdgeLine(child, t))
            bExamine = false;
        if (child.m_blackKingChecker != NO_CHECK || FindBlackPieceBetweenSquareAndBlackKing(child, t))
            bExamine = false;
        if (bExamine) {
            if (captured == EMPTY) {
                const bool bExcused = (t >> 3) == child.m_blackKingRank && !IsLastMovedPieceEnPrise(child) &&
                                      st.m_bQuickerMateMode && (child.m_blackKingChecker == t || IsMateInOneAfterBlackPass(child));
                const int pawn = FirstBlackPawn(child);
                if (!bExcused && pawn >= 0 && (pawn >> 3) <= (t >> 3))
                    return kSweepingRookCut;
            }
            if (child.FindBlackPieceReachingSquare(t & 7, t >> 3, found) ||
                (SquareDistance(bk, t) == 1 && !IsSquareAttackedByWhite(child, t & 7, t >> 3)))
                return kSweepingRookCut;
            const int pawn = FirstBlackPawn(child);
            if (captured == BLACK_PAWN && pawn >= 0 && (pawn >> 3) <= 1) {
                TChessboard& passed = CopyToChildSlot(child);
                if (!passed.MakeBlackPassMove() || !FindMateInOne(passed))
                    return kSweepingRookCut;
            }
        }
    }
    // A black officer taken where Black cannot win the man back.
    const bool bOfficerTaken = (captured & COLOR_BLACK) && IsOfficer(captured);
    // On the first rank a recapture of the man Black has just moved there
    // counts only outside preselection's trial searches.
    const bool bFirstRankAllowed = (t >> 3) > 0 || (node.m_pParent && node.m_lastMove.m_to != t) ||
                                   (node.m_pParent && !(node.m_lastMove.m_flags & MOVE_PROMOTION_MASK) &&
                                    SolveStateOf(node).m_nPreselectionNesting == 0);
    if (!bOfficerTaken || !bFirstRankAllowed || !HasKingFlightSquare(child, child.m_blackKingFile, child.m_blackKingRank))
        return 0;
    const bool bKingCannotTake = SquareDistance(bk, t) != 1 || IsAttackedWithSquareVacated(child, t & 7, t >> 3, bk);
    bool bSafe;
    if (child.m_blackKingChecker != NO_CHECK && child.m_blackKingChecker != t) {
        bSafe = bKingCannotTake;
    } else {
        bool bEnPassant = false;
        if (child.m_squares[t] == WHITE_PAWN && (t >> 3) == 3 && f == t - 16)
            for (int side : {-1, 1})
                if ((t & 7) + side >= 0 && (t & 7) + side < 8 && child.m_squares[t + side] == BLACK_PAWN &&
                    !child.IsBlackEnPassantIllegal(PackMove(static_cast<uint8_t>(t + side), static_cast<uint8_t>(t - 8))))
                    bEnPassant = true;
        bSafe = bKingCannotTake && !child.FindBlackPieceReachingSquare(t & 7, t >> 3, found) && !bEnPassant;
    }
    if (bSafe) {
        child.m_specialHeuristics &= ~SH_SWEEPINGWHITEROOK;
        child.m_heurParams = ComputeHeurParams(child);
    }
    return 0;
}

// A black king one step from the edge whose freedom is one too many: a
// white rook that can cut it off on its rank or file next move (the square
// where the rook's file meets the king's rank, or its rank the king's file,
// free of White, open to the rook and to the king and not covered by Black)
// excuses the move, unless the king has a neighbour towards the centre.
// Without valid tracked squares the search weighs only the first rook from
// a1; the first-move tests scan for every rook on the board.
bool CanRookCloseTheKingsLine(TChessboard& child, bool bFirstRookOnly)
{
    int rooks[10];
    int nRooks = 0;
    if (child.m_bWhitePieceSquaresValid) {
        for (int k = 0; k < child.m_nWhiteRooks && k < 2; ++k)
            rooks[nRooks++] = child.m_whiteRookSquares[k];
    } else {
        const int limit = bFirstRookOnly ? 1 : 10;
        for (int s = 0; s < 64 && nRooks < limit; ++s)
            if (child.m_squares[s] == WHITE_ROOK)
                rooks[nRooks++] = s;
    }
    const int bk = child.BlackKingSquare();
    for (int i = 0; i < nRooks; ++i) {
        const int rook = rooks[i];
        for (const int meet : {(rook & 7) + 8 * (bk >> 3), (bk & 7) + 8 * (rook >> 3)}) {
            if (meet == rook || meet == bk || (child.m_squares[meet] & COLOR_WHITE) ||
                !geometry::IsLineClear(child.m_squares, rook, meet) || !geometry::IsLineClear(child.m_squares, meet, bk) ||
                IsSquareAttackedByBlack(child, meet & 7, meet >> 3))
                continue;
            return CountBlackKingCentralNeighbours(child) == 0;
        }
    }
    return false;
}

// At most `limit` of the black king's neighbours are free of Black's own
// men: its flights, found among them, cannot pass the limit, which the
// freedom rating would answer only after it has scanned White's attacks.
bool HasAtMostOpenNeighbours(const TChessboard& b, int limit)
{
    return geometry::CountBits(king_neighbours::NeighboursFreeOfBlackMen(b, b.BlackKingSquare())) <= limit;
}

// SH_ASSERTBLACKKINGSURROUNDED: the move must not let the black king out.
int32_t CutSurroundedKing(TChessboard& node, TChessboard& child, const TMove& move, TCutCaller caller)
{
    const bool bSearch = caller == TCutCaller::Search;
    constexpr int32_t kCut = SH_ASSERTBLACKKINGSURROUNDED;
    const TSolveState& st = SolveStateOf(node);
    if (st.m_bStrictSurround)
        return HasMoreBlackKingFlightSquaresThanEdgeOnce(child, 2) ? kCut : 0;
    const int8_t checker = child.m_blackKingChecker;
    if (checker == DOUBLE_CHECK)
        return 0;
    const bool bCheck = checker != NO_CHECK;
    const int officers = WhiteOfficers(child);
    int t = bCheck ? 3 : ((child.m_specialHeuristics & SH_SAVEQUEENROOK) && officers == 1 ? 3 : 2);
    // A white pawn on the last two ranks; looked for only where it counts.
    const auto hasHighPawn = [&child] {
        for (int s = 48; s < 64; ++s)
            if (child.m_squares[s] == WHITE_PAWN)
                return true;
        return false;
    };
    // The search asks whether Black was bare before White's move; the
    // first-move tests ask the child, so that taking Black's last man
    // already counts.
    const uint16_t bareFlags = bSearch ? node.m_nodeFlags : child.m_nodeFlags;
    if (child.m_nWhiteQueens >= 2 || (bareFlags & NF_BLACK_BARE_KING) ||
        (child.m_nWhiteRooks && child.BlackKingEdgeDistance() == 0 && (child.m_nWhiteQueens == 1 || hasHighPawn())))
        t += child.m_nWhiteQueens > 2 && officers < 5 ? 2 : 1;
    const TPieceCode captured = node.m_squares[move.m_to];
    int t2 = t + ((move.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN ? 1 : 0) + ((captured & COLOR_BLACK) && IsOfficer(captured) ? 1 : 0);
    if (child.m_nodeFlags & NF_PRESELECTED) {
        const int kingDistance = SquareDistance(child.WhiteKingSquare(), child.BlackKingSquare());
        if ((child.m_nWhiteQueens || child.m_nWhiteRooks) && (kingDistance <= 3 ? 1 : 0) + officers >= 3)
            return HasMoreBlackKingFlightSquaresThanEdgeOnce(child, t2) ? kCut : 0;
        return HasMoreBlackKingFlightSquaresThan(child, t2) ? kCut : 0;
    }
    // A queen for a queen keeps the balance.
    const bool bQueenCase = child.m_nWhiteQueens && !child.m_nBlackQueens &&
                            (captured == BLACK_QUEEN ||
                             (node.m_whiteKingChecker != NO_CHECK && node.m_pParent && node.m_pParent->m_pParent &&
                              node.m_pParent->m_pParent->m_squares[node.m_pParent->m_lastMove.m_to] == BLACK_QUEEN));
    if (bCheck) {
        if (HasAtMostOpenNeighbours(child, t2) || RateBlackKingFreedom(child, t2, 254, false) <= t2 || bQueenCase)
            return 0;
        const TPieceCode checking = child.m_squares[checker];
        if (checking == WHITE_QUEEN && checker == move.m_to && (move.m_from >> 3) == 7 && node.m_pParent &&
            (node.m_pParent->m_lastMove.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN)
            return 0;
        if (checking != WHITE_QUEEN)
            return kCut;
        return officers + (child.BlackKingEdgeDistance() == 0 ? 1 : 0) < 4 ? kCut : 0;
    }
    if (BlackOfficers(child) == 0 && officers >= 3)
        t2 += 1 + (captured == BLACK_PAWN ? 1 : 0);
    if (HasAtMostOpenNeighbours(child, t2))
        return 0;
    const int majors = child.m_nWhiteQueens + (child.m_nWhiteRooks ? 1 : 0);
    const uint8_t pawnFlag = majors >= 2 ? 1 : majors == 1 ? (IsWhitePawnStepSafe(child) ? 1 : 0) : 0;
    const int v = RateBlackKingFreedom(child, t2, pawnFlag, false);
    if (v <= t2 || bQueenCase)
        return 0;
    if (t2 < 3 && v - t2 <= 1 && child.m_nWhiteRooks && child.BlackKingEdgeDistance() == 1 &&
        CanRookCloseTheKingsLine(child, bSearch))
        return 0;
    int before;
    {
        board_scratch::TLiftedMan lifted(node, node.BlackKingSquare());
        before = CountBlackKingFlightSquares(node);
    }
    if (before > v)
        return 0;
    if (child.m_nWhiteQueens && child.BlackKingEdgeDistance() < 2 && TestBlackPiecesBesideBlackKing(child))
        return RateBlackKingFreedom(child, t2, pawnFlag, true) > t2 ? kCut : 0;
    return kCut;
}

// The cut-offs of a move with the gates set by the caller: the sweeping
// rook's test only with bSweepingRook, the main diagonal's only with
// bDiagonal, the guarded figures' after a marked Black move only with
// bGuardedFigures; the caller names the form (the search's, the root solve's
// first move or a worker's first move).  Out of line: the gated entry tells
// most moves before its frame is set up.
[[gnu::noinline]] int32_t FindCut(TChessboard& node, TChessboard& child, const TMove& move, bool bSweepingRook, bool bDiagonal,
                                  bool bGuardedFigures, TCutCaller caller)
{
    const bool bFirstMove = caller != TCutCaller::Search;
    const uint32_t mask = child.m_specialHeuristics;
    const TSolveState& st = SolveStateOf(node);
    if (bSweepingRook && (mask & SH_SWEEPINGWHITEROOK) && (BlackOfficers(child) || !WhiteOfficers(child)))
        if (const int32_t cut = CutSweepingRook(node, child, move, caller))
            return cut;
    // The forced-mate pass that starts with the extended edge leaves the
    // surround to the forced-mate search.
    if ((mask & SH_ASSERTBLACKKINGSURROUNDED) && !((mask & SH_FINDFORCEDMATE) && st.m_bFFMInitialEdgePass))
        if (const int32_t cut = CutSurroundedKing(node, child, move, caller))
            return cut;
    if ((mask & SH_KEEPKINGONTHEEDGE) && (mask & SH_DONTLEAVEMAINDIAGONAL) && bDiagonal &&
        node.m_squares[move.m_from] == WHITE_BISHOP) {
        const int bk = child.BlackKingSquare();
        if (OnDiagonalOf(move.m_from, bk) && !OnDiagonalOf(move.m_to, bk))
            return SH_DONTLEAVEMAINDIAGONAL;
    }
    const TMove black = node.m_lastMove;
    const bool bMarkedBlackMove = node.m_pParent && (black.m_flags & MOVE_MARK_SINGLED_OUT);
    if (bGuardedFigures && bMarkedBlackMove) {
        // In the search the tests follow the state's record of guarded
        // figures and a promotion of Black's on the line; on the first move
        // the state's comparison switch opens them, and the promoted men's
        // tests are for a child in which Black may pass, with the queen
        // always traced back to its pawn.
        if (bFirstMove || st.m_guardedFigures.m_nCount) {
            if (mask & SH_DONTLETFIGUREUNBLOCK)
                for (int k = 0; k < st.m_guardedFigures.m_nCount && k < 8; ++k)
                    if (child.m_dontLetFigureUnblockSquares[k] != 255 &&
                        child.m_dontLetFigureUnblockSquares[k] != st.m_guardedFigures.m_currentSquares[k])
                        return SH_DONTLETFIGUREUNBLOCK;
            // A worker, like the search, opens them for a child that counts
            // a promoted black man.
            const bool bRootForm = caller == TCutCaller::RootFirstMove;
            if (bRootForm ? child.OneColorPlayMode() != 0 : (child.m_kingFlags & KF_PROMOTED_BLACK_MASK) != 0) {
                const TPieceCode moved = node.m_squares[black.m_to];
                const bool bNotHere = move.m_to != black.m_to;
                // Unless the problem asks for the pawn's trace, every move of
                // a black queen in the search and before a worker's search
                // counts as the promoted queen's.
                const bool bTraceQueen = bRootForm || (node.m_pProblem && node.m_pProblem->m_bPromotedQueenTest);
                if ((mask & SH_DONTLETPROMOTEDQUEENMOVE) && moved == BLACK_QUEEN &&
                    node.m_pParent->m_squares[black.m_from] != BLACK_PAWN &&
                    (!bTraceQueen || TestPawnMoveAfterQueenMove(node, black.m_to)) && bNotHere)
                    return SH_DONTLETPROMOTEDQUEENMOVE;
                if ((mask & SH_DONTLETPROMOTEDFIGUREMOVE) && moved != BLACK_KING && moved != BLACK_PAWN &&
                    TestPawnMoveAfterQueenMove(node, black.m_to) && bNotHere)
                    return SH_DONTLETPROMOTEDFIGUREMOVE;
            }
        }
    }
    // A white officer lost on Black's last move is remembered below, whatever
    // the move's mark, except before a worker's search: there only after a
    // singled-out Black move.
    if ((mask & SH_DONTLOSEANYFIGURES) && node.m_pParent && (caller != TCutCaller::Worker || bMarkedBlackMove)) {
        const TPieceCode taken = node.m_pParent->m_squares[black.m_to];
        if ((taken & COLOR_WHITE) && IsOfficer(taken))
            child.m_kingFlags |= KF_LOST_OFFICER;
    }
    return 0;
}

// Whether any of FindCut's tests may act on the move: a switch of its own,
// the main diagonal's switches with its gate (bDiagonal), or a marked Black
// move before it.  Most moves of the search meet none.
bool MayFindCut(const TChessboard& node, const TChessboard& child, bool bDiagonal)
{
    constexpr uint32_t kOwnSwitches = SH_SWEEPINGWHITEROOK | SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLOSEANYFIGURES;
    constexpr uint32_t kDiagonal = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
    const uint32_t mask = child.m_specialHeuristics;
    return (mask & kOwnSwitches) || (bDiagonal && (mask & kDiagonal) == kDiagonal) ||
           (node.m_pParent && (node.m_lastMove.m_flags & MOVE_MARK_SINGLED_OUT));
}

} // namespace

int32_t FindGatedHeuristicCut(TChessboard& node, TChessboard& child, const TMove& move)
{
    const bool bDiagonal = SolveStateOf(node).m_bKingOnEdgePreTry != 0;
    if (!MayFindCut(node, child, bDiagonal))
        return 0;
    return FindCut(node, child, move, true, bDiagonal, true, TCutCaller::Search);
}

namespace {

// A White first move at the root: the guarded figures are compared only when
// the solving state asks for it; the caller names the root solve's or a
// worker's form of the cut-offs.
int32_t FindFirstMoveCut(TChessboard& root, TChessboard& child, const TMove& move, TCutCaller caller)
{
    const TSolveState& st = SolveStateOf(root);
    return FindCut(root, child, move, root.m_passState == PASS_HEURISTICS, st.m_bDiagonalTest != 0, st.m_bGuardedCheck != 0,
                   caller);
}

} // namespace

int32_t FindFirstMoveHeuristicCut(TChessboard& root, TChessboard& child, const TMove& move)
{
    return FindFirstMoveCut(root, child, move, TCutCaller::RootFirstMove);
}

int32_t FindWorkerFirstMoveCut(TChessboard& root, TChessboard& child, const TMove& move)
{
    return FindFirstMoveCut(root, child, move, TCutCaller::Worker);
}

// A black man on the square's rank between the square and the black king's
// file: the line a white rook holds there is interrupted, on the king's own
// rank and on a rank beside it alike.  Its square, 0 when none (a man on a1
// is never between).
uint8_t FindBlackPieceBetweenSquareAndBlackKing(TChessboard& node, int square)
{
    const int rank = square >> 3, file = square & 7, kf = node.m_blackKingFile;
    if (kf < 0 || kf > 7 || kf == file)
        return 0;
    const int step = kf > file ? 1 : -1;
    for (int f = file + step; f != kf; f += step) {
        const int s = f + 8 * rank;
        if (node.m_squares[s] & COLOR_BLACK)
            return static_cast<uint8_t>(s);
    }
    return 0;
}
