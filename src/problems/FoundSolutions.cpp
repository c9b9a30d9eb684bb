#include "problems/ChessProblem.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "board/node/NodeStack.h"
#include "search/runtime/FoundMovesBuffer.h"
#include "problems/MoveNotation.h"
#include "problems/WatchedPosition.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/preselection/Preselection.h"
#include "registers/TemporaryRegister.h"

namespace {

// One section for every problem: the found solutions of all running solves
// are recorded one at a time.
std::mutex g_SolutionsMutex;
// One section for the watched positions of all problems.
std::mutex g_WatchedMutex;

void DeleteWatched(TWatchedPosition* p) { delete p; }
TWatchedPosition* CloneWatched(const TWatchedPosition& p) { return new TWatchedPosition(p); }

} // namespace

void TChessProblem::AddFoundSolution(const TMove& move)
{
    std::lock_guard<std::mutex> lock(g_SolutionsMutex);
    if (m_FoundSolutions.Contains(move.m_from, move.m_to, move.m_flags))
        return;
    if (TFoundMovesBuffer* pBuffer = m_pFoundMovesBuffer) {
        const uint8_t slot = pBuffer->m_nWritten.fetch_add(1);
        if (slot < 255)
            pBuffer->m_Moves[slot].store(move.AsWord());
        pBuffer->m_nPublished.fetch_add(1);
    }
    m_FoundSolutions.m_Moves.push_back(move);

    if (StopsAfterSolutions(m_FoundSolutions.Size())) {
        // The start node's problem is this one; its block steers every worker.
        TSolvingControl& control = m_pStartBoard && m_pStartBoard->m_pProblem ? *m_pStartBoard->m_pProblem : *this;
        control.Cancel();
    }
}

void TChessProblem::OnSolutionFound(const TMove& move, const TChessboard& root, TKeyAnnouncement how)
{
    // Every key is one of the found solutions, heard by a callback or not:
    // the stop after two, three or four solutions counts them all, the keys
    // proved before the workers start among them.
    AddFoundSolution(move);
    if (TFoundMoveCallback pfn = m_pfnFoundMove) {
        const std::string text = MoveToStringOnBoard(root, move, TCaptureMark::OccupiedTarget);
        const bool bDescribed = how == TKeyAnnouncement::WithDescription;
        const std::string description = bDescribed ? GetDescription() : std::string();
        pfn(move.AsWord(), text.c_str(), static_cast<int32_t>(m_nNumber), bDescribed ? description.c_str() : nullptr, 0);
    }
}

void TChessProblem::OnSolveEnd(const TMove& firstRootMove)
{
    if (TFoundMoveCallback pfn = m_pfnFoundMove)
        pfn(firstRootMove.AsWord(), nullptr, static_cast<int32_t>(m_nNumber), nullptr, 0);
}

void TChessProblem::OnRefutationFound(const TMove& reply, const char* pszText)
{
    if (TFoundMoveCallback pfn = m_pfnFoundRefutation) {
        const std::string description = GetDescription();
        pfn(reply.AsWord(), pszText, static_cast<int32_t>(m_nNumber), description.c_str(), 0);
    }
}

void TChessProblem::ResetFoundSolutions()
{
    std::lock_guard<std::mutex> lock(g_SolutionsMutex);
    m_FoundSolutions.Clear();
}

bool TChessProblem::HasMoveEntry(const TMove& move) const
{
    return m_pFirstMoveMap && m_pFirstMoveMap->count(move) != 0;
}

bool TChessProblem::HasPassMoveEntry() const
{
    if (!m_pFirstMoveMap)
        return false;
    for (const auto& entry : *m_pFirstMoveMap)
        if (entry.first.IsPass())
            return true;
    return false;
}

