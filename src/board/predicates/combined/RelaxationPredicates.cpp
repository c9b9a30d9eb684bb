#include "board/predicates/combined/RelaxationPredicates.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/scans/KingZone.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace geometry;
using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;

namespace {

inline int BlackKingSquareOf(const TChessboard& b) { return MakeSquare(b.m_blackKingFile, b.m_blackKingRank); }
inline bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

inline bool IsWhiteManNotPawn(TPieceCode c) { return IsWhitePiece(c) && c != WHITE_PAWN; }

// The man on the square lifted, then: Black can contest the square.
bool IsOwnSquareExposed(TChessboard& b, int square)
{
    TLiftedMan lifted(b, square);
    return IsSquareExposedToBlack(b, square & 7, square >> 3);
}

} // namespace

uint16_t WhiteMaterial(const TChessboard& b)
{
    return static_cast<uint16_t>(material::WhiteValue(b));
}

uint16_t BlackMaterial(const TChessboard& b)
{
    return static_cast<uint16_t>(material::BlackValue(b));
}

uint8_t CountFlightsWithKingLifted(TChessboard& b)
{
    TSquareOverride lifted(b, BlackKingSquareOf(b), EMPTY);
    return CountBlackKingFlightSquares(b);
}

int ListWhiteHeavyPieces(const TChessboard& b, uint8_t* out)
{
    int n = 0;
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
            out[n++] = b.m_whiteRookSquares[i];
        if (b.m_nWhiteQueens)
            out[n++] = b.m_whiteQueenSquare;
        return n;
    }
    for (TPieceCode code : {WHITE_ROOK, WHITE_QUEEN})
        for (int s = 0; s < 64 && n < 16; ++s)
            if (b.m_squares[s] == code)
                out[n++] = static_cast<uint8_t>(s);
    return n;
}

namespace {

// The squares at king distance exactly 2 from each square, on the board.
constexpr std::array<uint64_t, 64> BuildRingsTwo()
{
    std::array<uint64_t, 64> rings{};
    for (int s = 0; s < 64; ++s)
        for (int t = 0; t < 64; ++t)
            if (SquareDistance(s, t) == 2)
                rings[s] |= uint64_t{1} << t;
    return rings;
}
constexpr std::array<uint64_t, 64> kRingsTwo = BuildRingsTwo();

} // namespace

uint8_t CountFreeSquaresTwoFromBlackKing(TChessboard& b)
{
    const int bk = BlackKingSquareOf(b);
    // With the king lifted, a ring square behind it on a white line counts as
    // attacked: the king cannot step back along the line it stands on.  The
    // ring's attacks are found together, each square as the one-square test
    // answers it.
    board_scratch::TSquareOverride lifted(b, bk, EMPTY);
    const uint64_t open = kRingsTwo[bk] & ~SquaresWithBit(b.m_squares, COLOR_BLACK);
    return static_cast<uint8_t>(CountBits(open & ~SquaresAttackedByWhiteAmong(b, open)));
}

uint8_t CountWhitePiecesWithinFourOfBlackKing(const TChessboard& b)
{
    return static_cast<uint8_t>(CountInBlackKingBox(b, 4, [](int, TPieceCode c) { return IsWhiteManNotPawn(c); }));
}

bool IsBlackKingOpenToHeavyPieces(const TChessboard& b)
{
    const int blackNear = CountInBlackKingBox(b, 2, [](int, TPieceCode c) { return IsBlackPiece(c) && c != BLACK_KING; });
    if (b.m_nWhiteQueens > 0 && blackNear == 0)
        return true;
    const int whiteNear = CountWhitePiecesWithin2OfBlackKing(b);
    const int heavyNear = CountInBlackKingBox(b, 2, [](int, TPieceCode c) { return (c & WHITE_ROOK) == WHITE_ROOK; });
    return whiteNear >= 4 && heavyNear > 0;
}

