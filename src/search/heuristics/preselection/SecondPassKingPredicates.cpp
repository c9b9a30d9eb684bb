// Small tests of the analysis pass of preselection around the kings: the
// white king's approach, the black king's steps off the edge and its free
// neighbour squares, and the black pawn no white man catches.

#include "search/heuristics/preselection/SecondPassPredicates.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/BoardTables.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/predicates/pawns/PawnRelease.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/scans/BlackSquareCover.h"
#include "board/predicates/scans/KingZoneTests.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/scans/PreselectionPredicates.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/preselection/MaterialGainSearches.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/pawns/PromotionPath.h"
#include "board/movegen/AttackTests.h"
#include "search/heuristics/common/SquareGeometry.h"

namespace {

// The black king's flight squares with its own square emptied.
int CountLiftedFlights(TChessboard& b)
{
    board_scratch::TLiftedMan king(b, b.BlackKingSquare());
    return CountBlackKingFlightSquares(b);
}

// Whether the white king may use n on its way in one-colour play: a square
// of the pass colour from which it lets no low black pawn through, and, while
// the black king is boxed in, one where it keeps the box shut.
bool MayUseInPassMode(TChessboard& b, int n, int pass, int whiteKing)
{
    if (((SquareFile(n) + SquareRank(n)) & 1) != (pass & 1) || DoesKingMoveReleaseBlackPawn(b, n))
        return false;
    const int f0 = CountLiftedFlights(b);
    if (n == whiteKing)
        return f0 == 0;
    if (f0 != 0)
        return true;
    // The king stands on n with its file and rank, so that the count sees
    // its attacks from n and none from the square it left.
    board_scratch::TSquareOverride moved(b, n, WHITE_KING);
    const int8_t file = b.m_whiteKingFile, rank = b.m_whiteKingRank;
    b.m_whiteKingFile = static_cast<int8_t>(SquareFile(n));
    b.m_whiteKingRank = static_cast<int8_t>(SquareRank(n));
    const bool bBoxed = CountLiftedFlights(b) == 0;
    b.m_whiteKingFile = file;
    b.m_whiteKingRank = rank;
    return bBoxed;
}

} // namespace

uint8_t GetWhiteKingApproachDistance(TChessboard& b)
{
    const int K = b.BlackKingSquare(), W = b.WhiteKingSquare();
    int8_t step[64];
    std::fill(std::begin(step), std::end(step), int8_t{-1});
    step[K] = 0;
    const int pass = b.OneColorPlayMode();
    uint8_t frontier[64], next[64];
    int nFrontier = 1;
    frontier[0] = static_cast<uint8_t>(K);
    board_scratch::TLiftedMan king(b, W);
    while (nFrontier > 0) {
        int nNext = 0;
        for (int i = 0; i < nFrontier; ++i) {
            const int c = frontier[i];
            king_neighbours::AnyNeighbour(SquareFile(c), SquareRank(c), [&](int f, int r) {
                const int n = MakeSquare(f, r);
                if ((IsWhitePiece(b.m_squares[n]) && n != W) || step[n] >= 0)
                    return false;
                const bool bQualifies = SquareDistance(n, K) == 1 || pass == 0 || pass == 3 ||
                                        MayUseInPassMode(b, n, pass, W);
                if (!bQualifies)
                    return false;
                step[n] = static_cast<int8_t>(step[c] + 1);
                if (!IsSquareAttackedByBlackExceptKing(b, f, r))
                    next[nNext++] = static_cast<uint8_t>(n);
                return false;
            });
        }
        std::copy(next, next + nNext, frontier);
        nFrontier = nNext;
    }
    return step[W] >= 2 ? static_cast<uint8_t>(step[W] - 2) : uint8_t{255};
}

bool HasWhitePawnWithFreePromotionSquare(TChessboard& node, TChessboard& child)
{
    if (node.m_nWhitePawns == 0)
        return false;
    board_scratch::TSavedNode saved(child);
    for (int s = 8; s < 56; ++s)
        if (node.m_squares[s] == WHITE_PAWN && IsWhitePawnUnstoppable(node, s))
            return true;
    return false;
}

int CountBlackPawnsNearSquare(const TChessboard& board, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    int n = 0;
    for (int x = std::max(0, f - 2); x <= std::min(7, f + 2); ++x)
        for (int y = std::max(0, r - 2); y <= std::min(7, r + 2); ++y)
            n += board.m_squares[MakeSquare(x, y)] == BLACK_PAWN;
    return n;
}

