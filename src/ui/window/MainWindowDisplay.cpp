// What the main window shows: the display cache with the moves made and the
// variant marks, the position's details, the board's paint state and the
// toolbar.
#include "ui/window/MainWindow.h"

#include <QCheckBox>

#include <algorithm>
#include <exception>
#include <optional>
#include <map>

#include "problems/BoardVerdicts.h"
#include "problems/SolutionTexts.h"
#include "problems/VariantLines.h"
#include "problems/VariantOperations.h"
#include "ui/helpers/AnalysisSettings.h"
#include "ui/helpers/ToolTips.h"
#include "board/texts/Fen.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/OnlineTablebase.h"
#include "solving/AnalysisThreads.h"
#include "solving/DisplayAnalysis.h"

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/BlackMobility.h"
#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramDirectory.h"
#include "platform/Scheduling.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "problems/PositionServices.h"
#include "problems/ProblemParser.h"
#include "problems/PredefinedIndications.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/StartingPositions.h"
#include "registers/RegisterHashTable.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/common/MoveCutoffs.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/selection/SingleQueenMateDetection.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/runtime/ProgressCallback.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "solving/RegressionTest.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"
#include "solving/SolvingThread.h"
#include "solving/TablebaseProbeStart.h"
#include "ui/state/CommandTable.h"
#include "ui/dialogs/HeuristicsDialog.h"
#include "ui/services/DisplayTexts.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/state/MenuStates.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/dialogs/LineDialogs.h"
#include "ui/options/OptionsDialog.h"
#include "ui/helpers/ProblemDatabaseLinks.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "ui/helpers/TagsFile.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ui {
namespace {

std::optional<std::string> StipulationOf(const TChessProblem& problem)
{
    try {
        return problem.GetStipulationText();
    } catch (const ChessException&) {
        return std::nullopt;
    }
}

} // namespace

void TMainWindow::MarkMovesMade(TDisplayCache& c, const TChessProblem& problem) const
{
    // Checks on every move made; the mate, or a stalemate, on the last one,
    // which the verdict asks of the board (not while a search owns it).
    c.movesMadeMarks.assign(c.movesMade.size(), std::string());
    size_t i = c.movesMade.size();
    for (TChessboard* b = m_pDisplayed; b != nullptr && i > 0; b = b->m_pParent) {
        --i;
        const uint8_t check = GetCheckKind(*b);
        std::string& mark = c.movesMadeMarks[i];
        if (i + 1 == c.movesMade.size() && !IsCurrentProblemSolving() && EvaluateAfterMove(*b, false) != VERDICT_NONE)
            mark = "x";
        else if (check != 0)
            mark = check == 2 ? "++" : "+";
        else if (i + 1 == c.movesMade.size() && (b->m_shPliesLeft & 1) == 0 && IsBlackStalemate(*b))
            mark = "=";
    }
    const std::vector<TMove> redo = RedoMoves();
    c.wMainAgreement = MatchMainVariant(problem, *m_pDisplayed, redo);
    std::string best;
    c.wBestAgreement = FindBestMatchingVariant(problem, *m_pDisplayed, redo, &best);
    const TVariant* pMain = FindMainVariant(problem);
    const auto pBest = problem.m_Variants.find(best);
    c.movesMadeComments.assign(c.movesMade.size(), std::string());
    for (size_t k = 0; k < c.movesMade.size(); ++k) {
        if (pMain != nullptr && k < c.wMainAgreement)
            c.movesMadeComments[k] = pMain->m_Moves[k].m_sComment;
        if (c.movesMadeComments[k].empty() && pBest != problem.m_Variants.end() && k < c.wBestAgreement)
            c.movesMadeComments[k] = pBest->second.m_Moves[k].m_sComment;
    }
    using TMark = TBoardPaintState::TMainVariantMark;
    c.mainMark = c.bAtStart ? TMark::AtStart : IsAtMainVariantEnd(problem) ? TMark::EqualsMain : TMark::Other;

    TVariantsByBoard divergedAt, followingUntil;
    std::map<std::string, TVariantSet> nextMoves;
    CollectVariantBranches(problem, m_pDisplayed, divergedAt, followingUntil, nextMoves);
    size_t h = c.movesMade.size();
    for (const TChessboard* b = m_pDisplayed; b != nullptr && b->m_pParent != nullptr && h > 0; b = b->m_pParent) {
        --h;
        const auto at = divergedAt.find(b->m_pParent);
        if (at == divergedAt.end())
            continue;
        TDisplayCache::TVariantMark mark;
        mark.nHalfMove = h;
        mark.pBefore = b->m_pParent;
        for (const TVariant* v : at->second)
            mark.branching.push_back(v->m_sName);
        // Every variant that follows the line up to here, also one that
        // ends here.
        for (const TVariant* v : followingUntil[b->m_pParent])
            mark.continuing.push_back(v->m_sName);
        c.variantMarks.insert(c.variantMarks.begin(), std::move(mark));
    }
    // The end of the line is marked only where the variants going on from
    // it part: one move they all continue with is no branch.
    if (nextMoves.size() >= 2) {
        TDisplayCache::TVariantMark end;
        end.nHalfMove = c.movesMade.size();
        TVariantSet all;
        for (const auto& [text, set] : nextMoves)
            all.insert(set.begin(), set.end());
        for (const TVariant* v : all)
            end.branching.push_back(v->m_sName);
        c.variantMarks.push_back(std::move(end));
    }
}