bool CanHeavyPieceCheckBesideBlackKing(TChessboard& b)
{
    uint8_t heavy[16];
    const int n = ListWhiteHeavyPieces(b, heavy);
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const bool bBlackToMove = (b.m_shPliesLeft & 1) == 0;
    for (int i = 0; i < n; ++i) {
        const int s = heavy[i], pf = s & 7, pr = s >> 3;
        if (SquareDistance(s, MakeSquare(kf, kr)) == 1) {
            if (bBlackToMove && IsOwnSquareExposed(b, s))
                continue;
            if (pf == kf || pr == kr)
                return true;
        }
        // Slide along the piece's file (then rank) to the line next to the king.
        for (int axis = 0; axis < 2; ++axis) {
            const int across = axis == 0 ? std::abs(pf - kf) : std::abs(pr - kr);
            if (across != 1)
                continue;
            const int from = axis == 0 ? pr : pf, king = axis == 0 ? kr : kf;
            const int step = Sign(king - from);
            if (step == 0)
                continue;
            int target = king + step;
            if (target < 0 || target > 7)
                target = king;
            for (int x = from + step; x >= 0 && x < 8; x += step) {
                if (x == target) {
                    if (!IsOwnSquareExposed(b, s))
                        return true;
                    break;
                }
                if (b.m_squares[axis == 0 ? MakeSquare(pf, x) : MakeSquare(x, pr)] != EMPTY)
                    break;
            }
        }
    }
    return false;
}

uint8_t CountSafeQueenChecks(TChessboard& b, int queenSquare)
{
    if (!b.m_pContext)
        return 0;
    const int qf = queenSquare & 7, qr = queenSquare >> 3;
    const int bk = BlackKingSquareOf(b);
    uint8_t targets[64];
    int n = 0;
    for (int d = 0; d < 8; ++d) {
        for (int f = qf + kDirFile[d], r = qr + kDirRank[d]; OnBoard(f, r); f += kDirFile[d], r += kDirRank[d]) {
            const int t = MakeSquare(f, r);
            const TPieceCode code = b.m_squares[t];
            if (IsWhitePiece(code))
                break;
            const int dir = g_Direction[t][bk];
            if (dir != DIR_NONE && (SquaresBetween(t, bk, dir) & OccupiedSquares(b.m_squares) & ~(1ull << queenSquare)) == 0)
                targets[n++] = static_cast<uint8_t>(t);
            if (code != EMPTY)
                break;
        }
    }
    uint8_t count = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(b);
        TMove move {static_cast<uint8_t>(queenSquare), targets[i], 0, 0};
        if (!child.MakeWhiteMove(move))
            continue;
        const int t = targets[i];
        if (child.m_blackKingChecker == DOUBLE_CHECK) {
            if (SquareDistance(t, bk) != 1 || IsAttackedWithSquareVacated(child, t & 7, t >> 3, bk))
                ++count;
        } else if (!IsSquareExposedToBlack(child, t & 7, t >> 3)) {
            ++count;
        }
    }
    return count;
}

