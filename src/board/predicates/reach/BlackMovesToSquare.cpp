#include "board/predicates/reach/BlackMovesToSquare.h"

#include <algorithm>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/MovesOntoSquare.h"
#include "board/movegen/PieceMoveGenerators.h"

uint8_t ListLegalBlackMovesToSquare(TChessboard& b, int square, TMove* out)
{
    // The pseudo-legal moves onto the square come in the wanted order; each
    // is then held to its pin, the king to White's cover with it lifted and
    // en passant to the whole legality test.  A push onto the first rank
    // comes as its four promotions, as a capture there does: a pawn cannot
    // stay on that rank, and the after-move test then sees the new piece.
    TMove moves[32];
    int n = GenerateBlackMovesToSquare(b, square, moves);
    const int king = b.BlackKingSquare();
    // The en-passant capture of a pawn that checks by its double step ends
    // behind the checker, which the check rule of the generator passes over.
    const int checker = b.m_blackKingChecker;
    if (checker >= 0 && checker != DOUBLE_CHECK && square == checker - 8 && b.m_squares[checker] == WHITE_PAWN &&
        b.m_squares[square] == EMPTY && IsLastMoveFromTo(b, checker - 16, checker)) {
        const int nKing = n;
        const TMove kingStep = n > 0 ? moves[n - 1] : TMove{};
        n = nKing > 0 && moves[nKing - 1].m_from == king ? nKing - 1 : nKing;
        for (int df : {-1, 1}) {
            const int f = SquareFile(checker) + df;
            if (f >= 0 && f < 8 && b.m_squares[checker + df] == BLACK_PAWN)
                moves[n++] = PackMove(static_cast<uint8_t>(checker + df), static_cast<uint8_t>(square));
        }
        if (nKing > 0 && kingStep.m_from == king)
            moves[n++] = kingStep;
    }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        bool bLegal;
        if (m.m_from == king) {
            board_scratch::TSquareOverride lifted(b, king, EMPTY);
            bLegal = !IsSquareCoveredByWhite(b, SquareFile(square), SquareRank(square));
        } else if (b.m_squares[m.m_from] == BLACK_PAWN && SquareFile(m.m_from) != SquareFile(square) &&
                   b.m_squares[square] == EMPTY) {
            bLegal = !b.IsBlackEnPassantIllegal(m);
        } else {
            bLegal = !attacker_scan::IsPinnedFor<false>(b, m.m_from, square);
        }
        if (bLegal)
            out[kept++] = PackMove(m.m_from, m.m_to, m.PromotionKind());
    }
    return static_cast<uint8_t>(kept);
}

bool IsSquareAttackedByBlackAfterMove(TChessboard& b, int file, int rank, const TMove& move)
{
    TPieceCode saved[64];
    std::copy(b.m_squares, b.m_squares + 64, saved);
    const int from = move.m_from, to = move.m_to;
    const TPieceCode mover = b.m_squares[from];
    const TPieceCode colour = mover & (COLOR_WHITE | COLOR_BLACK);
    b.m_squares[from] = EMPTY;
    b.m_squares[to] = move.PromotionKind() ? static_cast<TPieceCode>(colour | move.PromotionKind()) : mover;
    if (PieceKind(mover) == KIND_KING && SquareDistance(from, to) > 1) {
        const int rank0 = SquareRank(to);
        const bool bLong = SquareFile(to) == 2;
        b.m_squares[MakeSquare(bLong ? 0 : 7, rank0)] = EMPTY;
        b.m_squares[MakeSquare(bLong ? 3 : 5, rank0)] = static_cast<TPieceCode>(colour | KIND_ROOK);
    } else if (PieceKind(mover) == KIND_PAWN && SquareFile(from) != SquareFile(to) && saved[to] == EMPTY) {
        b.m_squares[MakeSquare(SquareFile(to), SquareRank(from))] = EMPTY;
    }
    const bool bAttacked = IsSquareAttackedByBlack(b, file, rank);
    std::copy(saved, saved + 64, b.m_squares);
    return bAttacked;
}
