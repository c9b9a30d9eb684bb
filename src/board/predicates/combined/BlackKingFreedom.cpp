#include "board/predicates/combined/BlackKingFreedom.h"

#include <bit>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/KingNeighbours.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/combined/LineControlRoutes.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/WinningWhitePieces.h"
#include "board/movegen/AttackTests.h"

using endgame_material::BlackOfficers;
using endgame_material::IsCorner;
using endgame_material::WhiteOfficers;
using king_neighbours::AnyNeighbour;
using king_neighbours::IsFreeForBlackKing;

namespace {

bool IsRimSquare(int s)
{
    const int f = s & 7, r = s >> 3;
    return f == 0 || f == 7 || r == 0 || r == 7;
}

bool IsWhiteRookOrQueen(TPieceCode code)
{
    return code == WHITE_ROOK || code == WHITE_QUEEN;
}

int HeavyWhitePieces(const TChessboard& b)
{
    return b.m_nWhiteQueens + b.m_nWhiteRooks;
}

// The king's flight squares in the neighbour order (the king must be lifted).
int CollectFlights(const TChessboard& b, uint8_t* out)
{
    return king_freedom::ListBlackKingNeighboursByFile(b, king_neighbours::BlackKingFreeNeighbours(b, b.m_blackKingFile, b.m_blackKingRank), out);
}

int WeighFlights(const uint8_t* flights, int count, bool bEdgeWeighted)
{
    if (!bEdgeWeighted)
        return count;
    int rim = 0;
    for (int i = 0; i < count; ++i)
        rim += IsRimSquare(flights[i]) ? 1 : 0;
    return count - rim / 2;
}

// The squares around (file, rank) free for the black king with the king
// lifted, those on the rim counting half.
int CountWeightedFreeSquaresAround(TChessboard& b, int file, int rank)
{
    board_scratch::TSquareOverride lifted(b, b.BlackKingSquare(), EMPTY);
    int n = 0, rim = 0;
    AnyNeighbour(file, rank, [&](int f, int r) {
        if (IsFreeForBlackKing(b, f, r)) {
            ++n;
            rim += IsRimSquare(f + 8 * r) ? 1 : 0;
        }
        return false;
    });
    return n - rim / 2;
}

int FlightsAround(TChessboard& b, int s, bool bEdgeWeighted)
{
    return bEdgeWeighted ? CountWeightedFreeSquaresAround(b, s & 7, s >> 3)
                         : CountBlackKingFlightSquaresAround(b, s & 7, s >> 3);
}

// A white queen close enough to the king's surroundings that its flights are
// worth the onward check.
bool QueenBearsOnKingZone(const TChessboard& b, int q)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int qf = q & 7, qr = q >> 3;
    const int df = qf - kf, dr = qr - kr;
    const int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
    if (adf <= 2 && adr <= 2)
        return true;
    const auto emptyBetween = [&](int from, int to, int step) {
        for (int s = from + step; s != to; s += step)
            if (b.m_squares[s])
                return false;
        return true;
    };
    // Along its file up to the rank next to the king on the queen's side.
    if (adf <= 1 && adr > 1 && emptyBetween(q, qf + 8 * (kr + (dr > 0 ? 1 : -1)), dr > 0 ? -8 : 8))
        return true;
    if (adr <= 1 && adf > 1 && emptyBetween(q, (kf + (df > 0 ? 1 : -1)) + 8 * qr, df > 0 ? -1 : 1))
        return true;
    if (adf - adr <= 2 && adr - adf <= 2) {
        const int sf = df > 0 ? -1 : 1, sr = dr > 0 ? -1 : 1;
        for (int f = qf + sf, r = qr + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
            if (SquareDistance(f + 8 * r, kf + 8 * kr) <= 1)
                return true;
            if (b.m_squares[f + 8 * r])
                break;
        }
    }
    return false;
}

bool RuleQ(const TChessboard& b)
{
    if (b.m_bWhitePieceSquaresValid)
        return b.m_nWhiteQueens && QueenBearsOnKingZone(b, b.m_whiteQueenSquare);
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_QUEEN && QueenBearsOnKingZone(b, s))
            return true;
    return false;
}

