
#include "board/predicates/scans/FigureTraps.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/ShiftServices.h"
#include "board/movegen/AttackTests.h"

using board_scratch::PieceValueOf;

namespace {

inline bool IsWhiteFigure(TPieceCode code) { return IsWhitePiece(code) && code >= WHITE_BISHOP; }

// A step from the figure by (df, dr) is barred by a pin against the black
// king.  A figure on the edge counts as pinnable only along an edge line it
// shares with a king on the edge; a step along the line to the king is never
// barred.
bool IsStepBarredByPin(const TChessboard& b, int file, int rank, int df, int dr)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int lf = kf - file, lr = kr - rank;
    const bool bOnLine = lf == 0 || lr == 0 || lf == lr || lf == -lr;
    if (!bOnLine || (lf == 0 && lr == 0))
        return false;
    const bool bInner = file >= 1 && file <= 6 && rank >= 1 && rank <= 6;
    if (!bInner) {
        const bool bSharedEdge = (lf == 0 && (file == 0 || file == 7)) || (lr == 0 && (rank == 0 || rank == 7));
        if (b.BlackKingEdgeDistance() != 0 || !bSharedEdge)
            return false;
    }
    // Parallel: the step is a multiple of the unit step towards the king.
    const int uf = (lf > 0) - (lf < 0), ur = (lr > 0) - (lr < 0);
    if ((df == uf && dr == ur) || (df == -uf && dr == -ur))
        return false;
    return IsPinnedToBlackKing(b, file, rank);
}

