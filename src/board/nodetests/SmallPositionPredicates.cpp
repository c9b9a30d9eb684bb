#include "board/nodetests/SmallPositionPredicates.h"

#include <cstdlib>

#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

bool HasBlackRookOrQueenOn(const TPieceCode* squares, int count, const uint8_t* list)
{
    for (int i = 0; i < count; ++i)
        if (list[i] < 64 && (squares[list[i]] & BLACK_ROOK) == BLACK_ROOK)
            return true;
    return false;
}

bool IsBlackRookSafe(const TChessboard& b)
{
    int rook = -1;
    for (int s = 0; s < 64 && rook < 0; ++s)
        if (b.m_squares[s] == BLACK_ROOK)
            rook = s;
    if (rook < 0)
        return false;
    const int rf = rook & 7, rr = rook >> 3, kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int dist = SquareDistance(rook, MakeSquare(kf, kr));
    if (dist == 1 || IsSquareAttackedByWhite(b, rf, rr) || std::abs(rf - kf) == std::abs(rr - kr))
        return false;
    if (dist <= 2) {
        // A skewer: the kings on one open diagonal, a black bishop or queen
        // behind the black king.
        const int wf = b.m_whiteKingFile, wr = b.m_whiteKingRank;
        if (std::abs(wf - kf) == std::abs(wr - kr) && wf != kf) {
            const int sf = (kf > wf) - (kf < wf), sr = (kr > wr) - (kr < wr);
            bool bOpen = true;
            for (int f = wf + sf, r = wr + sr; f != kf; f += sf, r += sr)
                bOpen = bOpen && b.m_squares[MakeSquare(f, r)] == EMPTY;
            if (bOpen) {
                for (int f = kf + sf, r = kr + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
                    const TPieceCode code = b.m_squares[MakeSquare(f, r)];
                    if (code == EMPTY)
                        continue;
                    if ((code & BLACK_BISHOP) == BLACK_BISHOP)
                        return false;
                    break;
                }
            }
        }
    }
    if (b.m_nWhiteKnights > 0) {
        const int df = std::abs(rf - kf), dr = std::abs(rr - kr);
        if ((df == 0 && (dr == 2 || dr == 4)) || (dr == 0 && (df == 2 || df == 4)) || (df == 1 && dr == 3))
            return false;
    }
    return true;
}

bool IsDefendedByBlackOfficerChain(const TChessboard& b, int file, int rank)
{
    uint8_t takers[64];
    const int n = b.ListBlackPiecesAbleToCapture(file, rank, takers);
    for (int i = 0; i < n; ++i) {
        if (takers[i] >= 64)
            continue;
        const TPieceCode code = b.m_squares[takers[i]];
        if (code != BLACK_KING && code != BLACK_PAWN)
            return true;
        // Defending pawns stand on higher ranks each time, so the chain ends.
        if (code == BLACK_PAWN && (takers[i] >> 3) > rank && IsDefendedByBlackOfficerChain(b, takers[i] & 7, takers[i] >> 3))
            return true;
    }
    return false;
}

bool AreWhitePiecesBlockedByBlackPawns(const TChessboard& b)
{
    const bool bPawnsToo = b.m_nWhiteQueens > 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        if (!IsWhitePiece(code) || code == WHITE_QUEEN || (code == WHITE_PAWN && !bPawnsToo))
            continue;
        if (s >= 48 || b.m_squares[s + 8] != BLACK_PAWN)
            return false;
        if (!IsDefendedByBlackOfficerChain(b, (s + 8) & 7, (s + 8) >> 3))
            return false;
    }
    return true;
}

uint8_t ListWhitePiecesAttackedFromSquare(const TChessboard& b, int s, uint8_t* out)
{
    const TPieceCode code = b.m_squares[s];
    const bool bWhite = IsWhitePiece(code);
    const int f = s & 7, r = s >> 3;
    const int kf = bWhite ? b.m_whiteKingFile : b.m_blackKingFile, kr = bWhite ? b.m_whiteKingRank : b.m_blackKingRank;
    const int lf = f - kf, lr = r - kr;
    const bool bOnLine = (lf || lr) && (lf == 0 || lr == 0 || lf == lr || lf == -lr) && (code & KIND_MASK) != KIND_KING;
    const bool bPinned = bOnLine && (bWhite ? IsPinnedToWhiteKing(b, f, r) : IsPinnedToBlackKing(b, f, r));
    int n = 0;
    auto add = [&](int t, bool bAlongPin) {
        if (n < 8)
            out[n++] = static_cast<uint8_t>(t + (bPinned && !bAlongPin ? 64 : 0));
    };
    auto leavesLine = [&](int t) { return lf * ((t >> 3) - r) != lr * ((t & 7) - f); };
    auto target = [&](int tf, int tr) {
        if (OnBoard(tf, tr) && IsWhitePiece(b.m_squares[MakeSquare(tf, tr)]))
            add(MakeSquare(tf, tr), !leavesLine(MakeSquare(tf, tr)));
    };
    switch (code & KIND_MASK) {
    case KIND_PAWN:
        if (bWhite) {
            if (f > 0)
                target(f - 1, r + 1);
            if (f < 7)
                target(f + 1, r + 1);
        } else {
            if (f > 0)
                target(f - 1, r - 1);
            if (f < 7)
                target(f + 1, r - 1);
        }
        break;
    case KIND_KNIGHT: {
        static constexpr int kOffsets[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
        const bool bImmobile = bWhite ? IsPinnedOnLineToWhiteKing(b, f, r) : bPinned;
        for (const auto& o : kOffsets) {
            const int tf = f + o[0], tr = r + o[1];
            if (OnBoard(tf, tr) && IsWhitePiece(b.m_squares[MakeSquare(tf, tr)]) && n < 8)
                out[n++] = static_cast<uint8_t>(MakeSquare(tf, tr) + (bImmobile ? 64 : 0));
        }
        break;
    }
    case KIND_KING:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df || dr) && OnBoard(f + df, r + dr) && IsWhitePiece(b.m_squares[MakeSquare(f + df, r + dr)]) && n < 8)
                    out[n++] = static_cast<uint8_t>(MakeSquare(f + df, r + dr));
        break;
    default: {
        auto ray = [&](int df, int dr) {
            for (int tf = f + df, tr = r + dr; OnBoard(tf, tr); tf += df, tr += dr)
                if (b.m_squares[MakeSquare(tf, tr)] != EMPTY) {
                    target(tf, tr);
                    return;
                }
        };
        if (code & KIND_ROOK) {
            ray(-1, 0);
            ray(1, 0);
            ray(0, -1);
            ray(0, 1);
        }
        if (code & KIND_BISHOP) {
            ray(-1, -1);
            ray(-1, 1);
            ray(1, -1);
            ray(1, 1);
        }
        break;
    }
    }
    return static_cast<uint8_t>(n);
}
