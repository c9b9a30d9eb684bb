#include "board/makers/HeurParams.h"

#include "board/node/Chessboard.h"
#include "board/node/LineFromRoot.h"
#include "board/node/NodeProblemFacts.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/movegen/KingMoves.h"

// The packing below is part of the temporary-register files (key = word << 32
// | mask) and of the moves log, so it must not change.  Every step is an
// unsigned 32-bit operation whose high bits fall off.

namespace {

inline uint32_t Flag(uint8_t value) { return value ? 1u : 0u; }

// Black pieces of the root position counted for the guarded-figure part:
// knights, bishops, rooks and queens, and pawns when a pawn is guarded.
inline bool CountsAsGuardable(TPieceCode code, bool bPawns)
{
    return code == BLACK_KNIGHT || code == BLACK_BISHOP || code == BLACK_ROOK || code == BLACK_QUEEN ||
           (bPawns && code == BLACK_PAWN);
}

// The settings that the word packs are read from the solving state; a node
// without a search context packs the values of a fresh state.
const TBoardSolveFields& SettingsOf(const TNodeStack* pContext)
{
    static const TBoardSolveFields fresh;
    return pContext ? pContext->Fields() : fresh;
}

inline uint32_t Signed(uint8_t value) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(value))); }

// The position whose black men number the guarded figures: in precalculation
// mode the top of the node's own line (the analysed position may stand below
// the search's root board), else the search's root board.
const TChessboard* GuardedFigureRoot(const TChessboard& node)
{
    if (!NodeProblemFacts(node).m_bPrecalcMode)
        return GetCastlingRootBoard(node);
    return &FindRootNode(node);
}

} // namespace

uint32_t ComputeHeurParams(const TChessboard& node)
{
    const uint32_t mask = node.m_specialHeuristics;
    if (mask == 0)
        return 0;
    const TBoardSolveFields& st = SettingsOf(node.m_pContext);
    const TGuardedFigureList& list = st.m_guardedFigures;

    uint32_t g = 0;
    if (mask & SH_DONTLETFIGUREUNBLOCK) {
        const TChessboard* root = GuardedFigureRoot(node);
        const uint32_t atRoot = Flag(st.m_bGuardedListAtRoot);
        const bool bPawns = st.m_bGuardedPawnAtRoot != 0;
        uint32_t k = root->m_nBlackKnights + root->m_nBlackBishops + root->m_nBlackRooks + root->m_nBlackQueens +
                     (bPawns ? root->m_nBlackPawns : 0) + 1;
        g = atRoot ? atRoot << (k & 31) : 0;
        uint32_t moved = 0, movedBits = 0;
        for (int i = 0; i < list.m_nCount && i < 8; ++i) {
            int s = atRoot ? list.m_currentSquares[i] : list.m_rootSquares[i];
            // Index of the figure among the root's black pieces in square order.
            uint32_t below = 0, all = 0;
            bool onSquare = false;
            for (int q = 0; q < 64; ++q) {
                if (!CountsAsGuardable(root->m_squares[q], bPawns))
                    continue;
                if (q < s)
                    ++below;
                if (q == s)
                    onSquare = true;
                ++all;
            }
            g |= 1u << ((onSquare ? below : all) & 31);
            if (!atRoot && node.m_dontLetFigureUnblockSquares[i] != list.m_rootSquares[i]) {
                moved = moved * 64 + node.m_dontLetFigureUnblockSquares[i];
                movedBits += 6;
            }
        }
        if (node.m_pContext)
            ++node.m_pContext->Fields().m_nGuardedFiguresEffReads;
        if (st.m_bGuardedFiguresEff)
            g += 1;
        if (!atRoot)
            g = movedBits > 0 ? (g << ((movedBits + 1) & 31)) + moved : 2 * g + 1;
    }

    // The lowest bit of the base tells whether the searches may switch the
    // guarded-figure heuristic on by themselves.
    uint32_t h = 2 * g + Flag(st.m_bCanApplyDlfuDynamically);
    if (mask & SH_KEYWHITEFIGURE)
        h = 64 * h + Signed(st.m_keyFigure.m_sqKey);

    const uint32_t kingZone = Flag(node.m_kingFlags & KF_KING_OUTSIDE_ZONE);
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (!(mask & bit))
            continue;
        switch (bit) {
        case SH_KEEPKINGONTHEEDGE:
            h = 16 * h + 8 * Flag(st.m_bKeepKingOnTheEdgeStrict && !(node.m_kingFlags & KF_HEURISTIC_GENERATION)) +
                4 * Flag(st.m_bKeepKingAlmostStrict) + 2 * kingZone + Flag(st.m_bEdgeInclCorner);
            break;
        case SH_ONECOLORPLAYPOSSIBLE:
            h = 4 * h + (node.m_moveFlags & MF_ONE_COLOR_MASK);
            break;
        case SH_ZUGZWANGTRIANGLES:
            h = 4096 * h + 64 * Signed(st.m_zugzwangTriangle.m_whiteQueenSquares[3]) + Signed(st.m_zugzwangTriangle.m_blackRookSquares[0]);
            break;
        case SH_KEEPKINGWITHINEXTEDGE:
            h = 16 * h + 8 * Flag(st.m_nExtEdgeParamC) + 4 * Flag(st.m_bEdgeInclCorner) + 2 * Flag(st.m_bExtEdgeStrict) + kingZone;
            break;
        case SH_SAVEQUEENROOK:
            h = 4 * h + 2 * Flag(st.m_bSaveQueenRookOption) + Flag(node.m_kingFlags & KF_SAVED_PIECE_LOST_COUNTED);
            break;
        case SH_DONTLOSEANYFIGURES:
            h = 4 * h + st.m_nDontLoseFiguresPawns;
            break;
        case SH_ASSERTBLACKKINGSURROUNDED:
            h = 2 * h + Flag(st.m_bStrictSurround);
            break;
        case SH_CAPTUREKNIGHT:
            h = 2 * h + Flag(st.m_bCaptureKnightOption);
            break;
        case SH_SKIPWORSTWHITEMOVES:
            h = 2 * h + 1;
            break;
        case SH_KEEPKINGNEARCORNER: {
            int32_t c = st.m_nKingNearCornerParam;
            h = 8 * h + static_cast<uint32_t>(c + 1 + (c < 0 ? 1 : 0));
            break;
        }
        default:
            break;
        }
    }

    if (mask & SH_FINDFORCEDMATE) {
        uint32_t e = 8 * (8 * h + st.m_nFFMKind);
        h = st.m_bFFMCycleTwice ? 2 * e - 18 : (e + Signed(st.m_byVerifyHeuristics)) * 2 - 28;
        h += Flag(st.m_bFFMInitialEdgePass);
    }
    if (mask & SH_SINGLEQUEENMATE)
        h = 4 * h + st.m_iSingleQueenMateTarget;
    return h;
}