// A white queen or rook that can take control of the line of three next to
// the king (e = +-1: the file beside it, e = +-8: the rank), at the line's
// square level with the king: with the tracked squares the queen first, then
// the rooks; without them the rooks from a1, then the queens.  Its square,
// or -1.
int FindPieceTakingLine(TChessboard& b, int e)
{
    const bool bFile = e == 1 || e == -1;
    const int x = bFile ? b.m_blackKingFile + e : b.m_blackKingFile;
    const int y = bFile ? b.m_blackKingRank : b.m_blackKingRank + e / 8;
    const auto queen = [&](int q) {
        return bFile ? CanQueenControlSquareAlongFile(b, x, y, q) : CanQueenControlSquareAlongRank(b, x, y, q);
    };
    const auto rook = [&](int r) {
        return bFile ? CanRookControlSquareAlongFile(b, x, y, r) : CanRookControlSquareAlongRank(b, x, y, r);
    };
    if (b.m_bWhitePieceSquaresValid) {
        if (b.m_nWhiteQueens && queen(b.m_whiteQueenSquare))
            return b.m_whiteQueenSquare;
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
            if (rook(b.m_whiteRookSquares[i]))
                return b.m_whiteRookSquares[i];
        return -1;
    }
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_ROOK && rook(s))
            return s;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_QUEEN && queen(s))
            return s;
    return -1;
}

// Line of three: four flights of which three share a line, with that line's
// far side held by White count as three.  With bLineTakers a white queen or
// rook ready to take the line holds it too, while Black can win none of
// White's other queens (or, without a queen, rooks).
bool IsLineOfThreeHeld(TChessboard& b, const uint8_t* flights, bool bLineTakers)
{
    using namespace king_freedom;
    if (b.m_nWhiteQueens && IsCornerPocket(flights, 4))
        return true;
    int perFile[8] = {}, perRank[8] = {};
    for (int i = 0; i < 4; ++i) {
        ++perFile[flights[i] & 7];
        ++perRank[flights[i] >> 3];
    }
    int e = 0;
    for (int f = 0; f < 8 && !e; ++f)
        if (perFile[f] >= 3)
            e = f - b.m_blackKingFile;
    if (!e)
        for (int r = 0; r < 8 && !e; ++r)
            if (perRank[r] >= 3)
                e = 8 * (r - b.m_blackKingRank);
    if (e == 0)
        return false;
    const int t = b.BlackKingSquare() + e;
    if (t >= 0 && t < 64 && IsRimSquare(t) && IsRimSquare(flights[0]) && IsRimSquare(flights[1]) && IsRimSquare(flights[2]) &&
        IsRimSquare(flights[3]))
        return true;
    if ((e == 1 || e == -1) && IsFileGuardedByWhiteRookOrQueen(b, b.m_blackKingFile + 2 * e))
        return true;
    if ((e == 8 || e == -8) && IsRankGuardedByWhiteRookOrQueen(b, b.m_blackKingRank + e / 4))
        return true;
    if (bLineTakers) {
        const int taker = FindPieceTakingLine(b, e);
        if (taker >= 0 && !CanBlackWinWhiteQueenOrRook(b, taker))
            return true;
    }
    return b.m_nWhiteQueens && HeavyWhitePieces(b) >= 2 && !HasBlackPieceGuardNextToKing(b);
}

// Every flight square leads nowhere: its own flights stay within the limit
// or White's force excuses them.
bool DoFlightsLeadNowhere(TChessboard& b, const uint8_t* flights, int count, int limit, bool bEdgeWeighted)
{
    const int heavy = HeavyWhitePieces(b);
    const int officers = WhiteOfficers(b);
    for (int i = 0; i < count; ++i) {
        const int f = flights[i];
        const int m = FlightsAround(b, f, bEdgeWeighted);
        if (m <= limit)
            continue;
        if (m == limit + 1) {
            if (b.m_nWhiteQueens && HasQueenCoveredSquareNextTo(b, f & 7, f >> 3))
                continue;
            if (IsRimSquare(f) && heavy && officers >= 3 && BlackOfficers(b) == 0)
                continue;
            if (heavy >= 2 && king_freedom::IsBlackKingFencedByWhiteRookOrQueen(b) && CountFreeSquaresTwoFromBlackKing(b) <= 5)
                continue;
        }
        // The heavy-material excuse.
        if (heavy >= 3 && b.m_nWhiteBishops + b.m_nWhiteKnights >= 3 && king_freedom::CountBlackKingOuterFreeSquares(b) <= 2)
            continue;
        return false;
    }
    return true;
}

} // namespace

