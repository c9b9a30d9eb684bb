// Steps of MakeWhiteMove after captures and promotions: the wrong-coloured
// bishop flag, the key square, knights-only endings in which White can no
// longer force mate, and the relaxation of the edge heuristics once Black's
// defence has been broken up.

#include "board/makers/WhiteCaptureSteps.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/NodePawnTests.h"
#include "board/nodetests/PrecalculatedTableProbe.h"
#include "board/nodetests/WinningWhitePieces.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

using namespace endgame_material;

namespace {

// Black can take the white man on the square neither with the king (too far,
// or the man is covered) nor with another man.
bool IsSafeFromBlackCapture(TChessboard& b, int square)
{
    const int f = square & 7, r = square >> 3, bk = b.BlackKingSquare();
    if (SquareDistance(square, bk) == 1 && !IsAttackedWithSquareVacated(b, f, r, bk))
        return false;
    uint8_t taker[2];
    return !b.FindBlackPieceReachingSquare(f, r, taker);
}

// The knights are on their own: a check they give must leave the black king
// without an answer other than a move of its own.
bool IsKnightCheckUnanswerable(TChessboard& b)
{
    if (HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank))
        return false;
    const int checker = b.m_blackKingChecker;
    return checker == DOUBLE_CHECK || IsSafeFromBlackCapture(b, checker);
}

// White has at most two knights and no other piece, and no pawn is left:
// only a move that keeps a mate within reach stays.
bool PassesKnightsOnlyEnding(TChessboard& b)
{
    const int blackMinors = b.m_nBlackBishops + b.m_nBlackKnights;
    const bool check = b.m_blackKingChecker >= 0;
    const int bk = b.BlackKingSquare();
    if (b.m_nBlackQueens + b.m_nBlackRooks + blackMinors == 0) {
        if (b.m_nWhiteKnights < 2)
            return false;
        return check && b.BlackKingEdgeDistance() == 0 && !HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank);
    }
    if (blackMinors)
        return true;
    if (b.m_nBlackRooks == 0) {
        if (check && IsCorner(bk))
            return true;
    } else if (IsCorner(bk) && !HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank)) {
        return true;
    }
    return check && IsKnightCheckUnanswerable(b);
}

// SH_KEEPKINGONTHEEDGE / SH_ASSERTBLACKKINGSURROUNDED lapse after a capture
// that has left Black too little to resist a queen or rook.
bool RelaxEdgeHeuristics(TChessboard& b, TBoardSolveFields& st)
{
    const bool keep = (b.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) != 0;
    const bool surrounded = (b.m_specialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) != 0;
    if (b.m_shPliesLeft < 10 || (keep && st.m_bKeepKingOnTheEdgeStrict) || b.m_nWhiteQueens + b.m_nWhiteRooks == 0)
        return false;
    const int blackOfficers = BlackOfficers(b);
    const bool lonePiece = blackOfficers == 1 && b.m_nBlackBishops + b.m_nBlackKnights == 1 && b.m_nWhiteQueens > 0;
    if ((blackOfficers != 0 && !lonePiece) || st.m_nRootFreeBlackPieces == 0)
        return false;
    const bool strictGroup =
        surrounded || (b.m_nWhiteQueens == 0 && (b.m_nBlackPawns >= 5 || CountBlackPawnsNearBlackKing(b) >= 3));
    if (strictGroup) {
        if (st.m_nRootBlackMajorPieces == 0)
            return false;
        if (WhiteOfficers(b) <= 1 && !(b.m_nWhiteQueens == 1 && SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare()) <= 3))
            return false;
    }
    if (CanBlackWinWhiteQueenOrRook(b, NO_SQUARE))
        return false;
    const int pawn = FirstSquareHolding(b, BLACK_PAWN);
    if (pawn >= 0 && pawn <= 15)
        return false;
    if (surrounded)
        b.m_specialHeuristics &= ~SH_ASSERTBLACKKINGSURROUNDED;
    else
        b.m_specialHeuristics = (b.m_specialHeuristics & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
    if (b.m_nWhiteQueens + b.m_nWhiteRooks == 1)
        b.m_specialHeuristics |= SH_SAVEQUEENROOK;
    b.m_heurParams = ComputeHeurParams(b);
    return true;
}

// SH_CAPTUREKNIGHT has done its work once the knight is taken.
void RelaxAfterKnightCapture(TChessboard& b, TBoardSolveFields& st)
{
    if (b.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) {
        if (st.m_bKeepKingOnTheEdgeStrict)
            st.m_bKeepKingOnTheEdgeStrict = 0;
        else
            b.m_specialHeuristics = (b.m_specialHeuristics & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
    } else {
        b.m_specialHeuristics &= ~SH_KEEPKINGWITHINEXTEDGE;
    }
    b.m_specialHeuristics &= ~SH_CAPTUREKNIGHT;
    b.m_heurParams = ComputeHeurParams(b);
}

// The queen on `square` checks the black king along a rank or file.
bool ChecksAlongRankOrFile(const TChessboard& b, int square)
{
    const int bk = b.BlackKingSquare();
    const int d = geometry::g_Direction[square][bk];
    return d != geometry::DIR_NONE && !geometry::IsDiagonal(d) && geometry::IsLineClear(b.m_squares, square, bk);
}

} // namespace

