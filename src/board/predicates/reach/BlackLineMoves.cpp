#include "board/predicates/reach/BlackLineMoves.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

using namespace geometry;

// The black man standing on t (the origin emptied) attacks the target.
bool AttacksFrom(const TChessboard& node, TPieceCode piece, int t, int target)
{
    const int df = (target & 7) - (t & 7), dr = (target >> 3) - (t >> 3);
    switch (PieceKind(piece)) {
    case KIND_PAWN: return dr == -1 && (df == 1 || df == -1);
    case KIND_KNIGHT: return IsKnightJump(t, target);
    case KIND_BISHOP:
    case KIND_ROOK:
    case KIND_QUEEN: return t != target && SlidesTo(node.m_squares, t, target, static_cast<uint8_t>(piece & 0x0C));
    default: return false;
    }
}

// The black pawn on s may move without a pin test in the covering list:
// down the king's file onto an empty square, or diagonally below the king
// toward the edge or a capture.
bool IsPawnTakenWithoutPinTest(const TChessboard& node, int s)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank, f = s & 7, r = s >> 3;
    if (f == kf && r > 0 && node.m_squares[s - 8] == EMPTY)
        return true;
    if (r != kr - 1 || std::abs(f - kf) != 1 || r == 0)
        return false;
    const int step = f - kf;
    if ((step < 0 && kf == 1) || (step > 0 && kf == 6))
        return true;
    const int nf = f + step;
    return OnBoard(nf, r - 1) && IsWhitePiece(node.m_squares[nf + 8 * (r - 1)]);
}

} // namespace

bool IsBlackKingLineBlocked(const TChessboard& node, int file, int rank)
{
    if (!OnBoard(file, rank))
        return false;
    const int s = file + 8 * rank, king = node.BlackKingSquare();
    const TPieceCode code = node.m_squares[s];
    if (!IsBlackPiece(code) || code == BLACK_KING || king < 0 || king > 63)
        return false;
    const int d = g_Direction[king][s];
    if (d == DIR_NONE || (code & SliderBit(d)) == SliderBit(d))
        return false;
    if (PieceKind(code) == KIND_PAWN && file == node.m_blackKingFile && rank > 0 && node.m_squares[s - 8] == EMPTY)
        return false;
    return IsPinnedToBlackKing(node, file, rank);
}

uint8_t ListBlackMovesBlockingLine(TChessboard& node, int from, int target, TMove* out)
{
    if (from < 0 || from > 63 || target < 0 || target > 63 || !IsBlackPiece(node.m_squares[from]))
        return 0;
    const TPieceCode piece = node.m_squares[from];
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateBlackMovesFromSquare(from, moves);
    uint8_t count = 0;
    if (piece == BLACK_KING) {
        board_scratch::TLiftedMan lifted(node, from);
        for (uint8_t i = 0; i < n; ++i) {
            const int t = moves[i].m_to;
            if (node.m_squares[t] == EMPTY && SquareDistance(t, target) == 1 && !IsSquareAttackedByWhite(node, t & 7, t >> 3))
                out[count++] = moves[i];
        }
        return count;
    }
    for (uint8_t i = 0; i < n; ++i) {
        const int t = moves[i].m_to;
        if (t == target || attacker_scan::IsPinnedFor<false>(node, from, t))
            continue;
        // An en-passant capture takes two men off the rank at once.
        if (piece == BLACK_PAWN && (t & 7) != (from & 7) && node.m_squares[t] == EMPTY &&
            node.DoesBlackEnPassantExposeKing(moves[i]))
            continue;
        const TPieceCode mover = moves[i].PromotionKind() ? static_cast<TPieceCode>(COLOR_BLACK | moves[i].PromotionKind()) : piece;
        board_scratch::TSquareOverride vacated(node, from, EMPTY);
        board_scratch::TSquareOverride arrived(node, t, mover);
        if (AttacksFrom(node, mover, t, target))
            out[count++] = moves[i];
    }
    return count;
}

uint8_t ListBlackMovesGuardingSquare(TChessboard& node, int file, int rank, TMove* out, int skip)
{
    if (!OnBoard(file, rank))
        return 0;
    const int target = file + 8 * rank;
    int count = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code) || s == target || s == skip)
            continue;
        const bool bTaken = code == BLACK_KING || (code == BLACK_PAWN && IsPawnTakenWithoutPinTest(node, s)) ||
                            !IsBlackKingLineBlocked(node, s & 7, s >> 3);
        // A man has at most 27 moves: the list keeps room for the next.
        if (bTaken && count <= MAX_MOVES - 27)
            count += ListBlackMovesBlockingLine(node, s, target, out + count);
    }
    return static_cast<uint8_t>(count);
}

uint8_t ListWhiteMovesBetweenFiles(TChessboard& node, int file, TMove* out)
{
    const int kf = node.m_blackKingFile;
    if (file < 0 || file > 7 || std::abs(kf - file) <= 1 || node.m_nWhiteQueens + node.m_nWhiteRooks == 0)
        return 0;
    int pieces[10], nPieces = 0;
    if (node.m_bWhitePieceSquaresValid) {
        if (node.m_nWhiteQueens)
            pieces[nPieces++] = node.m_whiteQueenSquare;
        for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i)
            pieces[nPieces++] = node.m_whiteRookSquares[i];
    } else {
        for (const TPieceCode kind : {WHITE_QUEEN, WHITE_ROOK})
            for (int s = 0; s < 64 && nPieces < 10; ++s)
                if (node.m_squares[s] == kind)
                    pieces[nPieces++] = s;
    }
    const int lo = std::min(file, kf), hi = std::max(file, kf);
    int count = 0;
    for (int i = 0; i < nPieces; ++i) {
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = FilterLegalWhiteMoves(node, moves, node.GenerateWhiteMovesFromSquare(pieces[i], moves));
        for (uint8_t j = 0; j < n && count < MAX_MOVES; ++j) {
            const int t = moves[j].m_to, tf = t & 7;
            if (tf > lo && tf < hi && !CanBlackCaptureMovingPiece(node, tf, t >> 3, pieces[i]))
                out[count++] = moves[j];
        }
    }
    return static_cast<uint8_t>(count);
}
