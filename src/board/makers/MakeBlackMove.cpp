#include "board/makers/MoveMakerSteps.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

using namespace geometry;

namespace {

void MoveGuardedEntry(uint8_t* list, int from, int to)
{
    for (int i = 0; i < 8; ++i) {
        if (list[i] == from) {
            list[i] = static_cast<uint8_t>(to);
            return;
        }
    }
}

// The endgame steps follow a Black move that neither took nor promoted when
// the known ending, White's move before it (a bishop or knight made) or a
// lone white queen calls for them; the single-queen step looks at queen endings.
bool AreBlackEndgameStepsDue(const TChessboard& b)
{
    return (b.m_kingFlags & (KF_KNIGHTS_ENDING | KF_WRONG_BISHOP)) ||
           (b.m_pParent && (b.m_pParent->m_lastMove.m_flags & (KIND_BISHOP | KIND_KNIGHT)) != 0 &&
            !(b.m_pParent->m_lastMove.m_flags & KIND_ROOK)) ||
           (b.m_nWhiteQueens == 1 && b.m_nWhiteRooks + b.m_nWhitePawns == 0);
}

} // namespace

int TChessboard::ComputeWhiteKingChecker(uint64_t occupied, int from, int to, int vacated, int rookTo) const
{
    return move_maker::KingCheckerAfterMove<false>(*this, occupied, from, to, m_squares[to], vacated, rookTo);
}

