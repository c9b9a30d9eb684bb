#include "search/heuristics/positiontest/BlockedPawnReduction.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/predicates/reach/WhiteMovesOntoSquare.h"
#include "board/movegen/PinAwareMobility.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "endgame/GlobalRegisterManager.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/BlackImmobility.h"

namespace {

// The first man beyond `square` from `from` (its line), -1 at the edge or
// when the two share no line.
int FirstBeyond(const TChessboard& b, int from, int square)
{
    const int df = Sign((square & 7) - (from & 7)), dr = Sign((square >> 3) - (from >> 3));
    const int dx = (square & 7) - (from & 7), dy = (square >> 3) - (from >> 3);
    if ((dx == 0 && dy == 0) || (dx != 0 && dy != 0 && dx != dy && dx != -dy))
        return -1;
    for (int f = (square & 7) + df, r = (square >> 3) + dr; OnBoard(f, r); f += df, r += dr)
        if (b.m_squares[MakeSquare(f, r)])
            return MakeSquare(f, r);
    return -1;
}

bool IsBlackSliderFor(TPieceCode c, bool bStraight)
{
    return IsBlackPiece(c) && (c & (bStraight ? KIND_ROOK : KIND_BISHOP));
}

// A black slider behind the pawn on its line through the king: the pawn
// shields it.
bool ShieldsBlackSlider(const TChessboard& b, int king, int pawn, bool bFiles)
{
    const int dx = (pawn & 7) - (king & 7), dy = (pawn >> 3) - (king >> 3);
    const bool bStraight = dx == 0 || dy == 0;
    if (!bFiles && dx == 0)
        return false;
    const int beyond = FirstBeyond(b, king, pawn);
    return beyond >= 0 && IsBlackSliderFor(b.m_squares[beyond], bStraight);
}

bool StaysOnBoard(const TChessboard& b, int p)
{
    const int bk = b.BlackKingSquare(), wk = b.WhiteKingSquare();
    const int f = p & 7, r = p >> 3;
    if (SquareDistance(p, bk) <= 2 || f == b.m_blackKingFile)
        return true;
    if (r == b.m_blackKingRank && f != 0 && f != 7)
        return true;
    return ShieldsBlackSlider(b, bk, p, false) || ShieldsBlackSlider(b, wk, p, true);
}

// The last move took a man (en passant included).
bool WasCapture(const TChessboard& n)
{
    const TMove& m = n.m_lastMove;
    if (endgame_material::DidMoveCapture(n))
        return true;
    return n.m_pParent && m.m_from != m.m_to && (n.m_squares[m.m_to] & KIND_MASK) == KIND_PAWN &&
           (m.m_from & 7) != (m.m_to & 7);
}

bool WasCaptureOrPromotion(const TChessboard& n)
{
    return (n.m_pParent && !n.m_lastMove.IsPass() && (n.m_lastMove.m_flags & MOVE_PROMOTION_MASK)) || WasCapture(n);
}

bool IsStalemating(TChessboard& node, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove m = move;
    return child.MakeWhiteMove(m) && IsBlackStalematedOnBoard(child);
}

bool AnyStalemates(TChessboard& node, const TMove* moves, int n)
{
    for (int i = 0; i < n; ++i)
        if (IsStalemating(node, moves[i]))
            return true;
    return false;
}

} // namespace

