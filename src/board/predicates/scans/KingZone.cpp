#include "board/predicates/scans/KingZone.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/SquareList.h"

namespace {

// Squares of the box [kf - d, kf + d] x [r0, r1] around the black king,
// clamped to the board, whose code passes `counts`.
template <class F>
uint8_t CountInBox(const TChessboard& b, int d, int r0, int r1, F&& counts)
{
    const int kf = b.m_blackKingFile;
    return static_cast<uint8_t>(
        geometry::CountSquaresInBox(kf - d, kf + d, r0, r1, [&](int s) { return counts(b.m_squares[s]); }));
}

bool IsWhiteManNotPawn(TPieceCode code)
{
    return (code & COLOR_WHITE) && code != WHITE_PAWN;
}

// A set of distinct men of one colour never passes 16 entries, but a caller
// may hand in a set already holding squares: it never grows past its room.
bool AddOnce(TSquareList& list, uint8_t square)
{
    if (list.Holds(square) || list.m_nCount >= TSquareList::CAPACITY)
        return false;
    list.m_squares[list.m_nCount++] = square;
    return true;
}

// Calls visit(f, r) for every neighbour square of the black king.
template <class F>
void ForEachKingNeighbour(const TChessboard& b, F&& visit)
{
    king_neighbours::AnyNeighbour(b.m_blackKingFile, b.m_blackKingRank, [&](int f, int r) {
        visit(f, r);
        return false;
    });
}

uint8_t CountZoneAttackers(const TChessboard& b, bool bWithKing)
{
    TSquareList set;
    if (bWithKing && SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare()) <= 2)
        AddOnce(set, static_cast<uint8_t>(b.WhiteKingSquare()));
    ForEachKingNeighbour(b, [&](int f, int r) {
        uint8_t list[16];
        const int n = b.ListWhitePiecesAttackingSquareDirect(f, r, list);
        for (int i = 0; i < n; ++i)
            if (b.m_squares[list[i]] != WHITE_PAWN)
                AddOnce(set, list[i]);
    });
    return set.m_nCount;
}

uint8_t CollectDefenders(const TChessboard& b, TSquareList& set, bool bPawnsToo)
{
    ForEachKingNeighbour(b, [&](int f, int r) {
        uint8_t list[16];
        const int n = b.ListBlackPiecesAttackingSquareDirect(f, r, list);
        for (int i = 0; i < n; ++i)
            if (bPawnsToo || b.m_squares[list[i]] != BLACK_PAWN)
                AddOnce(set, list[i]);
    });
    return set.m_nCount;
}

} // namespace

uint8_t CountWhitePawnsInWideBox(const TChessboard& node)
{
    // Three files either side, from three ranks below the king to one above,
    // within the ranks a white pawn can stand on: the pawns that can still
    // reach the king's field or close its squares.
    const int kr = node.m_blackKingRank;
    return CountInBox(node, 3, kr - 3 < 1 ? 1 : kr - 3, kr + 1 > 6 ? 6 : kr + 1, [](TPieceCode c) { return c == WHITE_PAWN; });
}

uint8_t CountWhitePawnsNearBlackKing(const TChessboard& node)
{
    const int kr = node.m_blackKingRank;
    return CountInBox(node, 2, kr - 2 < 1 ? 1 : kr - 2, kr + 1 > 6 ? 6 : kr + 1, [](TPieceCode c) { return c == WHITE_PAWN; });
}

uint8_t CountWhitePiecesWithin1OfBlackKing(const TChessboard& node)
{
    return CountInBox(node, 1, node.m_blackKingRank - 1, node.m_blackKingRank + 1, IsWhiteManNotPawn);
}

uint8_t CountWhitePiecesWithin2OfBlackKing(const TChessboard& node)
{
    return CountInBox(node, 2, node.m_blackKingRank - 2, node.m_blackKingRank + 2, IsWhiteManNotPawn);
}

uint8_t CountWhitePiecesWithin3OfBlackKing(const TChessboard& node)
{
    return CountInBox(node, 3, node.m_blackKingRank - 3, node.m_blackKingRank + 3, IsWhiteManNotPawn);
}

uint8_t CountBlackPiecesWithin2OfBlackKing(const TChessboard& node)
{
    // The black king itself is counted by the box and taken off again.
    const uint8_t n = CountInBox(node, 2, node.m_blackKingRank - 2, node.m_blackKingRank + 2,
                                 [](TPieceCode c) { return (c & COLOR_BLACK) && c != BLACK_PAWN; });
    return static_cast<uint8_t>(n - 1);
}

uint8_t CountWhiteAttackersOfBlackKingZone(const TChessboard& node)
{
    return CountZoneAttackers(node, false);
}

uint8_t CountWhiteAttackersOfBlackKingZoneWithKing(const TChessboard& node)
{
    return CountZoneAttackers(node, true);
}

uint8_t CollectWhiteAttackersOfBlackKingZone(const TChessboard& node, TSquareList* pList)
{
    TSquareList local;
    TSquareList& set = pList ? *pList : local;
    set.m_nCount = 0;
    if (SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 2)
        AddOnce(set, static_cast<uint8_t>(node.WhiteKingSquare()));
    ForEachKingNeighbour(node, [&](int f, int r) {
        uint8_t list[16];
        const int n = node.ListWhitePiecesAttackingSquareDirect(f, r, list);
        for (int i = 0; i < n; ++i)
            AddOnce(set, list[i]);
    });
    return set.m_nCount;
}

uint8_t CollectBlackDefendersOfKingZone(const TChessboard& node, TSquareList* pList)
{
    TSquareList local;
    return CollectDefenders(node, pList ? *pList : local, true);
}

uint8_t CollectBlackPieceDefendersOfKingZone(const TChessboard& node, TSquareList* pList)
{
    TSquareList local;
    return CollectDefenders(node, pList ? *pList : local, false);
}
