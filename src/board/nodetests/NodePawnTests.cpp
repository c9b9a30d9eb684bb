#include "board/nodetests/NodePawnTests.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/nodetests/SquareReach.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace geometry;
using attacker_scan::IsPinnedFor;
using board_scratch::TLiftedMan;

namespace {

bool IsBlackMan(TPieceCode code)
{
    return (code & COLOR_BLACK) && (code & KIND_MASK) && code != BLACK_KING;
}

} // namespace

uint16_t GetMinWhitePawnPromotionDistance(const TChessboard& node)
{
    // A white pawn counts two ranks more when a black pawn stands ahead of it
    // on its file, up to the seventh rank, and none on the files beside.
    const uint64_t blackPawns = SquaresHoldingCode(node.m_squares, BLACK_PAWN);
    uint16_t best = 0xFFFF;
    for (uint64_t pawns = SquaresHoldingCode(node.m_squares, WHITE_PAWN); pawns; pawns &= pawns - 1) {
        const int s = std::countr_zero(pawns), f = s & 7, r = s >> 3;
        const int first = r + 1 < 6 ? r + 1 : 6;
        const uint64_t ahead = blackPawns & ((uint64_t{1} << 56) - (uint64_t{1} << (8 * first)));
        auto onFile = [&](int file) { return file >= 0 && file <= 7 && (ahead & (kFileA << file)); };
        const int value = onFile(f) && !onFile(f - 1) && !onFile(f + 1) ? 9 - r : 7 - r;
        if (value < best)
            best = static_cast<uint16_t>(value);
    }
    return best;
}

bool CanWhitePawnCapture(const TChessboard& node)
{
    for (int s = 0; s < 56; ++s) {
        if (node.m_squares[s] != WHITE_PAWN)
            continue;
        int f = s & 7, r = s >> 3;
        for (int side : {-1, 1}) {
            if (f + side < 0 || f + side > 7)
                continue;
            if (node.m_squares[s + 8 + side] & COLOR_BLACK)
                return true;
            int beside = s + side;
            if (r == 4 && node.m_squares[beside] == BLACK_PAWN && IsLastMoveFromTo(node, beside + 16, beside))
                return true;
        }
    }
    return false;
}

bool AreWhitePawnsOnOneRookFile(const TChessboard& node)
{
    int file = -1;
    for (int s = 0; s < 64; ++s) {
        if (node.m_squares[s] != WHITE_PAWN)
            continue;
        if (file < 0) {
            file = s & 7;
            if (file != 0 && file != 7)
                return false;
        } else if ((s & 7) != file) {
            return false;
        }
    }
    return true;
}

bool CanWhitePawnPromoteSafely(TChessboard& node, int file, int rank)
{
    int p = file + 8 * rank;
    auto free = [&](int f, int r) { return node.m_squares[f + 8 * r] == EMPTY; };
    auto blackMan = [&](int f, int r) { return IsBlackMan(node.m_squares[f + 8 * r]); };
    auto pinned = [&](int f, int r) { return IsPinnedFor<true>(node, p, f + 8 * r); };
    auto blackOccupies = [&](int f, int r) { return IsBlackMoveLegal(node, f, r, p); };
    if (rank == 6) {
        if (free(file, 7) && !pinned(file, 7) && !blackOccupies(file, 7))
            return true;
        if (file > 0 && blackMan(file - 1, 7) && !pinned(file - 1, 7) && !blackOccupies(file - 1, 7))
            return true;
        if (file == 7 || !blackMan(file + 1, 7))
            return false;
        return !pinned(file + 1, 7) && !blackOccupies(file + 1, 7);
    }
    if (rank != 5)
        return false;
    if (free(file, 6) && free(file, 7) && !pinned(file, 6) && !blackOccupies(file, 6) && !blackOccupies(file, 7))
        return true;
    if (file > 0 && blackMan(file - 1, 6) && !pinned(file - 1, 6) && free(file - 1, 7) && !blackOccupies(file - 1, 6) &&
        !blackOccupies(file - 1, 7)) {
        if (file == 7)
            return true;
        // The right-hand neighbour: a white pawn under a black king that a
        // recapture would expose tests the capture to the right instead.
        bool exception = false;
        if (node.m_squares[file + 1 + 48] == WHITE_PAWN && node.m_squares[file + 1 + 56] == BLACK_KING) {
            bool neighbourCovered, promotionCovered;
            {
                TLiftedMan pawn(node, p);
                neighbourCovered = IsSquareCoveredByWhite(node, file + 1, 6);
            }
            {
                TLiftedMan neighbour(node, file + 1 + 48);
                promotionCovered = IsSquareCoveredByWhite(node, file, 7);
            }
            exception = !neighbourCovered && !promotionCovered;
        }
        if (!exception)
            return true;
    } else if (file == 7) {
        return false;
    }
    if (file == 7 || !blackMan(file + 1, 6) || pinned(file + 1, 6))
        return false;
    if (!free(file + 1, 7) || blackOccupies(file + 1, 6))
        return false;
    return !blackOccupies(file + 1, 7);
}

