#include "search/heuristics/seasnake/WhitePieceDuties.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/NodeStack.h"
#include "board/predicates/figures/PositionTestPredicates.h"
#include "board/predicates/scans/BlockedFigurePredicates.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/common/KingRoutes.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;

namespace {

inline int BlackKing(const TChessboard& b) { return MakeSquare(b.m_blackKingFile, b.m_blackKingRank); }
inline int WhiteKing(const TChessboard& b) { return MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank); }

// Where the key figure stands, and its other square (the target when it
// stands on its own square, else its own square).
bool LocateKeyFigure(TChessboard& b, const TSeaSnakeRecord& record, int& figure, int& other)
{
    figure = LocateKeyFigure(b, record);
    if (figure >= 64)
        return false;
    other = figure == record.m_sqKeyFigure ? record.m_sqKeyFigureTarget : record.m_sqKeyFigure;
    return true;
}

// The key figure moved from its square to `other` still reaches i.
bool ReachesFromOther(TChessboard& b, int figure, int other, int i)
{
    if (other >= 64)
        return false;
    const TPieceCode code = b.m_squares[figure];
    TSquareOverride vacated(b, figure, EMPTY);
    TSquareOverride moved(b, other, code);
    return b.CanPieceReach(i, other);
}

// The squares the white king may use on the way to key.
void OpenSquares(TChessboard& b, int key, int other, uint8_t* passable, bool bOnlyClosed)
{
    for (int i = 0; i < 64; ++i) {
        if (IsWhitePiece(b.m_squares[i]) || (bOnlyClosed && passable[i]))
            continue;
        bool bOpen;
        if (other != 0) {
            uint8_t coverer;
            bOpen = !FindBlackPieceCoveringSquareWithout(b, i & 7, i >> 3, &coverer, key) &&
                    (i == key || i == other || !b.CanPieceReach(i, key) || !ReachesFromOther(b, key, other, i));
        } else {
            bOpen = !IsSquareAttackedByBlack(b, i & 7, i >> 3);
        }
        passable[i] = bOpen ? 1 : 0;
    }
}

bool KingReaches(TChessboard& b, int key, const uint8_t* passable)
{
    uint8_t route[64];
    return FindKingPath(b, WhiteKing(b), key, passable, route) > 0;
}

} // namespace

void InitSquareListTable(TSquareList* table)
{
    for (int i = 0; i < 64; ++i)
        table[i] = TSquareList {};
}

bool IsWhitePawnFree(TChessboard& b, int square, uint8_t& bGuardsKingSquare)
{
    bGuardsKingSquare = 0;
    const int f = square & 7, r = square >> 3;
    if (r >= 7)
        return false;
    for (int df : {-1, 1})
        if (OnBoard(f + df, r + 1) && IsBlackPiece(b.m_squares[MakeSquare(f + df, r + 1)]))
            return true;
    const int bk = BlackKing(b);
    for (int df : {-1, 1}) {
        const int t = MakeSquare(f + df, r + 1);
        if (!OnBoard(f + df, r + 1) || SquareDistance(t, bk) != 1)
            continue;
        // The pawn itself attacks t: it guards t alone when no white man can
        // go there.
        uint8_t list[64];
        if (ListWhitePiecesReachingSquareForOrdering(b, f + df, r + 1, list) == 0) {
            bGuardsKingSquare = 1;
            return false;
        }
    }
    for (int rr = r + 1; rr < 8; ++rr)
        if (b.m_squares[MakeSquare(f, rr)] == BLACK_PAWN)
            return false;
    return true;
}

bool CollectGuardDuties(TChessboard& b, int square, const TSquareList& others, TGuardDuties& duties)
{
    if (others.m_nCount == 0)
        return false;
    TSquareList attacked;
    b.CollectSquaresAttackedByPiece(square, attacked);
    bool bResult = false;
    for (int i = 0; i < others.m_nCount; ++i) {
        const int s = others.m_squares[i];
        TSquareList threats;
        b.CollectSquaresAttackedByPiece(s, threats);
        if (threats.Holds(static_cast<uint8_t>(square))) {
            duties.clear();
            return true;
        }
        for (int j = 0; j < threats.m_nCount; ++j) {
            const int x = threats.m_squares[j];
            if (!attacked.Holds(static_cast<uint8_t>(x)))
                continue;
            uint8_t list[64];
            const int n = IsBlackPiece(b.m_squares[square]) ? b.ListBlackPiecesAttackingSquareExt(x & 7, x >> 3, list)
                                                            : GetWhitePiecesReachingSquare(b, x & 7, x >> 3, list);
            if (n == 1) {
                AppendSquareOnce(duties[static_cast<uint8_t>(s)], static_cast<uint8_t>(x));
                bResult = true;
            }
        }
    }
    return bResult;
}

