#include <cstdlib>

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/NodeStack.h"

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
    return !b.IsSquareAttackedByWhite(b.m_blackKingFile, b.m_blackKingRank);
}

} // namespace

bool TChessboard::DoesLastMoveHangPiece()
{
    const int t = m_lastMove.m_to, tf = t & 7, tr = t >> 3;
    uint8_t list[40];
    if (IsWhiteToMove()) {
        if (m_squares[t] == BLACK_KING || WasCapture(*this))
            return false;
        // Double check: only the white king can take, when it stands next to the man.
        if (m_whiteKingChecker == DOUBLE_CHECK)
            return SquareDistance(WhiteKingSquare(), t) == 1 && !IsSquareAttackedByBlack(tf, tr);
        if (m_whiteKingChecker != NO_CHECK && m_whiteKingChecker != t) {
            const int c = m_whiteKingChecker;
            const int n = ListWhitePiecesAttackingSquareDirect(c & 7, c >> 3, list);
            if (n == 0)
                return false;
            return n == 1 ? !FindBlackAttackerIncludingKing(c & 7, c >> 3, list) : !FindBlackPieceAttackingSquare(c & 7, c >> 3, list);
        }
        int first = -1;
        const int attackers = CountRealEntries(list, ListWhitePiecesAttackingSquareExt(tf, tr, list), &first);
        if (attackers == 0)
            return false;
        if (attackers == 1 && first == WhiteKingSquare())
            return !FindBlackPieceCoveringSquare(tf, tr, list);
        int defender = -1;
        const int defenders = CountRealEntries(list, CollectBlackPiecesCoveringSquare(tf, tr, list), &defender);
        return defenders == 0 || (defenders == 1 && defender == BlackKingSquare());
    }
    if (m_squares[t] == WHITE_KING || WasCapture(*this) || IsSquareAttackedByWhite(tf, tr))
        return false;
    return IsSquareAttackedByBlack(tf, tr);
}

bool TChessboard::CanBlackWinLastMovedPiece()
{
    const int t = m_lastMove.m_to, tf = t & 7, tr = t >> 3;
    if (WasCapture(*this))
        return false;
    // En passant after a double step.
    if (m_squares[t] == WHITE_PAWN && tr == 3 && m_lastMove.m_from == t - 16 && m_nBlackPawns) {
        const int passed = t - 8;
        bool bPossible = false;
        for (int side : {-1, 1})
            if (!bPossible && tf + side >= 0 && tf + side < 8 && m_squares[t + side] == BLACK_PAWN)
                bPossible = BlackPawnMayTake(*this, t + side, passed, t);
        if (bPossible && !CanWhitePawnCaptureOn(tf, 2) &&
            (!IsSquareAttackedByWhite(tf, 2) ||
             (tf > 0 && tf < 7 && m_squares[t - 1] == BLACK_PAWN && m_squares[t + 1] == BLACK_PAWN)))
            return true;
    }
    if (SquareDistance(BlackKingSquare(), t) != 1 && !IsSquareAttackedByBlackExceptKing(tf, tr))
        return false;
    uint8_t defender[2], black[40];
    const bool bDefended = FindWhitePieceAttackingSquare(tf, tr, defender);
    const bool bKingNear = SquareDistance(WhiteKingSquare(), t) == 1;
    const int attackers = CountRealEntries(black, ListBlackPiecesAttackingSquare(tf, tr, black));
    if (!bDefended)
        return !bKingNear || attackers >= 2;
    if (!bKingNear)
        return attackers >= 2 && CheapestValue(*this, black, attackers) <= PieceValueOf(m_squares[defender[0] & 63]);
    return false;
}

bool TChessboard::CanWhiteTakeLastMovedPiece()
{
    const int t = m_lastMove.m_to, tf = t & 7, tr = t >> 3;
    if (CanWhitePawnCaptureOn(tf, tr))
        return true;
    uint8_t white[40], black[40];
    const int n = GetWhitePiecesReachingSquare(tf, tr, white);
    if (n == 0)
        return false;
    const int cheapest = CheapestValue(*this, white, n);
    if (cheapest >= 0 && cheapest < 9)
        return true;
    const int m = ListBlackPiecesAttackingSquareExt(tf, tr, black);
    if (CountRealEntries(black, m) == 0)
        return true;
    const int blackCheapest = CheapestValue(*this, black, m);
    if (blackCheapest < 0)
        return cheapest < 10;
    if (blackCheapest < 10)
        return false;
    return CountRealEntries(white, n) > CountRealEntries(black, m);
}

uint8_t TChessboard::CanBlackWinLoneMajorPiece()
{
    int square = -1;
    uint8_t value = 0;
    if (m_nWhiteQueens == 1) {
        square = m_bWhitePieceSquaresValid ? m_whiteQueenSquare : -1;
        value = 9;
    } else if (m_nWhiteQueens + m_nWhiteRooks == 1) {
        square = m_bWhitePieceSquaresValid ? m_whiteRookSquares[0] : -1;
        value = 5;
    } else {
        return 0;
    }
    if (square < 0) {
        const TPieceCode code = value == 9 ? WHITE_QUEEN : WHITE_ROOK;
        for (int s = 0; s < 64 && square < 0; ++s)
            if (m_squares[s] == code)
                square = s;
        if (square < 0)
            return 0;
    }
    if (square == m_lastMove.m_to || (m_blackKingChecker != NO_CHECK && m_blackKingChecker != square))
        return 0;
    const int f = square & 7, r = square >> 3;
    bool bWon = false;
    if (m_nBlackPawns && r < 6)
        for (int side : {-1, 1})
            if (!bWon && f + side >= 0 && f + side < 8 && m_squares[square + 8 + side] == BLACK_PAWN)
                bWon = BlackPawnMayTake(*this, square + 8 + side, square);
    uint8_t found[2];
    if (!bWon)
        bWon = FindBlackAttackerIncludingKing(f, r, found) && !IsSquareAttackedByWhite(f, r);
    if (!bWon)
        return 0;
    if (m_pContext)
        m_pContext->Fields().m_sqThreatened = static_cast<uint8_t>(square);
    return value;
}
