#include "problems/BoardVerdicts.h"

#include <cstdint>

#include "board/node/BoardGeometry.h"
#include "board/node/BoardTables.h"
#include "board/node/PieceCodes.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/KingMoves.h"
#include "board/movegen/AttackTests.h"

namespace {

// Plays a move on a whole copy of the node in its child slot.  Without a
// context (or plies) the copy lives in `scratch`.
template <class TMake>
bool TryOnChild(TChessboard& board, TChessboard& scratch, TMove move, TMake make, TChessboard** ppChild = nullptr)
{
    TChessboard* pChild = (board.m_pContext && board.m_shPliesLeft > 0) ? &NextNodeSlot(board) : &scratch;
    *pChild = board;
    pChild->m_pParent = &board;
    if (ppChild)
        *ppChild = pChild;
    return make(*pChild, move);
}

// The verdicts judge the position by the rules of chess: the search maker's
// cuts (a hopeless bare-king ending, the heuristics' forbidden squares, the
// one-colour set-up that lifts a black bishop) would turn a legal escape
// into a mate or hide a man that takes a new queen.
bool MakeWhite(TChessboard& child, TMove move)
{
    return child.MakeWhiteMoveChecked(move);
}

} // namespace

TChessboard& NextNodeSlot(TChessboard& board)
{
    return board.m_pContext->Slot(board.m_shPliesLeft);
}

bool ListLegalMovesFromSquare(TChessboard& board, const TMove& move, TMoveRules rules)
{
    if (move.m_from > 63 || move.m_to > 63 || !board.m_pContext || board.m_shPliesLeft == 0)
        return false;
    const TPieceCode piece = board.m_squares[move.m_from];
    if (piece == EMPTY)
        return false;
    const bool bWhite = board.IsWhiteToMove();
    if (bWhite ? !IsWhitePiece(piece) : !IsBlackPiece(piece))
        return false;
    if (bWhite ? board.m_whiteKingFile < 0 : board.m_blackKingFile < 0)
        return false;
    TMove candidates[MOVE_LIST_SIZE];
    const int n = bWhite ? board.GenerateWhiteMovesFromSquare(move.m_from, candidates)
                         : board.GenerateBlackMovesFromSquare(move.m_from, candidates);
    for (int i = 0; i < n; ++i) {
        if (!(candidates[i] == move))
            continue;
        TChessboard& child = NextNodeSlot(board);
        child = board;
        child.m_pParent = &board;
        TMove made = candidates[i];
        return rules == MOVE_RULES_DISPLAY ? child.MakeMoveForDisplay(made) : child.MakeMoveChecked(made);
    }
    return false;
}

uint8_t EvaluateAfterMove(TChessboard& board, bool bGrade)
{
    if (board.IsWhiteToMove()) {
        if (board.m_whiteKingChecker == NO_CHECK || board.m_whiteKingFile < 0)
            return VERDICT_NONE;
        TMove moves[MOVE_LIST_SIZE];
        const int n = board.GenerateWhiteMovesOutOfCheck(moves);
        TChessboard scratch;
        for (int i = 0; i < n; ++i)
            if (TryOnChild(board, scratch, moves[i], MakeWhite))
                return VERDICT_NONE;
        return VERDICT_MATE;
    }
    if (board.m_blackKingChecker == NO_CHECK || board.m_blackKingFile < 0 || board.CanBlackEscapeCheck())
        return VERDICT_NONE;
    return bGrade ? static_cast<uint8_t>(GetMateQuality(board) + 1) : static_cast<uint8_t>(VERDICT_MATE);
}

TChessboard* MakeWhiteMoveOnNextNode(TChessboard& board, TChessboard& scratch, const TMove& move)
{
    TChessboard* pChild = nullptr;
    const bool bLastPly = board.m_shPliesLeft == 1;
    const bool bMade = TryOnChild(board, scratch, move,
                                  [bLastPly](TChessboard& child, TMove made) {
                                      return bLastPly ? child.MakeWhiteMoveForDisplay(made)
                                                      : child.MakeWhiteMoveChecked(made);
                                  },
                                  &pChild);
    return bMade ? pChild : nullptr;
}