bool CanHeavyPieceApproachBlackKing(const TChessboard& b)
{
    if (b.m_nWhiteRooks + b.m_nWhiteQueens == 0)
        return false;
    uint8_t heavy[16];
    const int n = ListWhiteHeavyPieces(b, heavy);
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    // The squares strictly between (from) and the line next to the king are empty.
    auto openTo = [&](int pf, int pr, bool bAlongFile) {
        const int from = bAlongFile ? pr : pf, king = bAlongFile ? kr : kf;
        const int step = Sign(king - from);
        const int stop = king - step; // the line next to the king on the piece's side
        for (int x = from + step; x != stop; x += step)
            if (b.m_squares[bAlongFile ? MakeSquare(pf, x) : MakeSquare(x, pr)] != EMPTY)
                return false;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const int pf = heavy[i] & 7, pr = heavy[i] >> 3;
        if (std::abs(pf - kf) <= 1 && (std::abs(pr - kr) <= 2 || openTo(pf, pr, true)))
            return true;
        if (std::abs(pr - kr) <= 1 && (std::abs(pf - kf) <= 2 || openTo(pf, pr, false)))
            return true;
    }
    const int bk = MakeSquare(kf, kr);
    for (int i = 0; i < n; ++i) {
        const int q = heavy[i];
        if (b.m_squares[q] != WHITE_QUEEN)
            continue;
        if (SquareDistance(q, bk) <= 2)
            return true;
        const int df = kf - (q & 7), dr = kr - (q >> 3);
        if (std::abs(std::abs(df) - std::abs(dr)) > 2 || df == 0 || dr == 0)
            continue;
        for (int f = (q & 7) + Sign(df), r = (q >> 3) + Sign(dr); OnBoard(f, r); f += Sign(df), r += Sign(dr)) {
            if (SquareDistance(MakeSquare(f, r), bk) <= 1)
                return true;
            if (b.m_squares[MakeSquare(f, r)] != EMPTY)
                break;
        }
    }
    return false;
}

bool HasBlackMoveAfterWhitePass(TChessboard& b)
{
    if (b.m_shPliesLeft & 1) {
        if (!b.m_pContext || b.m_whiteKingChecker >= 0)
            return false;
        TChessboard& child = board_scratch::MakePassChild(b, MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank));
        return HasBlackMoveAfterWhitePass(child);
    }
    int x = -1;
    if (b.m_pParent && b.m_lastMove.m_from == b.m_lastMove.m_to && b.m_pParent->m_whiteKingChecker >= 0 &&
        b.m_pParent->m_whiteKingChecker < 64)
        x = b.m_pParent->m_whiteKingChecker;
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackPiece(b.m_squares[s]))
            continue;
        if (s == x)
            return true;
        TMove moves[MAX_MOVES];
        const uint8_t n = b.GenerateBlackMovesFromSquare(s, moves);
        if (n && FilterLegalBlackMoves(b, moves, n) > 0)
            return true;
    }
    return false;
}

bool IsSquareCoveredByGuardedFigure(const TChessboard& b, int s)
{
    if (!b.m_pContext)
        return false;
    const TGuardedFigureList& list = b.m_pContext->Fields().m_guardedFigures;
    for (int i = 0; i < list.m_nCount && i < 8; ++i) {
        const int g = list.m_currentSquares[i];
        if (g >= 64 || g == s)
            continue;
        const TPieceCode code = b.m_squares[g];
        const int df = std::abs((g & 7) - (s & 7)), dr = std::abs((g >> 3) - (s >> 3));
        if ((code & KIND_KNIGHT) && ((df == 1 && dr == 2) || (df == 2 && dr == 1)))
            return true;
        if (SquareDistance(g, s) == 1 && (code & (df && dr ? KIND_BISHOP : KIND_ROOK)) && !(code & KIND_KNIGHT))
            return true;
    }
    return false;
}

