#pragma once
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/movegen/KingMoves.h"
#include "board/movegen/AttackTests.h"

// Steps the move makers share: the full White maker, its quick twin and the
// Black maker.  Inline, as they run for every move made.  kWhite is the side
// that moved.
namespace move_maker {

using namespace geometry;

// Collects the checkers of a king: NO_CHECK, one square, or DOUBLE_CHECK.
struct TCheckers {
    int m_value = NO_CHECK;
    void Add(int s) { m_value = m_value == NO_CHECK ? s : (m_value == s ? s : DOUBLE_CHECK); }
};

// The makers read the occupied squares once, before their first store to the
// squares: the board was just copied whole, and a wide read after their
// single-byte stores would wait for those to reach the cache.  The set then
// follows the men, and every test after the move is given it rather than
// reading the squares back.  This is that set once a man went from -> to.
inline uint64_t OccupiedAfterStep(uint64_t occupied, int from, int to)
{
    return (occupied & ~(uint64_t{1} << from)) | (uint64_t{1} << to);
}

// The move's four bytes with the en-passant byte in place of the score, as one word.
inline TMove WithEnPassantByte(const TMove& move, bool enPassant)
{
    return TMove::FromWord((move.AsWord() & 0x00FFFFFFu) | (enPassant ? 0x01000000u : 0u));
}

// The line from the mover's king through the vacated square now ends on an
// enemy slider that moves along it.  `arrived` is the mover's target when
// `sq` is the board before the move, where that square still shows what it
// held (-1 when `sq` is the board after it).
template <bool kWhite>
inline bool ExposesKing(const TPieceCode* sq, uint64_t occupied, int king, int vacated, bool anyStraight, bool anyDiagonal,
                        int arrived = -1)
{
    constexpr TPieceCode enemy = kWhite ? COLOR_BLACK : COLOR_WHITE;
    int d = g_Direction[king][vacated];
    if (d == DIR_NONE)
        return false;
    bool diag = IsDiagonal(d);
    if (diag ? !anyDiagonal : !anyStraight)
        return false;
    int p = FirstOnRay(occupied, king, d);
    TPieceCode pattern = static_cast<TPieceCode>(enemy | (diag ? KIND_BISHOP : KIND_ROOK));
    return p >= 0 && p != arrived && (sq[p] & pattern) == pattern;
}

// The king on `king` is uncovered through `from` or through the en-passant
// pawn's square `vacated` (-1 none), given the enemy's straight and diagonal
// slider counts; see ExposesKing for `arrived`.
template <bool kWhite>
inline bool UncoversKingWith(const TPieceCode* sq, uint64_t occupied, int king, int from, int vacated, int straightSliders,
                             int diagonalSliders, int arrived = -1)
{
    if (g_Direction[king][from] == DIR_NONE && (vacated < 0 || g_Direction[king][vacated] == DIR_NONE))
        return false;
    const bool straight = straightSliders > 0, diagonal = diagonalSliders > 0;
    if (!(straight || diagonal))
        return false;
    if (vacated >= 0 && ExposesKing<kWhite>(sq, occupied, king, vacated, straight, diagonal, arrived))
        return true;
    return ExposesKing<kWhite>(sq, occupied, king, from, straight, diagonal, arrived);
}

// A move made out of no check uncovered the mover's king: through the
// from-square, or through the en-passant pawn's square `vacated` (-1 none).
template <bool kWhite>
inline bool UncoversOwnKing(const TChessboard& b, uint64_t occupied, int from, int vacated)
{
    const int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    return UncoversKingWith<kWhite>(b.m_squares, occupied, king, from, vacated,
                                    kWhite ? b.m_nBlackRooks + b.m_nBlackQueens : b.m_nWhiteRooks + b.m_nWhiteQueens,
                                    kWhite ? b.m_nBlackBishops + b.m_nBlackQueens : b.m_nWhiteBishops + b.m_nWhiteQueens);
}

// The search's Black maker, asked to test legality, refuses this move of a
// man other than the king out of no check because it takes the white king
// or uncovers the black king: read on the board before the move, so that
// such a reply costs neither the copy into the child nor the make.  The
// maker takes the same way to its refusal and on it changes nothing but the
// child and the write-only capture log.  False for every other move, among
// them the promotions: the maker clears the search's promotion-capture mark
// before it tests them.  `occupied` holds the board's occupied squares, or 0
// to have them read here when a move needs them (and kept for the next).
// How the first tests of a Black move read before the move decide it: it
// takes the white king (refused), it is left to the maker (a king move, and
// a pass, which stands on the king's square; a move out of check; a
// promotion), or it is a man's move that only the lines through the black
// king can refuse.
enum class TUnmadeBlackMove { Refused, ToMaker, ManMove };

[[gnu::always_inline]] inline TUnmadeBlackMove ClassifyUnmadeBlackMove(const TChessboard& b, const TMove& move)
{
    const TPieceCode* sq = b.m_squares;
    if (sq[move.m_to] == WHITE_KING)
        return TUnmadeBlackMove::Refused;
    if ((sq[move.m_from] & KIND_MASK) == KIND_KING || b.m_blackKingChecker >= 0 || (move.m_flags & MOVE_PROMOTION_MASK))
        return TUnmadeBlackMove::ToMaker;
    return TUnmadeBlackMove::ManMove;
}

// White's straight and diagonal slider counts as the maker's capture
// bookkeeping leaves them once `captured` is taken.
struct TWhiteSliderCounts {
    int straight, diagonal;
};

[[gnu::always_inline]] inline TWhiteSliderCounts WhiteSlidersAfterCapture(const TChessboard& b, TPieceCode captured)
{
    int rooks = b.m_nWhiteRooks, bishops = b.m_nWhiteBishops, queens = b.m_nWhiteQueens;
    if (captured == WHITE_ROOK)
        --rooks;
    else if (captured == WHITE_BISHOP)
        --bishops;
    else if (captured == WHITE_QUEEN)
        --queens;
    return {rooks + queens, bishops + queens};
}

inline bool IsBlackMoveRefusedUnmade(const TChessboard& b, const TMove& move, uint64_t& occupied)
{
    const TUnmadeBlackMove opening = ClassifyUnmadeBlackMove(b, move);
    if (opening != TUnmadeBlackMove::ManMove)
        return opening == TUnmadeBlackMove::Refused;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode* sq = b.m_squares;
    TPieceCode captured = sq[to];
    const int kind = sq[from] & KIND_MASK;
    const int king = b.BlackKingSquare();
    int vacated = -1;
    if (kind == KIND_PAWN && ((from ^ to) & 7) != 0 && captured == EMPTY) {
        vacated = to + 8;
        captured = sq[vacated];
    }
    // Most men stand off every line through the king.
    if (g_Direction[king][from] == DIR_NONE && (vacated < 0 || g_Direction[king][vacated] == DIR_NONE))
        return false;
    if (!occupied)
        occupied = OccupiedSquares(sq);
    uint64_t after = vacated >= 0 ? occupied & ~(uint64_t{1} << vacated) : occupied;
    after = OccupiedAfterStep(after, from, to);
    const TWhiteSliderCounts sliders = WhiteSlidersAfterCapture(b, captured);
    return UncoversKingWith<false>(sq, after, king, from, vacated, sliders.straight, sliders.diagonal, to);
}

// IsBlackMoveRefusedUnmade for the replies of one Black node, which come man
// by man: the line of a man's pin is found once for all its moves.  A move
// of a pinned man is refused unless it lands between the king and the
// pinner or on the pinner, or takes the last white slider of the pin's kind;
// en-passant captures, which open two squares, are told one by one.
class TBlackRefusalTest {
public:
    explicit TBlackRefusalTest(const TChessboard& b) : m_board(b) {}