bool DoesRookBarWhiteKing(TChessboard& b, int rook, int key, int other)
{
    uint8_t passable[64] = {};
    OpenSquares(b, key, other, passable, false);
    if (KingReaches(b, key, passable))
        return false;
    TLiftedMan lifted(b, rook);
    OpenSquares(b, key, other, passable, true);
    return KingReaches(b, key, passable);
}

uint8_t FindBlackRookGuardingKeyFigure(TChessboard& b, const TSeaSnakeRecord& record)
{
    if (record.m_sqKeyFigure >= 64 || record.m_sqKeyFigureTarget >= 64 || b.m_nBlackRooks == 0)
        return 0;
    if (CountFlightsWithKingLifted(b) > 0)
        return 0;
    int figure = 0, other = 0;
    if (!LocateKeyFigure(b, record, figure, other))
        return 0;
    const int bk = BlackKing(b);
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_ROOK || !IsBlackPiecePinnedToKing(b, s))
            continue;
        // The pin runs along a diagonal: its pinner is the white bishop or
        // queen first on the ray beyond the rook, seen from the black king.
        const auto step = [](int v) { return (v > 0) - (v < 0); };
        const int pinner = b.FindWhiteBishopLineAttackerFrom(s & 7, s >> 3, step((s & 7) - (bk & 7)), step((s >> 3) - (bk >> 3)));
        if (pinner >= 64)
            continue;
        bool bUncovered;
        {
            TSquareOverride lifted(b, bk, EMPTY);
            bUncovered = !IsSquareCoveredByWhite(b, pinner & 7, pinner >> 3);
        }
        if (SquareDistance(pinner, bk) == 1 && bUncovered)
            continue;
        uint8_t reacher[2];
        const bool bInCheckByOther = b.m_blackKingChecker >= 0 && b.m_blackKingChecker != pinner;
        if (!bInCheckByOther && b.FindBlackPieceReachingSquare(pinner & 7, pinner >> 3, reacher))
            continue;
        if (DoesRookBarWhiteKing(b, s, figure, other))
            return static_cast<uint8_t>(s);
    }
    return 0;
}

