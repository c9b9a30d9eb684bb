// The rook-line analysis of the first pass: which of a white rook's lines
// lead on against the black king, and with what backing.

#include "search/heuristics/preselection/FirstPassRookLines.h"

#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsWhiteHeavy(TPieceCode code) { return IsWhitePiece(code) && (code & KIND_ROOK); }
bool IsBlackHeavy(TPieceCode code) { return IsBlackPiece(code) && (code & KIND_ROOK); }
bool IsEdgeLine(int index) { return index == 0 || index == 7; }

struct TScan {
    TChessboard& b;
    int R;
    int K;
    bool bBlackInCheck;

    // With the rook lifted, White still covers the square (through it).
    bool HasXRayCover(int square)
    {
        board_scratch::TLiftedMan lifted(b, R);
        return IsSquareCoveredByWhite(b, SquareFile(square), SquareRank(square));
    }

    // A black rook or queen on P that a white line piece pins against its
    // king along another line than the scanned one.
    bool IsPinned(int P, bool bRankScan)
    {
        if (bBlackInCheck)
            return false;
        const int df = SquareFile(P) - SquareFile(K), dr = SquareRank(P) - SquareRank(K);
        if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))
            return false;
        // On an edge the king must share that edge.
        const bool bEdgeFile = IsEdgeLine(SquareFile(P)), bEdgeRank = IsEdgeLine(SquareRank(P));
        if ((bEdgeFile || bEdgeRank) && !(bEdgeFile && SquareFile(P) == SquareFile(K)) &&
            !(bEdgeRank && SquareRank(P) == SquareRank(K)))
            return false;
        if (bRankScan ? SquareRank(R) == SquareRank(K) : SquareFile(R) == SquareFile(K))
            return false;
        return IsPinnedToBlackKing(b, SquareFile(P), SquareRank(P));
    }

    // The partner P on P's file (rank) has a free way to a line beside the king.
    bool IsPartnerNear(int P)
    {
        if (SquareDistance(P, K) <= 1)
            return true;
        const auto walk = [&](int df, int dr, int along) {
            int f = SquareFile(P) + df, r = SquareRank(P) + dr;
            for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                if (b.m_squares[MakeSquare(f, r)] != EMPTY)
                    return false;
                if (std::abs((along == 0 ? r - SquareRank(K) : f - SquareFile(K))) <= 1)
                    return true;
            }
            return false;
        };
        if (std::abs(SquareFile(P) - SquareFile(K)) <= 1) {
            const int dr = SquareRank(K) > SquareRank(P) ? 1 : -1;
            return walk(0, dr, 0);
        }
        if (std::abs(SquareRank(P) - SquareRank(K)) <= 1) {
            const int df = SquareFile(K) > SquareFile(P) ? 1 : -1;
            return walk(df, 0, 1);
        }
        return false;
    }

    uint8_t PartnerBits(int P, uint8_t attacked, uint8_t near)
    {
        if (!IsRookLineBattery(b, SquareFile(R), SquareRank(R), SquareFile(P), SquareRank(P)))
            return 0;
        uint8_t bits = 0;
        if (IsSquareAttackedByBlack(b, SquareFile(P), SquareRank(P)))
            bits |= attacked;
        if (IsPartnerNear(P))
            bits |= near;
        return bits;
    }

    uint8_t ScanRank()
    {
        const int n = SquareRank(R), f = SquareFile(R);
        bool bBlackAccepted = false;
        int partner = -1;
        for (int x = 1; x <= 6; ++x) {
            if (x == f)
                continue;
            const int s = MakeSquare(x, n);
            const TPieceCode code = b.m_squares[s];
            if (IsBlackPiece(code)) {
                if (bBlackAccepted)
                    return 0;
                if (IsBlackHeavy(code)) {
                    if (!bBlackInCheck && !IsPinned(s, true) && !HasXRayCover(s))
                        return 0;
                } else if (IsSquareAttackedByBlackExceptKing(b, x, n)) {
                    return 0;
                } else if (SquareDistance(s, K) <= 1 && !HasXRayCover(s)) {
                    return 0;
                }
                bBlackAccepted = true;
            } else if (IsWhitePiece(code)) {
                if (!IsWhiteHeavy(code))
                    return 0;
                partner = s;
            }
        }
        if (partner < 0) {
            if (f != 0 && IsWhiteHeavy(b.m_squares[MakeSquare(0, n)]))
                partner = MakeSquare(0, n);
            else if (f != 7 && IsWhiteHeavy(b.m_squares[MakeSquare(7, n)]))
                partner = MakeSquare(7, n);
        }
        if (partner < 0)
            return ROOK_LINE_RANK;
        return static_cast<uint8_t>(ROOK_LINE_RANK | ROOK_LINE_RANK_PARTNER |
                                    PartnerBits(partner, ROOK_LINE_RANK_PARTNER_ATTACKED, ROOK_LINE_RANK_PARTNER_NEAR));
    }

    uint8_t ScanFile()
    {
        const int n = SquareRank(R), f = SquareFile(R);
        bool bDefendedMet = false;
        int partner = -1;
        for (int y = 1; y <= 6; ++y) {
            if (y == n)
                continue;
            const int s = MakeSquare(f, y);
            const TPieceCode code = b.m_squares[s];
            if (IsBlackPiece(code)) {
                if (bDefendedMet)
                    return 0;
                if (IsBlackHeavy(code) && !bBlackInCheck && !IsPinned(s, false) && !HasXRayCover(s))
                    return 0;
                uint8_t defenders[MAX_ATTACKERS * 2];
                const int c = b.ListBlackPiecesAttackingSquare(f, y, defenders);
                if (c > 1)
                    return 0;
                if (c == 1)
                    bDefendedMet = true;
            } else if (IsWhitePiece(code)) {
                if (!IsWhiteHeavy(code))
                    return 0;
                partner = s;
            }
        }
        if (partner < 0) {
            if (n != 0 && IsWhiteHeavy(b.m_squares[MakeSquare(f, 0)]))
                partner = MakeSquare(f, 0);
            else if (n != 7 && IsWhiteHeavy(b.m_squares[MakeSquare(f, 7)]))
                partner = MakeSquare(f, 7);
        }
        if (bDefendedMet && partner < 0)
            return 0;
        if (partner < 0)
            return ROOK_LINE_FILE;
        return static_cast<uint8_t>(ROOK_LINE_FILE | ROOK_LINE_FILE_PARTNER |
                                    PartnerBits(partner, ROOK_LINE_FILE_PARTNER_ATTACKED, ROOK_LINE_FILE_PARTNER_NEAR));
    }
};

} // namespace

bool IsRookLineBattery(const TChessboard& board, int fileA, int rankA, int fileB, int rankB)
{
    int df = 0, dr = 0;
    if (fileA == fileB && rankA != rankB)
        dr = rankB > rankA ? 1 : -1;
    else if (rankA == rankB && fileA != fileB)
        df = fileB > fileA ? 1 : -1;
    else
        return false;
    const TPieceCode own = board.m_squares[MakeSquare(fileA, rankA)];
    int nOther = 0;
    for (int f = fileA + df, r = rankA + dr; f != fileB || r != rankB; f += df, r += dr) {
        const TPieceCode code = board.m_squares[MakeSquare(f, r)];
        if (code == EMPTY)
            continue;
        if (!(code & KIND_ROOK))
            return false;
        if (IsWhitePiece(code) != IsWhitePiece(own) && ++nOther > 1)
            return false;
    }
    return true;
}

uint8_t AnalyzeRookLines(TChessboard& board, int file, int rank)
{
    TScan scan{board, MakeSquare(file, rank), board.BlackKingSquare(), board.m_blackKingChecker != NO_CHECK};
    return static_cast<uint8_t>(scan.ScanRank() | scan.ScanFile());
}
