// The quicker-mate test run at White nodes before they are expanded: a ply
// bound chosen from the problem's setting, the heuristics, the material and
// the line, the iterative mate search up to it, then searches for a few
// typical mating patterns.

#include "search/main/QuickerMates.h"

#include <algorithm>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/FileBlockers.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/figures/TrappedWhitePieces.h"
#include "board/predicates/reach/DiscoveringMoves.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/replyordering/DepthBoundedSearch.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/main/QuickerMateTries.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/QuickMateMoves.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/scans/BlockedFigurePredicates.h"
#include "board/movegen/KingMoves.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace endgame_material;

namespace {

// Black promoted the queen that White has just taken: in one of Black's
// earlier moves of the line a black pawn went to the square of the capture.
// A queen that moved on after it promoted is not followed back: its capture
// lengthens the bound as any other queen's does.
bool WasQueenPromotedByBlack(const TChessboard& node, int square)
{
    const int R = node.m_shPliesAtRoot, P = node.m_shPliesLeft;
    if (R - P <= 2)
        return false;
    const bool bSubSolve = node.m_pProblem && node.m_pProblem->m_bPrecalcMode.load();
    for (const TChessboard* x = node.m_pParent->m_pParent; x && x->m_pParent; x = x->m_pParent->m_pParent) {
        const bool bRoot = x->m_shPliesLeft >= R;
        if (bRoot && !bSubSolve)
            break;
        const TMove& m = x->m_lastMove;
        if (m.m_to == square && m.m_from != m.m_to && x->m_pParent->m_squares[m.m_from] == BLACK_PAWN)
            return true;
        if (bRoot)
            break;
    }
    return false;
}

bool HasWhitePawnOnSeventhRank(const TChessboard& b)
{
    for (int s = 48; s < 56; ++s)
        if (b.m_squares[s] == WHITE_PAWN)
            return true;
    return false;
}

} // namespace

// The ply bound of the test; -1 asks it to give up at once.
int ChooseQuickMateTestBound(TChessboard& b)
{
    const TSolveState& st = SolveStateOf(b);
    if (b.m_pProblem && b.m_pProblem->m_shShortMateDepth >= 0)
        return b.m_pProblem->m_shShortMateDepth;
    const int P = b.m_shPliesLeft, R = b.m_shPliesAtRoot;
    const uint32_t mask = b.m_specialHeuristics;
    const int officers = WhiteOfficers(b);
    int n;
    if ((mask & SH_SWEEPINGWHITEROOK) && b.m_blackKingRank > 0 && st.m_bQuickerMateMode <= 1)
        n = std::min(P, 13);
    else
        n = P >= 1 && P <= 13 ? P - 1 : 13;

    constexpr uint32_t kEdgeOrGuard = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK | SH_ASSERTBLACKKINGSURROUNDED;
    static_assert(kEdgeOrGuard == 0x800C4);
    bool bCap = (b.m_nodeFlags & NF_MANY_PIECES) || mask == 0 || (b.m_nWhiteQueens >= 2 && officers >= 3);
    if (!bCap && !(mask & kEdgeOrGuard) && P < R - 4) {
        const bool bLoneFarQueen = b.m_nWhiteQueens == 1 && officers == 1 && SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare()) > 3 &&
                                   !HasWhitePawnNextToBlackKing(b);
        bCap = b.m_nWhiteQueens == 0 || bLoneFarQueen;
    }
    if (bCap)
        n = std::min(n, 11);

    if (mask & (SH_ZUGZWANG | SH_ONECOLORPLAYPOSSIBLE | SH_SWEEPINGWHITEROOK)) {
        if ((mask & SH_ONECOLORPLAYPOSSIBLE) || (b.m_nodeFlags & NF_SINGLE_WHITE_BISHOP)) {
            const int half = n / 2 + 3;
            n = half < P && half <= 7 ? half : n / 2 + 1;
        }
        if ((mask & SH_ZUGZWANG) && !IsKingConfinementHeuristicActive(b, true))
            n = std::min(n, 11);
    }
    if (b.m_kingFlags & KF_PRESELECTION)
        n = std::min(n, 11);
    if (b.m_kingFlags & KF_FRESH) {
        if (!(mask & SH_ZUGZWANG))
            n = std::min<int>(n, st.m_shQuickMateTestDepthLimit);
        else if (P == R - 2 && MatchesIndicationEntry(b))
            return -1;
    }
    if (b.m_nWhiteQueens >= 3 && AllMen(b) + 2 < 16)
        n = std::min(n, 9);

    // White has just taken a black queen: allow a longer mate.
    const TChessboard* parent = b.m_pParent;
    const TChessboard* grandparent = parent ? parent->m_pParent : nullptr;
    if (grandparent && parent->m_lastMove.m_from != parent->m_lastMove.m_to &&
        grandparent->m_squares[parent->m_lastMove.m_to] == BLACK_QUEEN && b.m_nBlackQueens == 0 && P + 1 >= 2 * n &&
        !WasQueenPromotedByBlack(b, parent->m_lastMove.m_to) && (mask & kEdgeOrGuard) && (officers == 2 || officers == 3) &&
        b.m_nWhiteQueens > 0) {
        n += 6;
        while (n > P)
            n -= 2;
    }

    // A new queen with another pawn about to promote.
    if (n <= 13 && parent && (parent->m_lastMove.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN && b.m_nWhitePawns &&
        HasWhitePawnOnSeventhRank(b)) {
        int passing = 0;
        for (int s = 0; s < 64; ++s) {
            switch (b.m_squares[s]) {
            case WHITE_BISHOP: passing += TestLinesThroughNeighboursDeep(b, s); break;
            case WHITE_ROOK: passing += IsWhiteRookTrapped(b, s); break;
            case WHITE_QUEEN: passing += TestLinesThroughNeighbours(b, s); break;
            case WHITE_KNIGHT: passing += IsWhiteKnightTrapped(b, s); break;
            default: break;
            }
        }
        if (officers - passing <= 1)
            n += 2;
    }
    constexpr uint32_t kNoShortening = kEdgeOrGuard | SH_FINDFORCEDMATE | SH_SEASNAKE;
    static_assert(kNoShortening == 0x80802C4);
    if (!(mask & kNoShortening) && n >= 13 && P - n <= 4 && b.m_nWhiteQueens)
        n -= 2;
    return n;
}