uint8_t GenerateWhitePinningMoves(TChessboard& b, TMove* out, int file, int rank)
{
    const int p = MakeSquare(file, rank), k = b.BlackKingSquare();
    const int dx = file - b.m_blackKingFile, dy = rank - b.m_blackKingRank;
    const bool bStraight = dx == 0 || dy == 0;
    if ((dx == 0 && dy == 0) || (!bStraight && dx != dy && dx != -dy) || !geometry::IsLineClear(b.m_squares, k, p))
        return 0;
    const TPieceCode piece = b.m_squares[p];
    const TPieceCode slider = bStraight ? KIND_ROOK : KIND_BISHOP;
    if (IsBlackPiece(piece) && (piece & slider))
        return 0;
    if (bStraight ? b.m_nWhiteRooks + b.m_nWhiteQueens == 0 : b.m_nWhiteBishops + b.m_nWhiteQueens == 0)
        return 0;
    if (piece == BLACK_PAWN && dx == 0) {
        const bool bBelowEmpty = rank > 0 && b.m_squares[p - 8] == EMPTY;
        const bool bCapture = rank > 0 && ((file > 0 && IsWhitePiece(b.m_squares[p - 9])) || (file < 7 && IsWhitePiece(b.m_squares[p - 7])));
        if (bBelowEmpty || !bCapture)
            return 0;
    }
    const int df = Sign(dx), dr = Sign(dy);
    uint8_t n = 0;
    for (int f = file + df, r = rank + dr; OnBoard(f, r); f += df, r += dr) {
        const int s = MakeSquare(f, r);
        const TPieceCode here = b.m_squares[s];
        if (IsWhitePiece(here)) {
            // A white man in front of a white slider of the line: moving it off pins.
            const int behind = FirstBeyond(b, p, s);
            if (behind >= 0 && IsWhitePiece(b.m_squares[behind]) && (b.m_squares[behind] & slider)) {
                TMove moves[MOVE_LIST_SIZE];
                const int k2 = b.GenerateWhiteMovesFromSquare(s, moves);
                for (int i = 0; i < k2 && n < MAX_MOVES; ++i)
                    if (!attacker_scan::OnLineThrough(p, s, moves[i].m_to))
                        out[n++] = moves[i];
            }
            break;
        }
        if (here == EMPTY && r == 7 && b.m_squares[s - 8] == WHITE_PAWN && n < MAX_MOVES) {
            out[n] = PackMove(static_cast<uint8_t>(s - 8), static_cast<uint8_t>(s));
            out[n++].m_flags = bStraight ? KIND_ROOK : KIND_BISHOP;
        }
        for (int q = 0; q < 64 && n < MAX_MOVES; ++q) {
            const TPieceCode c = b.m_squares[q];
            const bool bQueen = c == WHITE_QUEEN, bLine = c == (bStraight ? WHITE_ROOK : WHITE_BISHOP);
            if (!bQueen && !bLine)
                continue;
            const int ex = (s & 7) - (q & 7), ey = (s >> 3) - (q >> 3);
            const bool bQStraight = ex == 0 || ey == 0;
            if ((ex == 0 && ey == 0) || (!bQStraight && ex != ey && ex != -ey))
                continue;
            if (!bQueen && bQStraight != bStraight)
                continue;
            if (geometry::IsLineClear(b.m_squares, q, s))
                out[n++] = PackMove(static_cast<uint8_t>(q), static_cast<uint8_t>(s));
        }
        if (IsBlackPiece(here))
            break;
    }
    return n;
}

bool CanWhiteStalemateInOne(TChessboard& b)
{
    if (!b.m_pContext || !b.IsWhiteToMove())
        return false;
    const int officers = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
    if (officers > 0) {
        TSquareList remaining;
        for (int s = 0; s < 64; ++s) {
            const TPieceCode c = b.m_squares[s];
            if (!IsBlackPiece(c) || c == BLACK_KING || IsBlackPiecePinnedToKing(b, s) || (c == BLACK_KNIGHT && CanBlackKnightMove(b, s & 7, s >> 3)))
                continue;
            if (remaining.m_nCount < TSquareList::CAPACITY)
                remaining.m_squares[remaining.m_nCount++] = static_cast<uint8_t>(s);
        }
        if (remaining.m_nCount > 0) {
            TMove moves[MOVE_LIST_SIZE];
            const int n = officers != 1 ? GenerateWhiteMovesBySquare(b, moves)
                                        : ListWhiteMovesOntoSquareByTracking(b, moves, remaining.m_squares[0]);
            if (AnyStalemates(b, moves, n))
                return true;
            int pins = 0;
            TMove pinning[MOVE_LIST_SIZE];
            for (int i = 0; i < remaining.m_nCount; ++i) {
                const int s = remaining.m_squares[i];
                const TPieceCode c = b.m_squares[s];
                const int dx = (s & 7) - b.m_blackKingFile, dy = (s >> 3) - b.m_blackKingRank;
                const bool bStraightCase = (dx == 0 || dy == 0) && c != BLACK_ROOK && c != BLACK_QUEEN && b.m_nWhiteRooks + b.m_nWhiteQueens > 0;
                const bool bDiagonalCase = dx != 0 && (dx == dy || dx == -dy) && c != BLACK_BISHOP && c != BLACK_QUEEN &&
                                           b.m_nWhiteBishops + b.m_nWhiteQueens > 0;
                // Each generation replaces the one before: the last square's moves are tried.
                if (bStraightCase || bDiagonalCase)
                    pins = GenerateWhitePinningMoves(b, pinning, s & 7, s >> 3);
            }
            return AnyStalemates(b, pinning, pins);
        }
    }
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(b, moves);
    return AnyStalemates(b, moves, n);
}