bool BuildBishopEscortRoute(TChessboard& node, int bishop, int rook, const TSeaSnakeRecord& record, TSeaSnakeEscortRoute& escort)
{
    escort.m_nCount = 0;
    if (bishop >= 64 || node.m_squares[bishop] != WHITE_BISHOP || !node.m_pContext)
        return false;
    if ((node.m_shPliesLeft & 1) == 0) {
        if (node.m_blackKingChecker >= 0 || node.m_shPliesLeft < 1)
            return false;
        TChessboard& copy = board_scratch::MakePassChild(node, BlackKing(node));
        return BuildBishopEscortRoute(copy, bishop, rook, record, escort);
    }
    TMove moves[MAX_MOVES];
    uint8_t n = node.GenerateWhiteMovesFromSquare(bishop, moves);
    moves[n++] = TMove {static_cast<uint8_t>(bishop), static_cast<uint8_t>(bishop), 0, 0};
    int figure = 0, other = 0;
    if (!LocateKeyFigure(node, record, figure, other))
        return false;
    const int key = record.m_sqKeyFigure, target = record.m_sqKeyFigureTarget;
    auto table = std::make_unique<TSquareList[]>(64);
    InitSquareListTable(table.get());
    uint8_t passable[64] = {};
    int usable = 0;
    for (int m = 0; m < n; ++m) {
        const int to = moves[m].m_to;
        if (to != bishop && node.m_squares[to] != EMPTY)
            continue;
        ++usable;
        const TChessboard saved = node;
        node.m_squares[bishop] = EMPTY;
        node.m_squares[to] = WHITE_BISHOP;
        RecomputeTrackedWhitePieceSquares(node);
        if (!IsSquareAttackedByBlack(node, node.m_whiteKingFile, node.m_whiteKingRank)) {
            const int wk = WhiteKing(node);
            node.m_squares[wk] = EMPTY;
            for (int i = 0; i < 64; ++i) {
                if (IsWhitePiece(node.m_squares[i]))
                    continue;
                {
                    TLiftedMan liftedFigure(node, figure);
                    if (IsSquareAttackedByBlack(node, i & 7, i >> 3))
                        continue;
                }
                // A square the key figure reaches from both its shuttle squares
                // is no square for the king (the figure tested on each of them,
                // also when it was found elsewhere).
                if (i != key && i != target && ReachesFromOther(node, figure, key, i) &&
                    ReachesFromOther(node, figure, target, i))
                    continue;
                const TPieceCode content = node.m_squares[i];
                node.m_squares[i] = WHITE_KING;
                node.m_whiteKingFile = static_cast<int8_t>(i & 7);
                node.m_whiteKingRank = static_cast<int8_t>(i >> 3);
                if (IsBlackPiecePinnedToKing(node, rook) && CountFlightsWithKingLifted(node) == 0) {
                    passable[i] = 1;
                    AppendSquareOnce(table[i], static_cast<uint8_t>(to));
                }
                node.m_squares[i] = content;
                node.m_whiteKingFile = saved.m_whiteKingFile;
                node.m_whiteKingRank = saved.m_whiteKingRank;
            }
        }
        node = saved;
    }
    uint8_t route[64];
    const int8_t length = FindKingPath(node, WhiteKing(node), record.m_sqKeyFigure, passable, route);
    if (length <= 0)
        return false;
    for (int i = 0; i < length && escort.m_nCount < TSeaSnakeEscortRoute::CAPACITY; ++i) {
        TSeaSnakeRouteStep& step = escort.m_steps[escort.m_nCount++];
        step.m_square = route[i];
        step.m_lstBishopSquares = table[route[i]];
        if (step.m_lstBishopSquares.m_nCount == usable)
            step.m_lstBishopSquares.m_nCount = 0;
    }
    return true;
}

bool CheckWhitePieceDuties(TChessboard& b, TSeaSnakeRecord& record, const TSquareList& guards, const TSquareList& attackers,
                           TSquareList& stuckPawns, const TSquareList& others, TGuardDutyMap& dutyMap, TSeaSnakeEscortRoute& escort)
{
    const int a = FindBlackRookGuardingKeyFigure(b, record);
    escort.m_nCount = 0;
    int escorts = 0, bishop = 255;
    TGuardDutyMap duties;
    const int bk = BlackKing(b);
    for (int i = 0; i < 64; ++i) {
        const TPieceCode code = b.m_squares[i];
        if (!IsWhitePiece(code) || code == WHITE_KING || (i < 56 && b.m_squares[i + 8] == BLACK_PAWN))
            continue;
        if (guards.Holds(static_cast<uint8_t>(i)) || attackers.Holds(static_cast<uint8_t>(i)))
            continue;
        if (code == WHITE_KNIGHT && SquareDistance(i, bk) <= 3 &&
            !(std::abs((i & 7) - (bk & 7)) == 3 && std::abs((i >> 3) - (bk >> 3)) == 3))
            continue;
        if (code != WHITE_PAWN && IsWhitePieceBoxedIn(b, i, false))
            continue;
        TGuardDuties inner;
        if (code == WHITE_PAWN) {
            uint8_t bGuardsKingSquare = 0;
            if (IsWhitePawnFree(b, i, bGuardsKingSquare)) {
                if (!CollectGuardDuties(b, i, others, inner))
                    return false;
                if (!inner.empty())
                    duties[static_cast<uint8_t>(i)] = inner;
            } else if (!bGuardsKingSquare) {
                AppendSquareOnce(stuckPawns, static_cast<uint8_t>(i));
            }
            continue;
        }
        if (!CollectGuardDuties(b, i, others, inner)) {
            if (a <= 0 || !BuildBishopEscortRoute(b, i, a, record, escort))
                return false;
            ++escorts;
            bishop = i;
        }
        if (!inner.empty())
            duties[static_cast<uint8_t>(i)] = inner;
    }
    dutyMap = duties;
    if (escorts > 1) {
        escort.m_nCount = 0;
        return false;
    }
    if (escorts == 1) {
        record.m_sqGuardRook = static_cast<uint8_t>(a);
        record.m_sqEscortBishop = static_cast<uint8_t>(bishop);
    } else {
        escort.m_nCount = 0;
    }
    return true;
}