uint8_t TryMoveOnNextNode(TChessboard& board, const TMove& move)
{
    TChessboard scratch;
    TChessboard* pChild = MakeWhiteMoveOnNextNode(board, scratch, move);
    return pChild ? EvaluateAfterMove(*pChild, true) : static_cast<uint8_t>(VERDICT_NONE);
}

uint8_t GetMateQuality(const TChessboard& node)
{
    // Every test runs on a copy: pieces are lifted and put back freely.
    TChessboard b = node;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (kf < 0)
        return 0;
    const int king = kf + 8 * kr;

    uint64_t participants = 0;
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if (!OnBoard(f, r))
                continue;
            const int s = f + 8 * r;
            if (s != king && IsBlackPiece(b.m_squares[s]))
                continue;
            uint8_t list[64];
            b.m_squares[king] = EMPTY;
            const int n = GetWhitePiecesReachingSquare2(b, f, r, list);
            b.m_squares[king] = BLACK_KING;
            if (s != king && n > 1)
                return 0;
            for (int i = 0; i < n; ++i)
                participants |= uint64_t{1} << (list[i] & 0x3F);
        }
    }
    const int whitePieces = b.m_nWhiteKnights + b.m_nWhitePawns + b.m_nWhiteBishops + b.m_nWhiteRooks + b.m_nWhiteQueens + 1;
    if (geometry::CountBits(participants) == whitePieces)
        return 2;
    if (b.m_blackKingChecker == DOUBLE_CHECK)
        return 1;
    const int checker = b.m_blackKingChecker;
    if (checker < 0 || checker > 63)
        return 1;

    const bool bCloseCheck = SquareDistance(checker, king) == 1 || PieceKind(b.m_squares[checker]) == KIND_KNIGHT;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode piece = b.m_squares[s];
        if (!IsWhitePiece(piece) || (participants >> s) & 1)
            continue;
        // An idle piece earns its place only by a pin that Black could not
        // afford to lose.
        const bool bLinePiece = (piece & (KIND_BISHOP | KIND_ROOK)) != 0;
        if (!bLinePiece || GetBlackPiecePinnedBy(b, s) == 0)
            return 1;
        bool bPasses = false;
        TChessboard lifted = b;
        lifted.m_squares[s] = EMPTY;
        lifted.RecountPieces(false);
        if (bCloseCheck) {
            uint8_t out[2];
            bPasses = lifted.FindBlackPieceReachingSquare(checker & 7, checker >> 3, out);
        } else {
            const int stepF = Sign(kf - (checker & 7)), stepR = Sign(kr - (checker >> 3));
            for (int t = checker; t != king && t >= 0 && t < 64; t += stepF + 8 * stepR) {
                uint8_t out[2];
                const bool bYes = t == checker ? IsSquareAttackedByBlackExceptKing(lifted, t & 7, t >> 3)
                                               : FindUnpinnedBlackPieceReachingSquare(lifted, t & 7, t >> 3, out);
                if (bYes) {
                    bPasses = true;
                    break;
                }
                if (stepF == 0 && stepR == 0)
                    break;
            }
        }
        if (!bPasses)
            return 1;
    }
    return 2;
}

uint8_t GetCheckKind(const TChessboard& board)
{
    const int8_t checker = board.IsWhiteToMove() ? board.m_whiteKingChecker : board.m_blackKingChecker;
    if (checker < 0)
        return 0;
    return checker == DOUBLE_CHECK ? 2 : 1;
}