bool CanAssertBlackKingSurrounded(TChessboard& b)
{
    const TBoardSolveFields* st = b.m_pContext ? &b.m_pContext->Fields() : nullptr;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const bool bEdge = b.BlackKingEdgeDistance() == 0;
    if (st && (b.m_specialHeuristics & SH_KEYWHITEFIGURE) && bEdge && st->m_keyFigure.m_sqKey < 64 &&
        b.m_squares[st->m_keyFigure.m_sqKey] == WHITE_ROOK) {
        const int rf = st->m_keyFigure.m_sqKey & 7, rr = st->m_keyFigure.m_sqKey >> 3;
        if ((rf == kf && (kf == 0 || kf == 7)) || (rr == kr && (kr == 0 || kr == 7)))
            return false;
    }
    bool q = b.m_nWhiteQueens > 0 && b.m_nWhiteBishops + b.m_nWhiteKnights > 0;
    if (b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights == 1 && b.m_nBlackRooks == 1) {
        for (int s = 0; s < 64; ++s)
            if (b.m_squares[s] == BLACK_ROOK && SquareDistance(s, MakeSquare(kf, kr)) == 1)
                q = false;
    }
    if ((b.m_nodeFlags & 0x2) && !q)
        return false;
    const int w = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
    if (w <= 2) {
        if (!q)
            return false;
        if (bEdge) {
            bool bAllInnerBlack = true;
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int f = kf + df, r = kr + dr;
                    if ((df || dr) && f >= 1 && f <= 6 && r >= 1 && r <= 6 && !IsBlackPiece(b.m_squares[MakeSquare(f, r)]))
                        bAllInnerBlack = false;
                }
            if (bAllInnerBlack)
                return false;
            const int wf = b.m_whiteKingFile, wr = b.m_whiteKingRank;
            const int adf = std::abs(wf - kf), adr = std::abs(wr - kr);
            if (std::max(adf, adr) == 2 && b.m_nBlackQueens > 0 && adf + adr <= 3) {
                if (IsCorner(kf, kr))
                    return false;
                if ((kf == 0 && wf == 2) || (kf == 7 && wf == 5) || (kr == 0 && wr == 2) || (kr == 7 && wr == 5))
                    return false;
            }
        }
    }
    if (b.m_nWhiteQueens + b.m_nWhiteRooks >= 2 && BlackMaterial(b) < WhiteMaterial(b))
        return false;
    if (IsCorner(kf, kr) && w >= 4 && CanHeavyPieceCheckBesideBlackKing(b))
        return false;
    return CountFlightsWithKingLifted(b) <= 2;
}

bool RemoveProtectedRooksFromGuardedFigures(TChessboard& b)
{
    TBoardSolveFields& st = b.m_pContext->Fields();
    TGuardedFigureList& list = st.m_guardedFigures;
    if (st.m_lstProtectedBlockedRooks.m_nCount == 0 || list.m_nCount == 0)
        return false;
    bool bRemoved = false;
    for (int i = 0; i < st.m_lstProtectedBlockedRooks.m_nCount; ++i) {
        const uint8_t rook = st.m_lstProtectedBlockedRooks.m_squares[i];
        for (int j = 0; j < list.m_nCount && j < 8; ++j) {
            if (list.m_currentSquares[j] != rook)
                continue;
            const int last = std::min<int>(list.m_nCount, 8) - 1;
            std::swap(list.m_currentSquares[j], list.m_currentSquares[last]);
            std::swap(list.m_rootSquares[j], list.m_rootSquares[last]);
            if (!bRemoved)
                st.m_nGuardedFiguresSaved = list.m_nCount;
            list.m_nCount = static_cast<uint8_t>(last);
            bRemoved = true;
            break;
        }
    }
    st.m_lstProtectedBlockedRooks.m_nCount = 0;
    return bRemoved && list.m_nCount > 0;
}

bool SetInclCornerForExtEdge(TChessboard& b)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (kf == 3 || kf == 4 || kr == 3)
        return false;
    const int F = kf > 2 ? 5 : 2, R = kr > 2 ? 5 : 2, f3 = kf > 2 ? 4 : 3, r3 = kr > 2 ? 4 : 3;
    auto held = [&](int f, int r) {
        const int s = MakeSquare(f, r);
        if (b.m_squares[s] == BLACK_PAWN && r > 0 && b.m_squares[s - 8] == WHITE_PAWN) {
            bool bBlocked = true;
            for (int df : {-1, 1}) {
                if (OnBoard(f + df, r - 1) && IsWhitePiece(b.m_squares[MakeSquare(f + df, r - 1)]))
                    bBlocked = false;
                if (OnBoard(f + df, r) && IsBlackPiece(b.m_squares[MakeSquare(f + df, r)]))
                    bBlocked = false;
            }
            if (bBlocked)
                return true;
        }
        return b.CanWhitePawnCaptureOn(f, r);
    };
    if (!held(f3, R) || !held(F, r3) || !held(f3, r3))
        return false;
    if (b.m_pContext)
        b.m_pContext->Fields().m_bEdgeInclCorner = 1;
    return true;
}