constexpr int kOrthogonal[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kDiagonal[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
constexpr int kAllDirections[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// The escape walk of HasOrthogonalEscape and HasDiagonalEscape.
uint8_t WalkForEscape(TChessboard& b, const int (&dirs)[4][2], bool bDiagonal, int sf, int sr, int of, int orr,
                      bool bFigureCapture, TSquareList& guards)
{
    const TSquareList saved = guards;
    int singleGuarded = 0;
    for (const auto& d : dirs) {
        for (int f = sf + d[0], r = sr + d[1]; OnBoard(f, r); f += d[0], r += d[1]) {
            const TPieceCode code = b.m_squares[MakeSquare(f, r)];
            if (IsBlackPiece(code))
                break;
            uint8_t bSingle = 0;
            if (IsWhitePiece(code)) {
                const bool bCapture = bFigureCapture ? IsWhiteFigure(code) : (code & KIND_ROOK) != 0 && code != WHITE_KING;
                if (bCapture || IsSquareSafeForBlackFigure(b, f, r, of, orr, bSingle, guards)) {
                    guards = saved;
                    return 1;
                }
                if (bDiagonal && bSingle)
                    ++singleGuarded;
                break;
            }
            if (SquareDistance(MakeSquare(f, r), MakeSquare(of, orr)) <= 1)
                continue;
            if (IsSquareSafeForBlackFigure(b, f, r, of, orr, bSingle, guards)) {
                guards = saved;
                return 1;
            }
            if (bDiagonal && bSingle)
                ++singleGuarded;
        }
    }
    if (singleGuarded >= 3) {
        guards = saved;
        return 1;
    }
    return 0;
}

} // namespace

void AppendSquareOnce(TSquareList& list, uint8_t square)
{
    if (!list.Holds(square) && list.m_nCount < TSquareList::CAPACITY)
        list.m_squares[list.m_nCount++] = square;
}

uint8_t IsSquareSafeForBlackFigure(TChessboard& b, int tf, int tr, int of, int orr, uint8_t& bSingleGuard,
                                   TSquareList& guards)
{
    uint8_t white[64];
    const uint8_t nWhite = GetWhitePiecesReachingSquare(b, tf, tr, white);
    if (nWhite == 0)
        return 1;
    // A pinned man guards the target only along free lines to the figure's
    // square; the rear man of a battery never does.
    const uint8_t cheapest = SelectCheapestPiece(b, nWhite, white, MakeSquare(of, orr));
    if (cheapest >= 64)
        return 1;
    if (b.m_squares[cheapest] == WHITE_PAWN) {
        AppendSquareOnce(guards, cheapest);
        bSingleGuard = 0;
        return 0;
    }
    int movers = 0;
    for (int i = 0; i < nWhite; ++i)
        movers += white[i] < 64;
    bSingleGuard = movers == 1;
    uint8_t black[64];
    const uint8_t nBlack = b.ListBlackPiecesAttackingSquareExt(tf, tr, black);
    if (nBlack == 0) {
        AppendSquareOnce(guards, cheapest);
        return 0;
    }
    if (nBlack >= 2)
        return 1;
    return (black[0] & 63) != MakeSquare(of, orr) ? 1 : 0;
}

uint8_t HasOrthogonalEscape(TChessboard& b, int sf, int sr, int of, int orr, bool bFigureCapture, TSquareList& guards)
{
    return WalkForEscape(b, kOrthogonal, false, sf, sr, of, orr, bFigureCapture, guards);
}

uint8_t HasDiagonalEscape(TChessboard& b, int sf, int sr, int of, int orr, bool bFigureCapture, TSquareList& guards)
{
    return WalkForEscape(b, kDiagonal, true, sf, sr, of, orr, bFigureCapture, guards);
}

namespace {

// The queen stepped to an empty safe square next to its king with White to
// move: the square is no escape when White, not in check, then mates at once.
bool IsQueenStepRefutedByMate(TChessboard& b, int from, int to)
{
    if (!b.m_pContext)
        return false;
    const TChessboard saved = b;
    b.m_squares[from] = EMPTY;
    b.SetSquare(static_cast<uint8_t>(to), BLACK_QUEEN);
    --b.m_nBlackQueens; // SetSquare counted the queen a second time
    bool bRefuted = !IsSquareAttackedByBlackExceptKing(b, b.m_whiteKingFile, b.m_whiteKingRank) &&
                    b.m_pContext->MatesInOne(b);
    b = saved;
    return bRefuted;
}

} // namespace

uint8_t IsBlackQueenTrapped(TChessboard& b, int file, int rank, TSquareList& escapes, TSquareList& guards)
{
    const TSquareList saved = guards;
    const int queen = MakeSquare(file, rank);
    AppendSquareOnce(escapes, static_cast<uint8_t>(queen));
    auto notTrapped = [&] {
        guards = saved;
        return uint8_t {0};
    };
    for (const auto& d : kAllDirections) {
        if (IsStepBarredByPin(b, file, rank, d[0], d[1]))
            continue;
        bool bFirst = true;
        for (int f = file + d[0], r = rank + d[1]; OnBoard(f, r); f += d[0], r += d[1], bFirst = false) {
            const int s = MakeSquare(f, r);
            const TPieceCode code = b.m_squares[s];
            if (IsWhitePiece(code) && (code == WHITE_ROOK || code == WHITE_QUEEN))
                return notTrapped();
            if (IsWhitePiece(code)) {
                uint8_t black[64];
                const uint8_t n = b.ListBlackPiecesAttackingSquareExt(f, r, black);
                int cheapest = 99;
                for (int i = 0; i < n; ++i)
                    if (black[i] < 64 && PieceValueOf(b.m_squares[black[i]]) < cheapest)
                        cheapest = PieceValueOf(b.m_squares[black[i]]);
                if (cheapest < 9)
                    return notTrapped();
                // Otherwise the queen may still take it where it stands safe.
            } else if (IsBlackPiece(code)) {
                break;
            }
            const bool bOccupied = code != EMPTY;
            uint8_t bSingle = 0;
            if (!IsSquareSafeForBlackFigure(b, f, r, file, rank, bSingle, guards)) {
                if (bOccupied)
                    break;
                continue; // an empty square: the walk goes on
            }
            const int king = MakeSquare(b.m_blackKingFile, b.m_blackKingRank);
            if (!bOccupied && (b.m_shPliesLeft & 1) && SquareDistance(queen, king) == 1 && b.m_whiteKingChecker < 0 &&
                IsQueenStepRefutedByMate(b, queen, s))
                continue;
            AppendSquareOnce(escapes, static_cast<uint8_t>(s));
            if (!bFirst)
                return notTrapped();
            if (HasOrthogonalEscape(b, f, r, file, rank, false, guards) || HasDiagonalEscape(b, f, r, file, rank, false, guards))
                return notTrapped();
            if (bOccupied)
                break;
        }
    }
    return 1;
}

namespace {

// The walk of the rook and bishop tests along their lines: a white figure
// frees the figure, a safe square counts and asks `escapesFrom`.
template <class F>
uint8_t WalkTrapLines(TChessboard& b, int file, int rank, const int (&dirs)[4][2], uint8_t& nSafe, TSquareList& guards,
                      F&& escapesFrom)
{
    for (const auto& d : dirs) {
        if (IsStepBarredByPin(b, file, rank, d[0], d[1]))
            continue;
        for (int f = file + d[0], r = rank + d[1]; OnBoard(f, r); f += d[0], r += d[1]) {
            const TPieceCode code = b.m_squares[MakeSquare(f, r)];
            if (IsWhiteFigure(code))
                return 0;
            if (IsBlackPiece(code))
                break;
            uint8_t bSingle = 0;
            if (IsSquareSafeForBlackFigure(b, f, r, file, rank, bSingle, guards)) {
                ++nSafe;
                if (escapesFrom(f, r))
                    return 0;
            }
            if (code != EMPTY)
                break;
        }
    }
    return 1;
}

} // namespace

uint8_t IsBlackRookTrapped(TChessboard& b, int file, int rank, uint8_t& nSafe, TSquareList& guards)
{
    nSafe = 1;
    if (HasOrthogonalEscape(b, file, rank, file, rank, true, guards))
        return 0;
    return WalkTrapLines(b, file, rank, kOrthogonal, nSafe, guards,
                         [&](int f, int r) { return HasOrthogonalEscape(b, f, r, file, rank, false, guards) != 0; });
}

uint8_t IsBlackBishopTrapped(TChessboard& b, int file, int rank, uint8_t& nSafe, TSquareList& guards, bool bFigureCapture)
{
    nSafe = 1;
    if (HasDiagonalEscape(b, file, rank, file, rank, bFigureCapture, guards))
        return 0;
    const int bishop = MakeSquare(file, rank);
    // A safe square two or more steps away frees the bishop at once.
    return WalkTrapLines(b, file, rank, kDiagonal, nSafe, guards, [&](int f, int r) {
        return SquareDistance(MakeSquare(f, r), bishop) >= 2 || HasDiagonalEscape(b, f, r, file, rank, bFigureCapture, guards) != 0;
    });
}

// The guarded-figure counts of the board: a guarded figure of each kind is
// still shut in when its trap test holds.
bool IsGuardedQueenConfined(TChessboard& node, int square)
{
    TSquareList escapes, guards;
    return IsBlackQueenTrapped(node, square & 7, square >> 3, escapes, guards) != 0;
}

bool IsGuardedRookConfined(TChessboard& node, int square)
{
    TSquareList guards;
    uint8_t nSafe = 0;
    return IsBlackRookTrapped(node, square & 7, square >> 3, nSafe, guards) != 0;
}

bool IsGuardedBishopConfined(TChessboard& node, int square)
{
    TSquareList guards;
    uint8_t nSafe = 0;
    return IsBlackBishopTrapped(node, square & 7, square >> 3, nSafe, guards, true) != 0;
}