void TChessProblem::StoreFirstMoveEntry(TChessboard& node, const TMove& move, const TSquareList& squares)
{
    TChessboard& child = CopyToChildSlot(node);
    const TChessboard* pAfter = &node;
    if (!move.IsPass()) {
        TMove made = move;
        if (child.MakeWhiteMoveChecked(made))
            pAfter = &child;
    }
    if (!m_pFirstMoveMap)
        m_pFirstMoveMap = std::make_unique<TFirstMoveMap>();
    TFirstMoveEntry& entry = (*m_pFirstMoveMap)[move];
    entry.m_board = *pAfter;
    entry.m_squares = squares;
}

std::string TChessProblem::CheckExpectedSortWhiteMoves()
{
    const int32_t i = m_nExpectedSortFailure.exchange(-1);
    return i < 0 ? std::string() : "ExpectedSortWhiteMoves failed: move " + std::to_string(i + 1);
}

void TChessProblem::CheckExpectedSortWhiteMoves(const TMove* moves, uint8_t count, TChessboard* pBoard)
{
    const std::vector<TMove>& expected = m_ExpectedSortWhiteMoves.m_Moves;
    if (!expected.empty() && pBoard) {
        // The preselection may reorder and shorten the list and switch
        // heuristics on the node: it works on a copy, the node is put back.
        TMove copy[MOVE_LIST_SIZE];
        std::copy(moves, moves + count, copy);
        const uint32_t mask = pBoard->m_specialHeuristics, params = pBoard->m_heurParams;
        const uint16_t flags = pBoard->m_nodeFlags;
        uint8_t nMates = 0, nMarked = 0;
        const uint8_t n = PreselectWhiteMoves(*pBoard, count, copy, &nMates, &nMarked, 0, nullptr);
        pBoard->m_specialHeuristics = mask;
        pBoard->m_heurParams = params;
        pBoard->m_nodeFlags = flags;
        CheckExpectedSortWhiteMoves(copy, n, nullptr);
        return;
    }
    const bool bMirrored = m_bMirroredPass || m_bMirroredRun;
    const auto mirror = [&](uint8_t s) { return bMirrored ? static_cast<uint8_t>((s & 0x38) | (7 - (s & 7))) : s; };
    for (size_t i = 0; i < expected.size(); ++i) {
        const TMove& e = expected[i];
        if (i < count && mirror(e.m_from) == moves[i].m_from && mirror(e.m_to) == moves[i].m_to &&
            (e.m_flags & 0x1F) == (moves[i].m_flags & 0x1F))
            continue;
        int32_t none = -1;
        m_nExpectedSortFailure.compare_exchange_strong(none, static_cast<int32_t>(i));
        SetCommand(CMD_STOP, ALL_WORKERS);
        break;
    }
    if (m_nOptions & OPT_EXPECTEDSORTWHITEMOVESONLY)
        SetCommand(CMD_STOP, ALL_WORKERS);
}

void TChessProblem::StoreProvenPositions(const TChessboard& node)
{
    TAggregatedTemporaryChessboardRegister* pRegister = m_TempRegister.get();
    if (!pRegister || m_bLineSkipped.load())
        return;
    std::set<TPositionAtPlies> proven;
    {
        std::lock_guard<std::mutex> lock(m_mtxProvenPositions);
        proven = m_ProvenPositions;
    }
    TChessboard copy = node;
    for (const TPositionAtPlies& key : proven) {
        std::copy(std::begin(key.m_squares), std::end(key.m_squares), copy.m_squares);
        if (!MakeRoomForStore(*pRegister))
            continue; // still full after freeing room: this key is left out
        pRegister->Store(key.m_wPlies, copy, true);
    }
}