bool HasBlackPawnFreeAdvance(TChessboard& node, int square)
{
    if (!node.m_pParent)
        return false;
    int file = square & 7;
    for (int s = square - 8; s >= 0; s -= 8)
        if (node.m_squares[s] != EMPTY)
            return false;
    // When White can take the pawn, Black must be able to take back.
    if (ScoreBlackKingMobility(node, file, square >> 3, NO_SQUARE) && !IsBlackMoveLegal(node, file, square >> 3, NO_SQUARE))
        return false;
    TChessboard& parent = *node.m_pParent;
    for (int s = square - 8; s >= 0; s -= 8) {
        int f = s & 7, r = s >> 3;
        bool whiteNow = ScoreBlackKingMobility(node, f, r, square);
        if (!whiteNow && ScoreBlackKingMobility(parent, f, r, square))
            return true;
        if (whiteNow && IsBlackMoveLegal(node, f, r, square) && !IsBlackMoveLegal(parent, f, r, square))
            return true;
    }
    return false;
}

bool HasBlackPawnWithFreeAdvance(TChessboard& node, const uint8_t* record)
{
    int count = record[23] < 23 ? record[23] : 23;
    for (int i = 0; i < count; ++i) {
        int s = record[i];
        if (s < 64 && node.m_squares[s] == BLACK_PAWN && HasBlackPawnFreeAdvance(node, s))
            return true;
    }
    return false;
}

uint8_t ListPawnsBesideSquare(const TChessboard& node, const TMove& move, uint8_t* out)
{
    const TPieceCode* sq = node.m_squares;
    int t = move.m_to, f = t & 7;
    bool white = node.IsWhiteToMove();
    int king = white ? node.BlackKingSquare() : node.WhiteKingSquare();
    int s = f + 8 * (white ? 1 : 6);
    TPieceCode sliders = white ? COLOR_WHITE : COLOR_BLACK;
    int d = g_Direction[king][s];
    if (d != DIR_NONE && IsLineClear(sq, king, s) && (IsDiagonal(d) || (king >> 3) == (s >> 3))) {
        int p = FirstPieceOnRay(sq, s, d);
        if (p >= 0 && board_scratch::IsSliderFor(sq[p], sliders, d))
            return 0;
    }
    TPieceCode pawn = white ? BLACK_PAWN : WHITE_PAWN;
    int n = 0;
    if (f > 0 && sq[t - 1] == pawn)
        out[n++] = static_cast<uint8_t>(t - 1);
    if (f < 7 && sq[t + 1] == pawn)
        out[n++] = static_cast<uint8_t>(t + 1);
    return static_cast<uint8_t>(n);
}

uint8_t CountBlackPawnsNearBlackKing(const TChessboard& node)
{
    const int bk = node.BlackKingSquare();
    int n = 0;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == BLACK_PAWN && SquareDistance(s, bk) <= 2)
            ++n;
    return static_cast<uint8_t>(n);
}
