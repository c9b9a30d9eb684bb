#include "board/predicates/scans/ZugzwangTriangle.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

namespace {

// Every square strictly between a and c, stepping by the signs, is empty.
bool IsPathEmpty(const TChessboard& b, int a, int c)
{
    const int df = Sign(SquareFile(c) - SquareFile(a)), dr = Sign(SquareRank(c) - SquareRank(a));
    for (int f = SquareFile(a) + df, r = SquareRank(a) + dr; (f != SquareFile(c) || r != SquareRank(c)) && f >= 0 && f < 8 &&
                                                             r >= 0 && r < 8;
         f += df, r += dr)
        if (b.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    return true;
}

} // namespace

bool HasBlackKingFlightWithQueenOn(TChessboard& b, int s)
{
    int from = b.m_bWhitePieceSquaresValid && b.m_nWhiteQueens ? b.m_whiteQueenSquare : -1;
    for (int q = 0; q < 64 && from < 0; ++q)
        if (b.m_squares[q] == WHITE_QUEEN)
            from = q;
    board_scratch::TSavedNode saved(b);
    if (from >= 0)
        b.m_squares[from] = EMPTY;
    b.m_squares[s] = WHITE_QUEEN;
    b.m_whiteQueenSquare = static_cast<uint8_t>(s);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_blackKingFile + df, r = b.m_blackKingRank + dr;
            if ((!df && !dr) || !OnBoard(f, r))
                continue;
            if (!IsBlackPiece(b.m_squares[MakeSquare(f, r)]) && !IsSquareAttackedByWhite(b, f, r))
                return true;
        }
    return false;
}

void BuildZugzwangTriangle(TChessboard& b, TZugzwangTriangleRecord& record, int queen)
{
    record = TZugzwangTriangleRecord{};
    record.m_whiteQueenSquares[0] = record.m_whiteQueenSquares[3] = 255;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank, king = b.BlackKingSquare();
    const int qf = SquareFile(queen), qr = SquareRank(queen);
    // The pattern lives on a diagonal of the king.
    if (qf == kf || qr == kr || std::abs(qf - kf) != std::abs(qr - kr))
        return;
    const int rf = 2 * qf - kf, rr = 2 * qr - kr;
    if (rf < 0 || rf > 7 || rr < 0 || rr > 7)
        return;
    const int R = MakeSquare(rf, rr);
    if (IsWhitePiece(b.m_squares[R]) || !IsPathEmpty(b, R, queen))
        return;
    record.m_whiteQueenSquares[3] = static_cast<uint8_t>(queen);
    const int A = MakeSquare(kf, rr), B = MakeSquare(rf, kr);
    auto usable = [&](int corner, int alongR, int alongK) {
        return b.m_squares[corner] == EMPTY && IsPathEmpty(b, queen, corner) && IsPathEmpty(b, corner, alongR) &&
               IsPathEmpty(b, corner, alongK) && !HasBlackKingFlightWithQueenOn(b, corner);
    };
    record.m_whiteQueenSquares[1] = static_cast<uint8_t>(usable(A, R, king) ? A : 255);
    record.m_whiteQueenSquares[2] = static_cast<uint8_t>(usable(B, R, king) ? B : 255);
    // The first black man from the queen towards the king must be a rook.
    const int df = Sign(kf - qf), dr = Sign(kr - qr);
    int rook = -1;
    for (int f = qf + df, r = qr + dr; f != kf || r != kr; f += df, r += dr)
        if (IsBlackPiece(b.m_squares[MakeSquare(f, r)])) {
            rook = MakeSquare(f, r);
            break;
        }
    if (rook < 0 || b.m_squares[rook] != BLACK_ROOK)
        return;
    record.m_whiteQueenSquares[0] = static_cast<uint8_t>(R);
    record.m_blackRookSquares[0] = static_cast<uint8_t>(rook);
    record.m_blackRookSquares[1] = static_cast<uint8_t>(MakeSquare(kf, SquareRank(rook)));
    record.m_blackRookSquares[2] = static_cast<uint8_t>(MakeSquare(SquareFile(rook), kr));
    if (record.m_whiteQueenSquares[1] == 255 && record.m_whiteQueenSquares[2] == 255)
        record.m_whiteQueenSquares[0] = 255;
}