void CaptureHeuristicsChoice(TWatchedPosition& record, const TChessProblem& problem, const TChessboard& root,
                             bool bPrecalcMode)
{
    std::copy(std::begin(root.m_squares), std::end(root.m_squares), record.m_squares);
    record.m_byLevel = bPrecalcMode ? -1 : 1;
    record.m_nMask = root.m_specialHeuristics;
    record.m_nHeurParams = root.m_heurParams;
    record.m_byKeyLineFile = problem.m_byKeyLineFile;
    record.m_wKeyDiagonal = problem.m_wKeyDiagonal;
    record.m_bSafeMode = problem.m_bSafeMode;
    record.m_shShortMateDepth = problem.m_shShortMateDepth;
    record.m_bSolveSettings = root.m_pContext ? 1 : 0;
    if (!root.m_pContext)
        return;
    const TBoardSolveFields& f = root.m_pContext->Fields();
    TWatchedSolveSettings& s = record.m_Settings;
    s.m_keyFigure = f.m_keyFigure;
    s.m_keySquare = f.m_keySquare;
    s.m_sqMainDiagonal = f.m_sqMainDiagonal;
    s.m_bKeepKingOnTheEdgeStrict = f.m_bKeepKingOnTheEdgeStrict;
    s.m_bKeepKingAlmostStrict = f.m_bKeepKingAlmostStrict;
    s.m_bEdgeInclCorner = f.m_bEdgeInclCorner;
    s.m_nExtEdgeParamC = f.m_nExtEdgeParamC;
    s.m_bExtEdgeStrict = f.m_bExtEdgeStrict;
    s.m_bStrictSurround = f.m_bStrictSurround;
    s.m_nKingNearCornerParam = f.m_nKingNearCornerParam;
    s.m_nDontLoseFiguresPawns = f.m_nDontLoseFiguresPawns;
    s.m_nFFMKind = f.m_nFFMKind;
    s.m_byVerifyHeuristics = f.m_byVerifyHeuristics;
    s.m_bFFMInitialEdgePass = f.m_bFFMInitialEdgePass;
    s.m_bFFMCycleTwice = f.m_bFFMCycleTwice;
    s.m_nGuardedFigures = std::min<uint8_t>(f.m_guardedFigures.m_nCount, 8);
    for (int i = 0; i < 8; ++i) {
        const bool bListed = i < s.m_nGuardedFigures;
        s.m_guardedSquares[i][0] = bListed ? f.m_guardedFigures.m_currentSquares[i] : 255;
        s.m_guardedSquares[i][1] = bListed ? f.m_guardedFigures.m_rootSquares[i] : 255;
        s.m_unblockSquares[i] = root.m_dontLetFigureUnblockSquares[i];
    }
}

namespace {

// A square of the kept root followed to the node (255 stays 255, and so
// does a man taken on the way).
uint8_t FollowedToNode(const TChessboard& node, uint8_t square)
{
    return square < 64 ? node.TraceSquareFromRoot(square) : square;
}

void ApplySolveSettings(const TWatchedSolveSettings& s, TChessboard& node)
{
    TBoardSolveFields& f = node.m_pContext->Fields();
    f.m_keyFigure = s.m_keyFigure;
    f.m_keySquare = s.m_keySquare;
    f.m_sqMainDiagonal = s.m_sqMainDiagonal;
    f.m_bKeepKingOnTheEdgeStrict = s.m_bKeepKingOnTheEdgeStrict;
    f.m_bKeepKingAlmostStrict = s.m_bKeepKingAlmostStrict;
    f.m_bEdgeInclCorner = s.m_bEdgeInclCorner;
    f.m_nExtEdgeParamC = s.m_nExtEdgeParamC;
    f.m_bExtEdgeStrict = s.m_bExtEdgeStrict;
    f.m_bStrictSurround = s.m_bStrictSurround;
    f.m_nKingNearCornerParam = s.m_nKingNearCornerParam;
    f.m_nDontLoseFiguresPawns = s.m_nDontLoseFiguresPawns;
    f.m_nFFMKind = s.m_nFFMKind;
    f.m_byVerifyHeuristics = s.m_byVerifyHeuristics;
    f.m_bFFMInitialEdgePass = s.m_bFFMInitialEdgePass;
    f.m_bFFMCycleTwice = s.m_bFFMCycleTwice;
    f.m_guardedFigures.m_nCount = s.m_nGuardedFigures;
    for (int i = 0; i < 8; ++i) {
        f.m_guardedFigures.m_currentSquares[i] = FollowedToNode(node, s.m_guardedSquares[i][0]);
        f.m_guardedFigures.m_rootSquares[i] = s.m_guardedSquares[i][1];
        node.m_dontLetFigureUnblockSquares[i] = FollowedToNode(node, s.m_unblockSquares[i]);
    }
    // Whether the key figure works along ranks and files is the node's own.
    if ((node.m_specialHeuristics & SH_KEYWHITEFIGURE) && f.m_keyFigure.m_sqKey < 64)
        f.m_keyFigure.m_bRook = node.m_squares[f.m_keyFigure.m_sqKey] == WHITE_ROOK ? 1 : 0;
}

} // namespace

