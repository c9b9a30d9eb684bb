#include "board/predicates/EscapeDirections.h"

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"

using board_scratch::PieceValueOf;
using board_scratch::TSquareOverride;

TPieceCode GetCheapestWhiteAttackerOfSquare(const TChessboard& b, int file, int rank)
{
    uint8_t men[64];
    const int n = ListWhitePiecesReachingSquareExt(const_cast<TChessboard&>(b), file, rank, men);
    int best = 99;
    TPieceCode code = 0;
    for (int i = 0; i < n; ++i) {
        if (men[i] >= 64)
            continue;
        const int value = PieceValueOf(b.m_squares[men[i]]);
        if (value < best) {
            best = value;
            code = b.m_squares[men[i]];
        }
    }
    return code;
}

namespace {

template <bool kQueen>
uint8_t CountEscapeDirections(TChessboard& b, int s, uint16_t excluded)
{
    const int ex = static_cast<int8_t>(excluded & 0xFF), ey = static_cast<int8_t>(excluded >> 8);
    // A white man that is worth taking at once: for the rook its equals and
    // the knight, for the queen only a queen.
    auto worthTaking = [](TPieceCode code) {
        return kQueen ? code == WHITE_QUEEN : code == WHITE_ROOK || code == WHITE_QUEEN || code == WHITE_KNIGHT;
    };
    auto cheapestFits = [](TPieceCode code) { return kQueen ? code == WHITE_QUEEN : code == WHITE_ROOK || code == WHITE_QUEEN; };
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || (!kQueen && df != 0 && dr != 0))
                continue;
            if ((df == ex && dr == ey) || (kQueen && df == -ex && dr == -ey))
                continue;
            int f = SquareFile(s) + df, r = SquareRank(s) + dr;
            if (f < 0 || f > 7 || r < 0 || r > 7)
                continue;
            const int a = MakeSquare(f, r);
            const TPieceCode onA = b.m_squares[a];
            if (IsBlackPiece(onA))
                continue;
            if (worthTaking(onA)) {
                ++count;
                continue;
            }
            if (onA != EMPTY) {
                if (b.CanWhitePawnCaptureOn(f, r))
                    continue;
                TSquareOverride lifted(b, s, EMPTY);
                uint8_t takers[32];
                if (b.IsSquareCoveredByWhite(f, r) && b.ListBlackPiecesAbleToCapture(f, r, takers) == 0)
                    continue;
            }
            bool bCounts = false;
            for (f += df, r += dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                const int t = MakeSquare(f, r);
                const TPieceCode code = b.m_squares[t];
                if (IsBlackPiece(code))
                    break;
                if (worthTaking(code)) {
                    bCounts = true;
                    break;
                }
                if (kQueen && code != EMPTY)
                    break;
                TSquareOverride lifted(b, s, EMPTY);
                if (!b.IsSquareCoveredByWhite(f, r) ||
                    (b.IsSquareAttackedByBlackExceptKing(f, r) && cheapestFits(GetCheapestWhiteAttackerOfSquare(b, f, r)))) {
                    bCounts = true;
                    break;
                }
                if (code != EMPTY)
                    break;
            }
            count += bCounts;
        }
    return static_cast<uint8_t>(count);
}

} // namespace

uint8_t CountBlackRookEscapeDirections(TChessboard& b, int square, uint16_t excluded)
{
    return CountEscapeDirections<false>(b, square, excluded);
}

uint8_t CountBlackQueenEscapeDirections(TChessboard& b, int square, uint16_t excluded)
{
    return CountEscapeDirections<true>(b, square, excluded);
}