namespace {

// Black's legal replies on the node.
int LegalReplies(TChessboard& node, TMove* out)
{
    const uint8_t n = GenerateBlackMovesBySquare(node, out);
    return FilterLegalBlackMoves(node, out, n);
}

// A lone queen two squares from the black king drives it back.
bool TryLoneQueenNearKing(TChessboard& b)
{
    const int P = b.m_shPliesLeft, bk = b.BlackKingSquare();
    const int blackOfficers = BlackOfficers(b);
    const bool bLoneMinor = blackOfficers == 1 && b.m_nBlackBishops + b.m_nBlackKnights == 1;
    bool bGo;
    if (blackOfficers && !bLoneMinor) {
        const uint8_t* confined = SolveStateOf(b).m_rootConfinedGuardedCounts;
        bGo = confined[0] + confined[1] + confined[2] + confined[3] != 0 && ProbeNextPly(b, 0) <= 1 && FindRunningBlackPawn(b) != NO_SQUARE;
    } else {
        int f = 0;
        for (int s = 0; s < 64; ++s)
            if (geometry::IsAdjacent(s, bk) && (b.m_squares[s] & COLOR_BLACK))
                ++f;
        const int edge = b.BlackKingEdgeDistance();
        bGo = (f <= 2 && edge != 0) || (f <= 1 && !IsCorner(bk)) || (b.m_nWhitePawns == 0 && edge != 0 && f <= 3);
    }
    if (!bGo)
        return false;
    const int e = b.BlackKingEdgeDistance();
    const int between = GetSquareBetweenKings(b);
    const uint8_t limit = GetBlackKingRegionWidth(b);
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(b, moves);
    for (TLegalWhiteMoves walk(b, moves, n); walk.Next();) {
        const TMove move = moves[walk.Index()];
        const bool bQueenBetween = between != 0 && move.m_to == between && b.m_squares[move.m_from] == WHITE_QUEEN;
        TChessboard& child = walk.Child();
        if (!bQueenBetween) {
            TMove replies[MOVE_LIST_SIZE];
            const int nReplies = LegalReplies(child, replies);
            bool bKingOnly = true, bCloser = true, bWithinLimit = true;
            for (int j = 0; j < nReplies && bKingOnly; ++j) {
                const int from = replies[j].m_from, to = replies[j].m_to;
                bKingOnly = child.m_squares[from] == BLACK_KING;
                const int edge = std::min(g_EdgeDistance[to & 7], g_EdgeDistance[to >> 3]);
                bCloser = bCloser && edge < e;
                bWithinLimit = bWithinLimit && GetBlackKingRegionWidthAfterMove(child, from, to) <= limit;
            }
            if (!bKingOnly || !(bCloser || bWithinLimit))
                continue;
        }
        if (TryWhiteMoveForQuickerMate(b, move))
            return true;
        if (!bQueenBetween || P < 18)
            continue;
        TChessboard& checked = board_scratch::CopyToChildSlot(b);
        TMove made = move;
        if (!checked.MakeWhiteMove(made) || checked.m_blackKingChecker < 0)
            continue;
        const int d = geometry::g_Direction[between][bk];
        if (d == geometry::DIR_NONE || !geometry::IsLineClear(checked.m_squares, between, bk))
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = LegalReplies(checked, replies);
        TLegalBlackReplies answers(checked, replies, nReplies);
        bool bAnswered = true;
        while (bAnswered && answers.Next())
            bAnswered = TryOppositionKingMoves(answers.Child());
        if (bAnswered && !answers.Refuted())
            return true;
    }
    return false;
}

// White has taken a black queen with one of its last three moves.
bool TookBlackQueenLately(const TChessboard& b)
{
    const TChessboard* x = b.m_pParent; // the nodes whose last move was White's
    for (int k = 0; k < 3 && x && x->m_pParent; ++k) {
        const TMove& m = x->m_lastMove;
        if (m.m_from != m.m_to && x->m_pParent->m_squares[m.m_to] == BLACK_QUEEN)
            return true;
        x = x->m_pParent->m_pParent;
    }
    return false;
}

// Black could take back on t in the root position.
bool DidBlackDefendAtRoot(const TChessboard& rootBoard, int t)
{
    TChessboard root = rootBoard;
    const int bk = root.BlackKingSquare(), tf = t & 7, tr = t >> 3;
    const bool bKingTakes = SquareDistance(bk, t) == 1 && !IsAttackedWithSquareVacated(root, tf, tr, bk);
    const int checker = root.m_blackKingChecker;
    if (checker >= 0 && checker != t)
        return bKingTakes;
    uint8_t taker[2];
    return bKingTakes || root.FindBlackPieceReachingSquare(tf, tr, taker);
}

bool DidLineTouch(const TChessboard& b, int a, int c)
{
    for (const TChessboard* x = &b; x->m_pParent; x = x->m_pParent)
        if (x->m_lastMove.m_to == a || x->m_lastMove.m_to == c)
            return true;
    return false;
}

// A candidate capture: after it every Black reply is refused or followed by
// a proven mate.
bool TryCandidateCapture(TChessboard& b, const TMove& move, bool bQueenTaken)
{
    const int from = move.m_from, t = move.m_to;
    const TPieceCode captured = b.m_squares[t];
    const TPieceCode mover = b.m_squares[from];
    const bool bTakesLastQueen = captured == BLACK_QUEEN && b.m_nBlackQueens == 1;
    TChessboard& child = board_scratch::CopyToChildSlot(b);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return false;
    const int bk = child.BlackKingSquare();
    const int kind = mover & KIND_MASK;
    if (kind != KIND_PAWN && kind != KIND_KING) {
        if (SquareDistance(bk, t) == 1 && !IsAttackedWithSquareVacated(child, t & 7, t >> 3, bk))
            return false;
        const int checker = child.m_blackKingChecker;
        uint8_t taker[2];
        if (!(checker >= 0 && checker != t) && child.FindBlackPieceReachingSquare(t & 7, t >> 3, taker))
            return false;
        const TChessboard* root = SolveStateOf(b).m_pRootBoard;
        if (root && root->m_squares[from] == b.m_squares[from] && root->m_squares[t] == b.m_squares[t] && !DidLineTouch(b, from, t) &&
            !DidBlackDefendAtRoot(*root, t))
            return false;
    }
    const int P = b.m_shPliesLeft;
    const bool bPromotionSquare =
        b.m_pParent && (b.m_pParent->m_lastMove.m_flags & MOVE_PROMOTION_MASK) && b.m_pParent->m_lastMove.m_to == t;
    const int flights = CountBlackKingFlightSquaresAround(child, child.m_blackKingFile, child.m_blackKingRank);
    const bool bDeep =
        P >= 22 && WhiteOfficers(child) <= 3 && (flights == 0 || (flights <= 1 && (bQueenTaken || bTakesLastQueen || bPromotionSquare)));
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(child, replies);
    return short_solvers::AllRepliesAllow<false>(child, replies, n, [bDeep](TChessboard& reply) {
        return bDeep ? QuickMateTest(reply) != 0 : LookForQuickerMate<13>(reply) != 0;
    });
}

} // namespace

