#include "board/predicates/reach/LastMoveThreats.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/CaptureExchange.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/AttackTests.h"

using board_scratch::PieceValueOf;

namespace {

constexpr uint8_t kMarks = TChessboard::ATTACKER_PINNED;

// The entries of a square list that are men (below the marks).
int CountRealEntries(const uint8_t* list, int n, int* pFirst = nullptr)
{
    int real = 0;
    for (int i = 0; i < n; ++i)
        if (list[i] < kMarks && real++ == 0 && pFirst)
            *pFirst = list[i];
    return real;
}

// The value of the cheapest man of a list (first of equal values), or -1.
int CheapestValue(const TChessboard& b, const uint8_t* list, int n)
{
    int best = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] < kMarks) {
            const int v = PieceValueOf(b.m_squares[list[i]]);
            if (best < 0 || v < best)
                best = v;
        }
    return best;
}

bool WasCapture(const TChessboard& b)
{
    return b.m_pParent && b.m_pParent->m_squares[b.m_lastMove.m_to] != EMPTY && !b.m_lastMove.IsPass();
}

// A black pawn on `from` may take on `to` without leaving its own king in
// check (`removed`, a pawn taken en passant, leaves the board as well).
// The capture is played out rather than judged by the pin rule, which would
// allow an en-passant capture that opens the black king's rank.
bool BlackPawnMayTake(TChessboard& b, int from, int to, int removed = -1)
{
    // The attack test must not trust the tracked square of a man just taken.
    const uint8_t valid = b.m_bWhitePieceSquaresValid;
    b.m_bWhitePieceSquaresValid = 0;
    struct TRestore {
        TChessboard& b;
        uint8_t v;
        ~TRestore() { b.m_bWhitePieceSquaresValid = v; }
    } restore{b, valid};
    board_scratch::TSquareOverride gone(b, removed >= 0 ? removed : from, EMPTY);
    board_scratch::TSquareOverride left(b, from, EMPTY);
    board_scratch::TSquareOverride arrived(b, to, BLACK_PAWN);
    return !IsSquareAttackedByWhite(b, b.m_blackKingFile, b.m_blackKingRank);
}

} // namespace

bool DoesLastMoveHangPiece(TChessboard& node)
{
    const int t = node.m_lastMove.m_to, tf = t & 7, tr = t >> 3;
    // A node without a move behind it (a root, a pass) has no moved man.
    if (!node.m_pParent || node.m_lastMove.IsPass())
        return false;
    uint8_t list[40];
    if (node.IsWhiteToMove()) {
        if (node.m_squares[t] == BLACK_KING || WasCapture(node))
            return false;
        // Double check: only the white king can take, when it stands next to the man.
        if (node.m_whiteKingChecker == DOUBLE_CHECK)
            return SquareDistance(node.WhiteKingSquare(), t) == 1 && !IsSquareAttackedByBlack(node, tf, tr);
        if (node.m_whiteKingChecker != NO_CHECK && node.m_whiteKingChecker != t) {
            const int c = node.m_whiteKingChecker;
            const int n = node.ListWhitePiecesAttackingSquareDirect(c & 7, c >> 3, list);
            if (n == 0)
                return false;
            return n == 1 ? !node.FindBlackAttackerIncludingKing(c & 7, c >> 3, list) : !node.FindBlackPieceAttackingSquare(c & 7, c >> 3, list);
        }
        int first = -1;
        const int attackers = CountRealEntries(list, node.ListWhitePiecesAttackingSquareExt(tf, tr, list), &first);
        if (attackers == 0)
            return false;
        if (attackers == 1 && first == node.WhiteKingSquare())
            return !node.FindBlackPieceCoveringSquare(tf, tr, list);
        int defender = -1;
        const int defenders = CountRealEntries(list, node.CollectBlackPiecesCoveringSquare(tf, tr, list), &defender);
        return defenders == 0 || (defenders == 1 && defender == node.BlackKingSquare());
    }
    if (node.m_squares[t] == WHITE_KING || WasCapture(node) || IsSquareAttackedByWhite(node, tf, tr))
        return false;
    return IsSquareAttackedByBlack(node, tf, tr);
}

