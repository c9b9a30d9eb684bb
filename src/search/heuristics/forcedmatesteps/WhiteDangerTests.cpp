#include "search/heuristics/forcedmatesteps/WhiteDangerTests.h"

#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/movegen/WhiteMovesAgainstReplies.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"
#include "search/short/ShortSolvers.h"
#include "board/makers/HeurParams.h"

namespace {

// Points the context's castling reference at a board with empty corners for
// a scope, so that no castling is available on a swapped copy: the start of
// the line holds White's rights, never those of the side that moves as
// White on the copy.
class TNoCastlingScope {
public:
    explicit TNoCastlingScope(TChessboard& node)
        : m_fields(node.m_pContext->Fields()), m_pSaved(m_fields.m_pRootBoard)
    {
        m_fields.m_pRootBoard = &Empty();
    }
    ~TNoCastlingScope() { m_fields.m_pRootBoard = m_pSaved; }
    TNoCastlingScope(const TNoCastlingScope&) = delete;
    TNoCastlingScope& operator=(const TNoCastlingScope&) = delete;

private:
    static TChessboard& Empty()
    {
        thread_local TChessboard empty = [] {
            TChessboard b{};
            for (TPieceCode& code : b.m_squares)
                code = EMPTY;
            return b;
        }();
        return empty;
    }
    TBoardSolveFields& m_fields;
    TChessboard* m_pSaved;
};

// Black's forces to move as White on a copy of `child` in its own child slot.
TChessboard* SwappedCopy(TChessboard& child)
{
    TChessboard& copy = CopyToChildSlot(child);
    SwapColorsAndMirror(copy);
    copy.m_shPliesLeft = 3;
    if (!copy.RecountPieces(true))
        return nullptr;
    copy.m_kingFlags = static_cast<uint16_t>(copy.m_kingFlags & ~KF_WRONG_BISHOP);
    copy.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    copy.m_heurParams = ComputeHeurParams(copy);
    // No register: the copy's line and castling rights are not its own, so
    // a result found on it must not stand for its squares.  No en passant
    // from the real White move either.
    copy.m_shPliesAtRoot = 3;
    const uint8_t king = static_cast<uint8_t>(copy.WhiteKingSquare());
    copy.m_lastMove = PackMove(king, king);
    return &copy;
}

} // namespace

uint8_t HasWhiteMoveAvoidingBlackMateInTwo(TChessboard& node)
{
    if (!node.m_pContext)
        return 0;
    // The copy lives in the slot of the child's plies and searches three
    // plies below it: with fewer plies it would overwrite itself.  No danger
    // is claimed then (reply ordering asks only with many plies left).
    if (node.m_shPliesLeft < 5)
        return 1;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        TChessboard* copy = SwappedCopy(child);
        if (!copy)
            continue;
        TNoCastlingScope noCastling(*copy);
        if (!FindMateInTwo(*copy))
            return 1;
    }
    return 0;
}

uint8_t HasWhiteMoveMeetingAllBlackChecks(TChessboard& node)
{
    if (!node.m_pContext)
        return 0;
    // Only the checks are judged: a reply that gives no check passes
    // whatever the move maker says of it.
    TMove found[1];
    return ListWhiteMovesAllRepliesPass(node, found, 1, [](TBlackMoveResult made, TChessboard& g, const TMove&) {
        return g.m_whiteKingChecker == NO_CHECK || (made == BLACK_MOVE_MADE && CanWhiteCaptureCheckerOrInterpose(g));
    });
}
