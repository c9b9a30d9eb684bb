#include "board/node/Chessboard.h"

#include "board/node/BoardGeometry.h"
#include "board/node/ChessException.h"

namespace {

constexpr int kKnightFileSteps[8] = {-2, 2, -1, 1, -2, 2, -1, 1};
constexpr int kKnightRankSteps[8] = {-1, -1, -2, -2, 1, 1, 2, 2};

// Which failure a rebuild found; the quiet and the throwing rebuild share the scan.
enum class TSetupFault {
    None,
    PawnOnBackRank,
    KingCount,
    TooManyPawns,
    TooManyMen,
    TooManyPromoted,
    BothKingsAttacked,
};

int EdgeDistanceOf(int file, int rank)
{
    int a = g_EdgeDistance[rank], b = g_EdgeDistance[file];
    return a < b ? a : b;
}

// Men beyond the original set must have come from pawns, so a side can hold
// no more of them than it has pawns missing.  This also bounds the number of
// moves a position can have, which the fixed move lists rely on.
TSetupFault CheckMaterial(int queens, int rooks, int bishops, int knights, int pawns)
{
    if (pawns > 8)
        return TSetupFault::TooManyPawns;
    if (queens + rooks + bishops + knights + pawns > 15)
        return TSetupFault::TooManyMen;
    auto above = [](int n, int normal) { return n > normal ? n - normal : 0; };
    int promoted = above(queens, 1) + above(rooks, 2) + above(bishops, 2) + above(knights, 2);
    if (promoted > 8 - pawns)
        return TSetupFault::TooManyPromoted;
    return TSetupFault::None;
}

TSetupFault Rebuild(TChessboard& b, bool bResetFlags)
{
    b.m_nWhiteQueens = b.m_nBlackQueens = 0;
    b.m_nWhiteRooks = b.m_nBlackRooks = 0;
    b.m_nWhiteBishops = b.m_nBlackBishops = 0;
    b.m_nWhiteKnights = b.m_nBlackKnights = 0;
    b.m_nWhitePawns = b.m_nBlackPawns = 0;
    b.m_bWhitePieceSquaresValid = 1;
    int whiteKings = 0, blackKings = 0, blockedBlackPawns = 0;
    bool bPawnOnBackRank = false;

    for (int sq = 0; sq < 64; ++sq) {
        TPieceCode code = b.m_squares[sq];
        if (code == 0)
            continue;
        if (code == BLOCKED_BLACK_PAWN)
            ++blockedBlackPawns;
        bool white = (code & COLOR_WHITE) != 0;
        if (white ? (code < WHITE_KING || code > WHITE_KNIGHT) : (code < BLACK_KING || code > BLACK_KNIGHT))
            continue;
        int file = sq & 7, rank = sq >> 3;
        switch (code) {
        case WHITE_KING:
            b.m_whiteKingFile = static_cast<int8_t>(file);
            b.m_whiteKingRank = static_cast<int8_t>(rank);
            ++whiteKings;
            break;
        case BLACK_KING:
            b.m_blackKingFile = static_cast<int8_t>(file);
            b.m_blackKingRank = static_cast<int8_t>(rank);
            ++blackKings;
            break;
        case WHITE_PAWN:
        case BLACK_PAWN:
            // The scan goes on past a pawn on a back rank: the counts and the
            // king squares stay whole for what a caller still asks of the
            // refused position (whether its black king is attacked).
            bPawnOnBackRank = bPawnOnBackRank || rank == 0 || rank == 7;
            ++(code == WHITE_PAWN ? b.m_nWhitePawns : b.m_nBlackPawns);
            break;
        case BLACK_BISHOP: ++b.m_nBlackBishops; break;
        case BLACK_ROOK: ++b.m_nBlackRooks; break;
        case BLACK_QUEEN: ++b.m_nBlackQueens; break;
        case BLACK_KNIGHT: ++b.m_nBlackKnights; break;
        case WHITE_ROOK:
        case WHITE_KNIGHT: {
            uint8_t& n = code == WHITE_ROOK ? b.m_nWhiteRooks : b.m_nWhiteKnights;
            uint8_t* squares = code == WHITE_ROOK ? b.m_whiteRookSquares : b.m_whiteKnightSquares;
            if (b.m_bWhitePieceSquaresValid) {
                if (n >= 2)
                    b.m_bWhitePieceSquaresValid = 0;
                else
                    squares[n] = static_cast<uint8_t>(sq);
            }
            ++n;
            break;
        }
        case WHITE_BISHOP:
            if (b.m_bWhitePieceSquaresValid) {
                uint8_t n = b.m_nWhiteBishops;
                if (n >= 2 || (n == 1 && SquareColor(sq) == SquareColor(b.m_whiteBishopSquares[0])))
                    b.m_bWhitePieceSquaresValid = 0;
                else
                    b.m_whiteBishopSquares[n] = static_cast<uint8_t>(sq);
            }
            ++b.m_nWhiteBishops;
            break;
        case WHITE_QUEEN:
            if (b.m_bWhitePieceSquaresValid) {
                if (b.m_nWhiteQueens >= 1)
                    b.m_bWhitePieceSquaresValid = 0;
                else
                    b.m_whiteQueenSquare = static_cast<uint8_t>(sq);
            }
            ++b.m_nWhiteQueens;
            break;
        default:
            break;
        }
    }

    if (bPawnOnBackRank)
        return TSetupFault::PawnOnBackRank;
    if (whiteKings != 1 || blackKings != 1)
        return TSetupFault::KingCount;

    for (TSetupFault fault : {CheckMaterial(b.m_nWhiteQueens, b.m_nWhiteRooks, b.m_nWhiteBishops, b.m_nWhiteKnights, b.m_nWhitePawns),
                              CheckMaterial(b.m_nBlackQueens, b.m_nBlackRooks, b.m_nBlackBishops, b.m_nBlackKnights,
                                            b.m_nBlackPawns + blockedBlackPawns)}) {
        if (fault != TSetupFault::None)
            return fault;
    }

    b.m_moveFlags &= static_cast<uint8_t>(~MF_CAPTURE_RECORDS_MASK);
    if (!b.ComputeKingTables())
        return TSetupFault::BothKingsAttacked;

    if (bResetFlags) {
        b.m_nodeFlags = 0;
        b.m_specialHeuristics = 0;
    }
    return TSetupFault::None;
}

} // namespace

