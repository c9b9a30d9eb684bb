// Whether a black bishop of a sea-snake structure is confined: it has at
// most one square to go to without White winning at once.  With the safe
// square test of its destinations and the white king's side steps.

#include "search/heuristics/seasnake/SeaSnakeBlackSide.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

using board_scratch::TSavedNode;
using board_scratch::TSquareOverride;

namespace {

// Moves the white king to `square` for the tests, the black king's checker
// recomputed.  The caller restores the node.
void PutWhiteKing(TChessboard& b, int square)
{
    b.m_squares[b.WhiteKingSquare()] = EMPTY;
    b.m_squares[square] = WHITE_KING;
    b.m_whiteKingFile = static_cast<int8_t>(square & 7);
    b.m_whiteKingRank = static_cast<int8_t>(square >> 3);
    b.m_blackKingChecker = b.FindWhiteAttackers(b.m_blackKingFile, b.m_blackKingRank);
}

template <bool kAway>
bool StepWhiteKing(TChessboard& b, int file, int rank)
{
    const int x = MakeSquare(file, rank), wk = b.WhiteKingSquare();
    if (kAway ? SquareDistance(wk, x) >= 2 : wk != x)
        return true;
    const int8_t checker = b.m_blackKingChecker;
    int remembered = -1;
    for (int f = b.m_whiteKingFile - 1; f <= b.m_whiteKingFile + 1; ++f) {
        for (int r = b.m_whiteKingRank - 1; r <= b.m_whiteKingRank + 1; ++r) {
            const int s = MakeSquare(f, r);
            if (!OnBoard(f, r) || s == wk || s == x || b.m_squares[s] != EMPTY || (kAway && SquareDistance(s, x) < 2))
                continue;
            bool bAttacked;
            {
                TSquareOverride lifted(b, wk, EMPTY);
                bAttacked = IsSquareAttackedByBlack(b, f, r);
            }
            if (bAttacked)
                continue;
            PutWhiteKing(b, s);
            if (!HasUncapturableBlackCheck(b))
                return true;
            if (remembered < 0)
                remembered = s;
            PutWhiteKing(b, wk);
            b.m_blackKingChecker = checker;
        }
    }
    if (remembered < 0)
        return false;
    PutWhiteKing(b, remembered);
    return true;
}

// The White move made on `after` may stand: the moved man cannot simply be
// taken, and a double step gives no en-passant capture that frees Black.
bool IsWhiteMoveAdmitted(TChessboard& b, TChessboard& after, const TMove& move)
{
    const int t = move.m_to, tf = t & 7, tr = t >> 3, bk = after.BlackKingSquare();
    const bool bCoveredNearKing = [&] {
        TSquareOverride lifted(after, bk, EMPTY);
        return IsSquareCoveredByWhite(after, tf, tr);
    }();
    if (after.m_blackKingChecker >= 0 && after.m_blackKingChecker != t)
        return SquareDistance(t, bk) != 1 || bCoveredNearKing;
    if (SquareDistance(t, bk) <= 1 && !bCoveredNearKing)
        return false;
    uint8_t reacher[2];
    if (after.FindBlackPieceReachingSquare(tf, tr, reacher))
        return false;
    if (b.m_squares[move.m_from] == WHITE_PAWN && tr == 3 && move.m_from + 16 == t && IsDoubleStepOpenToEnPassant(after, t))
        return false;
    return true;
}

// The node after a pass of the side to move when it is White and not in
// check; the node itself with Black to move; null otherwise.
TChessboard* BlackToMoveView(TChessboard& b)
{
    if (!b.IsWhiteToMove())
        return &b;
    if (b.m_whiteKingChecker >= 0)
        return nullptr;
    TChessboard& passed = board_scratch::MakePassChild(b, b.WhiteKingSquare());
    return &passed;
}

// The pawn shield of X: a white pawn below X with a white rook or queen
// behind it on the file.  In the position where the bishop has gone, that
// pawn has gone and the rook or queen stands on X, every Black reply is
// mated.
bool IsShieldedSquareLost(TChessboard& b, int bishop, int x)
{
    const int xf = x & 7, xr = x >> 3;
    if (xr < 2 || b.m_squares[x - 8] != WHITE_PAWN)
        return false;
    int heavy = -1;
    for (int r = xr - 2; r >= 0 && heavy < 0; --r) {
        const TPieceCode c = b.m_squares[MakeSquare(xf, r)];
        if (c == WHITE_ROOK || c == WHITE_QUEEN)
            heavy = MakeSquare(xf, r);
        else if (c != EMPTY)
            break;
    }
    if (heavy < 0)
        return false;
    TSavedNode saved(b);
    board_scratch::RemoveMan(b, bishop);
    board_scratch::RemoveMan(b, x - 8);
    board_scratch::RemoveMan(b, x);
    const TPieceCode piece = b.m_squares[heavy];
    b.m_squares[heavy] = EMPTY;
    b.m_squares[x] = piece;
    if (b.m_bWhitePieceSquaresValid)
        RecomputeTrackedWhitePieceSquares(b);
    b.m_blackKingChecker = b.FindWhiteAttackers(b.m_blackKingFile, b.m_blackKingRank);
    if (IsSquareAttackedByBlackExceptKing(b, b.m_whiteKingFile, b.m_whiteKingRank) || b.m_blackKingChecker >= 0)
        return false;
    TChessboard* view = BlackToMoveView(b);
    return view && IsEveryBlackReplyMated(*view);
}

enum class TDestination : uint8_t { Safe, Lost, Accepted };

// What putting the bishop on a square showed.
struct TBishopTrial {
    TDestination outcome = TDestination::Safe;
    bool bRefuted = false; // White's winning move after a safe first move
    TMove refutation{};
    bool bReachesFromX = false; // the bishop on the square still reaches that move's target
};

// The bishop from `bishop` tried on x: Lost when White then wins quickly.
TBishopTrial TryBishopOn(TChessboard& b, int bishop, int x)
{
    TBishopTrial trial;
    TSavedNode saved(b);
    b.m_squares[bishop] = EMPTY;
    board_scratch::RemoveMan(b, x);
    b.m_squares[x] = BLACK_BISHOP;
    if (b.m_bWhitePieceSquaresValid)
        RecomputeTrackedWhitePieceSquares(b);
    const TChessboard* parent = b.m_pParent;
    const TMove& last = b.IsWhiteToMove() && parent ? parent->m_lastMove : b.m_lastMove;
    if (parent && last.m_to == b.WhiteKingSquare() && IsSquareAttackedByBlack(b, b.m_whiteKingFile, b.m_whiteKingRank)) {
        trial.outcome = TDestination::Accepted;
        return trial;
    }
    StepWhiteKingAwayFrom(b, x & 7, x >> 3);
    if (b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
        for (uint8_t s : b.m_dontLetFigureUnblockSquares) {
            if (s == bishop) {
                b.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
                b.m_heurParams = ComputeHeurParams(b);
                break;
            }
        }
    }
    trial.outcome = TDestination::Lost;
    if (IsSquareAttackedByWhite(b, b.m_blackKingFile, b.m_blackKingRank))
        return trial;
    uint8_t checkers[32];
    const int nCheckers = b.CollectBlackPiecesCoveringSquare(b.m_whiteKingFile, b.m_whiteKingRank, checkers);
    if (nCheckers > 0 && !StepWhiteKingOffSquare(b, b.m_whiteKingFile, b.m_whiteKingRank))
        b.m_whiteKingChecker = nCheckers == 1 ? static_cast<int8_t>(checkers[0] & 63) : DOUBLE_CHECK;
    if (FindMateInTwoCapped(b))
        return trial;
    TChessboard* view = b.IsWhiteToMove() ? &b : (b.m_blackKingChecker < 0 ? &board_scratch::MakePassChild(b, b.BlackKingSquare()) : nullptr);
    if (view && FindMateAfterSafeWhiteMove(*view)) {
        trial.bRefuted = true;
        trial.refutation = SolveStateOf(b).m_moveMateFound;
        trial.bReachesFromX = trial.refutation.m_to != x && b.CanPieceReach(trial.refutation.m_to, x);
        return trial;
    }
    trial.outcome = TDestination::Safe;
    return trial;
}

} // namespace