void ApplyFFMSettings(TChessboard& b, uint16_t v)
{
    TBoardSolveFields& st = b.m_pContext->Fields();
    const int hi = v >> 8, lo = v & 0xFF;
    st.m_bFFMAddCaptures = 1;
    st.m_byVerifyHeuristics = 255;
    st.m_nFFMKind = 2;
    int base = 2;
    if (lo <= 1) {
        st.m_byFFMRelaxLimit = 0;
    } else {
        st.m_byFFMRelaxLimit = static_cast<uint8_t>(lo == 2 && hi == 0 ? lo - 1 : lo);
        base = IsBlackKingOpenToHeavyPieces(b) ? 3 : 2;
    }
    const int kind = base + hi;
    st.m_nFFMKind = static_cast<uint8_t>(kind);
    st.m_byFFMKindAtStart = static_cast<uint8_t>(kind);
    if (kind == 3 && st.m_byFFMRelaxLimit == 4)
        st.m_byFFMRelaxLimit = 3;
    if (kind + st.m_byFFMRelaxLimit > 9)
        st.m_byFFMRelaxLimit = static_cast<uint8_t>(kind <= 9 ? 9 - kind : 0);
}

uint8_t RemoveMovesFoundInList(TMove* moves, uint8_t count, const std::vector<TMove>& found)
{
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i) {
        const bool bFound = std::any_of(found.begin(), found.end(), [&](const TMove& m) { return m == moves[i]; });
        if (!bFound)
            moves[kept++] = moves[i];
    }
    return kept;
}

bool TestFFMKindSkip(TChessboard& b)
{
    if (b.m_nWhiteQueens != 1 || b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights != 0)
        return false;
    if (HasPawnPromotionThreat(b, true) || b.BlackKingEdgeDistance() != 0)
        return false;
    return b.GetBlackOfficerSurplus() == 0;
}

bool TestExtEdgeWithoutHeavyPieces(TChessboard& b)
{
    // men: every man on the board, pawns included; whiteMen: White's men
    // other than pawns, the king included.
    const TMaterialCount count = CountPiecesByColorAndKind(b);
    const int men = count.m_nPieces + count.m_nPawns, whiteMen = count.m_nWhitePieces;
    const int whitePawns = b.m_nWhitePawns;
    const bool bHeavy = b.m_nWhiteQueens + b.m_nWhiteRooks > 0;
    bool bStepFour = !(men > 12 && whiteMen + whitePawns > 5) && CountWhitePiecesWithin3OfBlackKing(b) < 3;
    if (bStepFour && (bHeavy || HasPawnPromotionThreat(b, true))) {
        const uint8_t f = CountFlightsWithKingLifted(b);
        const uint8_t g = CountFreeSquaresTwoFromBlackKing(b);
        const int blackNeighbours =
            CountInBlackKingBox(b, 1, [](int, TPieceCode c) { return IsBlackPiece(c) && c != BLACK_KING; });
        if (BlackMaterial(b) < WhiteMaterial(b) || b.m_nBlackQueens == 0 || f < 2 ||
            static_cast<uint8_t>(f + g) - f < 4 || blackNeighbours > 1)
            return true;
    }
    if (whiteMen > 3 || bHeavy)
        return false;
    const int free = CountInBlackKingBox(b, 3, [&](int s, TPieceCode c) {
        return (c == EMPTY || IsWhitePiece(c) || c == BLACK_KING) && !IsSquareAttackedByWhite(b, s & 7, s >> 3);
    });
    if (IsCorner(b.m_blackKingFile, b.m_blackKingRank))
        return free > 6;
    if (b.BlackKingEdgeDistance() != 0)
        return false;
    return free > 8;
}
