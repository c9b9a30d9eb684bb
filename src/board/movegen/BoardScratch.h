#pragma once
#include <cstring>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"

// Small helpers of the board predicates: values, temporary changes of a node
// that are undone on every path, and the child slot of the node protocol.
namespace board_scratch {

// Material value by piece code (empty and marked squares 0).
inline int PieceValueOf(TPieceCode code)
{
    int kind = code & KIND_MASK;
    return kind <= KIND_KNIGHT ? g_PieceValue[kind] : 0;
}

inline bool IsNextTo(int a, int b)
{
    return SquareDistance(a, b) == 1;
}

// Takes the man off its square with the bookkeeping of a removal: its
// counter drops and a first tracked white square gives way to the second,
// so that the attack tests no longer see it.  SetSquare puts a man back.
inline void RemoveMan(TChessboard& b, int square)
{
    TPieceCode code = b.m_squares[square];
    if (!code)
        return;
    b.m_squares[square] = EMPTY;
    auto drop = [&](uint8_t& count, uint8_t* slots) {
        if (slots && b.m_bWhitePieceSquaresValid && count > 1 && slots[0] == square)
            slots[0] = slots[1];
        if (count)
            --count;
    };
    switch (code) {
    case WHITE_QUEEN: drop(b.m_nWhiteQueens, nullptr); break;
    case WHITE_ROOK: drop(b.m_nWhiteRooks, b.m_whiteRookSquares); break;
    case WHITE_BISHOP: drop(b.m_nWhiteBishops, b.m_whiteBishopSquares); break;
    case WHITE_KNIGHT: drop(b.m_nWhiteKnights, b.m_whiteKnightSquares); break;
    case WHITE_PAWN: drop(b.m_nWhitePawns, nullptr); break;
    case BLACK_QUEEN: drop(b.m_nBlackQueens, nullptr); break;
    case BLACK_ROOK: drop(b.m_nBlackRooks, nullptr); break;
    case BLACK_BISHOP: drop(b.m_nBlackBishops, nullptr); break;
    case BLACK_KNIGHT: drop(b.m_nBlackKnights, nullptr); break;
    case BLACK_PAWN: drop(b.m_nBlackPawns, nullptr); break;
    default: break;
    }
}

// A man lifted for the length of a scope (RemoveMan); the destructor puts
// the node's bytes back exactly as they were.
class TLiftedMan {
public:
    // A square off the board (NO_SQUARE) lifts nothing.
    TLiftedMan(TChessboard& b, int square)
        : m_board(b), m_square(square), m_code(square >= 0 && square < 64 ? b.m_squares[square] : TPieceCode{EMPTY})
    {
        std::memcpy(m_saved, &b.m_nWhiteQueens, sizeof m_saved);
        if (m_code)
            RemoveMan(b, square);
    }
    ~TLiftedMan()
    {
        if (m_code)
            m_board.m_squares[m_square] = m_code;
        std::memcpy(&m_board.m_nWhiteQueens, m_saved, sizeof m_saved);
    }
    TLiftedMan(const TLiftedMan&) = delete;
    TLiftedMan& operator=(const TLiftedMan&) = delete;
    TPieceCode Code() const { return m_code; }

private:
    // Counters, tracked squares and their flag: the bytes from m_nWhiteQueens on.
    static constexpr size_t kSavedBytes = offsetof(TChessboard, m_bWhitePieceSquaresValid) + 1 - offsetof(TChessboard, m_nWhiteQueens);
    TChessboard& m_board;
    int m_square;
    TPieceCode m_code;
    uint8_t m_saved[kSavedBytes];
};

// A man moved for the length of a scope, without a ply's bookkeeping: a man
// on the target is lifted (RemoveMan), the mover leaves its square with the
// bookkeeping of a removal and is put on the target with SetSquare's, so
// that the counts and tracked squares follow it, a king's file and rank
// bytes too.  A pawn that reaches its last rank stands there as the
// promotion kind in its colour, a queen for kind 0.  The destructor puts
// the node's bytes back exactly as they were.
class TTemporarilyMovedPiece {
public:
    TTemporarilyMovedPiece(TChessboard& b, int from, int to, uint8_t promotionKind)
        : m_board(b), m_from(from), m_to(to), m_moving(b.m_squares[from]), m_captured(b.m_squares[to])
    {
        std::memcpy(m_saved, &b.m_kingFlags, sizeof m_saved);
        if (from == to || !m_moving)
            return;
        RemoveMan(b, to);
        TPieceCode placed = m_moving;
        if (PieceKind(m_moving) == KIND_KING) {
            b.m_squares[from] = EMPTY;
        } else {
            RemoveMan(b, from);
            const int lastRank = IsWhitePiece(m_moving) ? 7 : 0;
            if (PieceKind(m_moving) == KIND_PAWN && SquareRank(to) == lastRank)
                placed = static_cast<TPieceCode>((m_moving & (COLOR_WHITE | COLOR_BLACK)) | (promotionKind ? promotionKind : KIND_QUEEN));
        }
        b.SetSquare(static_cast<uint8_t>(to), placed);
    }
    ~TTemporarilyMovedPiece()
    {
        m_board.m_squares[m_to] = m_captured;
        m_board.m_squares[m_from] = m_moving;
        std::memcpy(&m_board.m_kingFlags, m_saved, sizeof m_saved);
    }
    TTemporarilyMovedPiece(const TTemporarilyMovedPiece&) = delete;
    TTemporarilyMovedPiece& operator=(const TTemporarilyMovedPiece&) = delete;

private:
    // The king flags (edge distance), kings, checkers, counters and tracked
    // squares: the bytes from m_kingFlags to m_bWhitePieceSquaresValid.
    static constexpr size_t kSavedBytes = offsetof(TChessboard, m_bWhitePieceSquaresValid) + 1 - offsetof(TChessboard, m_kingFlags);
    TChessboard& m_board;
    int m_from;
    int m_to;
    TPieceCode m_moving;
    TPieceCode m_captured;
    uint8_t m_saved[kSavedBytes];
};

// The whole node saved and copied back when the scope ends, for tests that
// change more than one man.
class TSavedNode {
public:
    explicit TSavedNode(TChessboard& b) : m_board(b), m_saved(b) {}
    ~TSavedNode() { m_board = m_saved; }
    TSavedNode(const TSavedNode&) = delete;
    TSavedNode& operator=(const TSavedNode&) = delete;

private:
    TChessboard& m_board;
    TChessboard m_saved;
};

// One square's byte set for a test (no bookkeeping) and written back.
class TSquareOverride {
public:
    TSquareOverride(TChessboard& b, int square, TPieceCode code) : m_board(b), m_square(square), m_code(b.m_squares[square])
    {
        b.m_squares[square] = code;
    }
    ~TSquareOverride() { m_board.m_squares[m_square] = m_code; }
    TSquareOverride(const TSquareOverride&) = delete;
    TSquareOverride& operator=(const TSquareOverride&) = delete;

private:
    TChessboard& m_board;
    int m_square;
    TPieceCode m_code;
};

using ::CopyToChildSlot;

// The child after a pass of the side to move (a move of its king from its
// square to itself), as the predicates that ask "what if it could pass" see it.
inline TChessboard& MakePassChild(TChessboard& node, int kingSquare)
{
    TChessboard& child = CopyToChildSlot(node);
    child.m_lastMove = PackMove(static_cast<uint8_t>(kingSquare), static_cast<uint8_t>(kingSquare));
    --child.m_shPliesLeft;
    node.m_pContext->Fields().m_NeededDepth[child.m_shPliesLeft] = 0;
    return child;
}

// The first man met stepping from s along d, -1 at the edge.
inline int FirstMan(const TPieceCode* sq, int s, int d)
{
    return geometry::FirstPieceOnRay(sq, s, d);
}

// The first man beyond s on the line from a through s, looking away from a;
// -1 when s is not on a line with a or the ray ends at the edge.
inline int FirstManBeyond(const TPieceCode* sq, int a, int s)
{
    int d = geometry::g_Direction[a][s];
    return d == geometry::DIR_NONE ? -1 : geometry::FirstPieceOnRay(sq, s, d);
}

// A man of the given colour moving along the direction's kind of line.
inline bool IsSliderFor(TPieceCode code, TPieceCode color, int dir)
{
    TPieceCode pattern = static_cast<TPieceCode>(color | (geometry::IsDiagonal(dir) ? KIND_BISHOP : KIND_ROOK));
    return (code & pattern) == pattern;
}

// s and the king share a line open between them, and the first man beyond s,
// away from the king, is a slider of `color` for that line: moving the man on
// s off the line uncovers it.
inline bool IsLineBehindOpenTo(const TPieceCode* sq, int king, int s, TPieceCode color)
{
    int d = geometry::g_Direction[king][s];
    if (d == geometry::DIR_NONE || !geometry::IsLineClear(sq, king, s))
        return false;
    int p = geometry::FirstPieceOnRay(sq, s, d);
    return p >= 0 && IsSliderFor(sq[p], color, d);
}

// Moving the man on `from` to `to`, off its line with the king, uncovers a
// slider of `color` onto the king (en passant's second vacated square aside).
inline bool DoesMoveUncover(const TPieceCode* sq, int king, int from, int to, TPieceCode color)
{
    return !attacker_scan::OnLineThrough(king, from, to) && IsLineBehindOpenTo(sq, king, from, color);
}

} // namespace board_scratch