    [[gnu::always_inline]] bool Refuses(const TMove& move)
    {
        const TUnmadeBlackMove opening = ClassifyUnmadeBlackMove(m_board, move);
        if (opening != TUnmadeBlackMove::ManMove)
            return opening == TUnmadeBlackMove::Refused;
        const int from = move.m_from, to = move.m_to;
        const TPieceCode* sq = m_board.m_squares;
        const TPieceCode captured = sq[to];
        if ((sq[from] & KIND_MASK) == KIND_PAWN && ((from ^ to) & 7) != 0 && captured == EMPTY)
            return IsBlackMoveRefusedUnmade(m_board, move, m_occupied);
        if (from != m_from)
            FindPin(from);
        if (!m_pinKind || (m_keptSquares >> to) & 1)
            return false;
        const TWhiteSliderCounts sliders = WhiteSlidersAfterCapture(m_board, captured);
        return (m_pinKind == KIND_BISHOP ? sliders.diagonal : sliders.straight) > 0;
    }

    // The board's occupied squares once a test read them, else 0.
    uint64_t KnownOccupied() const { return m_occupied; }

    // The black man on `from` is pinned to its king along a line it cannot
    // move on, a knight on any line, a bishop on a rank or file, a rook on a
    // diagonal: every move of it is refused, and its moves need not be
    // generated at all.  Pawns and queens are never passed over here.  Only
    // out of check, and not where Black may pass: the pass follows each of
    // the man-by-man batches.  The pin found is kept for the man's moves.
    [[gnu::always_inline]] bool IsFrozenByPin(int from)
    {
        const TPieceCode code = m_board.m_squares[from];
        if ((code & ~TPieceCode{KIND_BISHOP | KIND_ROOK | KIND_KNIGHT}) != COLOR_BLACK || code == BLACK_QUEEN)
            return false;
        const int d = g_Direction[m_board.BlackKingSquare()][from];
        if (d == DIR_NONE || (code & SliderBit(d)) || m_board.m_blackKingChecker >= 0 || (m_board.m_moveFlags & MF_ONE_COLOR_MASK))
            return false;
        if (from != m_from)
            FindPin(from);
        return m_pinKind != 0;
    }

private:
    // The pin of the man on `from`: m_pinKind the slider bit of the white
    // man behind it on its line from the king (0 for none), m_keptSquares
    // the squares from the king's neighbour to that man.
    [[gnu::noinline]] void FindPin(int from)
    {
        m_from = from;
        m_pinKind = 0;
        const int king = m_board.BlackKingSquare();
        const int d = g_Direction[king][from];
        if (d == DIR_NONE)
            return;
        if (!m_occupied)
            m_occupied = OccupiedSquares(m_board.m_squares);
        const int p = FirstOnRay(m_occupied & ~(uint64_t{1} << from), king, d);
        const TPieceCode pattern = static_cast<TPieceCode>(COLOR_WHITE | SliderBit(d));
        if (p < 0 || (m_board.m_squares[p] & pattern) != pattern)
            return;
        m_pinKind = SliderBit(d);
        m_keptSquares = g_RayMask[king][d] ^ g_RayMask[p][d];
    }