namespace {

// With one ply left the bound is 0, so that the test tries nothing, unless
// the problem sets it or one of the rules that raise it may hold: the
// sweeping rook, one-colour play, zugzwang, or a new queen.
bool IsBoundZeroWithOnePly(const TChessboard& b)
{
    if (b.m_shPliesLeft != 1 || (b.m_pProblem && b.m_pProblem->m_shShortMateDepth >= 0) ||
        (b.m_specialHeuristics & (SH_SWEEPINGWHITEROOK | SH_ONECOLORPLAYPOSSIBLE | SH_ZUGZWANG)))
        return false;
    return !(b.m_pParent && (b.m_pParent->m_lastMove.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN);
}

// The test past its first gates.  Out of line: its frame, with its move
// lists, is not set up for the nodes that end at the gates.
[[gnu::noinline]] uint8_t RunQuickMateTest(TChessboard& node)
{
    const int P = node.m_shPliesLeft;
    int count;
    {
        TQuickerMateLookUp lookUp(node, true);
        const int n = ChooseQuickMateTestBound(node);
        if (n < 0)
            return 0;
        count = std::min(P, n);
        if (RunQuickerMateTries(node, lookUp, 1, count, !SolveStateOf(node).m_bNoDeepPrecheck))
            return 1;
    }
    if (count > 13)
        return 0;

    // Pawn promotions in a crowded position.
    if (P >= 23 && WhiteOfficers(node) <= 2 && AllMen(node) + 2 > 7 && HasWhitePawnOnSeventhRank(node)) {
        for (int s = 48; s < 56; ++s) {
            if (node.m_squares[s] != WHITE_PAWN)
                continue;
            TMove promotions[4];
            const int n = GenerateWhitePawnQueenPromotions(node, promotions, s);
            for (int i = 0; i < n; ++i)
                if (TryWhiteMoveForQuickerMate(node, promotions[i]))
                    return 1;
        }
    }
    if (count != 13)
        return 0;
    if (P > 15 && SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) == 2 && node.m_whiteKingChecker < 0 && node.m_nWhiteQueens == 1 &&
        WhiteOfficers(node) == 1 && TryLoneQueenNearKing(node))
        return 1;
    if (P <= 17)
        return 0;

    TMove candidates[MOVE_LIST_SIZE];
    int nCandidates = ListWhiteMovesForQuickMateTest(node, 0, candidates);
    if (P > 21) {
        if (node.m_nBlackQueens == 1) {
            const int queen = FirstSquareHolding(node, BLACK_QUEEN);
            nCandidates = AddSafeWhiteCapturesThreateningMate(node, queen < 0 ? NO_SQUARE : queen, static_cast<uint8_t>(nCandidates), candidates);
        } else if (node.m_nBlackQueens == 0 && node.m_pParent && (node.m_pParent->m_lastMove.m_flags & MOVE_PROMOTION_MASK)) {
            nCandidates = AddSafeWhiteCapturesThreateningMate(node, node.m_pParent->m_lastMove.m_to, static_cast<uint8_t>(nCandidates), candidates);
        }
    }
    const bool bQueenTaken = TookBlackQueenLately(node);
    bool bFewOfficers = false;
    if (bQueenTaken) {
        const int officers = WhiteOfficers(node);
        bFewOfficers = officers < 3 || (officers == 3 && 3 - CountImmobileWhitePieces(node) - (AreBlackSecondRankPawnsBlocked(node) ? 1 : 0) <= 2);
    }
    const int bk = node.BlackKingSquare();
    for (int c = 0; c < nCandidates; ++c) {
        const TMove move = candidates[c];
        if (bFewOfficers && P > 23 && (BlackOfficers(node) || !IsCorner(bk) || HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank))) {
            TChessboard& child = board_scratch::CopyToChildSlot(node);
            TMove made = move;
            if (child.MakeWhiteMove(made)) {
                TMove replies[MOVE_LIST_SIZE];
                if (LegalReplies(child, replies) == 1) {
                    TChessboard& reply = board_scratch::CopyToChildSlot(child);
                    if (reply.MakeBlackMove(replies[0], true) == BLACK_MOVE_MADE && LookForQuickerMate<15>(reply))
                        return 1;
                }
            }
        }
        if ((node.m_squares[move.m_to] & COLOR_BLACK) && TryCandidateCapture(node, move, bQueenTaken))
            return 1;
    }
    return 0;
}

} // namespace

uint8_t QuickMateTest(TChessboard& node)
{
    if (!node.m_pContext || SolveStateOf(node).m_nDepthRangeNesting != 0)
        return 0;
    // The nodes one ply above the leaves, the most numerous, mostly end here.
    if (IsBoundZeroWithOnePly(node)) {
        TQuickerMateLookUp::LeaveAsAfterNoTry(node, true);
        return 0;
    }
    return RunQuickMateTest(node);
}
