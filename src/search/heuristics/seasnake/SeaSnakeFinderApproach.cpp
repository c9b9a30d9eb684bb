// The white king's approach in a sea-snake structure without bishop escort:
// it walks to a square next to the key figure's two squares while Black can
// only shuttle, and wins the figure there.

#include "search/heuristics/seasnake/SeaSnakeFinder.h"

#include <cstring>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/combined/WhiteMobility.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/predicates/reach/WhiteCaptureTests.h"
#include "search/heuristics/seasnake/KingApproachSquare.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

using board_scratch::TLiftedMan;
using board_scratch::TSavedNode;
using board_scratch::TSquareOverride;

namespace {

void CopyStuckPawns(TSeaSnakeRoute& route, const TSquareList& stuckPawns)
{
    route.m_nStuckPawns = 0;
    for (int i = 0; i < stuckPawns.m_nCount && route.m_nStuckPawns < 8; ++i)
        route.m_sqStuckPawns[route.m_nStuckPawns++] = stuckPawns.m_squares[i];
}

void SwapKeySquares(TSeaSnakeRecord& record) { std::swap(record.m_sqKeyFigure, record.m_sqKeyFigureTarget); }

// Moves the key figure onto `square` (from its other square when it stands
// there), keeping the counters and tracked squares right.
void PutKeyFigureOn(TChessboard& b, const TSeaSnakeRecord& record, int square)
{
    const int other = square == record.m_sqKeyFigure ? record.m_sqKeyFigureTarget : record.m_sqKeyFigure;
    if (other < 64 && b.m_squares[other] == record.m_pcKeyFigure && b.m_squares[square] != record.m_pcKeyFigure) {
        board_scratch::RemoveMan(b, other);
        board_scratch::RemoveMan(b, square);
        b.SetSquare(static_cast<uint8_t>(square), record.m_pcKeyFigure);
    }
}

// The capturers of the square (the node's White to move): in check by a man
// elsewhere only the king; else the men that reach it, then the king.
int ListCapturers(TChessboard& b, int square, uint8_t* out)
{
    int n = 0;
    if (b.m_whiteKingChecker < 0 || b.m_whiteKingChecker == square)
        n = ListWhitePiecesReachingSquareExt(b, square & 7, square >> 3, out);
    if (CanWhiteKingTakeOn(b, square))
        out[n++] = static_cast<uint8_t>(b.WhiteKingSquare());
    return n;
}

// Lists the king squares from which taking on `square` wins; true when any.
bool ListWinsForCaptureOn(TChessboard& b, int square, TSquareList64& squares)
{
    uint8_t capturers[64];
    const int n = ListCapturers(b, square, capturers);
    for (int i = 0; i < n; ++i) {
        const TMove capture = PackMove(static_cast<uint8_t>(capturers[i] & 63), static_cast<uint8_t>(square));
        ListWinningKingSquaresForCapture(b, squares, capture);
        if (squares.m_nCount > 0)
            return true;
    }
    return false;
}

} // namespace

