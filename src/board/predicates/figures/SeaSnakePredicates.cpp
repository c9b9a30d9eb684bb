#include "board/predicates/figures/SeaSnakePredicates.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/BlockedFigurePredicates.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;

namespace {

inline TPieceCode At(const TChessboard& b, int file, int rank) { return b.m_squares[MakeSquare(file, rank)]; }
inline bool IsWhiteOfficer(TPieceCode c) { return IsWhitePiece(c) && c != WHITE_KING && c != WHITE_PAWN; }

constexpr int8_t kKnightFiles[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
constexpr int8_t kKnightRanks[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
constexpr int8_t kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int8_t kOrthogonal[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The first occupied square stepping from (f, r) by (df, dr), or -1.
int FirstOccupied(const TChessboard& b, int f, int r, int df, int dr)
{
    for (f += df, r += dr; OnBoard(f, r); f += df, r += dr)
        if (At(b, f, r))
            return MakeSquare(f, r);
    return -1;
}

// The squares strictly between two squares on one line are empty.
bool IsClearBetween(const TChessboard& b, int f1, int r1, int f2, int r2)
{
    const int df = Sign(f2 - f1), dr = Sign(r2 - r1);
    for (int f = f1 + df, r = r1 + dr; f != f2 || r != r2; f += df, r += dr)
        if (At(b, f, r))
            return false;
    return true;
}

// A black pawn on (f, r) that can take a white man diagonally below it.
bool HasPawnCapture(const TChessboard& b, int f, int r)
{
    if (r == 0)
        return false;
    return (f > 0 && IsWhitePiece(At(b, f - 1, r - 1))) || (f < 7 && IsWhitePiece(At(b, f + 1, r - 1)));
}

// A man beside the guard on the other line lets it leave: a white man, or a
// black man that Black covers and that this guard does not pin.
bool SideLetsGuardLeave(const TChessboard& b, int f, int r, int gf, int gr, bool bEmptyLets)
{
    const TPieceCode c = At(b, f, r);
    if (!c)
        return bEmptyLets;
    if (IsWhitePiece(c))
        return true;
    return IsSquareAttackedByBlack(b, f, r) && !IsBlackPiecePinnedByLine(b, f, r, gf, gr);
}

} // namespace

void AppendSquareOnce(TSquareList64& list, uint8_t square)
{
    if (list.m_nCount < 64 && !list.Holds(square))
        list.m_squares[list.m_nCount++] = square;
}

void RemoveSquare(TSquareList& list, uint8_t square)
{
    int n = 0;
    for (int i = 0; i < list.m_nCount; ++i)
        if (list.m_squares[i] != square)
            list.m_squares[n++] = list.m_squares[i];
    list.m_nCount = static_cast<uint8_t>(n);
}

bool IsTwinPawnsBesideBlackKing(const TChessboard& b)
{
    if (b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights != 0)
        return false;
    const int kf = b.m_blackKingFile;
    if (b.m_blackKingRank != 7 || kf == 0 || kf == 7)
        return false;
    for (int f : {kf - 1, kf + 1}) {
        if (At(b, f, 5) != WHITE_PAWN)
            return false;
        for (int r : {6, 7})
            if (At(b, f, r) || IsSquareAttackedByBlackExceptKing(b, f, r))
                return false;
    }
    return true;
}

bool HasBlackFigureFreeStep(const TChessboard& b, int square)
{
    const int f = square & 7, r = square >> 3;
    const TPieceCode code = b.m_squares[square];
    auto free = [&](int tf, int tr) { return OnBoard(tf, tr) && !IsBlackPiece(At(b, tf, tr)); };
    if (code == BLACK_KNIGHT) {
        for (int i = 0; i < 8; ++i)
            if (free(f + kKnightFiles[i], r + kKnightRanks[i]))
                return true;
        return false;
    }
    if (code == BLACK_BISHOP || code == BLACK_QUEEN)
        for (const auto& d : kDiagonal)
            if (free(f + d[0], r + d[1]))
                return true;
    if (code == BLACK_ROOK || code == BLACK_QUEEN)
        for (const auto& d : kOrthogonal)
            if (free(f + d[0], r + d[1]))
                return true;
    return false;
}

uint8_t FindPawnStoppedByBlackFigure(const TChessboard& b, int square)
{
    if ((square >> 3) < 6)
        return 0;
    for (int p = 48; p < 64; ++p) {
        if (b.m_squares[p] != WHITE_PAWN)
            continue;
        if (SquareColor(p) == SquareColor(square) || SquareDistance(p, square) != 1)
            continue;
        const int pf = p & 7, pr = p >> 3;
        if (pr == 7 || (b.m_squares[p + 8] && p + 8 != square))
            continue;
        if ((pf > 0 && IsBlackPiece(At(b, pf - 1, pr + 1))) || (pf < 7 && IsBlackPiece(At(b, pf + 1, pr + 1))))
            continue;
        return static_cast<uint8_t>(p);
    }
    return 0;
}

bool IsBlackPiecePinnedByLine(const TChessboard& b, int bf, int br, int wf, int wr)
{
    const TPieceCode black = At(b, bf, br), white = At(b, wf, wr);
    const int df = Sign(bf - wf), dr = Sign(br - wr);
    auto kingBeyond = [&] {
        const int s = FirstOccupied(b, bf, br, df, dr);
        return s >= 0 && b.m_squares[s] == BLACK_KING;
    };
    const bool bPawn = black == BLACK_PAWN;
    const bool bPushBlocked = bPawn && br > 0 && At(b, bf, br - 1) != EMPTY;
    // A white queen is looked at as a bishop only.
    if ((white & (COLOR_WHITE | KIND_BISHOP)) == (COLOR_WHITE | KIND_BISHOP)) {
        if (bf == wf || (bf - wf != br - wr && bf - wf != wr - br))
            return false;
        if (IsBlackPiece(black) && (black & KIND_BISHOP))
            return false;
        if (bPawn && (br == wr + 1 || (bPushBlocked && !HasPawnCapture(b, bf, br))))
            return false;
        return IsClearBetween(b, wf, wr, bf, br) && kingBeyond();
    }
    if (white == WHITE_ROOK) {
        if (black == BLACK_ROOK || black == BLACK_QUEEN)
            return false;
        if (br == wr && bf != wf) {
            if (bPawn && !HasPawnCapture(b, bf, br) && bPushBlocked)
                return false;
            return IsClearBetween(b, wf, wr, bf, br) && kingBeyond();
        }
        if (bf == wf && br != wr) {
            if (bPawn && !HasPawnCapture(b, bf, br))
                return false;
            return IsClearBetween(b, wf, wr, bf, br) && kingBeyond();
        }
    }
    return false;
}

bool CanGuardLeaveLine(const TChessboard& b, int gf, int gr, int tf, int tr)
{
    const TPieceCode guard = At(b, gf, gr);
    if (guard == WHITE_ROOK) {
        if (gr == tr && gf != tf) {
            if (gr > 0 && !SideLetsGuardLeave(b, gf, gr - 1, gf, gr, false))
                return false;
            if (gr == 7)
                return true;
            return SideLetsGuardLeave(b, gf, gr + 1, gf, gr, false);
        }
        if (gf == tf && gr != tr) {
            if (gf > 0 && !SideLetsGuardLeave(b, gf - 1, gr, gf, gr, false))
                return false;
            if (gf == 7)
                return true;
            return SideLetsGuardLeave(b, gf + 1, gr, gf, gr, false);
        }
        return false;
    }
    if (guard == WHITE_BISHOP) {
        const int sx = Sign(tf - gf), sy = Sign(tr - gr);
        if (sx == 0 || sy == 0)
            return false;
        const int f1 = gf - sx, r1 = gr + sy;
        if (OnBoard(f1, r1) && !SideLetsGuardLeave(b, f1, r1, gf, gr, false))
            return false;
        const int f2 = gf + sx, r2 = gr - sy;
        return !OnBoard(f2, r2) || SideLetsGuardLeave(b, f2, r2, gf, gr, false);
    }
    return false;
}

uint8_t FindWhitePawnGuardOfSquare(const TChessboard& b, int file, int rank, const TSquareList& list)
{
    if (rank <= 0)
        return NO_SQUARE;
    if (file > 0) {
        const int s = MakeSquare(file - 1, rank - 1);
        if (b.m_squares[s] == WHITE_PAWN && !list.Holds(static_cast<uint8_t>(s)))
            return static_cast<uint8_t>(s);
    }
    if (file == 7)
        return NO_SQUARE;
    const int s = MakeSquare(file + 1, rank - 1);
    return b.m_squares[s] == WHITE_PAWN && !list.Holds(static_cast<uint8_t>(s)) ? static_cast<uint8_t>(s) : NO_SQUARE;
}

bool HasSelfBlockedWhiteGuard(TChessboard& b, int file, int rank)
{
    uint8_t reaching[64];
    const int n = GetWhitePiecesReachingSquare(b, file, rank, reaching);
    for (int i = 0; i < n; ++i) {
        const int s = reaching[i] & 63;
        if (IsWhiteOfficer(b.m_squares[s]) && IsWhitePieceBoxedIn(b, s, false))
            return true;
    }
    return false;
}

uint8_t CountMobileBlackOfficersUpTo(TChessboard& b, uint8_t cap, bool bRecord)
{
    if (b.IsWhiteToMove()) {
        if (!b.m_pContext)
            return 0;
        TChessboard& child = board_scratch::MakePassChild(b, b.WhiteKingSquare());
        child.m_blackKingChecker = b.m_blackKingChecker;
        return CountMobileBlackOfficersUpTo(child, cap, bRecord);
    }
    const bool bAfterPass = b.m_pParent && b.m_lastMove.m_from == b.m_lastMove.m_to && b.m_pParent->m_whiteKingChecker >= 0;
    uint8_t count = 0;
    for (int s = 0; s < 64 && count < cap; ++s) {
        if (!IsBlackOfficer(b.m_squares[s]))
            continue;
        bool bCounts = bAfterPass && s == b.m_pParent->m_whiteKingChecker;
        if (!bCounts) {
            TMove moves[MOVE_LIST_SIZE];
            const uint8_t n = b.GenerateBlackMovesFromSquare(s, moves);
            bCounts = FilterLegalBlackMoves(b, moves, n) > 0;
        }
        if (bCounts) {
            ++count;
            if (bRecord && b.m_pContext)
                b.m_pContext->Fields().m_sqMobileBlackOfficer = static_cast<uint8_t>(s);
        }
    }
    return count;
}

uint8_t CountMobileBlackOfficers(TChessboard& b) { return CountMobileBlackOfficersUpTo(b, 2, true); }

uint8_t FindWhiteKingHaven(const TChessboard& b)
{
    const int wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
    if (SquareDistance(wk, bk) > 3)
        return NO_SQUARE;
    bool marked[64];
    for (int s = 0; s < 64; ++s)
        marked[s] = !IsSquareAttackedByBlack(b, s & 7, s >> 3);
    // One scan answers what the repeated scan would.
    int remembered = NO_SQUARE;
    for (int f = 0; f < 8; ++f) {
        for (int r = 0; r < 8; ++r) {
            const int s = MakeSquare(f, r);
            if (!marked[s] || b.m_squares[s] || SquareDistance(s, bk) <= 3)
                continue;
            int listed[8], n = 0;
            king_neighbours::AnyNeighbour(f, r, [&](int nf, int nr) {
                if (marked[MakeSquare(nf, nr)])
                    listed[n++] = MakeSquare(nf, nr);
                return false;
            });
            bool bPair = false;
            for (int i = 0; i < n && !bPair; ++i)
                for (int j = i + 1; j < n && !bPair; ++j)
                    bPair = SquareDistance(listed[i], listed[j]) == 1;
            if (!bPair)
                continue;
            uint8_t reacher[2];
            if (!b.FindBlackPieceReachingSquare(f, r, reacher))
                return static_cast<uint8_t>(s);
            if (remembered == NO_SQUARE)
                remembered = s;
        }
    }
    return static_cast<uint8_t>(remembered);
}

bool IsStalemateWithoutPiece(TChessboard& b, int square)
{
    if (!b.m_pContext)
        return false;
    TLiftedMan lifted(b, square);
    // No legal move of a black man; a pass that one-colour play allows is no
    // move here.
    auto stalemated = [](TChessboard& node) {
        if (node.m_blackKingChecker >= 0)
            return false;
        for (int s = 0; s < 64; ++s) {
            if (!IsBlackPiece(node.m_squares[s]))
                continue;
            TMove moves[MAX_MOVES];
            if (FilterLegalBlackMoves(node, moves, node.GenerateBlackMovesFromSquare(s, moves)) > 0)
                return false;
        }
        return true;
    };
    if (b.IsWhiteToMove()) {
        if (b.m_whiteKingChecker >= 0)
            return false;
        TChessboard& child = board_scratch::MakePassChild(b, b.WhiteKingSquare());
        child.m_blackKingChecker = b.m_blackKingChecker;
        return stalemated(child);
    }
    return stalemated(b);
}

bool IsBlackPiecePinnedToKing(TChessboard& b, int square)
{
    const TPieceCode code = b.m_squares[square];
    if (!IsBlackPiece(code) || code == BLACK_KING)
        return false;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank, f = square & 7, r = square >> 3;
    const int df = f - kf, dr = r - kr;
    const bool bStraight = df == 0 || dr == 0;
    if (!bStraight && df != dr && df != -dr)
        return false;
    if (!IsClearBetween(b, kf, kr, f, r))
        return false;
    const int beyond = FirstOccupied(b, f, r, Sign(df), Sign(dr));
    if (beyond < 0)
        return false;
    const TPieceCode pinner = b.m_squares[beyond];
    const TPieceCode slider = bStraight ? KIND_ROOK : KIND_BISHOP;
    if (!IsWhitePiece(pinner) || !(pinner & slider))
        return false;
    // The pin leaves a slider of the same line its moves along it.
    if (code & slider)
        return false;
    if (code == BLACK_PAWN && df == 0)
        return r > 0 && At(b, f, r - 1) != EMPTY;
    return true;
}

uint8_t FindPendulumPieceSquare(const TChessboard& b, const TSeaSnakeRecord& record)
{
    const TPieceCode code = record.m_pcKeyFigure;
    if (record.m_bKeyBishopChannel) {
        for (int i = 0; i < record.m_lstKeyChannel.m_nCount; ++i) {
            const uint8_t s = record.m_lstKeyChannel.m_squares[i];
            if (s < 64 && b.m_squares[s] == code)
                return s;
        }
        return NO_SQUARE;
    }
    if (code == 255 || !IsBlackPiece(code) || !(code & (KIND_BISHOP | KIND_ROOK)))
        return NO_SQUARE;
    const uint8_t anchors[2][2] = {{record.m_sqKeyFigureTarget, record.m_sqKeyFigure},
                                   {record.m_sqKeyFigure, record.m_sqKeyFigureTarget}};
    for (const auto& pair : anchors) {
        const int a = pair[0], o = pair[1];
        if (a >= 64)
            continue;
        const int af = a & 7, ar = a >> 3;
        for (int f = af - 1; f <= af + 1; ++f) {
            for (int r = ar - 1; r <= ar + 1; ++r) {
                if (!OnBoard(f, r) || (f == af && r == ar) || At(b, f, r) != code)
                    continue;
                const bool bDiagonal = f != af && r != ar;
                const bool bSharesLine = o < 64 && (f == (o & 7) || r == (o >> 3));
                if ((code & KIND_BISHOP) && bDiagonal && bSharesLine)
                    return static_cast<uint8_t>(MakeSquare(f, r));
                if ((code & KIND_ROOK) && !bDiagonal && !bSharesLine)
                    return static_cast<uint8_t>(MakeSquare(f, r));
            }
        }
    }
    return NO_SQUARE;
}

uint8_t LocateKeyFigure(const TChessboard& b, const TSeaSnakeRecord& record)
{
    if (record.m_sqKeyFigure < 64 && b.m_squares[record.m_sqKeyFigure] == record.m_pcKeyFigure)
        return record.m_sqKeyFigure;
    if (record.m_sqKeyFigureTarget < 64 && b.m_squares[record.m_sqKeyFigureTarget] == record.m_pcKeyFigure)
        return record.m_sqKeyFigureTarget;
    return FindPendulumPieceSquare(b, record);
}

bool HasWhiteMajorPieceMove(TChessboard& b)
{
    for (int s = 0; s < 64; ++s) {
        const TPieceCode c = b.m_squares[s];
        if (!IsWhiteOfficer(c))
            continue;
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = b.GenerateWhiteMovesFromSquare(s, moves);
        if (FilterLegalWhiteMoves(b, moves, n) > 0)
            return true;
    }
    return false;
}

bool IsDoubleStepOpenToEnPassant(TChessboard& after, int pawn)
{
    if ((pawn >> 3) != 3 || after.m_squares[pawn] != WHITE_PAWN)
        return false;
    for (int side : {-1, 1}) {
        const int f = (pawn & 7) + side;
        if (!OnBoard(f, 3) || after.m_squares[MakeSquare(f, 3)] != BLACK_PAWN)
            continue;
        const TMove capture = PackMove(static_cast<uint8_t>(MakeSquare(f, 3)), static_cast<uint8_t>(pawn - 8));
        if (!after.IsBlackEnPassantIllegal(capture))
            return true;
    }
    return false;
}