bool CanBlackWinLastMovedPiece(TChessboard& node)
{
    const int t = node.m_lastMove.m_to, tf = t & 7, tr = t >> 3;
    if (WasCapture(node))
        return false;
    // En passant after a double step.
    if (node.m_squares[t] == WHITE_PAWN && tr == 3 && node.m_lastMove.m_from == t - 16 && node.m_nBlackPawns) {
        const int passed = t - 8;
        bool bPossible = false;
        for (int side : {-1, 1})
            if (!bPossible && tf + side >= 0 && tf + side < 8 && IsBlackPawnCode(node.m_squares[t + side]))
                bPossible = BlackPawnMayTake(node, t + side, passed, t);
        if (bPossible && !node.CanWhitePawnCaptureOn(tf, 2) &&
            (!IsSquareAttackedByWhite(node, tf, 2) ||
             (tf > 0 && tf < 7 && IsBlackPawnCode(node.m_squares[t - 1]) && IsBlackPawnCode(node.m_squares[t + 1]))))
            return true;
    }
    if (SquareDistance(node.BlackKingSquare(), t) != 1 && !IsSquareAttackedByBlackExceptKing(node, tf, tr))
        return false;
    uint8_t defender[2], black[40];
    const bool bDefended = node.FindWhitePieceAttackingSquare(tf, tr, defender);
    const bool bKingNear = SquareDistance(node.WhiteKingSquare(), t) == 1;
    const int attackers = CountRealEntries(black, node.ListBlackPiecesAttackingSquare(tf, tr, black));
    if (!bDefended)
        return !bKingNear || attackers >= 2;
    if (!bKingNear)
        return attackers >= 2 && CheapestValue(node, black, attackers) <= PieceValueOf(node.m_squares[defender[0] & 63]);
    return false;
}

bool CanWhiteTakeLastMovedPiece(TChessboard& node)
{
    const int t = node.m_lastMove.m_to, tf = t & 7, tr = t >> 3;
    if (node.CanWhitePawnCaptureOn(tf, tr))
        return true;
    uint8_t white[40], black[40];
    // A pinned man cannot take, so only the free takers decide whether one
    // can.  A pinned man still guards against a king, and so does the rear of
    // a battery once the front man has taken.
    const int n = GetWhitePiecesReachingSquare(node, tf, tr, white);
    const int cheapest = CheapestValue(node, white, n);
    if (cheapest < 0)
        return false;
    if (cheapest < 9)
        return true;
    const int m = node.ListBlackPiecesAttackingSquareExt(tf, tr, black);
    if (m == 0)
        return true;
    const int blackCheapest = CheapestValue(node, black, m);
    // Black's defenders are all pinned: none takes back, but they keep the
    // white king off.
    if (blackCheapest < 0)
        return cheapest < 10;
    if (blackCheapest < 10)
        return false;
    // Only the black king takes back: a queen takes when another white man
    // guards the square after her; the white king never steps beside it.
    return cheapest == 9 && n > CountRealEntries(black, m);
}

uint8_t CanBlackWinLoneMajorPiece(TChessboard& node)
{
    int square = -1;
    uint8_t value = 0;
    if (node.m_nWhiteQueens == 1) {
        square = node.m_bWhitePieceSquaresValid ? node.m_whiteQueenSquare : -1;
        value = 9;
    } else if (node.m_nWhiteQueens + node.m_nWhiteRooks == 1) {
        square = node.m_bWhitePieceSquaresValid ? node.m_whiteRookSquares[0] : -1;
        value = 5;
    } else {
        return 0;
    }
    if (square < 0) {
        const TPieceCode code = value == 9 ? WHITE_QUEEN : WHITE_ROOK;
        for (int s = 0; s < 64 && square < 0; ++s)
            if (node.m_squares[s] == code)
                square = s;
        if (square < 0)
            return 0;
    }
    if (square == node.m_lastMove.m_to || (node.m_blackKingChecker != NO_CHECK && node.m_blackKingChecker != square))
        return 0;
    const int f = square & 7, r = square >> 3;
    bool bWon = false;
    if (node.m_nBlackPawns && r < 6)
        for (int side : {-1, 1})
            if (!bWon && f + side >= 0 && f + side < 8 && IsBlackPawnCode(node.m_squares[square + 8 + side]))
                bWon = BlackPawnMayTake(node, square + 8 + side, square);
    uint8_t found[2];
    if (!bWon)
        bWon = node.FindBlackAttackerIncludingKing(f, r, found) && !IsSquareAttackedByWhite(node, f, r);
    if (!bWon)
        return 0;
    if (node.m_pContext)
        node.m_pContext->Fields().m_sqThreatened = static_cast<uint8_t>(square);
    return value;
}