std::vector<std::string> TMainWindow::VariantsThroughMark(size_t nHalfMove) const
{
    for (const TDisplayCache::TVariantMark& m : m_Cache.variantMarks)
        if (m.nHalfMove == nHalfMove && m.pBefore != nullptr)
            return m.continuing;
    return {};
}

void TMainWindow::OnVariantMarkClick(size_t nHalfMove)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr)
        return;
    const auto it = std::find_if(m_Cache.variantMarks.begin(), m_Cache.variantMarks.end(),
                                 [&](const TDisplayCache::TVariantMark& m) { return m.nHalfMove == nHalfMove; });
    if (it == m_Cache.variantMarks.end() || it->branching.empty())
        return;
    const TDisplayCache::TVariantMark mark = *it;
    TMarkChoice& last = m_MarkChoice;
    std::string chosen;
    if (last.bAny && last.nHalfMove == nHalfMove && last.pBefore == mark.pBefore &&
        last.nContinuing == mark.continuing.size()) {
        // The same mark again: the next branching variant not yet played.
        for (const std::string& name : mark.branching)
            if (last.played.count(name) == 0) {
                chosen = name;
                break;
            }
        if (chosen.empty()) {
            chosen = mark.branching.front();
            last.played.clear();
        }
        last.played.insert(chosen);
    } else {
        chosen = mark.branching.front();
        last.played = {chosen};
        // The line already on the board counts as played.
        for (const std::string& name : mark.continuing)
            if (std::find(mark.branching.begin(), mark.branching.end(), name) == mark.branching.end()) {
                last.played.insert(name);
                break;
            }
    }
    last.bAny = true;
    last.nHalfMove = nHalfMove;
    last.pBefore = mark.pBefore;
    last.nContinuing = mark.continuing.size();
    const auto v = problem->m_Variants.find(chosen);
    if (v == problem->m_Variants.end())
        return;
    const TVariant variant = v->second;
    // A play that stops at a move that does not fit leaves the board where
    // it got; the status still names the variant chosen, as the variants
    // menu of a mark does.
    PlayVariant(variant, false, true);
    ShowStatus(variant.m_sName);
}