bool HasMoreBlackKingFlightSquaresThan(TChessboard& node, int limit)
{
    board_scratch::TSquareOverride lifted(node, node.BlackKingSquare(), EMPTY);
    int n = 0;
    return AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank,
                        [&](int f, int r) { return IsFreeForBlackKing(node, f, r) && ++n > limit; });
}

bool HasMoreBlackKingFlightSquaresThanEdgeOnce(TChessboard& node, int limit)
{
    board_scratch::TSquareOverride lifted(node, node.BlackKingSquare(), EMPTY);
    int n = 0;
    bool bRimCounted = false;
    return AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank, [&](int f, int r) {
        if (!IsFreeForBlackKing(node, f, r))
            return false;
        if (IsRimSquare(f + 8 * r)) {
            if (bRimCounted)
                return false;
            bRimCounted = true;
        }
        return ++n > limit;
    });
}

int RateBlackKingFreedom(TChessboard& node, int limit, uint8_t modeByte, bool bEdgeWeighted, bool bLineTakers)
{
    const int mode = static_cast<int8_t>(modeByte);
    const int bk = node.BlackKingSquare();
    uint8_t flights[8];
    int count, n;
    {
        board_scratch::TSquareOverride lifted(node, bk, EMPTY);
        // Most kings are within the limit at once: unweighted, the count is
        // the set's size (counted only up to the limit, a few squares), and
        // the list is made only for the tests below.
        const uint64_t open = king_neighbours::BlackKingFreeNeighbours(node, node.m_blackKingFile, node.m_blackKingRank);
        if (!bEdgeWeighted) {
            int within = 0;
            for (uint64_t rest = open; rest && within <= limit; rest &= rest - 1)
                ++within;
            if (within <= limit)
                return within;
        }
        count = king_freedom::ListBlackKingNeighboursByFile(node, open, flights);
        n = WeighFlights(flights, count, bEdgeWeighted);
        if (n <= limit)
            return n;
        if (n == 4 && limit == 3 && HeavyWhitePieces(node) && IsLineOfThreeHeld(node, flights, bLineTakers))
            return 3;
        // Recount without the loose black men beside the king that White
        // can win: no other black man defends them and two white men reach them.
        uint8_t removed[8];
        TPieceCode codes[8];
        int nRemoved = 0;
        AnyNeighbour(bk & 7, bk >> 3, [&](int f, int r) {
            const int s = f + 8 * r;
            const TPieceCode code = node.m_squares[s];
            uint8_t reach[64];
            if ((code & COLOR_BLACK) && !IsSquareAttackedByBlackExceptKing(node, f, r) &&
                GetWhitePiecesReachingSquare(node, f, r, reach) > 1) {
                removed[nRemoved] = static_cast<uint8_t>(s);
                codes[nRemoved++] = code;
            }
            return false;
        });
        // With no man to take away the recount would find the same flights.
        if (nRemoved) {
            for (int i = 0; i < nRemoved; ++i)
                node.m_squares[removed[i]] = EMPTY;
            count = CollectFlights(node, flights);
            n = WeighFlights(flights, count, bEdgeWeighted);
            for (int i = 0; i < nRemoved; ++i)
                node.m_squares[removed[i]] = codes[i];
        }
    }
    if (n <= limit || mode == 0)
        return n;
    if (mode == -2) {
        const int d = n - limit;
        const bool bThin = WhiteOfficers(node) <= 2 && HeavyWhitePieces(node) < 2;
        if (d >= 3 || bThin)
            return n;
        // A black officer that can move beside its king, pins respected:
        // onto a free neighbour or one White holds, not onto its own man.
        if (d == 2 && (king_freedom::HasBlackPieceGuardNextToKing(node) || !RuleQ(node)))
            return n;
    } else if (mode != 1) {
        return n;
    }
    // The onward check visits every flight square in both variants: a
    // flight it skipped could only make the king look more confined.
    return DoFlightsLeadNowhere(node, flights, count, limit, bEdgeWeighted) ? 0 : n;
}

