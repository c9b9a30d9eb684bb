#include "support/MateOracle.h"

#include <stdexcept>

#include "support/TestMoves.h"
#include "board/movegen/AttackTests.h"

namespace test_support {

namespace {

bool IsBlackInCheck(const TChessboard& node)
{
    return IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank);
}

bool MakeOracleWhiteMove(TChessboard& child, TMove move, TCutPolicy cuts)
{
    return cuts == TCutPolicy::PlainMakers ? child.MakeWhiteMoveForDisplay(move) : child.MakeWhiteMove(move);
}

} // namespace

TChessboard& RebuildAfterCut(TChessboard& child, const TMove& move)
{
    const TChessboard& node = *child.m_pParent;
    child = node;
    child.m_pParent = const_cast<TChessboard*>(&node);
    TPieceCode* sq = child.m_squares;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode piece = sq[from];
    if ((piece & KIND_MASK) == KIND_PAWN && ((from ^ to) & 7) && sq[to] == EMPTY)
        sq[to + 8] = EMPTY;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    sq[to] = promotion ? static_cast<TPieceCode>(COLOR_BLACK | promotion) : piece;
    sq[from] = EMPTY;
    child.m_lastMove = PackMove(move.m_from, move.m_to, move.m_flags);
    --child.m_shPliesLeft;
    if (!child.RecountPieces(false))
        throw std::logic_error("a cut reply left a position that cannot be recounted");
    return child;
}

int GeneratePseudoLegalMoves(TChessboard& node, TMove* out)
{
    const bool bWhite = node.IsWhiteToMove();
    // White pawns in check would only answer the check: generate them from a
    // copy that is not in check.  Castling comes from the node itself.
    TChessboard scratch = node;
    scratch.m_whiteKingChecker = NO_CHECK;
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!(code & (bWhite ? COLOR_WHITE : COLOR_BLACK)))
            continue;
        if ((code & KIND_MASK) == KIND_KING) {
            TMove king[16];
            const int k = bWhite ? node.GenerateWhiteKingMoves(s & 7, s >> 3, king) : node.GenerateBlackKingMoves(s & 7, s >> 3, king);
            for (int i = 0; i < k; ++i)
                out[n++] = king[i];
            continue;
        }
        n += bWhite ? scratch.GenerateWhiteMovesFromSquare(s, out + n) : node.GenerateBlackMovesFromSquare(s, out + n);
    }
    // Black's pass stands for a move of the bishop taken off the board: it
    // never answers a check.
    if (!bWhite && (node.m_moveFlags & MF_ONE_COLOR_MASK) && !IsBlackInCheck(node))
        out[n++] = PackMove(static_cast<uint8_t>(node.BlackKingSquare()), static_cast<uint8_t>(node.BlackKingSquare()));
    for (int i = 0; i < n; ++i)
        out[i].m_score = 0;
    return n;
}

bool OracleAllRepliesMated(TChessboard& node, int n, TCutPolicy cuts)
{
    const bool bInCheck = IsBlackInCheck(node);
    if (n == 1 && !bInCheck)
        return false;
    TMove replies[1024];
    const int nReplies = GeneratePseudoLegalMoves(node, replies);
    bool bMade = false;
    for (int i = 0; i < nReplies; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        // At the last ply a reply is only tried for its legality.
        if (child.m_shPliesLeft == 0)
            child.m_shPliesLeft = 2;
        const TBlackMoveResult answer = cuts == TCutPolicy::PlainMakers
                                            ? (child.MakeBlackMoveForDisplay(replies[i]) ? BLACK_MOVE_MADE : BLACK_MOVE_REFUSED)
                                            : child.MakeBlackMove(replies[i], false);
        if (answer == BLACK_MOVE_REFUSED)
            continue;
        bMade = true;
        if (n == 1)
            return false;
        if (answer != BLACK_MOVE_MADE) {
            if (cuts == TCutPolicy::Refutes)
                return false;
            RebuildAfterCut(child, replies[i]);
        }
        if (!OracleMatesWithin(child, n - 1, cuts))
            return false;
    }
    return bMade || bInCheck;
}

bool OracleMatesWithin(TChessboard& node, int n, TCutPolicy cuts)
{
    TMove moves[1024];
    const int nMoves = GeneratePseudoLegalMoves(node, moves);
    for (int i = 0; i < nMoves; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        if (MakeOracleWhiteMove(child, moves[i], cuts) && OracleAllRepliesMated(child, n, cuts))
            return true;
    }
    return false;
}

std::vector<TMove> OracleMatingKeys(TChessboard& node, int n, TCutPolicy cuts)
{
    TMove moves[1024];
    const int nMoves = GeneratePseudoLegalMoves(node, moves);
    std::vector<TMove> keys;
    for (int i = 0; i < nMoves; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        if (MakeOracleWhiteMove(child, moves[i], cuts) && OracleAllRepliesMated(child, n, cuts))
            keys.push_back(moves[i]);
    }
    return keys;
}

} // namespace test_support