    const TChessboard& m_board;
    uint64_t m_occupied = 0; // read when a man first needs it
    uint64_t m_keptSquares = 0;
    int m_from = -1;
    uint8_t m_pinKind = 0;
};

// Adds the mover's slider that the move uncovers on the enemy king on `k`
// along direction d (DIR_NONE for none); the man now on `to` is never the
// one uncovered.  A function of plain values rather than a lambda over the
// maker's locals: an out-of-line copy of such a lambda made every make spill
// those locals to the stack.
template <bool kWhite>
[[gnu::always_inline]] inline void AddDiscoveredChecker(const TChessboard& b, uint64_t occupied, int k, int to, int d, TCheckers& checkers)
{
    constexpr TPieceCode own = kWhite ? COLOR_WHITE : COLOR_BLACK;
    if (d == DIR_NONE)
        return;
    const bool diagonal = IsDiagonal(d);
    if (!(diagonal ? (kWhite ? b.m_nWhiteBishops + b.m_nWhiteQueens > 0 : b.m_nBlackBishops + b.m_nBlackQueens > 0)
                   : (kWhite ? b.m_nWhiteRooks + b.m_nWhiteQueens > 0 : b.m_nBlackRooks + b.m_nBlackQueens > 0)))
        return;
    const int p = FirstOnRay(occupied, k, d);
    const TPieceCode pattern = static_cast<TPieceCode>(own | (diagonal ? KIND_BISHOP : KIND_ROOK));
    if (p >= 0 && p != to && (b.m_squares[p] & pattern) == pattern)
        checkers.Add(p);
}

// The checker of the enemy king once the move from -> to stands on the board
// (`occupied` its occupied squares): the man on `to` (`now`, which the maker
// put there and need not read back), a castling rook on rookTo, and the
// sliders uncovered through the en-passant pawn's square `vacated` and
// through `from` (-1: no such square).
template <bool kWhite>
[[gnu::always_inline]] inline int KingCheckerAfterMove(const TChessboard& b, uint64_t occupied, int from, int to, TPieceCode now, int vacated,
                                                       int rookTo)
{
    TCheckers checkers;
    const int k = kWhite ? b.BlackKingSquare() : b.WhiteKingSquare();
    switch (now & KIND_MASK) {
    case KIND_PAWN:
        if (kWhite ? (k == to + 7 && (to & 7) != 0) || (k == to + 9 && (to & 7) != 7)
                   : (k == to - 9 && (to & 7) != 0) || (k == to - 7 && (to & 7) != 7))
            checkers.Add(to);
        break;
    case KIND_KNIGHT:
        if (IsKnightJump(to, k))
            checkers.Add(to);
        break;
    case KIND_KING:
        if (rookTo >= 0) {
            const int dRook = g_Direction[rookTo][k];
            if (dRook != DIR_NONE && !IsDiagonal(dRook) && !(occupied & SquaresBetween(rookTo, k, dRook)))
                checkers.Add(rookTo);
        }
        break;
    default: {
        const int dTo = g_Direction[to][k];
        if (dTo != DIR_NONE && (now & SliderBit(dTo)) && !(occupied & SquaresBetween(to, k, dTo)))
            checkers.Add(to);
        break;
    }
    }
    if (vacated >= 0)
        AddDiscoveredChecker<kWhite>(b, occupied, k, to, g_Direction[k][vacated], checkers);
    AddDiscoveredChecker<kWhite>(b, occupied, k, to, g_Direction[k][from], checkers);
    return checkers.m_value;
}

// White's man, or the piece its pawn promotes to, stands on the target and
// the from-square is empty.  A promotion updates the counters and the flags
// it bears on (the search's flags, which a register move leaves alone).
template <TMoveRules kRules = MOVE_RULES_SEARCH>
inline void PutWhiteMan(TChessboard& b, const TMove& move, TPieceCode piece)
{
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    if (promotion) {
        b.m_squares[move.m_to] = static_cast<TPieceCode>(COLOR_WHITE | promotion);
        b.UpdatePieceCountsForPromotion(move);
        if constexpr (kRules != MOVE_RULES_GLOBAL_REGISTER) {
            if (promotion == KIND_QUEEN)
                b.m_kingFlags |= KF_WHITE_PROMOTED_QUEEN;
            if (promotion == KIND_QUEEN || promotion == KIND_ROOK)
                b.m_nodeFlags &= static_cast<uint16_t>(~NF_BLACK_KING_NOT_HEMMED);
            else if ((b.m_nodeFlags & NF_BLACK_KING_NOT_HEMMED) && !HasBlackKingFewOwnNeighboursInPawnEnding(b))
                b.m_nodeFlags &= static_cast<uint16_t>(~NF_BLACK_KING_NOT_HEMMED);
        }
    } else {
        b.m_squares[move.m_to] = piece;
    }
    b.m_squares[move.m_from] = EMPTY;
}

// A castling rook may leave `corner`: before the move the corner held what
// it held on the board the search started from, and no move of the line
// ended on it.
inline bool IsCastlingCornerUntouched(const TChessboard& b, int corner)
{
    const TChessboard* before = b.m_pParent ? b.m_pParent : &b;
    if (before->m_squares[corner] != GetCastlingRootBoard(b)->m_squares[corner])
        return false;
    const auto c = static_cast<uint8_t>(corner);
    return !(b.m_pParent && LineMovesEndingOn(*b.m_pParent, c, c, c));
}

// The White king's move, after PutWhiteMan.  A castling also brings its rook
// over (rookTo its new square, else -1).  False when the castling is not
// available (the rook's corner differs from the root board or a move of the
// line ended on it), SH_SINGLEQUEENMATE holds the king on its square (a
// search move only), or the target is attacked.  `occupied`, the set with the
// king moved, follows the rook.
template <TMoveRules kRules = MOVE_RULES_SEARCH>
inline bool MoveWhiteKing(TChessboard& b, int from, int to, int& rookTo, uint64_t& occupied)
{
    TPieceCode* sq = b.m_squares;
    rookTo = -1;
    if (from == 4 && (to == 6 || to == 2)) {
        int corner = to == 6 ? 7 : 0;
        if (!IsCastlingCornerUntouched(b, corner))
            return false;
        rookTo = to == 6 ? 5 : 3;
        sq[rookTo] = sq[corner];
        sq[corner] = EMPTY;
        occupied = OccupiedAfterStep(occupied, corner, rookTo);
        if (b.m_whiteRookSquares[0] == corner)
            b.m_whiteRookSquares[0] = static_cast<uint8_t>(rookTo);
        else
            b.m_whiteRookSquares[1] = static_cast<uint8_t>(rookTo);
    }
    if constexpr (kRules == MOVE_RULES_SEARCH) {
        if ((b.m_specialHeuristics & SH_SINGLEQUEENMATE) && b.m_pContext) [[unlikely]] {
            if (b.m_pContext->Fields().m_SingleQueenForbiddenSquares.Holds(from))
                return false;
        }
    }
    if (IsSquareAttackedByBlack(b, to & 7, to >> 3, occupied))
        return false;
    b.m_whiteKingFile = static_cast<int8_t>(to & 7);
    b.m_whiteKingRank = static_cast<int8_t>(to >> 3);
    return true;
}

// The tracked square of a moved White bishop, rook, knight or queen follows it.
inline void FollowTrackedWhitePiece(TChessboard& b, int kind, int from, int to)
{
    if (!b.m_bWhitePieceSquaresValid)
        return;
    uint8_t* slots = kind == KIND_BISHOP ? b.m_whiteBishopSquares
                     : kind == KIND_ROOK ? b.m_whiteRookSquares
                     : kind == KIND_KNIGHT ? b.m_whiteKnightSquares
                                           : nullptr;
    if (slots)
        slots[slots[0] == from ? 0 : 1] = static_cast<uint8_t>(to);
    else if (kind == KIND_QUEEN)
        b.m_whiteQueenSquare = static_cast<uint8_t>(to);
}

// What MoveWhiteMen leaves for the rest of a White maker.
struct TWhiteMenMoved {
    TMove m_made;            // the move with its en-passant byte
    TPieceCode m_captured;   // the man taken, EMPTY for none
    int m_captureSquare;     // where it stood
    int m_vacated;           // the en-passant pawn's square, -1 for none
    int m_rookTo;            // a castling rook's new square, -1 for none
    uint64_t m_occupied;     // the occupied squares once the move stands
};

// The first half of both White makers, after the one-colour rules: the men
// move (a castling rook with its king, a pawn taken en passant leaves) and
// White's king may not be left attacked.  `move` gets its en-passant byte.
// `occupied` holds the board's occupied squares before the move, or 0 to
// have them read here.  False refuses the move.  kRules: see PutWhiteMan and
// MoveWhiteKing.
template <TMoveRules kRules = MOVE_RULES_SEARCH>
[[gnu::always_inline]] inline bool MoveWhiteMen(TChessboard& b, TMove& move, TWhiteMenMoved& done, uint64_t occupied = 0)
{
    TPieceCode* sq = b.m_squares;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode piece = sq[from];
    const int kind = piece & KIND_MASK;
    done.m_captured = sq[to];
    done.m_captureSquare = to;
    done.m_vacated = -1;
    done.m_rookTo = -1;
    // A king is never taken; such a move only arises in a broken position.
    if (done.m_captured == BLACK_KING) [[unlikely]]
        return false;
    // Read before the first store; it follows the men.
    done.m_occupied = OccupiedAfterStep(occupied ? occupied : OccupiedSquares(sq), from, to);

    const bool enPassant = kind == KIND_PAWN && ((from ^ to) & 7) != 0 && done.m_captured == EMPTY;
    // The move is written back whole, not byte by byte, so that reading it
    // again does not wait for a partial store.
    done.m_made = WithEnPassantByte(move, enPassant);
    move = done.m_made;
    PutWhiteMan<kRules>(b, done.m_made, piece);

    if (kind == KIND_KING) {
        if (!MoveWhiteKing<kRules>(b, from, to, done.m_rookTo, done.m_occupied))
            return false;
    } else {
        if (enPassant) {
            done.m_captureSquare = done.m_vacated = to - 8;
            done.m_captured = sq[done.m_vacated];
            sq[done.m_vacated] = EMPTY;
            done.m_occupied &= ~(uint64_t{1} << done.m_vacated);
        } else if (kind != KIND_PAWN) {
            FollowTrackedWhitePiece(b, kind, from, to);
        }
        if (b.m_whiteKingChecker >= 0) {
            if (IsSquareAttackedByBlack(b, b.m_whiteKingFile, b.m_whiteKingRank, done.m_occupied))
                return false;
        } else if (UncoversOwnKing<true>(b, done.m_occupied, from, done.m_vacated)) {
            return false;
        }
    }
    return true;
}

// The side kWhite took `captured` on captureSquare: the loser's counter
// drops (a marked pawn is not counted) and the first three captures of the
// line are logged.
template <bool kWhite>
inline void CountCapture(TChessboard& b, TPieceCode captured, int captureSquare)
{
    switch (captured) {
    case kWhite ? BLACK_PAWN : WHITE_PAWN: --(kWhite ? b.m_nBlackPawns : b.m_nWhitePawns); break;
    case kWhite ? BLACK_BISHOP : WHITE_BISHOP: --(kWhite ? b.m_nBlackBishops : b.m_nWhiteBishops); break;
    case kWhite ? BLACK_ROOK : WHITE_ROOK: --(kWhite ? b.m_nBlackRooks : b.m_nWhiteRooks); break;
    case kWhite ? BLACK_QUEEN : WHITE_QUEEN: --(kWhite ? b.m_nBlackQueens : b.m_nWhiteQueens); break;
    case kWhite ? BLACK_KNIGHT : WHITE_KNIGHT: --(kWhite ? b.m_nBlackKnights : b.m_nWhiteKnights); break;
    default: break;
    }
    constexpr uint8_t mask = kWhite ? MF_BLACK_LOST_MASK : MF_WHITE_LOST_MASK;
    constexpr int shift = kWhite ? MF_BLACK_LOST_SHIFT : MF_WHITE_LOST_SHIFT;
    int records = (b.m_moveFlags & mask) >> shift;
    if (records < 3) {
        if (b.m_pContext) {
            TBoardSolveFields& bf = b.m_pContext->Fields();
            (kWhite ? bf.m_whiteCapturedPieces : bf.m_blackCapturedPieces)[records] = captured;
            (kWhite ? bf.m_whiteCaptureSquares : bf.m_blackCaptureSquares)[records] = static_cast<uint8_t>(captureSquare);
        }
        b.m_moveFlags = static_cast<uint8_t>(b.m_moveFlags + (1 << shift));
    }
}

// White took `captured` on captureSquare, its man now on `to`: Black's
// counters, the capture log, the count of promoted black men and the
// bare-king rule.  False when Black is left with a bare king and White's
// material cannot mate, a cut the search makes and no other maker does.  A
// register move keeps only the counters and the log.
template <TMoveRules kRules = MOVE_RULES_SEARCH>
inline bool RecordWhiteCapture(TChessboard& b, TPieceCode captured, int captureSquare, int to)
{
    CountCapture<true>(b, captured, captureSquare);
    if constexpr (kRules == MOVE_RULES_GLOBAL_REGISTER)
        return true;
    // A pawn, marked or not, never arose from a promotion.
    int promoted = b.m_kingFlags & KF_PROMOTED_BLACK_MASK;
    if ((captured & KIND_MASK) != KIND_PAWN && (promoted == 1 || promoted == 2) && b.m_pParent &&
        b.m_pParent->IsPieceTracedToBlackPawn(static_cast<uint8_t>(to)))
        b.m_kingFlags = static_cast<uint16_t>(b.m_kingFlags - 1);
    if (b.m_nBlackPawns + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens + b.m_nBlackKnights == 0) {
        // A bare black king: White needs more than bishops of one colour.
        if (kRules == MOVE_RULES_SEARCH && b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteKnights + b.m_nWhitePawns == 0 &&
            (b.m_nWhiteBishops < 2 || !AreWhiteBishopsOnDifferentColors(b)))
            return false;
        b.m_nodeFlags |= NF_BLACK_BARE_KING;
    }
    return true;
}

} // namespace move_maker