// Out of line: the search's quiet replies must not carry its steps (see MakeBlackMove).
template <TMoveRules kRules>
[[gnu::noinline]] TBlackMoveResult TChessboard::MakeBlackMoveWith(TMove& move, bool bSkipLegality, uint64_t occupied)
{
    constexpr bool kSearch = kRules == MOVE_RULES_SEARCH;
    // A register move knows none of the search's heuristics, marks and
    // per-ply words.
    constexpr bool kRegister = kRules == MOVE_RULES_GLOBAL_REGISTER;
    TPieceCode* sq = m_squares;
    const int from = move.m_from, to = move.m_to;

    // A pass.
    if (from == to) {
        --m_shPliesLeft;
        if (!kRegister && m_pContext)
            m_pContext->Fields().m_NeededDepth[m_shPliesLeft] = 0;
        m_lastMove = move;
        m_whiteKingChecker = NO_CHECK;
        return BLACK_MOVE_MADE;
    }

    const TPieceCode piece = sq[from];
    const int kind = piece & KIND_MASK;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    TPieceCode captured = sq[to];
    int captureSquare = to;
    bool enPassant = false;
    if (captured == WHITE_KING) [[unlikely]]
        return BLACK_MOVE_REFUSED;
    // Read before the first store (see OccupiedAfterStep); it follows the men.
    if (!occupied)
        occupied = OccupiedSquares(sq);

    // Pawn moves.
    if (kind == KIND_PAWN) {
        bool straight = ((from ^ to) & 7) == 0;
        if constexpr (!kRegister) {
            if (piece == BLOCKED_BLACK_PAWN && straight)
                return BLACK_MOVE_REFUSED;
            if ((m_specialHeuristics & SH_USEBLOCKBLACKPAWNSLEVEL) && m_pContext &&
                m_shPliesLeft == m_pContext->Fields().m_nBlockPawnsPly)
                return BLACK_MOVE_REFUSED;
        }
        if (!straight && captured == EMPTY) {
            enPassant = true;
            captureSquare = to + 8;
            captured = sq[captureSquare];
            sq[captureSquare] = EMPTY;
            occupied &= ~(uint64_t{1} << captureSquare);
            if (m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)
                MoveGuardedEntry(m_dontLetFigureUnblockSquares, captureSquare, NO_SQUARE);
        }
    }

    // The move is written back whole, not byte by byte, so that reading it
    // again does not wait for a partial store.
    const TMove made = move_maker::WithEnPassantByte(move, enPassant);
    move = made;

    // The pieces move.
    const TPieceCode arrived = promotion ? static_cast<TPieceCode>(COLOR_BLACK | promotion) : piece;
    sq[to] = arrived;
    if (promotion) {
        if (piece == BLOCKED_BLACK_PAWN)
            ++m_nBlackPawns; // a marked pawn was never counted
        UpdateBlackPieceCountsForPromotion(move);
        if (m_pContext)
            m_pContext->Fields().m_bPromotionCapture = 0;
        if (!kRegister && (m_kingFlags & KF_PROMOTED_BLACK_MASK) != 3)
            m_kingFlags = static_cast<uint16_t>(m_kingFlags + 1);
    }
    sq[from] = EMPTY;
    occupied = move_maker::OccupiedAfterStep(occupied, from, to);

    // Castling: the rook's corner must be as at the start of the search
    // and untouched by the line.
    int rookTo = -1;
    if (kind == KIND_KING && (from & 7) == 4 && (((to & 7) - 4) > 1 || ((to & 7) - 4) < -1)) {
        int corner = (to & 7) > 4 ? 63 : 56;
        if (!move_maker::IsCastlingCornerUntouched(*this, corner))
            return BLACK_MOVE_REFUSED;
        rookTo = corner == 63 ? 61 : 59;
        sq[rookTo] = BLACK_ROOK;
        sq[corner] = EMPTY;
        occupied = move_maker::OccupiedAfterStep(occupied, corner, rookTo);
        if (m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)
            MoveGuardedEntry(m_dontLetFigureUnblockSquares, corner, rookTo);
    }

    // Bookkeeping of a capture.
    if (captured) {
        move_maker::CountCapture<false>(*this, captured, captureSquare);
        if (captured != WHITE_PAWN)
            UpdateAfterWhitePieceLost(move, captured, static_cast<uint8_t>(captureSquare), !kRegister);
    }

    // King moves, then the legality of the other moves.
    if (kind == KIND_KING) {
        m_blackKingFile = static_cast<int8_t>(to & 7);
        m_blackKingRank = static_cast<int8_t>(to >> 3);
        SetBlackKingEdgeDistance(g_EdgeDistance[to & 7] < g_EdgeDistance[to >> 3] ? g_EdgeDistance[to & 7] : g_EdgeDistance[to >> 3]);
        if (!bSkipLegality && IsSquareAttackedByWhite(*this, to & 7, to >> 3, occupied))
            return BLACK_MOVE_REFUSED;
        if (!kRegister && ((m_specialHeuristics & SH_KEYWHITEFIGURE) || (move.m_flags & MOVE_MARK_POSITION_TEST))) [[unlikely]] {
            ApplyBlackKingHeuristics(move, rookTo);
        }
        if (kSearch && (m_nodeFlags & NF_BLACK_BARE_KING) && m_nWhitePawns == 1 && m_nWhiteKnights + m_nWhiteRooks + m_nWhiteQueens == 0) {
            if (m_nWhiteBishops == 0 ? IsKingAndPawnDraw(*this) : (m_nWhiteBishops == 1 && IsWrongBishopRookPawnDraw(*this)))
                return BLACK_MOVE_REFUTES;
        }
    } else if (!bSkipLegality) {
        if (m_blackKingChecker >= 0) {
            if (IsSquareAttackedByWhite(*this, m_blackKingFile, m_blackKingRank, occupied))
                return BLACK_MOVE_REFUSED;
        } else if (move_maker::UncoversOwnKing<false>(*this, occupied, from, enPassant ? captureSquare : -1)) {
            return BLACK_MOVE_REFUSED;
        }
    }

    // The move is stored; the white king's checker.
    m_lastMove = made;
    m_whiteKingChecker =
        static_cast<int8_t>(move_maker::KingCheckerAfterMove<false>(*this, occupied, from, to, arrived, enPassant ? captureSquare : -1, rookTo));
    --m_shPliesLeft;
    if (!kRegister && (m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)) [[unlikely]]
        FollowGuardedFigure(from, to, piece);
    m_blackKingChecker = NO_CHECK;

    // Endgame cuts and the table probe, when the material or the
    // known ending changed.
    if (captured || promotion || AreBlackEndgameStepsDue(*this)) {
        if (ApplyBlackEndgameSteps<kRules>(move, captured, static_cast<uint8_t>(captureSquare)) == 255)
            return BLACK_MOVE_REFUTES;
    }
    // A checked move keeps the interrupt word of its ply (a pass clears it).
    if (kSearch && m_pContext)
        m_pContext->Fields().m_NeededDepth[m_shPliesLeft] = 0;
    return BLACK_MOVE_MADE;
}

TBlackMoveResult TChessboard::MakeBlackMove(TMove& move, bool bSkipLegality)
{
    return MakeBlackMove(move, bSkipLegality, 0);
}