int ApproachDelta(uint8_t a, uint8_t b)
{
    if (a == 255)
        return b == 255 ? 0 : 6;
    if (b == 255)
        return -6;
    return static_cast<int8_t>(a - b);
}

bool CanBlackKingStepAwayFromEdge(TChessboard& board)
{
    const int K = board.BlackKingSquare(), kf = SquareFile(K), kr = SquareRank(K), own = board.BlackKingEdgeDistance();
    board_scratch::TLiftedMan king(board, K);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r) || IsSquareCoveredByWhite(board, f, r))
                continue;
            const TPieceCode code = board.m_squares[MakeSquare(f, r)];
            if (IsWhitePiece(code))
                return true;
            if (code == EMPTY && own < std::min(std::min(f, 7 - f), std::min(r, 7 - r)))
                return true;
        }
    return false;
}

bool IsSquareInBlackKingReach(TChessboard& board, int square)
{
    const int K = board.BlackKingSquare();
    const int d = SquareDistance(K, square);
    if (d != 2)
        return d < 2;
    TSquareList common;
    GetCommonNeighbourSquares(K, square, common);
    board_scratch::TLiftedMan king(board, K);
    for (int i = 0; i < common.m_nCount && i < TSquareList::CAPACITY; ++i)
        if (!IsSquareCoveredByWhite(board, SquareFile(common.m_squares[i]), SquareRank(common.m_squares[i])))
            return true;
    return false;
}

int RateListedSquaresNearWhiteKing(const TChessboard& board, const TSquareList& list)
{
    int rating = 0;
    for (int i = 0; i < list.m_nCount && i < TSquareList::CAPACITY; ++i) {
        const int s = list.m_squares[i];
        if (!TestWhiteKingNeighbourhoodForSquare(board, s))
            continue;
        const int f = SquareFile(s), r = SquareRank(s);
        if (f == 0 || f == 7 || r == 0 || r == 7)
            return 2;
        rating = 1;
    }
    return rating;
}

namespace {

bool HasUnattackedNeighbourWithin(const TChessboard& b, int lo, int hi)
{
    const int K = b.BlackKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(K) + df, r = SquareRank(K) + dr;
            if ((df == 0 && dr == 0) || f < lo || f > hi || r < lo || r > hi)
                continue;
            if (!IsSquareAttackedByWhite(b, f, r))
                return true;
        }
    return false;
}

} // namespace

bool HasBlackKingUnattackedInnerNeighbour(const TChessboard& board) { return HasUnattackedNeighbourWithin(board, 1, 6); }

bool HasBlackKingUnattackedCentralNeighbour(const TChessboard& board) { return HasUnattackedNeighbourWithin(board, 2, 5); }

uint8_t FindUncatchableBlackPawn(const TChessboard& board)
{
    uint8_t result = NO_SQUARE;
    int resultRank = 8;
    for (int b = 8; b < 32; ++b) {
        if (board.m_squares[b] != BLACK_PAWN)
            continue;
        const int f = SquareFile(b), r = SquareRank(b);
        const TPieceCode below = board.m_squares[b - 8];
        if (below == WHITE_QUEEN)
            return NO_SQUARE;
        if (IsWhitePiece(below))
            continue;
        if (result != NO_SQUARE && resultRank < r)
            break;
        bool bWhitePawnBelow = false;
        for (int pf = std::max(0, f - 1); pf <= std::min(7, f + 1); ++pf)
            for (int pr = 0; pr < r; ++pr)
                bWhitePawnBelow = bWhitePawnBelow || board.m_squares[MakeSquare(pf, pr)] == WHITE_PAWN;
        if (!bWhitePawnBelow) {
            // Ranks are counted from one here: a pawn on the third rank
            // (index 2) runs when the king is more than three moves away.
            if (SquareDistance(board.WhiteKingSquare(), b) > r + 1) {
                if (IsSquareAttackedByBlack(board, f, r - 1))
                    return NO_SQUARE;
                if (result == NO_SQUARE) {
                    result = static_cast<uint8_t>(b);
                    resultRank = r;
                }
            }
        } else if ((f > 0 && board.m_squares[b - 9] == WHITE_PAWN) || (f < 7 && board.m_squares[b - 7] == WHITE_PAWN)) {
            return NO_SQUARE;
        }
    }
    return result;
}