void TMainWindow::RefreshDisplayCache()
{
    const TChessProblem* problem = CurrentProblem();
    // Signed before the choice: -1 against an unsigned number would read as 4294967295.
    const int64_t n = problem == nullptr ? int64_t{-1} : static_cast<int64_t>(problem->GetNumber());
    // A problem being solved keeps the copy taken before its solve began;
    // so does every problem while a regression test solves them one by one.
    const bool bOwnedElsewhere = problem != nullptr && (IsProblemSolving(problem->GetNumber()) ||
                                                        g_bRegressionTestRunning.load() || g_bRegressionThreadAlive.load());
    if (bOwnedElsewhere && m_Cache.nProblem == n) {
        // The texts the user edits meanwhile still show: the description is
        // taken whole under its lock, and the tags only ever change here.
        m_Cache.sDescription = problem->GetDescription();
        m_Cache.tags.assign(problem->m_Tags.begin(), problem->m_Tags.end());
        m_Cache.bModified = m_Cache.bModified || m_Cache.sDescription != m_Saved.m_sDescription ||
                            problem->m_Tags != m_Saved.m_Tags;
        return;
    }
    TDisplayCache c;
    c.nProblem = n;
    if (problem != nullptr) {
        // A kind the title cannot name fails the paint that draws it, not
        // every refresh of the menus.
        const std::optional<std::string> stipulation = StipulationOf(*problem);
        c.sStipulation = stipulation.value_or(std::string());
        c.bStipulationRefused = !stipulation.has_value();
        c.sDescription = problem->GetDescription();
        c.bKnownComposition = IsPredefinedPosition(*problem);
        c.bModified = IsCurrentProblemModified();
        c.nThreads = std::max<uint32_t>(1, problem->m_byThreads);
        c.bVariants = !problem->m_Variants.empty();
        c.bMainVariant = problem->m_Variants.count(CurrentMainVariantName()) != 0;
        c.byType = problem->m_nType;
        c.tags.assign(problem->m_Tags.begin(), problem->m_Tags.end());
    }
    if (m_pDisplayed != nullptr) {
        c.bBoard = true;
        std::copy(std::begin(m_pDisplayed->m_squares), std::end(m_pDisplayed->m_squares), c.squares.begin());
        c.wPliesLeft = m_pDisplayed->m_shPliesLeft;
        c.wPliesAtRoot = m_pDisplayed->m_shPliesAtRoot;
        c.bAtStart = problem == nullptr || m_pDisplayed == problem->GetStartBoard();
        // The line from the start, by the parent links.
        for (const TChessboard* b = m_pDisplayed; b != nullptr && b->m_pParent != nullptr &&
                                                  b->m_shPliesLeft < b->m_shPliesAtRoot && !c.bAtStart;
             b = b->m_pParent)
            c.movesMade.insert(c.movesMade.begin(), b->GetMoveText().second);
        if (problem != nullptr)
            MarkMovesMade(c, *problem);
    }
    m_Cache = std::move(c);
}

namespace {

// The moves of a value map in the details' order: the attacking side's
// quickest first (odd remaining plies), the defender's longest first.
template <class TMap, class F>
void WalkInDisplayOrder(const TMap& map, int plies, F&& f)
{
    if (plies % 2 == 1) {
        for (const auto& [v, moves] : map)
            for (const auto& m : moves)
                f(v, m);
    } else {
        for (auto it = map.rbegin(); it != map.rend(); ++it)
            for (const auto& m : it->second)
                f(it->first, m);
    }
}

} // namespace

std::vector<TBoardPaintState::TDetailCell> OnlinePositionDetails(const TChessboard& board,
                                                                 const TTablebaseAnswer& answer)
{
    TTablebaseGroups groups;
    std::vector<TBoardPaintState::TDetailCell> out;
    if (!GroupMovesByResult(&answer, groups, board))
        return out;
    const int plies = board.m_shPliesLeft;
    uint32_t nRgb = 0; // "n.a." keeps the colour of the cell before
    auto add = [&](int16_t v, const TTablebaseGroupedMove& m) {
        TBoardPaintState::TDetailCell c;
        c.sMove = m.m_sText;
        c.byFrom = m.m_move.m_from;
        c.byTo = m.m_move.m_to;
        c.byPromotion = static_cast<uint8_t>(m.m_move.m_flags & 0x1F);
        if (v == INT16_MIN) {
            c.sValue = "n.a.";
        } else if (v == -32767) {
            c.sValue = "Lose";
            nRgb = 0xFA052E;
        } else if (v == 32767) {
            c.sValue = "Win";
            nRgb = 0x004000;
        } else if (v > 0) {
            // Plies to mate, counted in moves.
            c.sValue = "#" + std::to_string(v / 2 + 1);
            nRgb = v > plies ? 0x333F8A : 0x2AAB0A;
        } else if (v == 0) {
            c.sValue = "Draw";
            nRgb = 0xFCAD03;
        } else {
            c.sValue = "L#" + std::to_string(-v / 2 + 1);
            nRgb = 0xFA052E;
        }
        c.nRgb = nRgb;
        out.push_back(std::move(c));
    };
    WalkInDisplayOrder(groups, plies, add);
    return out;
}