TSeaSnakeRoute& PlanKingApproach(TChessboard& node, TSeaSnakeRoute& route, TSeaSnakeRecord& record, const TSeaSnakeLists& lists,
                                 const TSquareList& stuckPawns, TResolvedSquares& kingPaths)
{
    route.m_nLength = 0;
    std::memset(route.m_passable, 0xFE, sizeof route.m_passable);
    CopyStuckPawns(route, stuckPawns);
    const uint8_t keyOnEntry = record.m_sqKeyFigure;
    if (record.m_sqKeyFigureTarget == NO_SQUARE)
        record.m_sqKeyFigureTarget = FindKeyFigureSafeSquare(node, record.m_sqKeyFigure, lists);
    uint8_t approach = NO_SQUARE;
    if (record.m_sqKeyFigureTarget < 64)
        approach = FindWhiteKingApproachSquare(node, record.m_sqKeyFigure, record.m_sqKeyFigureTarget, record);
    if (approach == NO_SQUARE)
        approach = FindKingAttackSquareNearBlackKing(node);
    if (approach == NO_SQUARE)
        approach = FindKingAttackSquareByCapture(node, record);
    record.m_sqSeaSnakeFrom = approach;
    if (approach == NO_SQUARE) {
        record.m_sqKeyFigure = NO_SQUARE;
        return route;
    }
    if (SquareDistance(approach, record.m_sqKeyFigure) <= 1)
        SwapKeySquares(record);
    for (int pass = 0; pass < 2; ++pass) {
        const int target = record.m_sqKeyFigureTarget;
        if (target >= 64 || SquareDistance(approach, target) != 1)
            break;
        uint8_t defenders[64];
        const int n = node.ListBlackPiecesAttackingSquareExt(target & 7, target >> 3, defenders);
        int left = 0, only = -1;
        for (int i = 0; i < n; ++i) {
            if ((defenders[i] & 63) == approach)
                continue;
            ++left;
            only = defenders[i] & 63;
        }
        if (left == 0 || (left == 1 && only == keyOnEntry))
            break;
        if (pass == 1) {
            record.m_sqKeyFigure = NO_SQUARE;
            return route;
        }
        SwapKeySquares(record);
    }
    CollectKingPaths(node, record, route.m_passable, kingPaths);
    CopyStuckPawns(route, stuckPawns);
    if (record.m_sqSeaSnakeFrom >= 64 || record.m_sqSeaSnakeTo >= 64)
        return route;
    TKingRouteRestrictions restrictions;
    restrictions.m_successors = kingPaths;
    const int from = record.m_sqSeaSnakeTo, to = record.m_sqSeaSnakeFrom;
    const int8_t length = FindKingPath(node, from & 7, from >> 3, to & 7, to >> 3, route.m_passable, route.m_route, 0, &restrictions, -1);
    route.m_nLength = length > 0 ? static_cast<uint8_t>(length) : 0;
    return route;
}

