// Steps of MakeBlackMove after the move is made: endings in which White can
// no longer force mate (minor pieces, the wrong-coloured bishop) answer 255,
// then the table probe and the set-up of the single-queen ending.

#include "board/makers/MinorPieceEndings.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/BackgroundSquares.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/nodetests/NodePawnTests.h"
#include "board/nodetests/PrecalculatedTableProbe.h"
#include "board/makers/ReachPrimitives.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

using namespace endgame_material;

namespace {

int CountBlackMenAround(const TChessboard& b, int square)
{
    int n = 0;
    for (int d = 0; d < geometry::DIR_COUNT; ++d)
        if (geometry::g_RayLength[square][d] && (b.m_squares[square + geometry::kDirStep[d]] & COLOR_BLACK))
            ++n;
    return n;
}

// White mates within three plies from the node; a node with more plies left
// is asked through a copy with three in its child slot.
bool MatesWithinThreePlies(TChessboard& b)
{
    if (b.m_shPliesLeft <= 3)
        return b.m_pContext->MatesInTwo(b);
    TChessboard& copy = b.m_pContext->Slot(b.m_shPliesLeft);
    copy = b;
    copy.m_pParent = b.m_pParent;
    copy.m_shPliesLeft = 3;
    return b.m_pContext->MatesInTwo(copy);
}

// K + N + N: the knights mate only a king held on the edge by its own men,
// or one just stripped of its last piece.
bool CutsTwoKnightsEnding(TChessboard& b)
{
    if (b.m_nWhitePawns)
        return false;
    if (b.m_nBlackPawns) {
        b.m_kingFlags |= KF_KNIGHTS_ENDING;
        return false;
    }
    const bool onEdge = b.BlackKingEdgeDistance() == 0;
    const int officers = BlackOfficers(b);
    if (officers == 0) {
        if (!onEdge)
            return true;
        const bool bWhiteCaptured = b.m_pParent && DidMoveCapture(*b.m_pParent);
        // A king that has just walked into a mate is not saved by the ending.
        if (DidMoveCapture(b) || bWhiteCaptured || (b.m_pContext && MatesWithinThreePlies(b))) {
            b.m_kingFlags |= KF_KNIGHTS_ENDING;
            return false;
        }
        return true;
    }
    if (b.m_nBlackBishops + b.m_nBlackKnights) {
        b.m_kingFlags |= KF_KNIGHTS_ENDING;
        return false;
    }
    if (!onEdge || !b.m_pContext)
        return !onEdge;
    // The table look-ahead reaches this with one ply left, where only a
    // mate in one can count.
    const bool mates = b.m_nBlackRooks == 0 || b.m_shPliesLeft == 1 ? b.m_pContext->MatesInOne(b) : MatesWithinThreePlies(b);
    if (!mates)
        return true;
    b.m_kingFlags |= KF_KNIGHTS_ENDING;
    return false;
}

// A lone bishop mates only a king boxed in by its own men.
bool CutsLoneBishopEnding(TChessboard& b)
{
    b.m_kingFlags |= KF_KNIGHTS_ENDING;
    const int bk = b.BlackKingSquare();
    const int k = CountBlackMenAround(b, bk);
    if (k == 0)
        return true;
    if (IsCorner(bk) || k >= 2)
        return false;
    return bk != 62 && bk != 57; // g8, b8
}

// A lone knight needs a king hemmed in by the edge and its own pieces.
bool CutsLoneKnightEnding(TChessboard& b)
{
    b.m_kingFlags |= KF_KNIGHTS_ENDING;
    const int bk = b.BlackKingSquare(), kf = b.m_blackKingFile;
    const bool rookFilePawn = (kf == 0 || kf == 7) && HasBlackPawnOnFile(b, kf);
    // A bare king, or a king with a single pawn, cannot be mated by a lone
    // knight.  A single black piece can: it blocks the king's last flight
    // (Kh8, Bg8 against Kh6, Ng6), so that case goes on to the counting rule.
    if (!rookFilePawn && BlackOfficers(b) == 0 && b.m_nBlackPawns <= 1)
        return true;
    if (b.m_nBlackPawns)
        return false;
    int v = CountBlackMenAround(b, bk);
    if (IsCorner(bk))
        v += 2;
    if (b.BlackKingEdgeDistance() == 0)
        v += 3;
    const int d = SquareDistance(bk, b.WhiteKingSquare());
    return v < (d > 2 ? 5 : 4);
}

// Step of the minor-piece endings: White has no queen and no rook.  The
// table look-ahead (kRegister) asks it at any depth and judges White's pawns
// by the tables, not by the square rule; bAnyDepth asks the search's rules
// at any depth.
template <bool kRegister = false>
bool CutsMinorPieceEnding(TChessboard& b, bool bAnyDepth = false)
{
    if ((!kRegister && !bAnyDepth && b.m_shPliesLeft <= 2) || b.m_nWhiteQueens + b.m_nWhiteRooks ||
        b.m_nWhiteKnights + b.m_nWhiteBishops > 2)
        return false;
    if (b.m_nWhiteKnights == 2)
        return CutsTwoKnightsEnding(b);
    if (b.m_nWhiteKnights + b.m_nWhiteBishops == 0)
        return b.m_nWhitePawns == 0 || (!kRegister && TestWhitePawnSquareRule(b));
    if (b.m_nWhitePawns)
        return false;
    if (b.m_nWhiteBishops == 1 && b.m_nWhiteKnights == 0)
        return CutsLoneBishopEnding(b);
    if (b.m_nWhiteKnights == 1 && b.m_nWhiteBishops == 0)
        return CutsLoneKnightEnding(b);
    return false;
}

// Sets or clears KF_WRONG_BISHOP for the material on the board: bishops of
// the wrong colour for White's rook pawns.  The first white pawn's square
// when the flag stands, else -1.
int MarkWrongBishopEnding(TChessboard& b)
{
    const bool material = b.m_nWhiteKnights + b.m_nWhiteRooks + b.m_nWhiteQueens == 0 && b.m_nWhitePawns && b.m_nWhiteBishops &&
                          AreWhiteBishopsOfOneColor(b) && AreWhitePawnsOnOneRookFile(b);
    if (!material) {
        b.m_kingFlags &= static_cast<uint16_t>(~KF_WRONG_BISHOP);
        return -1;
    }
    const int pawn = FirstSquareHolding(b, WHITE_PAWN);
    if (pawn < 0)
        return -1;
    if (!(b.m_kingFlags & KF_WRONG_BISHOP)) {
        if (FirstWhiteBishopColor(b) == PromotionSquareColor(pawn))
            return -1;
        b.m_kingFlags |= KF_WRONG_BISHOP;
    }
    return pawn;
}

// Bishops of the wrong colour for a rook pawn: the black king in front of
// the pawn holds the draw.
bool CutsWrongBishopEnding(TChessboard& b)
{
    const int pawn = MarkWrongBishopEnding(b);
    if (pawn < 0)
        return false;
    const int bk = b.BlackKingSquare();
    const int fileDistance = b.m_blackKingFile - (pawn & 7);
    if (b.m_blackKingRank < 6 || fileDistance > 1 || fileDistance < -1 || CountBlackMenAround(b, bk) || CanWhitePawnCapture(b))
        return false;
    if (b.m_blackKingRank == 6 || b.m_nBlackPawns <= 1)
        return true;
    return !b.TestBlackPawnsAgainstRookPawn(pawn);
}

// No black pawn that could take on the square is free to do so.
bool IsSafeFromBlackPawns(const TChessboard& b, int square)
{
    if (b.m_nBlackPawns == 0 || (square >> 3) >= 6)
        return true;
    const int bk = b.BlackKingSquare();
    for (int side : {-1, 1}) {
        const int f = (square & 7) + side;
        if (f < 0 || f > 7)
            continue;
        const int pawn = square + 8 + side;
        if (b.m_squares[pawn] != BLACK_PAWN)
            continue;
        const int d = geometry::g_Direction[bk][pawn];
        bool pinned = d != geometry::DIR_NONE && geometry::g_Direction[pawn][square] != d &&
                      geometry::g_Direction[pawn][square] != geometry::Opposite(d) && IsPinnedToBlackKing(b, pawn & 7, pawn >> 3);
        // A pawn on the edge is held only along that edge.
        const int pf = pawn & 7;
        if (pinned && (pf == 0 || pf == 7))
            pinned = b.m_blackKingFile == pf;
        if (!pinned)
            return false;
    }
    return true;
}

void ApplySingleQueenStep(TChessboard& b, const TMove& move, TPieceCode captured)
{
    if (b.m_shPliesLeft <= 9 || b.m_passState != PASS_HEURISTICS || b.m_nWhiteRooks || b.m_nWhitePawns || b.m_nWhiteQueens != 1 || !b.m_pContext)
        return;
    const TChessboard* parent = b.m_pParent;
    const bool bWhiteChanged = parent && (DidMoveCapture(*parent) || (parent->m_lastMove.m_flags & MOVE_PROMOTION_MASK));
    if (!captured && !bWhiteChanged)
        return;
    TBoardSolveFields& st = b.m_pContext->Fields();
    if (st.m_bQuickerMateMode || st.m_nDepthRangeNesting || st.m_nOrderingNesting)
        return;
    if (b.m_specialHeuristics & SH_SINGLEQUEENMATE) {
        ProbePrecalculatedTables(b, move);
        return;
    }
    const int minors = b.m_nWhiteKnights + b.m_nWhiteBishops;
    if ((b.m_specialHeuristics & SH_FINDFORCEDMATE) || minors >= 2)
        return;
    uint8_t minorSquare = NO_SQUARE;
    TPieceCode minor = EMPTY;
    if (minors == 1) {
        minor = RemoveIrrelevantWhiteMinorPiece(b, minorSquare);
        if (minor == EMPTY)
            return;
    }
    if (b.m_pContext->TryEnableSingleQueenMate(b)) {
        if (minor == EMPTY) {
            CollectUnblockedSquares(b, st.m_SingleQueenForbiddenSquares, st.m_singleQueenMateCaptureSquares);
            ProbePrecalculatedTables(b, move);
            b.m_heurParams = ComputeHeurParams(b);
        } else {
            b.m_specialHeuristics &= ~SH_SINGLEQUEENMATE;
            b.m_kingFlags |= KF_SINGLE_QUEEN_DROPPED;
            const int queen = FirstSquareHolding(b, WHITE_QUEEN);
            if (IsSafeFromBlackPawns(b, queen) || IsSafeFromBlackPawns(b, minorSquare)) {
                b.m_specialHeuristics |= SH_DONTLOSEANYFIGURES;
                b.m_heurParams = ComputeHeurParams(b);
            }
        }
    }
    if (minor != EMPTY)
        b.SetSquare(minorSquare, minor);
}

} // namespace

