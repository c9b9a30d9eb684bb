#include "board/BoardGeometry.h"
#include "board/Chessboard.h"
#include "board/SpecialHeuristics.h"
#include "search/SearchContext.h"

using namespace geometry;

namespace {

bool ListHolds(const uint8_t* list, int count, int square)
{
    for (int i = 0; i < count; ++i)
        if (list[i] == square)
            return true;
    return false;
}

// The line from the king through the vacated square now ends on an enemy
// slider that moves along it.
inline bool ExposesKing(const TPieceCode* sq, uint64_t occupied, int king, int vacated, TPieceCode straight, TPieceCode diagonal,
                        bool anyStraight, bool anyDiagonal)
{
    int d = g_Direction[king][vacated];
    if (d == DIR_NONE)
        return false;
    bool diag = IsDiagonal(d);
    if (diag ? !anyDiagonal : !anyStraight)
        return false;
    int p = FirstOnRay(occupied, king, d);
    TPieceCode pattern = diag ? diagonal : straight;
    return p >= 0 && (sq[p] & pattern) == pattern;
}

// Collects the checkers of a king: -1, one square, or 64 for two.
struct TCheckers {
    int m_value = NO_CHECK;
    void Add(int s) { m_value = m_value == NO_CHECK ? s : (m_value == s ? s : DOUBLE_CHECK); }
};

} // namespace

bool TChessboard::PassesOneColorRules(int from, int to, int kind)
{
    int mode = m_moveFlags & MF_ONE_COLOR_MASK;
    if (mode != 3) {
        // Mode 1: White moves onto light squares only; mode 2 onto dark ones.
        int parity = ((to & 7) + (to >> 3)) & 1;
        if (mode == 1 ? parity == 0 : parity == 1)
            return false;
        return !(kind == KIND_PAWN && to == from + 16);
    }
    if (m_shPliesLeft == m_shPliesAtRoot) {
        for (int s = 0; s < 64; ++s) {
            if (m_squares[s] == BLACK_BISHOP) {
                m_squares[s] = EMPTY;
                --m_nBlackBishops;
                break;
            }
        }
    }
    if (!m_pContext)
        return true;
    const TBoardSolveFields& bf = m_pContext->m_state.m_boardFields;
    int nTargets = bf.m_nOneColorForbiddenTargets < 23 ? bf.m_nOneColorForbiddenTargets : 23;
    int nSquares = bf.m_nOneColorForbiddenSquares < 64 ? bf.m_nOneColorForbiddenSquares : 64;
    if (ListHolds(bf.m_oneColorForbiddenTargets, nTargets, to) || ListHolds(bf.m_oneColorForbiddenSquares, nSquares, to))
        return false;
    if (m_pParent && m_pParent->m_pParent && nTargets > 0 && ListHolds(bf.m_oneColorForbiddenTargets, nTargets, m_lastMove.m_from))
        return false;
    if (kind != KIND_KING && kind != KIND_KNIGHT) {
        int d = g_Direction[from][to];
        if (d != DIR_NONE) {
            for (int s = from + kDirStep[d]; s != to; s += kDirStep[d])
                if (ListHolds(bf.m_oneColorForbiddenSquares, nSquares, s))
                    return false;
        }
    }
    return true;
}

