#include "search/heuristics/preselection/KingRoutePredicates.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/KingStepTowardBlackKing.h"
#include "search/heuristics/preselection/QueenManoeuvreTree.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/MovesOntoSquareLists.h"

int FindFreeSquareInBox(const TChessboard& node, int a, int b)
{
    int f0 = std::min(SquareFile(a), SquareFile(b)), f1 = std::max(SquareFile(a), SquareFile(b));
    int r0 = std::min(SquareRank(a), SquareRank(b)), r1 = std::max(SquareRank(a), SquareRank(b));
    if (f0 == f1)
        f0 = std::max(0, f0 - 1), f1 = std::min(7, f1 + 1);
    if (r0 == r1) {
        if (a < 8)
            r0 = 0, r1 = 1;
        else if (a > 55)
            r0 = 6, r1 = 7;
        else
            r0 = r0 - 1, r1 = r1 + 1;
    }
    for (int f = f0; f <= f1; ++f) {
        for (int r = r0; r <= r1; ++r) {
            const int s = MakeSquare(f, r);
            if (s != a && s != b && !IsSquareAttackedByBlack(node, f, r))
                return s;
        }
    }
    return -1;
}

int CountBlackOfficersAroundBlackKing(const TChessboard& node)
{
    int n = 0;
    for (int f = std::max(0, node.m_blackKingFile - 1); f <= std::min(7, node.m_blackKingFile + 1); ++f)
        for (int r = std::max(0, node.m_blackKingRank - 1); r <= std::min(7, node.m_blackKingRank + 1); ++r) {
            const TPieceCode code = node.m_squares[MakeSquare(f, r)];
            n += IsBlackPiece(code) && (code & KIND_MASK) != KIND_PAWN ? 1 : 0;
        }
    return n - 1;
}

bool HasGoodCaptureOfBlackOfficer(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    const int bk = node.BlackKingSquare();
    for (int i = 0; i < n; ++i) {
        const int g = moves[i].m_to;
        const TPieceCode taken = node.m_squares[g];
        const int kind = taken & KIND_MASK;
        if (!IsBlackPiece(taken) || kind < KIND_BISHOP || kind > KIND_KNIGHT)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        const int c = child.m_blackKingChecker;
        bool bKingTakesBack;
        {
            board_scratch::TLiftedMan king(child, bk);
            bKingTakesBack = SquareDistance(bk, g) == 1 && !IsSquareCoveredByWhite(child, SquareFile(g), SquareRank(g));
        }
        if (bKingTakesBack)
            continue;
        if (c == NO_CHECK || c == g) {
            uint8_t found[2];
            if (child.FindBlackPieceReachingSquare(SquareFile(g), SquareRank(g), found))
                continue;
        }
        if (c != NO_CHECK || (child.m_shPliesLeft >= 2 && FindMateInOne(board_scratch::MakePassChild(child, bk))))
            return true;
    }
    return false;
}