bool TestBlockedPawnReduction(TChessboard& b)
{
    if (b.m_nWhitePawns > 0 || b.m_nBlackPawns == 0 || b.m_nWhiteBishops + b.m_nWhiteRooks + b.m_nWhiteQueens == 0)
        return false;
    uint64_t removed = 0;
    bool bCouldMove = false;
    for (int p = 8; p < 56; ++p) {
        if (b.m_squares[p] != BLACK_PAWN || StaysOnBoard(b, p))
            continue;
        b.m_squares[p] = EMPTY;
        --b.m_nBlackPawns;
        removed |= uint64_t{1} << p;
    }
    if (!removed)
        return false;
    for (int p = 8; p < 56; ++p)
        if (((removed >> p) & 1) && b.m_squares[p - 8] == EMPTY && !((removed >> (p - 8)) & 1))
            bCouldMove = true;
    auto fail = [&b] {
        b.m_nodeFlags = static_cast<uint16_t>(b.m_nodeFlags & ~NF_PRECALCULATED);
        return false;
    };
    const int t = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nBlackQueens + b.m_nBlackRooks +
                  b.m_nBlackBishops + b.m_nBlackKnights + b.m_nBlackPawns;
    if (t == 0)
        return fail();
    if (t > 5 && !(b.m_specialHeuristics & SH_SINGLEQUEENMATE)) {
        if (b.m_pParent && !WasCaptureOrPromotion(b))
            return fail();
        bool bImmobile = false;
        if (b.m_shPliesLeft > 7 && b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights >= 2 && b.m_nWhiteQueens == 1) {
            const int queen = [&] {
                for (int s = 0; s < 64; ++s)
                    if (b.m_squares[s] == WHITE_QUEEN)
                        return s;
                return -1;
            }();
            board_scratch::TLiftedMan lifted(b, queen);
            TSquareList scratch;
            bImmobile = AreBlackPiecesImmobile(b, scratch) && AreWhitePiecesBlockedByBlackPawns(b);
        }
        if (!bImmobile && !IsBlackBlockedWithoutQueen(b, 1))
            return fail();
    }
    if (t > 5 && b.m_pParent) {
        if (b.m_nWhiteQueens == 0)
            return fail();
        if (b.m_pContext && WasCapture(b)) {
            const TSolveState& st = SolveStateOf(b);
            const int to = b.m_lastMove.m_to;
            if (st.m_lstBackgroundSquares.Holds(to) && !st.m_lstLooseBackgroundPawns.Holds(to))
                return fail();
        }
    }
    const TGlobalRegisterUse table = TGlobalRegister::GetForPositionTypeAtNode(b);
    if (!table)
        return fail();
    b.m_nodeFlags |= NF_PRECALCULATED;
    // The tables know no castling nor en passant.
    if (!IsFreeOfCastlingAndEnPassant(b))
        return false;
    const int16_t v = static_cast<int16_t>(table.Get()->IsMateByIndex(b));
    if (v != 0 && v <= b.m_shPliesLeft + 2)
        return false;
    return !(bCouldMove && CanWhiteStalemateInOne(b));
}

bool IsReducedPositionNoMateInTables(TChessboard& node) { return TestBlockedPawnReduction(node); }
