#include "search/runtime/HeuristicTexts.h"

#include <set>

#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/texts/HeuristicTextPieces.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchProblem.h"

namespace {

const TBoardSolveFields& StateOf(const TChessboard& board)
{
    static const TBoardSolveFields fresh;
    return board.m_pContext ? board.m_pContext->Fields() : fresh;
}

// Appends an item, separated from what the text holds by a comma: a letter
// and, when given, a number after it.
void AddItem(std::string& text, const char* item, int number = -1)
{
    if (!text.empty())
        text += ',';
    text += item;
    if (number >= 0)
        text += std::to_string(number);
}

// The ext-edge values shared by the edge and ext-edge switches; the
// "incl.corner" item only for the ext-edge switch itself.
void AddExtEdgeItems(std::string& text, const TBoardSolveFields& st, bool bOwnSwitch)
{
    if (st.m_nExtEdgeParamC != 0) {
        AddItem(text, "C", st.m_nExtEdgeParamC);
        if (st.m_bExtEdgeCNoF == 0)
            text += 'f';
    }
    if (st.m_bExtEdgeA)
        AddItem(text, "A");
    if (st.m_wExtEdgeD != 0)
    {
        AddItem(text, "D", st.m_wExtEdgeD);
        AddItem(text, "M", st.m_wExtEdgeM);
    }
    if (bOwnSwitch && st.m_bEdgeInclCorner)
        AddItem(text, "incl.corner");
    if (st.m_bExtEdgeStrict)
        AddItem(text, "strict");
}

const char* ForcedMateKindText(uint8_t kind)
{
    static const char* const kTexts[] = {"", "", "CheckOnly", "#1", "#1+", "#2", "#2+", "#3", "#4", "#5"};
    return kind < 10 ? kTexts[kind] : "";
}

} // namespace

std::string GetSpecialHeuristicsText(uint32_t bit, const TChessboard* pBoard)
{
    if (!pBoard)
        return {};
    const TChessboard& board = *pBoard;
    const TBoardSolveFields& st = StateOf(board);
    const TSearchProblem* problem = board.m_pProblem;
    std::string text;
    switch (bit) {
    case SH_KEEPKINGONTHEEDGE:
        if (st.m_bKeepKingOnTheEdgeStrict)
            text = st.m_bKeepKingAlmostStrict ? "ALMOST_STRICT" : "STRICT";
        if (st.m_bEdgeInclCorner)
            AddItem(text, "incl.corner");
        if ((st.m_bExtEdgeA || st.m_nExtEdgeParamC || st.m_wExtEdgeD) && !st.m_bExtEdgeTextSeparate) {
            // A strict text keeps an empty item before the ext-edge values: "STRICT,,C3".
            if (st.m_bKeepKingOnTheEdgeStrict)
                text += ',';
            AddExtEdgeItems(text, st, false);
        }
        break;
    case SH_KEEPKINGWITHINEXTEDGE:
        AddExtEdgeItems(text, st, true);
        break;
    case SH_ONECOLORPLAYPOSSIBLE: {
        static const char* const kKinds[] = {"", "WhiteSquaresOnly", "BlackSquaresOnly", "SeparatedBlackBishop"};
        text = kKinds[board.OneColorPlayMode()];
        break;
    }
    case SH_DONTLEAVEMAINDIAGONAL:
        text = SquareToText(st.m_sqMainDiagonal);
        break;
    case SH_DONTLETFIGUREUNBLOCK: {
        if (st.m_bGuardedFiguresEff)
            text = "EFF";
        const int count = static_cast<int8_t>(st.m_guardedFigures.m_nCount);
        for (int i = 0; i < count && i < 8; ++i) {
            if (i > 0 || st.m_bGuardedFiguresEff)
                text += ',';
            text += SquareToText(st.m_guardedFigures.m_currentSquares[i]);
        }
        break;
    }
    case SH_FINDFORCEDMATE:
        text = ForcedMateKindText(st.m_nFFMKind);
        if (static_cast<int8_t>(st.m_byVerifyHeuristics) > 0)
            text += "-WithOtherHeuristics";
        if (st.m_bFFMInitialEdgePass)
            text += "-Preliminary";
        if (st.m_bFFMCycleTwice)
            text += "-Custom";
        break;
    case SH_DONTLETPROMOTEDQUEENMOVE:
    case SH_DONTLETPROMOTEDFIGUREMOVE:
        if (st.m_bDontLetPromotedStrict)
            text = "strict";
        break;
    case SH_KEYLINE:
        if (problem)
            text = std::string(1, static_cast<char>('A' + problem->m_byKeyLineFile));
        break;
    case SH_KEYDIAGONAL:
        if (problem)
            text = SquareToText(static_cast<uint8_t>(problem->m_wKeyDiagonal & 0xFF)) + "-" +
                   SquareToText(static_cast<uint8_t>(problem->m_wKeyDiagonal >> 8));
        break;
    case SH_DONTLOSEANYFIGURES:
        if (st.m_nDontLoseFiguresPawns == 1)
            text = "incl.pawns";
        else if (st.m_nDontLoseFiguresPawns >= 2)
            text = "incl.pawnsBeforePromo";
        break;
    case SH_KEYSQUARE:
        text = SquareToText(st.m_keySquare);
        break;
    case SH_ASSERTBLACKKINGSURROUNDED:
        if (st.m_bStrictSurround)
            text = "strict";
        break;
    case SH_KEYWHITEFIGURE:
        text = SquareToText(st.m_keyFigure.m_sqKey);
        break;
    case SH_KEEPKINGNEARCORNER: {
        const int v = st.m_nKingNearCornerParam;
        text = v > 0 ? std::to_string(v) + "S" : std::to_string(-v) + "M";
        break;
    }
    case SH_SEASNAKE:
        text = SquareToText(st.m_SeaSnake.m_sqSeaSnakeFrom) + "," + SquareToText(st.m_SeaSnake.m_sqSeaSnakeTo);
        if (st.m_chSeaSnakeCount > 0)
            text += "," + std::to_string(st.m_chSeaSnakeCount);
        break;
    default:
        break;
    }
    return text;
}

std::string GetHeuristicsDescription(const TChessboard& board, bool bShowQuickMode)
{
    std::set<uint32_t> bits;
    CollectSpecialHeuristicBits(board.m_specialHeuristics, bits);
    std::string text;
    for (uint32_t bit : bits) {
        std::string item = GetSpecialHeuristicName(bit);
        const std::string parameters = GetSpecialHeuristicsText(bit, &board);
        if (!parameters.empty()) {
            item += "(" + parameters + ")";
            if (item == "SH_KEEPKINGONTHEEDGE(strict)" || item == "SH_KEEPKINGONTHEEDGE(STRICT)")
                item = "SH_DONTLETKINGMOVE";
            else if (item == "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT)")
                item = "SH_DONTLETKINGMOVE(excptns)";
        }
        if (!text.empty())
            text += ", ";
        text += item;
    }
    const bool bSafeMode = board.m_pProblem && board.m_pProblem->m_bSafeMode;
    if (bShowQuickMode && board.m_passState < PASS_FINAL && !bSafeMode) {
        if (!text.empty())
            text += ", ";
        text += " QuickMode";
    }
    if (StateOf(board).m_bCanApplyDlfuDynamically == 0)
        text += " (CannotApplyDLFUDynamically)";
    return text;
}