// A reply the search already knows legal is most often quiet: it takes
// nothing (en passant neither), moves no king, promotes nothing, and is no
// push of a pawn the search holds back.  Such a reply takes only the steps
// below; the full maker, called for the others, would make it carry the
// stack traffic of the steps it skips.  The child is the one the full maker
// makes.
TBlackMoveResult TChessboard::MakeBlackMove(TMove& move, bool bSkipLegality, uint64_t occupied)
{
    // A reply whose legality is still to be tested goes to the full maker
    // before anything of the quiet steps is read.
    if (!bSkipLegality)
        return MakeBlackMoveWith<MOVE_RULES_SEARCH>(move, false, occupied);
    TPieceCode* sq = m_squares;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode piece = sq[from];
    const int kind = piece & KIND_MASK;
    if (from == to || sq[to] != EMPTY || kind == KIND_KING || (move.m_flags & MOVE_PROMOTION_MASK) ||
        (m_specialHeuristics & (SH_USEBLOCKBLACKPAWNSLEVEL | SH_DONTLETFIGUREUNBLOCK)) ||
        (kind == KIND_PAWN && (piece == BLOCKED_BLACK_PAWN || ((from ^ to) & 7) != 0)))
        return MakeBlackMoveWith<MOVE_RULES_SEARCH>(move, bSkipLegality, occupied);

    occupied = move_maker::OccupiedAfterStep(occupied ? occupied : OccupiedSquares(sq), from, to);
    const TMove made = move_maker::WithEnPassantByte(move, false);
    move = made;
    sq[to] = piece;
    sq[from] = EMPTY;
    m_lastMove = made;
    m_whiteKingChecker = static_cast<int8_t>(move_maker::KingCheckerAfterMove<false>(*this, occupied, from, to, piece, -1, -1));
    --m_shPliesLeft;
    m_blackKingChecker = NO_CHECK;
    if (AreBlackEndgameStepsDue(*this) && ApplyBlackEndgameSteps<MOVE_RULES_SEARCH>(move, EMPTY, static_cast<uint8_t>(to)) == 255)
        return BLACK_MOVE_REFUTES;
    if (m_pContext)
        m_pContext->Fields().m_NeededDepth[m_shPliesLeft] = 0;
    return BLACK_MOVE_MADE;
}

bool TChessboard::MakeBlackMoveChecked(TMove& move)
{
    return MakeBlackMoveWith<MOVE_RULES_CHECKED>(move, false) == BLACK_MOVE_MADE;
}

bool TChessboard::MakeBlackMoveForDisplay(TMove& move)
{
    return MakeBlackMoveWith<MOVE_RULES_DISPLAY>(move, false) == BLACK_MOVE_MADE;
}

TBlackMoveResult TChessboard::ApplyBlackMoveForGlobalRegister(TMove& move)
{
    return MakeBlackMoveWith<MOVE_RULES_GLOBAL_REGISTER>(move, false);
}

void TChessboard::UpdateAfterWhitePieceLost(const TMove& move, TPieceCode captured, uint8_t square, bool bSearchMarks)
{
    if (!m_bWhitePieceSquaresValid) {
        if (m_nWhiteQueens <= 1 && m_nWhiteRooks <= 2 && m_nWhiteBishops <= 2 && m_nWhiteKnights <= 2 &&
            !AreWhiteBishopsOnSameColor(*this))
            RecomputeTrackedWhitePieceSquares(*this);
    } else {
        // The remaining piece of the kind moves into the first entry.
        switch (captured) {
        case WHITE_BISHOP:
            if (m_whiteBishopSquares[0] == square && m_nWhiteBishops)
                m_whiteBishopSquares[0] = m_whiteBishopSquares[1];
            break;
        case WHITE_ROOK:
            if (m_whiteRookSquares[0] == square && m_nWhiteRooks)
                m_whiteRookSquares[0] = m_whiteRookSquares[1];
            break;
        case WHITE_KNIGHT:
            if (m_whiteKnightSquares[0] == square && m_nWhiteKnights)
                m_whiteKnightSquares[0] = m_whiteKnightSquares[1];
            break;
        default:
            break;
        }
    }
    if (!bSearchMarks)
        return;
    if ((captured == WHITE_ROOK || captured == WHITE_QUEEN) && (move.m_flags & MOVE_MARK_POSITION_TEST) &&
        (m_specialHeuristics & SH_SAVEQUEENROOK) && m_pContext) {
        m_kingFlags |= m_pContext->Fields().m_shSaveQueenRookPlies == 0 ? KF_SAVED_PIECE_LOST : KF_SAVED_PIECE_LOST_COUNTED;
        m_heurParams = ComputeHeurParams(*this);
    }
    if (!(m_nodeFlags & NF_BLACK_KING_NOT_HEMMED) && HasBlackKingFewOwnNeighboursInPawnEnding(*this))
        m_nodeFlags |= NF_BLACK_KING_NOT_HEMMED;
}