std::vector<TBoardPaintState::TDetailCell> PositionDetails(TChessboard& board)
{
    TDisplayMap map;
    const bool bComplete = AnalyzePositionForDisplay(board, map);
    const int plies = board.m_shPliesLeft;
    const bool bBlackMen = board.m_nBlackQueens + board.m_nBlackRooks + board.m_nBlackBishops + board.m_nBlackKnights +
                               board.m_nBlackPawns > 0;
    std::vector<TBoardPaintState::TDetailCell> out;
    auto add = [&](int16_t v, const TDisplayMove& m) {
        TBoardPaintState::TDetailCell c;
        c.sMove = m.m_sText;
        c.byFrom = m.m_move.m_from;
        c.byTo = m.m_move.m_to;
        c.byPromotion = static_cast<uint8_t>(m.m_move.m_flags & 0x1F);
        if (v > 0 && v != DISPLAY_NO_MATE) {
            c.sValue = "#" + std::to_string(v);
            c.nRgb = 2 * v - 1 > plies ? 0x333F8A : 0x2AAB0A;
        } else if (v == 0 || v == DISPLAY_NO_MATE) {
            c.sValue = !bComplete && bBlackMen ? "No #" : "Draw";
            c.nRgb = 0xFCAD03;
        } else if (v == DISPLAY_NOT_AVAILABLE) {
            c.sValue = "n.a.";
        } else {
            c.sValue = "L#" + std::to_string(-v);
            c.nRgb = 0xFA052E;
        }
        out.push_back(std::move(c));
    };
    WalkInDisplayOrder(map, plies, add);
    return out;
}