bool StepWhiteKingAwayFrom(TChessboard& node, int file, int rank) { return StepWhiteKing<true>(node, file, rank); }
bool StepWhiteKingOffSquare(TChessboard& node, int file, int rank) { return StepWhiteKing<false>(node, file, rank); }

bool IsDestinationSafeForBlackFigure(TChessboard& node, int file, int rank, TSeaSnakeLists& lists)
{
    uint8_t defenders[64];
    const int n = node.ListBlackPiecesAttackingSquareExt(file, rank, defenders);
    if (n >= 2) {
        int free = 0;
        for (int i = 0; i < n; ++i)
            if (!lists.guards.Holds(defenders[i]) && !lists.tied.Holds(defenders[i]))
                ++free;
        if (free >= 2)
            return true;
    }
    uint8_t reaching[64];
    const int k = GetWhitePiecesReachingSquare(node, file, rank, reaching);
    for (int i = 0; i < k; ++i) {
        const int s = reaching[i] & 63;
        if (node.m_squares[s] == WHITE_KING)
            continue;
        if (!lists.guards.Holds(static_cast<uint8_t>(s)) || CanGuardLeaveLine(node, s & 7, s >> 3, file, rank)) {
            AppendSquareOnce(lists.attackers, static_cast<uint8_t>(s));
            return false;
        }
    }
    return true;
}