bool TChessboard::MakeWhiteMove(TMove& move)
{
    TPieceCode* sq = m_squares;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode piece = sq[from];
    const int kind = piece & KIND_MASK;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    TPieceCode captured = sq[to];
    int captureSquare = to;

    // One-colour play.
    if (m_moveFlags & MF_ONE_COLOR_MASK) [[unlikely]] {
        if (!PassesOneColorRules(from, to, kind))
            return false;
    }
    // A king is never taken; such a move only arises in a broken position.
    if (captured == BLACK_KING) [[unlikely]]
        return false;
    // The occupied squares, read before the node changes and kept up to date below.
    uint64_t occupied = (OccupiedSquares(sq) & ~(uint64_t{1} << from)) | (uint64_t{1} << to);

    // The pieces move.
    const bool enPassant = kind == KIND_PAWN && ((from ^ to) & 7) != 0 && captured == EMPTY;
    // The move is written back whole, not byte by byte, so that reading it
    // again does not wait for a partial store.
    const TMove made = MakeMove(move.m_from, move.m_to, move.m_flags, enPassant ? 1 : 0);
    move = made;
    if (promotion) {
        sq[to] = static_cast<TPieceCode>(COLOR_WHITE | promotion);
        UpdatePieceCountsForPromotion(move);
        if (promotion == KIND_QUEEN)
            m_kingFlags |= KF_WHITE_PROMOTED_QUEEN;
        if (promotion == KIND_QUEEN || promotion == KIND_ROOK)
            m_nodeFlags &= static_cast<uint16_t>(~NF_BLACK_KING_NOT_HEMMED);
        else if ((m_nodeFlags & NF_BLACK_KING_NOT_HEMMED) && !HasBlackKingFewOwnNeighboursInPawnEnding())
            m_nodeFlags &= static_cast<uint16_t>(~NF_BLACK_KING_NOT_HEMMED);
    } else {
        sq[to] = piece;
    }
    sq[from] = EMPTY;

    // Legality by the moving piece.
    const bool inCheck = m_whiteKingChecker >= 0;
    int rookTo = -1;
    if (kind == KIND_KING) {
        if (from == 4 && (to == 6 || to == 2)) {
            // Castling: the rook's corner must be as at the start of the
            // search and untouched by the line.
            int corner = to == 6 ? 7 : 0;
            const TChessboard* before = m_pParent ? m_pParent : this;
            if (before->m_squares[corner] != GetCastlingRootBoard()->m_squares[corner])
                return false;
            if (m_pParent && m_pParent->LineMovesEndingOn(static_cast<uint8_t>(corner), static_cast<uint8_t>(corner),
                                                          static_cast<uint8_t>(corner)))
                return false;
            rookTo = to == 6 ? 5 : 3;
            sq[rookTo] = sq[corner];
            sq[corner] = EMPTY;
            occupied ^= (uint64_t{1} << corner) | (uint64_t{1} << rookTo);
            if (m_whiteRookSquares[0] == corner)
                m_whiteRookSquares[0] = static_cast<uint8_t>(rookTo);
            else
                m_whiteRookSquares[1] = static_cast<uint8_t>(rookTo);
        }
        if ((m_specialHeuristics & SH_SINGLEQUEENMATE) && m_pContext) [[unlikely]] {
            const TSquareList64& held = m_pContext->m_state.m_SingleQueenForbiddenSquares;
            if (ListHolds(held.m_squares, held.m_nCount < 64 ? held.m_nCount : 64, from))
                return false;
        }
        if (IsSquareAttackedByBlack(to & 7, to >> 3))
            return false;
        m_whiteKingFile = static_cast<int8_t>(to & 7);
        m_whiteKingRank = static_cast<int8_t>(to >> 3);
    } else {
        if (kind == KIND_PAWN) {
            if (enPassant) {
                captureSquare = to - 8;
                captured = sq[captureSquare];
                sq[captureSquare] = EMPTY;
                occupied &= ~(uint64_t{1} << captureSquare);
            }
        } else if (m_bWhitePieceSquaresValid) {
            uint8_t* slots = kind == KIND_BISHOP ? m_whiteBishopSquares
                             : kind == KIND_ROOK ? m_whiteRookSquares
                             : kind == KIND_KNIGHT ? m_whiteKnightSquares
                                                   : nullptr;
            if (slots)
                slots[slots[0] == from ? 0 : 1] = static_cast<uint8_t>(to);
            else if (kind == KIND_QUEEN)
                m_whiteQueenSquare = static_cast<uint8_t>(to);
        }
        if (inCheck) {
            if (IsSquareAttackedByBlack(m_whiteKingFile, m_whiteKingRank))
                return false;
        } else {
            const bool blackStraight = m_nBlackRooks + m_nBlackQueens > 0;
            const bool blackDiagonal = m_nBlackBishops + m_nBlackQueens > 0;
            int king = WhiteKingSquare();
            if ((blackStraight || blackDiagonal) &&
                (g_Direction[king][from] != DIR_NONE || (enPassant && g_Direction[king][captureSquare] != DIR_NONE))) {
                if (enPassant && ExposesKing(sq, occupied, king, captureSquare, 0x88, 0x84, blackStraight, blackDiagonal))
                    return false;
                if (ExposesKing(sq, occupied, king, from, 0x88, 0x84, blackStraight, blackDiagonal))
                    return false;
            }
        }
    }

    // Bookkeeping of a capture.
    if (captured) {
        switch (captured) {
        case BLACK_PAWN: --m_nBlackPawns; break;
        case BLACK_BISHOP: --m_nBlackBishops; break;
        case BLACK_ROOK: --m_nBlackRooks; break;
        case BLACK_QUEEN: --m_nBlackQueens; break;
        case BLACK_KNIGHT: --m_nBlackKnights; break;
        default: break; // a marked pawn is not counted
        }
        int records = (m_moveFlags & MF_BLACK_LOST_MASK) >> MF_BLACK_LOST_SHIFT;
        if (records < 3) {
            if (m_pContext) {
                TBoardSolveFields& bf = m_pContext->m_state.m_boardFields;
                bf.m_whiteCapturedPieces[records] = captured;
                bf.m_whiteCaptureSquares[records] = static_cast<uint8_t>(captureSquare);
            }
            m_moveFlags = static_cast<uint8_t>(m_moveFlags + (1 << MF_BLACK_LOST_SHIFT));
        }
        int promoted = m_kingFlags & KF_PROMOTED_BLACK_MASK;
        if ((captured & KIND_MASK) != KIND_PAWN && (promoted == 1 || promoted == 2) && m_pParent &&
            m_pParent->IsPieceTracedToBlackPawn(static_cast<uint8_t>(to)))
            m_kingFlags = static_cast<uint16_t>(m_kingFlags - 1);
        if (m_nBlackPawns + m_nBlackBishops + m_nBlackRooks + m_nBlackQueens + m_nBlackKnights == 0) {
            // A bare black king: White needs more than bishops of one colour.
            if (m_nWhiteQueens + m_nWhiteRooks + m_nWhiteKnights + m_nWhitePawns == 0 &&
                (m_nWhiteBishops < 2 || !AreWhiteBishopsOnDifferentColors()))
                return false;
            m_nodeFlags |= NF_BLACK_BARE_KING;
        }
        UpdateWrongBishopAfterWhiteCapture(made);
    }

    // The move is stored.
    m_lastMove = made;

    // The black king's checker.
    if (m_shPliesLeft != 0) {
        TCheckers checkers;
        int bk = BlackKingSquare();
        TPieceCode now = sq[to];
        const bool whiteStraight = m_nWhiteRooks + m_nWhiteQueens > 0;
        const bool whiteDiagonal = m_nWhiteBishops + m_nWhiteQueens > 0;
        int dTo = g_Direction[to][bk], dFrom = g_Direction[bk][from];
        int dCapture = enPassant ? g_Direction[bk][captureSquare] : int{DIR_NONE};
        int dRook = rookTo >= 0 ? g_Direction[rookTo][bk] : int{DIR_NONE};
        switch (now & KIND_MASK) {
        case KIND_PAWN:
            if ((bk == to + 7 && (to & 7) != 0) || (bk == to + 9 && (to & 7) != 7))
                checkers.Add(to);
            break;
        case KIND_KNIGHT:
            if (IsKnightJump(to, bk))
                checkers.Add(to);
            break;
        case KIND_KING:
            if (dRook != DIR_NONE && !IsDiagonal(dRook) && !(occupied & SquaresBetween(rookTo, bk, dRook)))
                checkers.Add(rookTo);
            break;
        default:
            if (dTo != DIR_NONE && (now & SliderBit(dTo)) && !(occupied & SquaresBetween(to, bk, dTo)))
                checkers.Add(to);
            break;
        }
        auto discovered = [&](int d) {
            if (d == DIR_NONE || !(IsDiagonal(d) ? whiteDiagonal : whiteStraight))
                return;
            int p = FirstOnRay(occupied, bk, d);
            TPieceCode pattern = IsDiagonal(d) ? 0x44 : 0x48;
            if (p >= 0 && p != to && (sq[p] & pattern) == pattern)
                checkers.Add(p);
        };
        discovered(dCapture);
        discovered(dFrom);
        m_blackKingChecker = static_cast<int8_t>(checkers.m_value);
    }
    --m_shPliesLeft;

    // After a capture.
    if (captured) {
        if (m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
            for (uint8_t& s : m_dontLetFigureUnblockSquares)
                if (s == captureSquare)
                    s = NO_SQUARE;
        }
        if (!ApplyWhiteCaptureSteps(move, captured, static_cast<uint8_t>(captureSquare)))
            return false;
    }
    if (!(move.m_flags & MOVE_MARK_SINGLED_OUT))
        m_kingFlags &= static_cast<uint16_t>(~KF_FRESH);

    // After a promotion.
    if (promotion)
        ApplyWhitePromotionSteps(move);
    if (m_pContext)
        m_pContext->m_state.m_NeededDepth[m_shPliesLeft] = 0;
    m_whiteKingChecker = NO_CHECK;
    return true;
}

bool TChessboard::MakeWhitePassMove()
{
    int king = WhiteKingSquare();
    m_lastMove.m_from = static_cast<uint8_t>(king);
    m_lastMove.m_to = static_cast<uint8_t>(king);
    m_lastMove.m_flags = 0;
    --m_shPliesLeft;
    if (m_pContext)
        m_pContext->m_state.m_NeededDepth[m_shPliesLeft] = 0;
    if (m_pParent)
        m_blackKingChecker = m_pParent->m_blackKingChecker;
    return true;
}