namespace {

bool IsEdge(int square)
{
    const int f = square & 7, r = square >> 3;
    return f == 0 || f == 7 || r == 0 || r == 7;
}

// The class of a piece in a discovered check (pawn 1, minor 2, rook 3,
// queen 4, king 5).
int PieceClass(TPieceCode code)
{
    switch (code & KIND_MASK) {
    case KIND_PAWN: return 1;
    case KIND_BISHOP:
    case KIND_KNIGHT: return 2;
    case KIND_ROOK: return 3;
    case KIND_QUEEN: return 4;
    default: return 5;
    }
}

// A black pawn diagonally above `square` (the lower file first) may take
// the man on it.
bool BlackPawnTakes(TChessboard& b, int square)
{
    const int f = square & 7;
    if (!b.m_nBlackPawns || (square >> 3) >= 6)
        return false;
    for (int side : {-1, 1})
        if (f + side >= 0 && f + side < 8 && IsBlackPawnCode(b.m_squares[square + 8 + side]) && BlackPawnMayTake(b, square + 8 + side, square))
            return true;
    return false;
}

} // namespace

uint8_t ValueLeftHangingByKingCapture(TChessboard& node, int file, int rank)
{
    const int square = file + 8 * rank;
    if (!IsEdge(square) || SquareDistance(node.BlackKingSquare(), square) != 1 || IsSquareAttackedByBlackExceptKing(node, file, rank) ||
        !node.m_pContext)
        return 0;
    TChessboard& child = CopyToChildSlot(node);
    TMove step = PackMove(static_cast<uint8_t>(node.BlackKingSquare()), static_cast<uint8_t>(square));
    return child.MakeBlackMove(step, false) ? ValueLeftHangingByKingStep(child) : 0;
}

uint8_t ValueLeftHangingByKingStep(TChessboard& node)
{
    const int to = node.m_lastMove.m_to, from = node.m_lastMove.m_from;
    if (to != node.BlackKingSquare() || !IsEdge(to) || IsEdge(from))
        return 0;
    uint8_t best = 0;
    for (int dr = 1; dr >= -1; --dr)
        for (int df = -1; df <= 1; ++df) {
            const int f = (from & 7) + df, r = (from >> 3) + dr, s = f + 8 * r;
            if ((df == 0 && dr == 0) || !OnBoard(f, r))
                continue;
            const TPieceCode code = node.m_squares[s];
            if (!(code & COLOR_BLACK) || IsBlackPawnCode(code) || SquareDistance(s, to) < 2)
                continue;
            if (IsSquareAttackedByWhite(node, f, r) && !IsSquareAttackedByBlackExceptKing(node, f, r))
                best = std::max<uint8_t>(best, static_cast<uint8_t>(PieceValueOf(code)));
        }
    return best;
}