int CountBlackKingCentralNeighbours(TChessboard& node)
{
    board_scratch::TSquareOverride lifted(node, node.BlackKingSquare(), EMPTY);
    return AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank, [&](int f, int r) {
        return f >= 2 && f <= 5 && r >= 2 && r <= 5 && !IsSquareCoveredByWhite(node, f, r);
    }) ? 1 : 0;
}

bool TestBlackPiecesBesideBlackKing(TChessboard& node)
{
    const int wk = node.WhiteKingSquare();
    return AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank, [&](int f, int r) {
        const int s = f + 8 * r;
        const TPieceCode code = node.m_squares[s];
        if (!(code & COLOR_BLACK) || code == BLACK_KING || IsSquareAttackedByBlackExceptKing(node, f, r))
            return false;
        uint8_t reach[64];
        // Beside the white king a second taker is needed: the list leaves
        // the king out, and a pinned man takes nothing.
        if (SquareDistance(wk, s) == 1)
            return ListWhitePiecesReachingSquareExt(node, f, r, reach) > 0;
        const int n = GetWhitePiecesReachingSquare(node, f, r, reach);
        if (n < 2)
            return false;
        for (int i = 0; i < n; ++i)
            if (reach[i] < 64)
                return true;
        return false;
    });
}

namespace king_freedom {

int ListBlackKingNeighboursByFile(const TChessboard& b, uint64_t set, uint8_t* out)
{
    // A file's squares of the set come out from its lowest rank up.
    using geometry::kFileA;
    int n = 0;
    for (int f = b.m_blackKingFile - 1; f <= b.m_blackKingFile + 1; ++f) {
        if (f < 0 || f > 7)
            continue;
        for (uint64_t file = set & (kFileA << f); file; file &= file - 1)
            out[n++] = static_cast<uint8_t>(std::countr_zero(file));
    }
    return n;
}

bool IsCornerPocket(const uint8_t* squares, int count)
{
    // Corner neighbours: the rim squares next to a corner (a2, b1, g1, h2,
    // a7, b8, g8, h7).
    const auto besideCorner = [](int q) {
        return IsRimSquare(q) && !IsCorner(q) &&
               (SquareDistance(q, 0) == 1 || SquareDistance(q, 7) == 1 || SquareDistance(q, 56) == 1 || SquareDistance(q, 63) == 1);
    };
    bool bCorner = false;
    int nBeside = 0, last = -1;
    for (int i = 0; i < count; ++i) {
        bCorner |= IsCorner(squares[i]);
        if (besideCorner(squares[i])) {
            ++nBeside;
            last = squares[i];
        }
    }
    if (!bCorner || nBeside == 0)
        return false;
    if (nBeside >= 2)
        return true;
    // One corner neighbour: another rim square (not a corner) must touch it.
    for (int i = 0; i < count; ++i)
        if (squares[i] != last && IsRimSquare(squares[i]) && !IsCorner(squares[i]) && SquareDistance(squares[i], last) == 1)
            return true;
    return false;
}

namespace {

// The first man met from (f, r) stepping by (df, dr), EMPTY at the edge.
TPieceCode FirstMan(const TChessboard& b, int f, int r, int df, int dr)
{
    for (f += df, r += dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr)
        if (b.m_squares[f + 8 * r])
            return b.m_squares[f + 8 * r];
    return EMPTY;
}

} // namespace

namespace {

// The line through (f, r) along (df, dr): the square itself holding a white
// rook or queen, or the first man met in the +d direction being one (any
// other man there only ends that scan), or the first man met in the -d
// direction being one.
bool IsLineGuardedByWhiteRookOrQueen(const TChessboard& b, int f, int r, int df, int dr)
{
    return IsWhiteRookOrQueen(b.m_squares[f + 8 * r]) || IsWhiteRookOrQueen(FirstMan(b, f, r, df, dr)) ||
           IsWhiteRookOrQueen(FirstMan(b, f, r, -df, -dr));
}

} // namespace

bool IsFileGuardedByWhiteRookOrQueen(const TChessboard& node, int file)
{
    return file >= 0 && file < 8 && IsLineGuardedByWhiteRookOrQueen(node, file, node.m_blackKingRank, 0, 1);
}

bool IsRankGuardedByWhiteRookOrQueen(const TChessboard& node, int rank)
{
    return rank >= 0 && rank < 8 && IsLineGuardedByWhiteRookOrQueen(node, node.m_blackKingFile, rank, 1, 0);
}

bool HasBlackPieceGuardNextToKing(TChessboard& node)
{
    return AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank, [&](int f, int r) {
        if (IsBlackPiece(node.m_squares[f + 8 * r]))
            return false;
        uint8_t guards[64];
        const uint8_t n = ListBlackPiecesReachingSquareExt(node, f, r, guards);
        for (uint8_t i = 0; i < n; ++i)
            if (guards[i] < 64 && node.m_squares[guards[i]] != BLACK_PAWN)
                return true;
        return false;
    });
}

