#include "board/makers/MoveMakerSteps.h"
#include "board/makers/WhiteCaptureSteps.h"

using namespace geometry;

bool TChessboard::PassesOneColorRules(int from, int to, int kind, bool bRemoveRootBishop)
{
    int mode = m_moveFlags & MF_ONE_COLOR_MASK;
    if (mode != 3) {
        // Mode 1: White moves onto light squares only; mode 2 onto dark ones.
        int parity = ((to & 7) + (to >> 3)) & 1;
        if (mode == 1 ? parity == 0 : parity == 1)
            return false;
        return !(kind == KIND_PAWN && to == from + 16);
    }
    if (bRemoveRootBishop && m_shPliesLeft == m_shPliesAtRoot) {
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
    const TBoardSolveFields& bf = m_pContext->Fields();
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

// Out of line: the search's quiet moves must not carry its steps (see MakeWhiteMove).
template <TMoveRules kRules>
[[gnu::noinline]] bool TChessboard::MakeWhiteMoveWith(TMove& move, uint64_t occupied)
{
    constexpr bool kSearch = kRules == MOVE_RULES_SEARCH;
    // The heuristics, the table probes and the per-ply words belong to the
    // searches and to the moves they go on from.
    constexpr bool kSolvingState = kSearch || kRules == MOVE_RULES_CHECKED;
    constexpr bool kRegister = kRules == MOVE_RULES_GLOBAL_REGISTER;
    const int from = move.m_from, to = move.m_to;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;

    // One-colour play (a heuristic the tables know nothing of).
    if constexpr (!kRegister) {
        if (m_moveFlags & MF_ONE_COLOR_MASK) [[unlikely]] {
            if (!PassesOneColorRules(from, to, m_squares[from] & KIND_MASK, kSearch))
                return false;
            occupied = 0; // the rules may have taken a black bishop off
        }
    }
    move_maker::TWhiteMenMoved done;
    if (!move_maker::MoveWhiteMen<kRules>(*this, move, done, occupied))
        return false;
    const TMove made = done.m_made;
    const TPieceCode captured = done.m_captured;
    const int captureSquare = done.m_captureSquare;

    // Bookkeeping of a capture.
    if (captured) {
        if (!move_maker::RecordWhiteCapture<kRules>(*this, captured, captureSquare, to))
            return false;
        if constexpr (!kRegister)
            UpdateWrongBishopAfterWhiteCapture(*this, made);
    }

    // The move is stored.
    m_lastMove = made;

    // The black king's checker.
    if (m_shPliesLeft != 0)
        m_blackKingChecker = static_cast<int8_t>(
            move_maker::KingCheckerAfterMove<true>(*this, done.m_occupied, from, to, m_squares[to], done.m_vacated, done.m_rookTo));
    --m_shPliesLeft;

    // After a capture.
    if (captured) {
        if constexpr (kSolvingState) {
            if (m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
                for (uint8_t& s : m_dontLetFigureUnblockSquares)
                    if (s == captureSquare)
                        s = NO_SQUARE;
            }
        }
        if (!ApplyWhiteCaptureSteps<kRules>(*this, move, captured, static_cast<uint8_t>(captureSquare)))
            return false;
    }
    if constexpr (kSolvingState) {
        if (!(move.m_flags & MOVE_MARK_SINGLED_OUT))
            m_kingFlags &= static_cast<uint16_t>(~KF_FRESH);
    }

    // After a promotion (a display move leaves the solving flags as they were).
    if constexpr (kSolvingState) {
        if (promotion)
            ApplyWhitePromotionSteps<kRules>(*this, move);
    }
    if constexpr (kSolvingState) {
        if (m_pContext)
            m_pContext->Fields().m_NeededDepth[m_shPliesLeft] = 0;
    }
    m_whiteKingChecker = NO_CHECK;
    return true;
}

bool TChessboard::MakeWhiteMove(TMove& move)
{
    return MakeWhiteMove(move, 0);
}

// Most of the search's White moves are quiet: no capture, en passant
// neither, no king move, no promotion, made out of check and out of
// one-colour play.  Such a move takes only the steps below; the full maker,
// called for the others, would make it carry the stack traffic of the steps
// it skips.  The child is the one the full maker makes.
bool TChessboard::MakeWhiteMove(TMove& move, uint64_t occupied)
{
    TPieceCode* sq = m_squares;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode piece = sq[from];
    const int kind = piece & KIND_MASK;
    if (sq[to] != EMPTY || kind == KIND_KING || (move.m_flags & MOVE_PROMOTION_MASK) || m_whiteKingChecker >= 0 ||
        (m_moveFlags & MF_ONE_COLOR_MASK) || (kind == KIND_PAWN && ((from ^ to) & 7) != 0))
        return MakeWhiteMoveWith<MOVE_RULES_SEARCH>(move, occupied);

    occupied = move_maker::OccupiedAfterStep(occupied ? occupied : OccupiedSquares(sq), from, to);
    const TMove made = move_maker::WithEnPassantByte(move, false);
    move = made;
    sq[to] = piece;
    sq[from] = EMPTY;
    if (kind != KIND_PAWN)
        move_maker::FollowTrackedWhitePiece(*this, kind, from, to);
    if (move_maker::UncoversOwnKing<true>(*this, occupied, from, -1))
        return false;
    m_lastMove = made;
    if (m_shPliesLeft != 0)
        m_blackKingChecker = static_cast<int8_t>(move_maker::KingCheckerAfterMove<true>(*this, occupied, from, to, piece, -1, -1));
    --m_shPliesLeft;
    if (!(made.m_flags & MOVE_MARK_SINGLED_OUT))
        m_kingFlags &= static_cast<uint16_t>(~KF_FRESH);
    if (m_pContext)
        m_pContext->Fields().m_NeededDepth[m_shPliesLeft] = 0;
    m_whiteKingChecker = NO_CHECK;
    return true;
}

bool TChessboard::MakeWhiteMoveChecked(TMove& move)
{
    return MakeWhiteMoveWith<MOVE_RULES_CHECKED>(move);
}

bool TChessboard::MakeWhiteMoveForDisplay(TMove& move)
{
    return MakeWhiteMoveWith<MOVE_RULES_DISPLAY>(move);
}

bool TChessboard::ApplyWhiteMoveForGlobalRegister(TMove& move)
{
    return MakeWhiteMoveWith<MOVE_RULES_GLOBAL_REGISTER>(move);
}

bool TChessboard::MakeWhitePassMove()
{
    int king = WhiteKingSquare();
    m_lastMove.m_from = static_cast<uint8_t>(king);
    m_lastMove.m_to = static_cast<uint8_t>(king);
    m_lastMove.m_flags = 0;
    --m_shPliesLeft;
    if (m_pContext)
        m_pContext->Fields().m_NeededDepth[m_shPliesLeft] = 0;
    if (m_pParent)
        m_blackKingChecker = m_pParent->m_blackKingChecker;
    return true;
}
