#include "board/predicates/reach/WhiteAttackerOrDefender.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/Chessboard.h"

namespace {

using namespace geometry;

constexpr int kDiagonals[4] = {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT};
constexpr int kLines[4] = {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT};
constexpr int kKnightOffsets[8] = {-17, -15, -10, -6, 6, 10, 15, 17};

bool Refused(const TChessboard& b, int s, int t)
{
    return attacker_scan::IsPinnedFor<true>(b, s, t);
}

// The white knights a knight's jump from t, in the order they are asked.
int Knights(const TChessboard& b, int t, int* out)
{
    int n = 0;
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i)
            if (IsKnightJump(b.m_whiteKnightSquares[i], t) && b.m_squares[b.m_whiteKnightSquares[i]] == WHITE_KNIGHT)
                out[n++] = b.m_whiteKnightSquares[i];
        return n;
    }
    for (int offset : kKnightOffsets) {
        const int s = t + offset;
        if (s >= 0 && s < 64 && IsKnightJump(s, t) && b.m_squares[s] == WHITE_KNIGHT)
            out[n++] = s;
    }
    return n;
}

// The white pawns that capture onto t: file - 1 first.
int Pawns(const TChessboard& b, int t, int* out)
{
    const int f = SquareFile(t), r = SquareRank(t);
    int n = 0;
    if (r < 2 || b.m_nWhitePawns == 0)
        return 0;
    if (f > 0 && b.m_squares[t - 9] == WHITE_PAWN)
        out[n++] = t - 9;
    if (f < 7 && b.m_squares[t - 7] == WHITE_PAWN)
        out[n++] = t - 7;
    return n;
}

bool IsLinePiece(TPieceCode code, int dir)
{
    const TPieceCode need = static_cast<TPieceCode>(COLOR_WHITE | SliderBit(dir));
    return (code & need) == need && (code & KIND_MASK) != KIND_KING;
}

} // namespace

bool FindWhiteAttackerOfSquare(const TChessboard& node, int file, int rank, uint8_t* out)
{
    const int t = MakeSquare(file, rank);
    const auto write = [&](int s) {
        *out = static_cast<uint8_t>(s | (Refused(node, s, t) ? TChessboard::ATTACKER_PINNED : 0));
        return true;
    };
    int men[8];
    if (Pawns(node, t, men) > 0)
        return write(men[0]);
    if (node.m_nWhiteKnights && Knights(node, t, men) > 0)
        return write(men[0]);
    if (node.m_nWhiteBishops + node.m_nWhiteQueens) {
        for (int d : kDiagonals) {
            const int p = FirstPieceOnRay(node.m_squares, t, d);
            if (p >= 0 && IsLinePiece(node.m_squares[p], d))
                return write(p);
        }
    }
    if (node.m_nWhiteRooks + node.m_nWhiteQueens == 0)
        return false;
    for (int d : kLines) {
        const int p = FirstPieceOnRay(node.m_squares, t, d);
        if (p >= 0 && IsLinePiece(node.m_squares[p], d))
            return write(p);
    }
    return false;
}

bool FindWhiteDefenderOfSquare(const TChessboard& node, int file, int rank, uint8_t* out)
{
    const int t = MakeSquare(file, rank);
    const int king = node.WhiteKingSquare();
    // The king within one square, its own square included, answers first,
    // without a safety test.
    if (SquareDistance(king, t) <= 1) {
        *out = static_cast<uint8_t>(king);
        return true;
    }
    // Walks from `from` along dir over empty squares, passing over refused
    // line pieces of the direction's kind; the first admitted one is written
    // (128 added when one was passed over).
    const auto walk = [&](int from, int dir, bool bBehind) {
        for (int n = g_RayLength[from][dir], s = from; n > 0; --n) {
            s += kDirStep[dir];
            const TPieceCode code = node.m_squares[s];
            if (code == EMPTY)
                continue;
            if (!IsLinePiece(code, dir))
                return false;
            if (!Refused(node, s, t)) {
                *out = static_cast<uint8_t>(s | (bBehind ? TChessboard::ATTACKER_BEHIND : 0));
                return true;
            }
            bBehind = true;
        }
        return false;
    };
    int men[8];
    const int nPawns = Pawns(node, t, men);
    for (int i = 0; i < nPawns; ++i) {
        if (!Refused(node, men[i], t)) {
            *out = static_cast<uint8_t>(men[i]);
            return true;
        }
        const int behind = men[i] == t - 9 ? DIR_DOWN_LEFT : DIR_DOWN_RIGHT;
        if (node.m_nWhiteBishops + node.m_nWhiteQueens && walk(men[i], behind, true))
            return true;
    }
    if (node.m_nWhiteKnights) {
        const int nKnights = Knights(node, t, men);
        for (int i = 0; i < nKnights; ++i) {
            if (!Refused(node, men[i], t)) {
                *out = static_cast<uint8_t>(men[i]);
                return true;
            }
        }
    }
    if (node.m_nWhiteBishops + node.m_nWhiteQueens)
        for (int d : kDiagonals)
            if (walk(t, d, false))
                return true;
    if (node.m_nWhiteRooks + node.m_nWhiteQueens)
        for (int d : kLines)
            if (walk(t, d, false))
                return true;
    return false;
}