bool TChessboard::IsMinorPieceEndingLost(bool bAnyDepth)
{
    return CutsMinorPieceEnding(*this, bAnyDepth);
}

bool IsMinorPieceEndingLostByTables(TChessboard& node)
{
    return CutsMinorPieceEnding<true>(node);
}

template <TMoveRules kRules>
uint8_t TChessboard::ApplyBlackEndgameSteps(const TMove& move, TPieceCode captured, uint8_t)
{
    const int whitePromotion = m_pParent ? m_pParent->m_lastMove.m_flags & MOVE_PROMOTION_MASK : 0;
    const bool bWhiteMinorPromotion = whitePromotion && !(whitePromotion & KIND_ROOK);
    // A display move goes straight on to the single-queen set-up; a register
    // move makes the minor-piece cut and nothing after it.
    if constexpr (kRules == MOVE_RULES_DISPLAY) {
        ApplySingleQueenStep(*this, move, captured);
        return 0;
    } else if constexpr (kRules == MOVE_RULES_GLOBAL_REGISTER) {
        const bool bMaterial = (m_kingFlags & (KF_KNIGHTS_ENDING | KF_WRONG_BISHOP)) || captured || bWhiteMinorPromotion;
        return bMaterial && CutsMinorPieceEnding<true>(*this) ? 255 : 0;
    }
    if ((m_kingFlags & (KF_KNIGHTS_ENDING | KF_WRONG_BISHOP)) || captured || bWhiteMinorPromotion) {
        // A checked move is made in an ending White cannot win; only the
        // wrong-bishop flag follows the material.
        if constexpr (kRules == MOVE_RULES_SEARCH) {
            if (CutsMinorPieceEnding(*this) || CutsWrongBishopEnding(*this))
                return 255;
        } else {
            MarkWrongBishopEnding(*this);
        }
        ProbePrecalculatedTables(*this, move);
    } else if (move.m_flags & MOVE_PROMOTION_MASK) {
        ProbePrecalculatedTables(*this, move);
    }
    ApplySingleQueenStep(*this, move, captured);
    return 0;
}

template uint8_t TChessboard::ApplyBlackEndgameSteps<MOVE_RULES_SEARCH>(const TMove&, TPieceCode, uint8_t);
template uint8_t TChessboard::ApplyBlackEndgameSteps<MOVE_RULES_CHECKED>(const TMove&, TPieceCode, uint8_t);
template uint8_t TChessboard::ApplyBlackEndgameSteps<MOVE_RULES_DISPLAY>(const TMove&, TPieceCode, uint8_t);
template uint8_t TChessboard::ApplyBlackEndgameSteps<MOVE_RULES_GLOBAL_REGISTER>(const TMove&, TPieceCode, uint8_t);