bool ApplyHeuristicsChoice(const TWatchedPosition& record, TChessProblem& problem, TChessboard& node)
{
    if (record.m_byLevel == 0)
        return false;
    problem.m_bSafeMode = record.m_bSafeMode;
    problem.m_shShortMateDepth = record.m_shShortMateDepth;
    const TChessboard* pStart = problem.GetStartBoard();
    if (!pStart || !std::equal(std::begin(record.m_squares), std::end(record.m_squares), pStart->m_squares))
        return false;
    node.m_specialHeuristics = record.m_nMask;
    if (record.m_bSolveSettings && node.m_pContext)
        ApplySolveSettings(record.m_Settings, node);
    node.m_heurParams = record.m_nHeurParams;
    problem.m_byKeyLineFile = record.m_byKeyLineFile;
    problem.m_wKeyDiagonal = record.m_wKeyDiagonal;
    return true;
}

void TChessProblem::StoreWatchedPosition(const TChessboard& root)
{
    std::lock_guard<std::mutex> lock(g_WatchedMutex);
    const int8_t level = m_bPrecalcMode.load() ? -1 : 1;
    if (const TWatchedPosition* pKept = m_WatchedPosition.get()) {
        const bool bSame = std::equal(std::begin(pKept->m_squares), std::end(pKept->m_squares), root.m_squares);
        if (pKept->m_byLevel != 0 && (pKept->m_byLevel > level || (pKept->m_byLevel == level && bSame)))
            return;
    }
    if (!m_WatchedPosition)
        m_WatchedPosition = TOpaqueOwner<TWatchedPosition>(new TWatchedPosition, &DeleteWatched, &CloneWatched);
    CaptureHeuristicsChoice(*m_WatchedPosition.get(), *this, root, level < 0);
}

bool TChessProblem::RestoreWatchedSettings(TChessboard& node)
{
    std::lock_guard<std::mutex> lock(g_WatchedMutex);
    const TWatchedPosition* pKept = m_WatchedPosition.get();
    return pKept && ApplyHeuristicsChoice(*pKept, *this, node);
}

namespace {

// The choice made in the heuristics dialog during the current solving.
std::mutex g_RememberedChoiceMutex;
TWatchedPosition g_RememberedChoice;

} // namespace

void RememberHeuristicsChoice(const TChessProblem& problem, const TChessboard& root)
{
    std::lock_guard<std::mutex> lock(g_RememberedChoiceMutex);
    CaptureHeuristicsChoice(g_RememberedChoice, problem, root, problem.m_bPrecalcMode.load() != 0);
}

bool ApplyRememberedHeuristicsChoice(TChessProblem& problem, TChessboard& root)
{
    std::lock_guard<std::mutex> lock(g_RememberedChoiceMutex);
    // Another problem's choice leaves this one as it is, its safe mode too.
    const TChessboard* pStart = problem.GetStartBoard();
    if (!pStart || !std::equal(std::begin(g_RememberedChoice.m_squares), std::end(g_RememberedChoice.m_squares),
                               pStart->m_squares))
        return false;
    return ApplyHeuristicsChoice(g_RememberedChoice, problem, root);
}

void ForgetHeuristicsChoice()
{
    std::lock_guard<std::mutex> lock(g_RememberedChoiceMutex);
    g_RememberedChoice.m_byLevel = 0;
}