TBoardPaintState TMainWindow::PaintState() const
{
    TBoardPaintState s;
    s.bReady = m_bReady.load();
    if (!s.bReady) {
        std::lock_guard lock(GetCollectionLock());
        s.nProblemsLoaded = (m_pLoadingCollection ? *m_pLoadingCollection : GetProgramCollection()).m_Collection.size();
        return s;
    }
    const TDisplayCache& c = m_Cache;
    s.nProblem = c.nProblem;
    s.sStipulation = c.sStipulation;
    s.bStipulationRefused = c.bStipulationRefused;
    s.sDescription = c.sDescription;
    s.bKnownComposition = UsePredefinedIndications.load() > 1 && c.bKnownComposition;
    s.bModified = c.bModified;
    s.tags = c.tags;
    s.nThreads = static_cast<uint32_t>(std::max<uint64_t>(1, NumberOfThreads.load()));
    s.nLevels = MultithreadingLevels.load();
    s.nProblemThreads = c.nThreads;
    s.nCores = ProcessorCoreCount.load();
    s.nLogical = LogicalProcessorCount.load();
    if (const TChessProblem* problem = CurrentProblem())
        s.bPaused = problem->m_nCommand.load() == CMD_PAUSE;
    s.bSolving = IsCurrentProblemSolving();
    s.bMainSolveActive = MainSolveThreadActive.load() > 0;
    s.bRegressionTest = m_bRegressionTest;
    s.bPlayingVariant = IsPresenting() || g_bShowVariant.load();
    // The status line counts the positions of the shown problem's temporary
    // register; while a search fills it, only during the clear at its start.
    s.bTempRegisterCountShown = !s.bSolving || g_bTempRegisterClearingAtStart.load();
    if (const TChessProblem* problem = CurrentProblem(); problem != nullptr && problem->m_TempRegister && s.bTempRegisterCountShown)
        s.nTempRegisterCount = problem->m_TempRegister->GetElementsCount();
    s.bFlipped = m_bFlipped;
    s.bMovesMode = m_bMovesMode;
    s.nMarkedSquare = m_nMarkedSquare;
    s.nHoverSquare = m_nHoverSquare;
    s.bHoverMoveIllegal = m_bHoverMoveIllegal;
    s.bHoverPromotion = m_bHoverPromotion;
    s.bBoard = c.bBoard;
    s.squares = c.squares;
    s.wRemainingPlies = c.wPliesLeft;
    s.bAtStart = c.bAtStart;
    // From the display's copy of the board: a solve may own the board itself.
    if (TChessProblem* problem = CurrentProblem(); problem != nullptr && s.bBoard) {
        TStartStopInputs in;
        // A demonstration between its steps keeps the stop face, as a
        // presentation does.
        const bool bDemonstration = g_bShowVariant.load();
        in.bBusy = s.bSolving || IsPresenting() || bDemonstration || g_bRegressionTestRunning.load();
        in.bPaused = s.bPaused || IsPresentationPaused() || (bDemonstration && m_bDemonstrationPaused);
        in.bMovesMode = m_bMovesMode;
        in.wRemainingPlies = s.wRemainingPlies;
        in.bPlay = problem->m_nType == PROBLEM_NO_STIPULATION;
        in.bDirectMate = problem->m_nType == PROBLEM_DIRECT_MATE;
        in.bAtStart = s.bAtStart;
        // The problem's register of solved positions (not the search's
        // temporary one), asked only while no search of the problem writes it.
        if (!in.bBusy && problem->m_Register) {
            TChessboardRegister& reg = *problem->m_Register;
            const uint16_t plies = in.wRemainingPlies;
            TMove move{};
            if (in.bMovesMode && (plies & 1) == 0 && plies > 0)
                in.bInRegister = reg.FindDepth(plies, s.squares.data(), &move) != REGISTER_UNKNOWN;
            in.bRootMate = in.bAtStart && reg.IsRootMate(plies);
            in.bRootSolved = in.bAtStart && reg.IsRootNoMate(plies);
            in.bLaterSolved = !in.bAtStart && (plies & 1) == 1 && reg.FindOddDepth(plies, s.squares.data()) != REGISTER_UNKNOWN;
        }
        s.startStop = ChooseStartStopFace(in);
    }
    if (m_nCurrent >= 0) {
        s.bRedo = !m_UndoneMoves.IsEmpty(static_cast<uint32_t>(m_nCurrent));
        s.nElapsedSeconds = m_Clocks.Seconds(static_cast<int32_t>(m_nCurrent));
    }
    s.shPeekThread = ProgressDisplay().PeekThread();
    s.progress = ProgressDisplay().Snapshot();
    if (TChessProblem* problem = CurrentProblem()) {
        problem->LockSpin();
        s.bStoppedForAllThreads = problem->StopsAll();
        problem->UnlockSpin();
    }
    s.nBlackDefenceThreads = static_cast<uint32_t>(std::max<int64_t>(0, g_nBlackDefenceThreads.load()));
    s.nPanelExtra = m_pView->height() - TBoardView::ClientHeight;
    s.byPalettePiece = m_byPalettePiece;
    s.bShowRemainingPlies = m_bShowRemainingPlies;
    s.movesMade = c.movesMade;
    s.movesMadeMarks = c.movesMadeMarks;
    s.movesMadeComments = c.movesMadeComments;
    s.wMainAgreement = c.wMainAgreement;
    s.wBestAgreement = c.wBestAgreement;
    s.mainMark = c.mainMark;
    for (const TDisplayCache::TVariantMark& m : c.variantMarks)
        s.variantMarkCells.push_back(m.nHalfMove);
    if (m_nCurrent >= 0)
        for (const TMadeMoveRecord& r : m_UndoneMoves.List(static_cast<uint32_t>(m_nCurrent)))
            s.movesRedo.insert(s.movesRedo.begin(), r.m_sComment);
    // The details use the board's child slots: never while a search runs or
    // an analysis of a position has started.
    // A board whose counts and kings do not hold together is no table's.
    // Nothing of the board is read while a search may be writing it.
    const bool bBoardFree = !s.bSolving && !IsAnalysisStarted() && m_bMovesMode && m_pDisplayed != nullptr &&
                            m_pDisplayed->m_pContext != nullptr && HasConsistentState(*m_pDisplayed);
    const bool bFewMen = bBoardFree && std::count_if(std::begin(m_pDisplayed->m_squares), std::end(m_pDisplayed->m_squares),
                                                     [](uint8_t sq) { return sq != EMPTY; }) <= 7;
    // A board of more men has a table only as a single-queen-mate pattern;
    // setting the pattern up marks the board, so that the white moves of
    // the details probe the table.
    const bool bTableType = bFewMen || (bBoardFree && TryEnableSingleQueenMateForDisplay(*m_pDisplayed));
    // While a tool run holds the tables' files the window shows no table.
    const bool bTable =
        bTableType && !TGlobalRegisterManager::Instance().IsUsed() && TGlobalRegister::GetForPositionTypeFromMenu(*m_pDisplayed);
    // Without a table, the online tablebase's cached answer for a board of
    // seven men or fewer.
    std::optional<TTablebaseAnswer> online;
    if (bFewMen && !bTable)
        online = FindTablebaseAnswer(ToFen(*m_pDisplayed, false));
    s.bTabs = bTable || online.has_value();
    s.bDetailsMode = m_bPositionDetails;
    if (m_bPositionDetails && s.bTabs) {
        s.bDetails = true;
        s.details = bTable ? PositionDetails(*m_pDisplayed) : OnlinePositionDetails(*m_pDisplayed, *online);
    }
    return s;
}