void TChessboard::SetSquare(uint8_t square, TPieceCode code)
{
    m_squares[square] = code;
    int file = square & 7, rank = square >> 3;
    switch (code) {
    case WHITE_KING:
        m_whiteKingFile = static_cast<int8_t>(file);
        m_whiteKingRank = static_cast<int8_t>(rank);
        break;
    case BLACK_KING:
        m_blackKingFile = static_cast<int8_t>(file);
        m_blackKingRank = static_cast<int8_t>(rank);
        SetBlackKingEdgeDistance(EdgeDistanceOf(file, rank));
        break;
    case WHITE_PAWN: ++m_nWhitePawns; break;
    case BLACK_PAWN: ++m_nBlackPawns; break;
    case BLACK_BISHOP: ++m_nBlackBishops; break;
    case BLACK_ROOK: ++m_nBlackRooks; break;
    case BLACK_QUEEN: ++m_nBlackQueens; break;
    case BLACK_KNIGHT: ++m_nBlackKnights; break;
    case WHITE_ROOK:
        if (m_nWhiteRooks < 2 && m_bWhitePieceSquaresValid)
            m_whiteRookSquares[m_nWhiteRooks] = square;
        ++m_nWhiteRooks;
        break;
    case WHITE_BISHOP:
        if (m_nWhiteBishops < 2 && m_bWhitePieceSquaresValid)
            m_whiteBishopSquares[m_nWhiteBishops] = square;
        ++m_nWhiteBishops;
        break;
    case WHITE_KNIGHT:
        if (m_nWhiteKnights < 2 && m_bWhitePieceSquaresValid)
            m_whiteKnightSquares[m_nWhiteKnights] = square;
        ++m_nWhiteKnights;
        break;
    case WHITE_QUEEN:
        if (m_nWhiteQueens == 0 && m_bWhitePieceSquaresValid)
            m_whiteQueenSquare = square;
        ++m_nWhiteQueens;
        break;
    default:
        break; // the empty square and the marked codes need no bookkeeping
    }
}

bool TChessboard::ComputeKingTables()
{
    m_whiteKingChecker = m_whiteKingFile >= 0 ? FindBlackAttackers(m_whiteKingFile, m_whiteKingRank) : NO_CHECK;
    m_blackKingChecker = m_blackKingFile >= 0 ? FindWhiteAttackers(m_blackKingFile, m_blackKingRank) : NO_CHECK;
    if (m_whiteKingChecker != NO_CHECK && m_blackKingChecker != NO_CHECK)
        return false;
    if (m_blackKingFile >= 0)
        SetBlackKingEdgeDistance(EdgeDistanceOf(m_blackKingFile, m_blackKingRank));
    return true;
}