uint8_t AddDontLetFigureUnblockSquare(TChessboard& node, uint8_t square)
{
    TBoardSolveFields& st = node.m_pContext->Fields();
    TGuardedFigureList& list = st.m_guardedFigures;
    const bool bPawn = node.m_squares[square] == BLACK_PAWN || node.IsPieceTracedToBlackPawn(square);
    const bool bAtRoot = node.m_shPliesLeft == node.m_shPliesAtRoot;
    if (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
        for (int i = 0; i < list.m_nCount && i < 8; ++i)
            if (node.m_dontLetFigureUnblockSquares[i] == square)
                return 255;
    } else {
        node.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
        if (!bAtRoot) {
            st.m_shGuardedListPly = node.m_shPliesLeft;
            st.m_bGuardedListAtRoot = 0;
            if (bPawn)
                st.m_bGuardedPawnAtRoot = 1;
        }
    }
    if (bAtRoot && !st.m_bGuardedPawnAtRoot && bPawn)
        st.m_bGuardedPawnAtRoot = 1;
    if (bPawn && !st.m_bGuardedPawnAtRoot)
        return 255;
    if (list.m_nCount >= 8)
        return 255;
    int i = list.m_nCount++;
    list.m_currentSquares[i] = square;
    list.m_rootSquares[i] = node.TraceSquareBackToRoot(square);
    node.m_dontLetFigureUnblockSquares[i] = square;
    return static_cast<uint8_t>(i);
}

void RemoveDontLetFigureUnblockSquare(TChessboard& node, uint8_t index, uint8_t* pCount)
{
    TGuardedFigureList& list = node.m_pContext->Fields().m_guardedFigures;
    uint8_t& count = pCount ? *pCount : list.m_nCount;
    for (int i = index + 1; i < count && i < 8; ++i) {
        list.m_currentSquares[i - 1] = list.m_currentSquares[i];
        list.m_rootSquares[i - 1] = list.m_rootSquares[i];
        node.m_dontLetFigureUnblockSquares[i - 1] = node.m_dontLetFigureUnblockSquares[i];
    }
    --count;
}