void TMainWindow::UpdateToolbar()
{
    if (!m_bReady.load())
        return;
    RefreshDisplayCache();
    const TDisplayCache& c = m_Cache;
    TMenuStateInput in;
    const TChessProblem* problem = CurrentProblem();
    in.bBoard = c.bBoard;
    in.bSolving = IsCurrentProblemSolving();
    in.bRegressionTest = m_bRegressionTest;
    in.byPresentation = IsPresentationPaused() ? 2 : IsPresenting() ? 1 : 0;
    in.byAutoPlay = !g_bShowVariant.load() ? 0 : m_bDemonstrationPaused ? 2 : 1;
    if (problem != nullptr && c.bBoard) {
        in.bMovesMade = !c.bAtStart;
        in.wRemainingPlies = c.wPliesLeft;
        in.bBelowStart = c.wPliesLeft < c.wPliesAtRoot;
        in.bPausedAll = problem->m_nCommand.load() == CMD_PAUSE && problem->m_shSelector.load() == ALL_WORKERS;
        in.bVariants = c.bVariants;
        in.bMainVariant = c.bMainVariant;
        in.byProblemType = c.byType;
        in.bFirstProblem = !GetProgramCollection().m_Collection.empty() &&
                           GetProgramCollection().m_Collection.begin()->first == problem->GetNumber();
        in.bRedoList = !m_UndoneMoves.IsEmpty(problem->GetNumber());
        in.bUndoOnlyTextChange = !m_Edits.undo.empty() && IsOnlyTextChange(m_Edits.undo.back(), *problem);
        in.bRedoOnlyTextChange = !m_Edits.redo.empty() && IsOnlyTextChange(m_Edits.redo.back(), *problem);
    }
    in.bModified = c.bModified;
    in.bUndoHistory = !m_Edits.undo.empty();
    in.bFindMatches = !m_SearchResults.matches.empty();
    in.bRedoHistory = !m_Edits.redo.empty();
    in.nViewedIndex = m_Viewed.m_nIndex;
    in.nViewedCount = static_cast<int32_t>(m_Viewed.m_Numbers.size());
    in.shPeekThread = ProgressDisplay().PeekThread();
    in.nPriorityClass = platform::GetProcessPriorityClass();
    uint64_t systemMask = 0;
    if (!platform::GetProcessAffinityMask(in.nAffinityMask, systemMask))
        in.nAffinityMask = 1;
    for (const auto& [id, bOn] : ComputeMenuStates(in))
        if (QAction* action = Action(id))
            action->setEnabled(bOn);
    for (const auto& [id, bOn] : ComputeMenuChecks(in))
        if (QAction* action = Action(id))
            action->setChecked(bOn);
    if (QAction* flip = Action(ID_FLIP))
        flip->setChecked(m_bFlipped);
    if (QAction* details = Action(ID_POSITION_DETAILS))
        details->setChecked(m_bPositionDetails);
    if (QAction* tall = Action(ID_TALL_LAYOUT))
        tall->setChecked(m_bPanelEnlarged);
    if (in.bBoard)
        m_pRemainingMoves->setVisible(in.bSolving || in.bRegressionTest);
    TToolTipState tipState;
    tipState.nLanguage = LanguageId.load();
    m_pRemainingMoves->setToolTip(
        QString::fromStdString(ToolTipText(ToolTipFor(TToolTipArea::RemainingMoves, tipState))));
    ApplyMenuTexts();
}

} // namespace ui