int CountBlackKingOuterFreeSquares(const TChessboard& node)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    int n = 0;
    for (int f = kf - 2; f <= kf + 2; ++f)
        for (int r = kr - 2; r <= kr + 2; ++r) {
            if (!OnBoard(f, r) || (f - kf < 2 && kf - f < 2 && r - kr < 2 && kr - r < 2))
                continue;
            if (IsFreeForBlackKing(node, f, r) && ++n >= 3)
                return n;
        }
    return n;
}

bool IsBlackKingFencedByWhiteRookOrQueen(TChessboard& node)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank, king = node.BlackKingSquare();
    // A rook or queen beside the king with Black to move must be safe: covered
    // with the king lifted, and (unless another man checks) out of reach of
    // every other black man.
    const auto isSafe = [&](int s) {
        board_scratch::TSquareOverride lifted(node, king, EMPTY);
        if (!IsSquareCoveredByWhite(node, s & 7, s >> 3))
            return false;
        if (node.m_blackKingChecker != NO_CHECK && node.m_blackKingChecker != s)
            return true;
        uint8_t found[64];
        return !node.FindBlackPieceReachingSquare(s & 7, s >> 3, found);
    };
    // The line from the piece towards the king's line, open up to target t
    // (t itself may be occupied).
    const auto reaches = [&](int f, int r, int df, int dr, int tf, int tr) {
        for (f += df, r += dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
            if (f == tf && r == tr)
                return true;
            if (node.m_squares[f + 8 * r])
                return false;
        }
        return false;
    };
    const auto fences = [&](int s) {
        const int pf = s & 7, pr = s >> 3;
        const int distance = SquareDistance(s, king);
        if (distance == 1 && !node.IsWhiteToMove() && !isSafe(s))
            return false;
        if (distance == 1 && (pf == kf || pr == kr))
            return true;
        if (pf == kf - 1 || pf == kf + 1) {
            const int step = kr > pr ? 1 : -1;
            const int t = kr + step >= 0 && kr + step < 8 ? kr + step : kr;
            if (reaches(pf, pr, 0, step, pf, t))
                return true;
        }
        if (pr == kr - 1 || pr == kr + 1) {
            const int step = kf > pf ? 1 : -1;
            const int t = kf + step >= 0 && kf + step < 8 ? kf + step : kf;
            if (reaches(pf, pr, step, 0, t, pr))
                return true;
        }
        return false;
    };
    if (node.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i)
            if (fences(node.m_whiteRookSquares[i]))
                return true;
        return node.m_nWhiteQueens && fences(node.m_whiteQueenSquare);
    }
    for (int s = 0; s < 64; ++s)
        if (IsWhiteRookOrQueen(node.m_squares[s]) && fences(s))
            return true;
    return false;
}

} // namespace king_freedom