int FindMostValuableGuardedFigure(const TChessboard& node)
{
    if (!(node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return -1;
    const int count = std::min<int>(SolveStateOf(node).m_guardedFigures.m_nCount, 8);
    int best = -1, bestValue = -1;
    for (int i = 0; i < count; ++i) {
        const int s = node.m_dontLetFigureUnblockSquares[i];
        if (s & 0x80)
            continue;
        const int value = board_scratch::PieceValueOf(node.m_squares[s]);
        if (value > bestValue)
            best = s, bestValue = value;
    }
    return best;
}

bool IsRouteBlocker(TChessboard& node, int s)
{
    board_scratch::TLiftedMan lifted(node, s);
    return TestBlackPiecesMobility(node) == s;
}

bool FindRouteOpeningMove(TChessboard& node, int s, TMove& out)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateWhiteMovesFromSquare(s, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        if (TestBlackPiecesMobility(child) < 64) {
            out = moves[i];
            return true;
        }
    }
    return false;
}

namespace {

// A black pawn close to its king (two king steps at most) is among the black
// men other than the king that cover the square.
bool IsCoveredByNearBlackPawn(const TChessboard& node, int square, int king)
{
    uint8_t covering[MAX_ATTACKERS];
    const uint8_t n = node.CollectBlackPiecesCoveringSquareExceptKing(SquareFile(square), SquareRank(square), covering);
    for (uint8_t i = 0; i < n; ++i) {
        const int from = covering[i] & 63;
        if (node.m_squares[from] == BLACK_PAWN && SquareDistance(from, king) <= 2)
            return true;
    }
    return false;
}

// Black reaches the square with a man other than a pawn strayed from its king.
bool IsReachedByBlackGuard(const TChessboard& node, int square, int king)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = ListBlackMovesOntoSquare(node, square, moves);
    for (uint8_t i = 0; i < n; ++i) {
        const int from = moves[i].m_from;
        if (!(node.m_squares[from] == BLACK_PAWN && SquareDistance(from, king) > 2))
            return true;
    }
    return false;
}

// After each Black step of the tree's lines: the squares Black controls near
// its king by pawns, and far from it by its men.
void CollectPathSquaresFromTree(TChessboard& node, const TMoveTree& tree, TSquareList64& list)
{
    const bool bWhite = (node.m_shPliesLeft & 1) != 0;
    for (const TMoveTreeEntry& entry : tree) {
        TChessboard* child = nullptr;
        if (entry.m_move.m_from == entry.m_move.m_to) {
            const int king = bWhite ? node.WhiteKingSquare() : node.BlackKingSquare();
            const bool bInCheck = bWhite ? node.m_whiteKingChecker != NO_CHECK : node.m_blackKingChecker != NO_CHECK;
            if (bInCheck)
                continue;
            child = &board_scratch::MakePassChild(node, king);
        } else {
            child = &CopyToChildSlot(node);
            TMove move = entry.m_move;
            const bool bMade = bWhite ? child->MakeWhiteMove(move) : child->MakeBlackMove(move, false) == BLACK_MOVE_MADE;
            if (!bMade)
                continue;
        }
        if (!bWhite && child->m_blackKingChecker == NO_CHECK) {
            const int king = child->BlackKingSquare();
            for (int j = 0; j < 64 && list.m_nCount < 64; ++j) {
                if (j == king || list.Holds(j))
                    continue;
                if (IsCoveredByNearBlackPawn(*child, j, king) ||
                    (SquareDistance(j, king) > 3 && IsReachedByBlackGuard(*child, j, king)))
                    list.m_squares[list.m_nCount++] = static_cast<uint8_t>(j);
            }
        }
        CollectPathSquaresFromTree(*child, entry.m_children, list);
    }
}

} // namespace

void CollectBlackKingPathSquares(TChessboard& node)
{
    TSquareList64& route = SolveStateOf(node).m_kingPathSquares;
    route.m_nCount = 0;
    if (node.m_shPliesLeft < 17 || node.m_nWhiteQueens == 0 || node.m_whiteKingChecker != NO_CHECK)
        return;
    // White passes; the black king's one legal step starts the queen's
    // forcing lines back to this position.
    TChessboard& passed = board_scratch::MakePassChild(node, node.WhiteKingSquare());
    TMove moves[MOVE_LIST_SIZE];
    uint8_t n = passed.GenerateBlackMovesFromSquare(passed.BlackKingSquare(), moves);
    n = FilterLegalBlackMoves(passed, moves, n);
    if (n != 1)
        return;
    TChessboard& stepped = CopyToChildSlot(passed);
    TMove step = moves[0];
    if (stepped.MakeBlackMove(step, false) != BLACK_MOVE_MADE)
        return;
    TMoveTree tree;
    if (!BuildQueenManoeuvreTree(stepped, 11, tree, node, true))
        return;
    TSquareList64 found;
    CollectPathSquaresFromTree(stepped, tree, found);
    for (int i = 0; i < found.m_nCount && route.m_nCount < 64; ++i)
        if (!route.Holds(found.m_squares[i]))
            route.m_squares[route.m_nCount++] = found.m_squares[i];
}