void UpdateWrongBishopAfterWhiteCapture(TChessboard& node, const TMove& move)
{
    const int to = move.m_to;
    const bool noHelpers = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteKnights == 0;
    if ((move.m_flags & MOVE_PROMOTION_MASK) || (node.m_squares[to] & KIND_MASK) == KIND_PAWN) {
        const bool rookFile = (to & 7) == 0 || (to & 7) == 7;
        if (node.m_kingFlags & KF_WRONG_BISHOP) {
            if (!rookFile)
                node.m_kingFlags &= static_cast<uint16_t>(~KF_WRONG_BISHOP);
        } else if (noHelpers && rookFile && AreWhiteBishopsOfOneColor(node) &&
                   FirstWhiteBishopColor(node) != PromotionSquareColor(to) && AreWhitePawnsOnOneRookFile(node)) {
            node.m_kingFlags |= KF_WRONG_BISHOP;
        }
        return;
    }
    if (!noHelpers || node.m_nWhitePawns == 0 || !AreWhiteBishopsOfOneColor(node))
        return;
    const int pawn = FirstSquareHolding(node, WHITE_PAWN);
    if (pawn >= 0 && FirstWhiteBishopColor(node) != PromotionSquareColor(pawn) && AreWhitePawnsOnOneRookFile(node))
        node.m_kingFlags |= KF_WRONG_BISHOP;
}

template <TMoveRules kRules>
bool ApplyWhiteCaptureSteps(TChessboard& node, const TMove& move, TPieceCode captured, uint8_t)
{
    // The key square, the table probe and the relaxations serve the searches
    // (and the moves they go on from); the knights-only cut also serves the
    // table look-ahead.
    constexpr bool kSolvingState = kRules == MOVE_RULES_SEARCH || kRules == MOVE_RULES_CHECKED;
    constexpr bool kKnightsCut = kRules == MOVE_RULES_SEARCH || kRules == MOVE_RULES_GLOBAL_REGISTER;
    if constexpr (kSolvingState) {
        // A rook or queen taken next to the key square ends SH_KEYSQUARE.
        if ((node.m_specialHeuristics & SH_KEYSQUARE) && (captured & KIND_ROOK) && node.m_pContext) {
            const uint8_t key = node.m_pContext->Fields().m_keySquare;
            if (key < 64 && SquareDistance(move.m_to, key) == 1) {
                node.m_specialHeuristics &= ~SH_KEYSQUARE;
                node.m_kingFlags &= static_cast<uint16_t>(~KF_KEY_SQUARE_SWITCH);
                node.m_heurParams = ComputeHeurParams(node);
            }
        }
        ProbePrecalculatedTables(node, move);
    }

    if (kKnightsCut && node.m_shPliesLeft >= 2 && node.m_nWhitePawns + node.m_nBlackPawns == 0 && node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens == 0 &&
        node.m_nWhiteKnights <= 2 && !PassesKnightsOnlyEnding(node))
        return false;

    if (!kSolvingState || !node.m_pContext || (captured & KIND_MASK) == KIND_PAWN)
        return true;
    TBoardSolveFields& st = node.m_pContext->Fields();
    if (!st.m_bAutoRelaxHeuristics)
        return true;
    bool bRelaxed = false;
    if (node.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED))
        bRelaxed = RelaxEdgeHeuristics(node, st);
    if (!bRelaxed && (node.m_specialHeuristics & SH_CAPTUREKNIGHT) && captured == BLACK_KNIGHT)
        RelaxAfterKnightCapture(node, st);
    return true;
}

template bool ApplyWhiteCaptureSteps<MOVE_RULES_SEARCH>(TChessboard&, const TMove&, TPieceCode, uint8_t);
template bool ApplyWhiteCaptureSteps<MOVE_RULES_CHECKED>(TChessboard&, const TMove&, TPieceCode, uint8_t);
template bool ApplyWhiteCaptureSteps<MOVE_RULES_DISPLAY>(TChessboard&, const TMove&, TPieceCode, uint8_t);
template bool ApplyWhiteCaptureSteps<MOVE_RULES_GLOBAL_REGISTER>(TChessboard&, const TMove&, TPieceCode, uint8_t);

template <TMoveRules kRules>
void ApplyWhitePromotionSteps(TChessboard& node, const TMove& move)
{
    ProbePrecalculatedTables(node, move);

    // A new queen checking along a line, safe where it stands, makes the
    // edge heuristics unnecessary.
    constexpr uint32_t kEdgeHeuristics = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    const int to = move.m_to;
    if ((move.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN && (node.m_specialHeuristics & kEdgeHeuristics) && node.m_pContext) {
        const TBoardSolveFields& st = node.m_pContext->Fields();
        const bool bMaskAllows =
            !st.m_bKeepKingOnTheEdgeStrict || (node.m_specialHeuristics & (SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED));
        if (bMaskAllows && WhiteOfficers(node) >= 2 && !st.m_bRootRepliesAllTested && ChecksAlongRankOrFile(node, to) &&
            IsSafeFromBlackCapture(node, to)) {
            node.m_specialHeuristics &= ~kEdgeHeuristics;
            node.m_heurParams = ComputeHeurParams(node);
        }
    }
    if (!(node.m_nWhiteBishops == 1 && node.m_nWhitePawns >= 1))
        node.m_kingFlags &= static_cast<uint16_t>(~KF_WRONG_BISHOP);
}

template void ApplyWhitePromotionSteps<MOVE_RULES_SEARCH>(TChessboard&, const TMove&);
template void ApplyWhitePromotionSteps<MOVE_RULES_CHECKED>(TChessboard&, const TMove&);