bool HasMateInOneOrSafeQueenPromotion(TChessboard& board)
{
    if (FindMateInOne(board))
        return true;
    if (board.m_whiteKingFile < 0 || board.m_blackKingFile < 0)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    int n = 0;
    if (board.m_whiteKingChecker != NO_CHECK) {
        n = board.GenerateWhiteMovesOutOfCheck(moves);
    } else {
        for (int s = 0; s < 64 && n < MAX_MOVES - 32; ++s)
            if (IsWhitePiece(board.m_squares[s]))
                n += board.GenerateWhiteMovesFromSquare(s, moves + n);
    }
    TChessboard scratch;
    for (int i = 0; i < n; ++i) {
        if ((moves[i].m_flags & MOVE_PROMOTION_MASK) != KIND_QUEEN)
            continue;
        TChessboard* pChild = nullptr;
        if (!TryOnChild(board, scratch, moves[i], MakeWhite, &pChild))
            continue;
        TChessboard& child = *pChild;
        const int q = moves[i].m_to;
        const int king = child.BlackKingSquare();
        const int d = SquareDistance(q, king);
        auto coveredWithKingLifted = [&]() {
            child.m_squares[king] = EMPTY;
            const bool bCovered = IsSquareCoveredByWhite(child, q & 7, q >> 3);
            child.m_squares[king] = BLACK_KING;
            return bCovered;
        };
        bool bQueenChecks = child.m_blackKingChecker == q;
        if (child.m_blackKingChecker == DOUBLE_CHECK) {
            TAttackerSquare attackers[MAX_ATTACKERS];
            uint64_t count = 0;
            child.FindWhiteAttackers(child.m_blackKingFile, child.m_blackKingRank, attackers, &count);
            for (uint64_t k = 0; k < count && k < MAX_ATTACKERS; ++k)
                if (attackers[k].m_file + 8 * attackers[k].m_rank == q)
                    bQueenChecks = true;
        }
        if (child.m_blackKingChecker == NO_CHECK || bQueenChecks) {
            const bool bSafe = d > 1 || (d == 1 && coveredWithKingLifted());
            uint8_t out[2];
            if (bSafe && !child.FindBlackPieceReachingSquare(q & 7, q >> 3, out))
                return true;
        } else if (d > 1 || coveredWithKingLifted()) {
            return true;
        }
    }
    return false;
}

bool IsRegisterKeyAmbiguous(const TChessboard& b)
{
    if (!b.m_pParent)
        return false;
    const int t = b.m_lastMove.m_to, f = b.m_lastMove.m_from;
    if (t < 64) {
        auto besideHolds = [&](TPieceCode pawn) {
            return ((t & 7) != 0 && b.m_squares[t - 1] == pawn) || ((t & 7) != 7 && b.m_squares[t + 1] == pawn);
        };
        if (b.IsWhiteToMove()) {
            if (t >= 32 && t <= 39 && f == t + 16 && b.m_squares[t] == BLACK_PAWN
                && (b.m_whiteKingChecker == NO_CHECK || b.m_whiteKingChecker == t) && besideHolds(WHITE_PAWN))
                return true;
        } else {
            if (t >= 24 && t <= 31 && t == f + 16 && b.m_squares[t] == WHITE_PAWN
                && (b.m_blackKingChecker == NO_CHECK || b.m_blackKingChecker == t) && besideHolds(BLACK_PAWN))
                return true;
        }
    }
    const TChessboard* root = GetCastlingRootBoard(b);
    auto differs = [&](uint8_t kingSquare, TPieceCode kingCode, TPieceCode rook) {
        const uint8_t a = static_cast<uint8_t>(kingSquare - 4), h = static_cast<uint8_t>(kingSquare + 3);
        if (b.m_squares[kingSquare] != kingCode || (b.m_squares[a] != rook && b.m_squares[h] != rook))
            return false;
        const int implied = (b.m_squares[h] == rook ? 1 : 0) + (b.m_squares[a] == rook ? 2 : 0);
        int derived = 0;
        const uint8_t moved = LineMovesEndingOn(b, kingSquare, a, h);
        if (root && root->m_squares[kingSquare] == kingCode && !(moved & 1)) {
            if (b.m_squares[a] == rook && root->m_squares[a] == rook && !(moved & 2))
                derived += 2;
            if (b.m_squares[h] == rook && root->m_squares[h] == rook && !(moved & 4))
                derived += 1;
        }
        return implied != derived;
    };
    return differs(4, WHITE_KING, WHITE_ROOK) || differs(60, BLACK_KING, BLACK_ROOK);
}