bool IsBlackBishopConfined(TChessboard& node, int file, int rank, TSquareList& destinations, TSeaSnakeLists& lists)
{
    if (!node.m_pContext || FindMateInTwoCapped(node))
        return false;
    const int bishop = MakeSquare(file, rank);
    AppendSquareOnce(destinations, static_cast<uint8_t>(bishop));
    static constexpr int8_t kDirections[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : kDirections) {
        for (int f = file + d[0], r = rank + d[1]; OnBoard(f, r); f += d[0], r += d[1]) {
            const int x = MakeSquare(f, r);
            const TPieceCode here = node.m_squares[x];
            if (IsBlackPiece(here))
                break;
            bool bDestination = !lists.recaptures.Holds(static_cast<uint8_t>(x)) && IsDestinationSafeForBlackFigure(node, f, r, lists);
            if (bDestination) {
                const TBishopTrial trial = TryBishopOn(node, bishop, x);
                // The bishop on x no longer guards the target of White's win:
                // the white man making it is a guard.
                if (trial.bRefuted && trial.refutation.m_to != x && !trial.bReachesFromX &&
                    node.CanPieceReach(trial.refutation.m_to, bishop))
                    AppendSquareOnce(lists.guards, trial.refutation.m_from);
                bDestination = trial.outcome != TDestination::Lost && !IsShieldedSquareLost(node, bishop, x);
            }
            if (bDestination) {
                AppendSquareOnce(destinations, static_cast<uint8_t>(x));
                if (destinations.m_nCount > 2)
                    return false;
            }
            if (IsWhitePiece(here))
                break;
        }
    }
    return true;
}

bool FindMateAfterSafeWhiteMove(TChessboard& node)
{
    if (!node.m_pContext || !node.IsWhiteToMove())
        return false;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhitePiece(node.m_squares[s]))
            continue;
        TMove moves[MOVE_LIST_SIZE];
        const int n = node.GenerateWhiteMovesFromSquare(s, moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
            TChessboard& after = walk.Child();
            const int i = walk.Index();
            if (!IsWhiteMoveAdmitted(node, after, moves[i]))
                continue;
            if (!IsEveryReplyAnswered(after, [](TChessboard& reply) { return FindMateInFour(reply); }))
                continue;
            SolveStateOf(node).m_moveMateFound = moves[i];
            return true;
        }
    }
    return false;
}

bool IsEveryBlackReplyMated(TChessboard& node)
{
    if (!node.m_pContext || node.IsWhiteToMove())
        return false;
    return IsEveryReplyAnswered(node, [](TChessboard& reply) { return FindMateInTwoCapped(reply); });
}
