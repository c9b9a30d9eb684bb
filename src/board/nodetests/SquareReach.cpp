#include "board/movegen/BoardScratch.h"
#include "board/node/KingNeighbours.h"

using board_scratch::RemoveMan;
using board_scratch::TLiftedMan;
using board_scratch::TSavedNode;
using board_scratch::TSquareOverride;

namespace {

// How a man's step onto the target is read.  Takes: what captures on it
// (pawns diagonally), so that an empty square reads as one the side guards,
// as the callers asking whether a man arriving there could be taken expect.
// Moves: what can go there, a quiet move onto an empty square (pawns
// straight ahead) or a capture onto an occupied one.
enum class TManStep { Takes, Moves };

// Whether the side can occupy t by a legal move as the node stands: a king
// step onto a square the other side does not cover (king lifted), a man
// reaching it without leaving a pin, or an en-passant capture of a pawn that
// has just made its double step there; in check from elsewhere only the
// king step.
template <bool kWhite, TManStep kStep = TManStep::Takes>
bool CanOccupy(TChessboard& b, int t)
{
    constexpr TPieceCode ownPawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    constexpr TPieceCode enemyPawn = kWhite ? BLACK_PAWN : WHITE_PAWN;
    constexpr int forward = kWhite ? 8 : -8;
    const int f = t & 7, r = t >> 3;
    const int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    const int distance = SquareDistance(king, t);
    auto kingStep = [&] {
        if (distance > 1)
            return false;
        TSquareOverride lifted(b, king, EMPTY);
        return kWhite ? !b.IsSquareAttackedByBlack(f, r) : !b.IsSquareCoveredByWhite(f, r);
    };
    const int checker = kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker;
    if (checker >= 0 && checker != t)
        return distance == 1 && kingStep();
    if (kingStep())
        return true;
    if constexpr (kWhite) {
        if (kStep == TManStep::Moves && b.m_squares[t] == EMPTY) {
            TAttackerSquare movers[32];
            if (b.ListWhitePiecesReachingEmptySquare(f, r, movers))
                return true;
        } else {
            uint8_t found[32];
            if (b.ListWhitePiecesAttackingSquareDirect(f, r, found))
                return true;
        }
    } else {
        uint8_t found;
        if (b.FindBlackPieceReachingSquare(f, r, &found))
            return true;
    }
    if (b.m_squares[t] != enemyPawn || r != (kWhite ? 4 : 3) || b.IsWhiteToMove() != kWhite ||
        !b.IsLastMoveFromTo(t + 2 * forward, t))
        return false;
    for (int side : {-1, 1}) {
        int s = t + side;
        if (f + side < 0 || f + side > 7 || b.m_squares[s] != ownPawn)
            continue;
        const TMove capture = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(t + forward));
        if (!(kWhite ? b.IsWhiteEnPassantIllegal(capture) : b.IsBlackEnPassantIllegal(capture)))
            return true;
    }
    return false;
}

} // namespace

bool TChessboard::IsBlackMoveLegal(int file, int rank, int lifted)
{
    TLiftedMan man(*this, lifted);
    return CanOccupy<false>(*this, file + 8 * rank);
}

bool TChessboard::ScoreBlackKingMobility(int file, int rank, int lifted)
{
    TLiftedMan man(*this, lifted);
    return CanOccupy<true>(*this, file + 8 * rank);
}

bool TChessboard::CanBlackReachSquareAfterWhiteMove(int target, const TMove& move)
{
    TSavedNode saved(*this);
    int from = move.m_from, to = move.m_to;
    TPieceCode piece = m_squares[from];
    bool enPassant = piece == WHITE_PAWN && ((from ^ to) & 7) && m_squares[to] == EMPTY;
    int kind = move.m_flags & MOVE_PROMOTION_MASK;
    RemoveMan(*this, to);
    if (kind)
        m_squares[from] = EMPTY; // the counters follow the promotion below
    else
        RemoveMan(*this, from);
    if (piece == WHITE_KING && (from - to == 2 || to - from == 2)) {
        int corner = (to & 7) == 6 ? from + 3 : from - 4;
        int rookTo = (to & 7) == 6 ? from + 1 : from - 1;
        TPieceCode rook = m_squares[corner];
        RemoveMan(*this, corner);
        SetSquare(static_cast<uint8_t>(rookTo), rook);
    }
    if (enPassant)
        RemoveMan(*this, (to & 7) + (from & ~7));
    if (kind) {
        // A third piece of a kind or a second queen ends the tracking, which
        // SetSquare would not do.
        m_squares[to] = static_cast<TPieceCode>(COLOR_WHITE | kind);
        UpdatePieceCountsForPromotion(move);
    } else {
        SetSquare(static_cast<uint8_t>(to), piece);
    }

    uint8_t checkers[32];
    int bk = BlackKingSquare();
    int n = ListWhitePiecesAttackingSquareExceptKing(bk & 7, bk >> 3, checkers);
    m_blackKingChecker = static_cast<int8_t>(n == 0 ? NO_CHECK : n == 1 ? (checkers[0] & 63) : DOUBLE_CHECK);
    return CanOccupy<false>(*this, target);
}

bool TChessboard::CanWhiteReachSquareAfterMove(int target, const TMove& move)
{
    TSavedNode saved(*this);
    TPieceCode piece = m_squares[move.m_from];
    RemoveMan(*this, move.m_to);
    RemoveMan(*this, move.m_from);
    SetSquare(move.m_to, piece);
    return CanOccupy<true, TManStep::Moves>(*this, target);
}

bool TChessboard::CanBlackCaptureSingleWhiteMajorPiece()
{
    if (m_nWhiteQueens + m_nWhiteRooks != 1)
        return false;
    int s = -1;
    if (m_bWhitePieceSquaresValid) {
        s = m_nWhiteQueens ? m_whiteQueenSquare : m_whiteRookSquares[0];
    } else {
        for (int i = 0; i < 64 && s < 0; ++i)
            if (m_squares[i] == WHITE_QUEEN || m_squares[i] == WHITE_ROOK)
                s = i;
    }
    return s >= 0 && CanOccupy<false>(*this, s);
}

bool TChessboard::CanWhiteWinPieceNextToBlackKing()
{
    const int wk = WhiteKingSquare();
    return king_neighbours::AnyNeighbour(m_blackKingFile, m_blackKingRank, [&](int f, int r) {
        const int s = f + 8 * r;
        if (m_squares[s] <= 0x83) // black bishops, rooks, queens, knights and marked codes pass
            return false;
        const int distance = SquareDistance(wk, s);
        auto kingTakes = [&] {
            TSquareOverride lifted(*this, wk, EMPTY);
            return !IsSquareAttackedByBlack(f, r);
        };
        bool takes;
        uint8_t list[32];
        if (m_whiteKingChecker < 0 || m_whiteKingChecker == s)
            takes = (distance <= 1 && kingTakes()) || ListWhitePiecesAttackingSquareDirect(f, r, list) > 0;
        else
            takes = distance == 1 && kingTakes();
        if (!takes)
            return false;
        uint8_t defender;
        if (FindBlackPieceReachingSquare(f, r, &defender))
            return false;
        return GetWhitePiecesReachingSquare(f, r, list) == 1;
    });
}