bool TChessboard::RecountPieces(bool bResetFlags)
{
    return Rebuild(*this, bResetFlags) == TSetupFault::None;
}

bool TChessboard::CheckValidity(bool bResetFlags)
{
    switch (Rebuild(*this, bResetFlags)) {
    case TSetupFault::None:
        return true;
    case TSetupFault::PawnOnBackRank:
        throw ChessException("Pawns cannot occupy 1st nor 8th line of the chessboard.");
    case TSetupFault::KingCount:
        throw ChessException("Illegal number of kings.");
    case TSetupFault::TooManyPawns:
        throw ChessException("A side cannot have more than 8 pawns.");
    case TSetupFault::TooManyMen:
        throw ChessException("A side cannot have more than 16 men.");
    case TSetupFault::TooManyPromoted:
        throw ChessException("A side has more promoted pieces than pawns missing.");
    case TSetupFault::BothKingsAttacked:
        throw ChessException("Both kings attacked.");
    }
    return true;
}

namespace {

// Shared walk of FindWhiteAttackers/FindBlackAttackers; kinds that are absent
// are skipped by their counters.
template <bool kWhite>
int8_t FindAttackers(const TChessboard& b, int f, int r, TAttackerSquare* pList, uint64_t* pCount)
{
    const TPieceCode* sq = b.m_squares;
    int8_t result = NO_CHECK;
    int kingFile = kWhite ? b.m_whiteKingFile : b.m_blackKingFile;
    int kingRank = kWhite ? b.m_whiteKingRank : b.m_blackKingRank;
    int df = kingFile - f, dr = kingRank - r;
    if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1)
        result = static_cast<int8_t>(kingFile + 8 * kingRank);

    auto found = [&](int file, int rank) {
        if (pList) {
            pList[*pCount] = TAttackerSquare{static_cast<uint8_t>(file), static_cast<uint8_t>(rank)};
            ++*pCount;
        }
        result = result == NO_CHECK ? static_cast<int8_t>(file + 8 * rank) : DOUBLE_CHECK;
    };

    constexpr TPieceCode pawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    int pawnRank = kWhite ? r - 1 : r + 1;
    if (kWhite ? r >= 1 : r <= 6) {
        if (f >= 1 && sq[f - 1 + 8 * pawnRank] == pawn)
            found(f - 1, pawnRank);
        if (f <= 6 && sq[f + 1 + 8 * pawnRank] == pawn)
            found(f + 1, pawnRank);
    }

    if (kWhite ? b.m_nWhiteKnights : b.m_nBlackKnights) {
        constexpr TPieceCode knight = kWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
        for (int i = 0; i < 8; ++i) {
            int nf = f + kKnightFileSteps[i], nr = r + kKnightRankSteps[i];
            if (nf >= 0 && nf < 8 && nr >= 0 && nr < 8 && sq[nf + 8 * nr] == knight)
                found(nf, nr);
        }
    }

    const bool diagonals = kWhite ? (b.m_nWhiteBishops || b.m_nWhiteQueens) : (b.m_nBlackBishops || b.m_nBlackQueens);
    const bool lines = kWhite ? (b.m_nWhiteRooks || b.m_nWhiteQueens) : (b.m_nBlackRooks || b.m_nBlackQueens);
    if (!diagonals && !lines)
        return result;
    // The first man on each ray from the square, found on the occupied set.
    const uint64_t occupied = geometry::OccupiedSquares(sq);
    const int target = f + 8 * r;
    auto walk = [&](int dir) {
        const int s = geometry::LinePieceFirstOnRay(sq, occupied, target, dir, kWhite ? COLOR_WHITE : COLOR_BLACK);
        if (s >= 0)
            found(s & 7, s >> 3);
    };
    using namespace geometry;
    if (diagonals) {
        walk(DIR_UP_RIGHT);
        walk(DIR_DOWN_RIGHT);
        walk(DIR_UP_LEFT);
        walk(DIR_DOWN_LEFT);
    }
    if (lines) {
        walk(DIR_DOWN);
        walk(DIR_UP);
        walk(DIR_LEFT);
        walk(DIR_RIGHT);
    }
    return result;
}

} // namespace

int8_t TChessboard::FindWhiteAttackers(int file, int rank, TAttackerSquare* pList, uint64_t* pCount) const
{
    return FindAttackers<true>(*this, file, rank, pList, pCount);
}

int8_t TChessboard::FindBlackAttackers(int file, int rank, TAttackerSquare* pList, uint64_t* pCount) const
{
    return FindAttackers<false>(*this, file, rank, pList, pCount);
}