void TChessboard::FollowGuardedFigure(int from, int to, TPieceCode piece)
{
    for (int i = 0; i < 8; ++i) {
        if (m_dontLetFigureUnblockSquares[i] != from)
            continue;
        m_dontLetFigureUnblockSquares[i] = static_cast<uint8_t>(to);
        if ((m_specialHeuristics & SH_KEYSQUARE) && (piece & KIND_ROOK) && m_pContext &&
            SquareDistance(from, m_pContext->Fields().m_keySquare) == 1) {
            m_specialHeuristics &= ~SH_KEYSQUARE;
            m_kingFlags &= static_cast<uint16_t>(~KF_KEY_SQUARE_SWITCH);
            m_heurParams = ComputeHeurParams(*this);
        }
        return;
    }
}

void TChessboard::ApplyBlackKingHeuristics(const TMove& move, int rookTo)
{
    if (!m_pContext)
        return;
    TBoardSolveFields& st = m_pContext->Fields();
    const int to = move.m_to;

    // Key white figure: the king must stay on its line, unless White keeps
    // a forcing sequence.
    if ((m_specialHeuristics & SH_KEYWHITEFIGURE) && !st.m_bKeyWhiteFigureTestActive) {
        st.m_bKeyWhiteFigureTestActive = 1;
        int key = st.m_keyFigure.m_sqKey;
        int df = (to & 7) - (key & 7), dr = (to >> 3) - (key >> 3);
        bool onLine = st.m_keyFigure.m_bRook ? (df == 0 || dr == 0) : (df == dr || df == -dr);
        if (!onLine) {
            TMove savedLast = m_lastMove;
            int8_t savedWhiteChecker = m_whiteKingChecker, savedBlackChecker = m_blackKingChecker;
            m_lastMove = move;
            m_whiteKingChecker = static_cast<int8_t>(ComputeWhiteKingChecker(OccupiedSquares(m_squares), move.m_from, to, -1, rookTo));
            --m_shPliesLeft;
            m_blackKingChecker = NO_CHECK;
            TMove buffer[MOVE_LIST_SIZE];
            bool keep = m_shPliesLeft > 2 && m_pContext->CountMoveSequences(*this, buffer) != 0;
            if (!keep) {
                m_specialHeuristics &= ~SH_KEYWHITEFIGURE;
                m_heurParams = ComputeHeurParams(*this);
            }
            ++m_shPliesLeft;
            // The later steps compute these again.
            m_lastMove = savedLast;
            m_whiteKingChecker = savedWhiteChecker;
            m_blackKingChecker = savedBlackChecker;
        }
        st.m_bKeyWhiteFigureTestActive = 0;
    }

    // The black king left the zone that the edge heuristics demand.
    if (move.m_flags & MOVE_MARK_POSITION_TEST) {
        int edge = BlackKingEdgeDistance();
        if (m_specialHeuristics & SH_KEEPKINGONTHEEDGE) {
            bool corner = ((to & 7) == 0 || (to & 7) == 7) && ((to >> 3) == 0 || (to >> 3) == 7);
            if (st.m_bKeepKingOnTheEdgeStrict ? !corner : edge != 0)
                m_kingFlags |= KF_KING_OUTSIDE_ZONE;
        }
        if ((m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) && edge >= 2)
            m_kingFlags |= KF_KING_OUTSIDE_ZONE;
        if (m_kingFlags & KF_KING_OUTSIDE_ZONE) {
            m_heurParams = ComputeHeurParams(*this);
            int plies = m_shPliesLeft - 2 * st.m_shDeferCheckMoves;
            st.m_shDeferCheckPlies = static_cast<int16_t>(plies < 1 ? 1 : plies);
        }
    }
}

uint8_t TChessboard::MakeBlackPassMove()
{
    if (!m_pParent || m_pParent->m_blackKingChecker != NO_CHECK)
        return 0;
    const uint8_t king = static_cast<uint8_t>(BlackKingSquare());
    m_lastMove = PackMove(king, king);
    --m_shPliesLeft;
    if (m_pContext)
        m_pContext->Fields().m_NeededDepth[m_shPliesLeft] = 0;
    m_whiteKingChecker = m_pParent->m_whiteKingChecker;
    return 1;
}