int8_t EvaluateBlackCaptureThreat(TChessboard& node, uint8_t bExchangeFlag)
{
    uint8_t& threatened = node.m_pContext->Fields().m_sqThreatened;
    threatened = 255;
    auto finish = [&](int x) -> int8_t {
        const int r = CanBlackWinLoneMajorPiece(node);
        if (r > x)
            return static_cast<int8_t>(r);
        threatened = 255;
        return static_cast<int8_t>(x);
    };
    auto byDefault = [&]() -> int8_t { return static_cast<int8_t>(CanBlackWinLoneMajorPiece(node)); };

    const int t = node.m_lastMove.m_to, tf = t & 7, tr = t >> 3;
    const TPieceCode p = node.m_squares[t];
    const int bk = node.BlackKingSquare();
    if (node.m_blackKingChecker == DOUBLE_CHECK)
        return 0;
    if (node.m_blackKingChecker != NO_CHECK && node.m_blackKingChecker != t) {
        if (SquareDistance(bk, t) != 1 || IsSquareAttackedByWhite(node, tf, tr))
            return 0;
        const int kind = p & KIND_MASK;
        const bool bMajors = node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks != 0;
        return static_cast<int8_t>((kind == KIND_BISHOP || kind == KIND_KNIGHT) && !bMajors ? 3 : PieceClass(p));
    }
    uint8_t black[40], white[40];
    if (p == WHITE_PAWN) {
        const int blacks = CountRealEntries(black, node.ListBlackPiecesAttackingSquare(tf, tr, black));
        if (blacks) {
            const int whites = CountRealEntries(white, node.ListWhitePiecesAttackingSquareExt(tf, tr, white));
            if (whites == 0)
                return finish(1);
            if (whites == 1 && blacks >= 2 && CheapestValue(node, black, blacks) == 1)
                return finish(1);
        }
        if (tr == 3 && node.m_lastMove.m_from == t - 16) {
            const int passed = t - 8;
            if (tf > 0 && IsBlackPawnCode(node.m_squares[t - 1]) && BlackPawnMayTake(node, t - 1, passed, t) &&
                !IsSquareAttackedByWhite(node, passed & 7, passed >> 3))
                return finish(1);
            if (tf < 7 && IsBlackPawnCode(node.m_squares[t + 1])) {
                if (!BlackPawnMayTake(node, t + 1, passed, t))
                    return byDefault();
                if (!IsSquareAttackedByWhite(node, passed & 7, passed >> 3))
                    return finish(1);
            }
        }
        return byDefault();
    }
    if (p == WHITE_QUEEN || (node.m_lastMove.m_flags & MOVE_PROMOTION_MASK)) {
        const int whiteOfficers = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
        const int blackOfficers = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
        if ((node.m_lastMove.m_flags & MOVE_PROMOTION_MASK) && ((node.m_nodeFlags & NF_BLACK_KING_NOT_HEMMED) || whiteOfficers) &&
            (whiteOfficers >= 2 || node.m_nWhitePawns) && blackOfficers == 1) {
            const int m = node.ListBlackPiecesAttackingSquareExt(tf, tr, black);
            const int attackers = CountRealEntries(black, m);
            if (attackers) {
                const int retakers = attackers == 1 ? node.ListWhitePiecesAbleToCapture(tf, tr, white)
                                                    : node.ListWhitePiecesAttackingSquareDirect(tf, tr, white);
                if (retakers == 0)
                    return 9;
            }
            return byDefault();
        }
        if (BlackPawnTakes(node, t) || node.CanBlackKnightCaptureOn(tf, tr) || node.CanBlackBishopCaptureOn(tf, tr))
            return 9;
        if (node.CanBlackRookCaptureOn(tf, tr))
            return IsSquareAttackedByWhite(node, tf, tr) ? finish(4) : 9;
        if (node.CanBlackQueenCaptureOn(tf, tr)) {
            uint8_t defender[2];
            if (!node.FindWhiteAttackerIncludingKingMarkPinned(tf, tr, defender))
                return 9;
            if (node.m_squares[defender[0] & 63] == WHITE_QUEEN &&
                CountRealEntries(black, node.ListBlackPiecesAttackingSquareExt(tf, tr, black)) >= 2)
                return 9;
        }
        return SquareDistance(bk, t) == 1 && !IsSquareAttackedByWhite(node, tf, tr) ? 9 : 0;
    }
    if (p == WHITE_ROOK) {
        if (BlackPawnTakes(node, t))
            return finish(5);
        if (node.CanBlackKnightCaptureOn(tf, tr) || node.CanBlackBishopCaptureOn(tf, tr))
            return finish(2);
        const int n = node.ListBlackPiecesAbleToCapture(tf, tr, black);
        bool bWon = n >= 2 && !IsSquareAttackedByWhite(node, tf, tr);
        if (n == 1) {
            board_scratch::TLiftedMan lifted(node, black[0] & 63);
            bWon = !IsSquareCoveredByWhite(node, tf, tr);
        }
        if (bWon)
            return finish(5 - ValueLeftHangingByKingCapture(node, tf, tr));
        return byDefault();
    }
    if (BlackPawnTakes(node, t))
        return finish(3);
    const int m = node.ListBlackPiecesAttackingSquareExt(tf, tr, black);
    if (CountRealEntries(black, m) == 0)
        return byDefault();
    const int n = GetWhitePiecesReachingSquare(node, tf, tr, white);
    if (n == 0)
        return finish(3);
    TCaptureExchange exchange{node.m_squares, {}, 0, {}, 0};
    for (int i = 0; i < n && exchange.m_nAttackers < 35; ++i)
        exchange.m_attackers[exchange.m_nAttackers++] = white[i];
    for (int i = 0; i < m && exchange.m_nDefenders < 35; ++i)
        exchange.m_defenders[exchange.m_nDefenders++] = black[i];
    const int s = exchange.TakeCheapestDefender();
    if (s <= 0)
        return finish(0);
    const int v = PieceValueOf(p);
    const int w = exchange.EvaluateCapture(static_cast<int8_t>(s));
    const int g = std::max(0, v - w);
    if (g == 0 && w == v && bExchangeFlag)
        return finish(v - 1);
    return finish(g);
}