uint8_t FindKeyFigureSafeSquare(TChessboard& node, int key, const TSeaSnakeLists& lists)
{
    if (key >= 64)
        return NO_SQUARE;
    const TPieceCode code = node.m_squares[key];
    static constexpr int8_t kStraight[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    static constexpr int8_t kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    auto walk = [&](const int8_t (&dirs)[4][2]) -> int {
        for (const auto& d : dirs) {
            for (int f = (key & 7) + d[0], r = (key >> 3) + d[1]; OnBoard(f, r); f += d[0], r += d[1]) {
                const int s = MakeSquare(f, r);
                const TPieceCode here = node.m_squares[s];
                if (IsBlackPiece(here))
                    break;
                if (!lists.recaptures.Holds(static_cast<uint8_t>(s)) && !node.CanWhitePawnCaptureOn(f, r)) {
                    uint8_t attackers[64];
                    const int n = node.ListWhitePiecesAttackingSquareExceptKing(f, r, attackers);
                    bool bFree = false;
                    for (int i = 0; i < n && !bFree; ++i)
                        bFree = !lists.guards.Holds(attackers[i] & 63);
                    uint8_t takers[64];
                    const int k = node.ListBlackPiecesAbleToCapture(f, r, takers);
                    if (!bFree || k >= 2 || (k == 1 && (takers[0] & 63) != key))
                        return s;
                }
                if (IsWhitePiece(here))
                    break;
            }
        }
        return NO_SQUARE;
    };
    int s = NO_SQUARE;
    if (code & KIND_ROOK)
        s = walk(kStraight);
    if (s == NO_SQUARE && (code & KIND_BISHOP))
        s = walk(kDiagonal);
    return static_cast<uint8_t>(s);
}

uint8_t FindKingAttackSquareNearBlackKing(TChessboard& node)
{
    {
        TSquareOverride whiteKing(node, node.WhiteKingSquare(), EMPTY);
        TSquareOverride blackKing(node, node.BlackKingSquare(), EMPTY);
        if (CountBlackKingFlightSquares(node) != 0)
            return NO_SQUARE;
    }
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    for (int f = kf - 1; f <= kf + 1; ++f) {
        for (int r = kr - 1; r <= kr + 1; ++r) {
            const int n = MakeSquare(f, r);
            if (!OnBoard(f, r) || (f == kf && r == kr) || !IsBlackPiece(node.m_squares[n]))
                continue;
            uint8_t reaching[64];
            const int k = ListBlackPiecesReachingSquareExt(node, f, r, reaching);
            if (k > 0) {
                const int p = reaching[0] & 63;
                if (k != 1 || node.m_squares[p] != BLACK_PAWN)
                    continue;
                uint8_t behind[64];
                if (ListBlackPiecesReachingSquareExt(node, p & 7, p >> 3, behind) != 0 || !IsBlackPieceHemmedIn(node, p & 7, p >> 3))
                    continue;
            }
            uint8_t white[64];
            if (node.ListWhitePiecesAttackingSquareDeep(f, r, white) != 1)
                continue;
            for (int x = f - 1; x <= f + 1; ++x)
                for (int y = r - 1; y <= r + 1; ++y)
                    if (OnBoard(x, y) && (x != f || y != r) && !IsWhitePiece(node.m_squares[MakeSquare(x, y)]) &&
                        !IsSquareAttackedByBlack(node, x, y))
                        return static_cast<uint8_t>(MakeSquare(x, y));
        }
    }
    return NO_SQUARE;
}

uint8_t FindKingAttackSquareByCapture(TChessboard& node, const TSeaSnakeRecord& record)
{
    const int key = record.m_sqKeyFigure, target = record.m_sqKeyFigureTarget;
    if (key >= 64 || target >= 64 || (!CanWhiteTakeOnSquare(node, key) && !CanWhiteTakeOnSquare(node, target)))
        return NO_SQUARE;
    TSquareList64 squares;
    {
        TSavedNode saved(node);
        PutKeyFigureOn(node, record, key);
        if (!ListWinsForCaptureOn(node, key, squares)) {
            PutKeyFigureOn(node, record, target);
            ListWinsForCaptureOn(node, target, squares);
        }
    }
    if (squares.m_nCount == 0)
        return NO_SQUARE;
    return NearestSquareInList(squares, node.WhiteKingSquare());
}

void ListWinningKingSquaresForCapture(TChessboard& node, TSquareList64& squares, const TMove& move)
{
    squares.m_nCount = 0;
    if (!node.m_pContext)
        return;
    TChessboard* work = &node;
    if (!node.IsWhiteToMove()) {
        if (node.m_blackKingChecker >= 0)
            return;
        TChessboard& passed = CopyToChildSlot(node);
        if (!passed.MakeBlackPassMove())
            return;
        work = &passed;
    }
    TChessboard& b = *work;
    TSavedNode saved(b);
    b.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    b.m_heurParams = ComputeHeurParams(b);
    const int wk = b.WhiteKingSquare();
    b.m_squares[wk] = EMPTY;
    for (int i = 0; i < 64; ++i) {
        if (b.m_squares[i] != EMPTY || i == move.m_to || geometry::IsSquareStrictlyBetween(i, move.m_from, move.m_to) ||
            IsSquareAttackedByBlack(b, i & 7, i >> 3))
            continue;
        b.m_squares[i] = WHITE_KING;
        b.m_whiteKingFile = static_cast<int8_t>(i & 7);
        b.m_whiteKingRank = static_cast<int8_t>(i >> 3);
        TChessboard& child = CopyToChildSlot(b);
        TMove m = move;
        if (child.MakeWhiteMove(m) && IsEveryBlackReplyMated(child))
            AppendSquareOnce(squares, static_cast<uint8_t>(i));
        b.m_squares[i] = EMPTY;
    }
}

uint8_t NearestSquareInList(const TSquareList64& squares, int square)
{
    int best = -1;
    for (int i = 0; i < squares.m_nCount; ++i)
        if (best < 0 || SquareDistance(squares.m_squares[i], square) < SquareDistance(squares.m_squares[best], square))
            best = i;
    return best < 0 ? squares.m_squares[0] : squares.m_squares[best];
}
