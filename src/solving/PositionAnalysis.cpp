#include "solving/PositionAnalysis.h"

#include <algorithm>
#include <map>

#include "board/texts/Fen.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/makers/MinorPieceEndings.h"
#include "board/nodetests/EndgameMaterial.h"
#include "endgame/GlobalRegisterManager.h"
#include "board/node/LineFromRoot.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/PrecalculatedTableProbe.h"
#include "platform/Ticks.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "problems/SolutionTexts.h"
#include "problems/StartingPositions.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/RootMoveTests.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchContext.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolvers.h"
#include "settings/LangText.h"
#include "settings/Options.h"
#include "solving/AnalysisTexts.h"
#include "solving/DefenceChoice.h"
#include "solving/ScopedRestore.h"
#include "solving/SolvingHost.h"
#include "solving/ThreatSearch.h"
#include "solving/AnalysisSteps.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/predicates/scans/GuardedFigures.h"
#include "board/makers/HeurParams.h"

using namespace analysis_steps;

namespace {

// A depth's search starts at the node: its plies are set and the position
// checked there, but the material the problem records is the line's first
// position's, the problem's own, not what is left of it after the moves
// played on the board.
void CheckDepthStart(TChessboard& node, uint16_t depth)
{
    CheckStartingPosition(node, depth, false, &FindRootNode(node));
}

// Waits out a pause between depths; true when the analysis is to end (a jump
// or a stop, also one that ends the pause).
bool EndRequested(TChessProblem& problem)
{
    uint8_t command = problem.m_nCommand.load();
    while (command == CMD_PAUSE) {
        platform::SleepMs(100);
        command = problem.m_nCommand.load();
    }
    return command == CMD_JUMP || command == CMD_STOP;
}

// True when the move is new.
bool AddKey(std::vector<TTimedMove>& keys, const TMove& move, uint16_t plies)
{
    for (TTimedMove& k : keys)
        if (k.m_move == move) {
            k.m_wPlies = std::min(k.m_wPlies, plies);
            return false;
        }
    keys.push_back({move, plies});
    return true;
}

} // namespace

namespace analysis_steps {

std::optional<uint16_t> TableMateAfterReply(const TChessboard& reply, bool bAtNode)
{
    // An en-passant capture the reply allows is a move the squares do not
    // show: the table's length would be another position's.
    if (!IsFreeOfCastlingAndEnPassant(reply))
        return std::nullopt;
    TGlobalRegisterUse table =
        bAtNode ? TGlobalRegister::GetForPositionTypeAtNode(reply) : TGlobalRegister::GetForPositionType(reply);
    if (!table)
        return std::nullopt;
    // A position the table holds no answer for decides nothing: it is
    // neither a defence nor a mate.
    const uint16_t d = table->IsMateByIndex(reply);
    if (d == TABLE_NO_ANSWER)
        return std::nullopt;
    return d;
}

TKnownResult KnownWithinDepth(TChessProblem& problem, TChessboard& node, uint16_t depth)
{
    if (const std::optional<uint16_t> d = TableMateAfterReply(node))
        return *d != 0 && *d <= depth ? TKnownResult::Mate : TKnownResult::NoMate;
    if (IsRegisterKeyAmbiguous(node))
        return TKnownResult::Open;
    if (problem.m_Register) {
        const TRegisterLookupResult r = problem.m_Register->FindOddDepth(depth, node.m_squares);
        if (r == REGISTER_MATE)
            return TKnownResult::Mate;
        if (r == REGISTER_NO_MATE)
            return TKnownResult::NoMate;
    }
    if (!MayLookUpInRegister(node))
        return TKnownResult::Open;
    TPassMarkerGuard marker(node);
    if (!marker.IsKeyComplete())
        return TKnownResult::Open;
    switch (node.m_pProblem->m_TempRegister->LookUp(depth, node.m_squares, node.m_specialHeuristics, node.m_heurParams)) {
    case REGISTER_MATE: return TKnownResult::Mate;
    case REGISTER_NO_MATE: return TKnownResult::NoMate;
    default: return TKnownResult::Open;
    }
}

TWhiteAnalysis AnalyzeAtDepths(TChessProblem& problem, TChessboard& node, const std::vector<uint16_t>& depths,
                               bool bAllSolutions, bool bLengthOnly)
{
    TWhiteAnalysis out;
    const uint16_t last = depths.back();
    bool bLastDepthSettled = false;
    for (const uint16_t depth : depths) {
        if (!out.m_Keys.empty() && !bAllSolutions)
            break;
        // The progress shown is the last depth's.
        if (depth == last)
            problem.m_bSuppressProgress.store(0);
        // What the tables and registers already prove at this depth needs no
        // search, not even under a stop.
        TChessboard atDepth = node;
        CheckDepthStart(atDepth, depth);
        const TKnownResult result = KnownWithinDepth(problem, atDepth, depth);
        if (result == TKnownResult::NoMate) {
            bLastDepthSettled = bLastDepthSettled || depth == last;
            continue;
        }
        if (result == TKnownResult::Mate && bLengthOnly) {
            AddKey(out.m_Keys, TMove{}, depth);
            continue;
        }
        if (EndRequested(problem)) {
            out.m_bStopped = out.m_Keys.empty() || bAllSolutions;
            break;
        }
        if (depth >= 3) {
            std::vector<TMove> known = FindRegisterMatingMoves(atDepth);
            const std::vector<TMove> reduced = FindOneColourBishopRegisterKeys(problem, atDepth);
            known.insert(known.end(), reduced.begin(), reduced.end());
            for (const TMove& m : known)
                out.m_nRegisterKeys += AddKey(out.m_Keys, m, depth) ? 1 : 0;
            if (!known.empty() && !bAllSolutions)
                continue;
        }
        TMoveVector found(true);
        const bool bSettled = SolveAtDepth(problem, node, depth, depth != last, found);
        // A skipping jump leaves this depth's keys unproved: they are dropped,
        // and the analysis ends as a stopped one.
        const bool bSkipped = problem.m_bLineSkipped.load() != 0;
        const bool bStopped = bSkipped || problem.m_nCommand.load() == CMD_STOP;
        if (!bSkipped)
            for (const TMove& m : found.m_Moves)
                AddKey(out.m_Keys, m, depth);
        if (bStopped) {
            out.m_bStopped = true;
            break;
        }
        if (depth == last)
            bLastDepthSettled = bSettled;
    }
    std::stable_sort(out.m_Keys.begin(), out.m_Keys.end(),
                     [](const TTimedMove& a, const TTimedMove& b) { return a.m_wPlies < b.m_wPlies; });
    if (!out.m_Keys.empty())
        out.m_verdict = TMateVerdict::Mate;
    else if (bLastDepthSettled && !out.m_bStopped)
        out.m_verdict = TMateVerdict::NoMate;
    return out;
}

} // namespace analysis_steps

namespace {

// The analysis answered from the tables: every mating move within the
// node's plies, by ascending plies (the tables settled them all, so one
// solution asked costs nothing more), the longer ones apart.
TWhiteAnalysis AnalysisFromTables(std::vector<TTimedMove> verdicts, uint16_t plies)
{
    TWhiteAnalysis out;
    out.m_bFromTables = true;
    std::stable_sort(verdicts.begin(), verdicts.end(),
                     [](const TTimedMove& a, const TTimedMove& b) { return a.m_wPlies < b.m_wPlies; });
    for (const TTimedMove& v : verdicts) {
        if (v.m_wPlies == 0)
            continue;
        if (v.m_wPlies > plies)
            out.m_Longer.push_back(v);
        else
            out.m_Keys.push_back(v);
    }
    out.m_verdict = out.m_Keys.empty() ? TMateVerdict::NoMate : TMateVerdict::Mate;
    return out;
}

} // namespace

std::optional<std::vector<TTimedMove>> TableVerdicts(TChessboard& node)
{
    // A castling right of the node itself is no hindrance: the tables are
    // read only at the replies' nodes, each of which must be free of rights.
    if (node.m_shPliesLeft < 3 || !node.m_pContext || !TGlobalRegister::GetForPositionType(node))
        return std::nullopt;
    // The tables answer for the moves of the game: no heuristic may refuse
    // a White move or a reply while they are read, only the single-queen
    // pattern, whose captures lead into the tables' endings, stays.
    TRestoreOnExit<uint32_t> mask(node.m_specialHeuristics, node.m_specialHeuristics & SH_SINGLEQUEENMATE);
    TRestoreOnExit<uint32_t> params(node.m_heurParams, ComputeHeurParams(node));
    std::vector<TTimedMove> out;
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves moveWalk(node, moves, n); moveWalk.Next();) {
        TChessboard& child = moveWalk.Child();
        const TMove& move = moves[moveWalk.Index()];
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = child.GenerateBlackMoves(replies);
        if (nReplies == 0) {
            // Mate or stalemate at once.
            out.push_back({move, static_cast<uint16_t>(child.m_blackKingChecker >= 0 ? 1 : 0)});
            continue;
        }
        int longest = 0;
        bool bEscapes = false;
        TLegalBlackReplies walk(child, replies, nReplies, true);
        while (walk.Next()) {
            // Past five men the tables hold only the single queen's endings:
            // a reply is looked up only where its material reduces to one.
            std::optional<uint16_t> d;
            if (endgame_material::AllMen(walk.Child()) <= 5 || MayReduceToSingleQueenEnding(walk.Child()))
                d = TableMateAfterReply(walk.Child());
            // The reply's node is marked as one the tables answer, as the
            // search marks the nodes it reads from them.
            if (d)
                walk.Child().m_nodeFlags |= NF_PRECALCULATED;
            else
                walk.Child().m_nodeFlags &= static_cast<uint16_t>(~NF_PRECALCULATED);
            // No table answers: the minor-piece rules may still prove that
            // the reply escapes; anything else leaves the position open.
            if (!d && walk.Child().IsMinorPieceEndingLost(true))
                d = 0;
            if (!d)
                return std::nullopt;
            if (*d == 0) {
                bEscapes = true;
                break;
            }
            longest = std::max<int>(longest, *d);
        }
        bEscapes = bEscapes || walk.Refuted();
        out.push_back({move, static_cast<uint16_t>(bEscapes ? 0 : longest + 2)});
    }
    return out;
}

int16_t FindDefenceByTables(TChessboard& node, std::vector<TMove>& out, bool bAll)
{
    constexpr int kEscape = 0x7FFF;
    if (!node.m_pContext)
        return -1;
    // Only positions of at most seven men have tables; past them the replies
    // are worth looking up only where the single-queen pattern holds, whose
    // captures lead into the tables' endings.
    if (endgame_material::AllMen(node) + 2 > 7 && !AllowsLargerTableTypes(node))
        return -1;
    const int plies = node.m_shPliesLeft;
    TMove replies[MOVE_LIST_SIZE];
    const int n = node.GenerateBlackMoves(replies);
    int best = -1;
    int bestIndex = -1;
    bool bAllKnown = true;
    // The candidates by their index in the list, each with whether it refutes.
    std::map<int, bool> candidates;
    auto escape = [&](int i) {
        if (!bAll && best < kEscape)
            candidates.clear();
        candidates[i] = true;
        best = kEscape;
        bestIndex = i;
    };
    ForEachMadeBlackReply(node, replies, n, [&](int i, TChessboard& child, TBlackMoveResult made) {
        if (made == BLACK_MOVE_REFUTES) {
            escape(i);
            return true;
        }
        child.m_shPliesLeft = static_cast<uint16_t>(plies - 1);
        const std::optional<uint16_t> d = TableMateAfterReply(child, true);
        if (!d) {
            bAllKnown = false;
            return true;
        }
        if (*d == 0) {
            escape(i);
        } else if (static_cast<int>(*d) == best) {
            candidates[i] = plies < *d;
        } else if (static_cast<int>(*d) > best) {
            if (!bAll)
                candidates.clear();
            candidates[i] = plies < *d;
            bestIndex = i;
            best = *d;
        } else if (bAll && plies < *d) {
            candidates[i] = true;
        }
        return true;
    });
    if (bestIndex < 0 || (best != kEscape && !bAllKnown))
        return -1;
    out.push_back(replies[bestIndex]);
    if (bAll)
        for (const auto& [i, bRefutes] : candidates)
            if (i != bestIndex && bRefutes)
                out.push_back(replies[i]);
    return static_cast<int16_t>(best == kEscape ? 0 : best);
}

std::string RegisterKeyText(TChessboard& node, const TMove& move)
{
    std::string text = MoveToStringOnBoard(node, move);
    TChessboard scratch;
    TChessboard* pAfter = node.IsMoveValid(move) ? MakeWhiteMoveOnNextNode(node, scratch, move) : nullptr;
    if (!pAfter || pAfter->m_blackKingFile < 0 || pAfter->m_blackKingChecker == NO_CHECK)
        return text;
    if (pAfter->CanBlackEscapeCheck())
        return text + "+";
    text += "x";
    AppendMateQualityLabel(text, EvaluateAfterMove(*pAfter, true));
    return text;
}

std::vector<TMove> FindRegisterMatingMoves(TChessboard& node)
{
    std::vector<TMove> out;
    const uint16_t plies = static_cast<uint16_t>(node.m_shPliesLeft);
    if (!node.m_pContext || IsRegisterKeyAmbiguous(node) || !IsMateKnownInRegister(node, plies))
        return out;
    FindMoveProvenByRegisters(node, plies, &out);
    return out;
}

std::vector<TMove> FindOneColourBishopRegisterKeys(TChessProblem& problem, const TChessboard& node,
                                                   TChessboard* pReduced)
{
    if (!(node.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE))
        return {};
    // The analysis looks the reduced position up as the root solve of a
    // precalculation would reduce it; the flag is the analysis' own while
    // the look-up runs.
    TRestoreAtomicOnExit<uint8_t> precalc(problem.m_bPrecalcMode, 1);
    TChessboard reduced = node;
    if (!ApplyOneColourBishopReduction(reduced))
        return {};
    std::vector<TMove> keys = FindRegisterMatingMoves(reduced);
    if (pReduced)
        *pReduced = reduced;
    return keys;
}

bool SolveAtDepth(TChessProblem& problem, TChessboard& node, uint16_t depth, bool bLaterDepth, TMoveVector& found,
                  bool bKeysProved, uint8_t byStartPass, TSearchResult* pResult)
{
    const TChessboard saved = node;
    // The solve takes the node's solving state over for itself (its worker,
    // its threads, what it learnt of the position at this depth): the next
    // depth, and the owner of the state, start from it as it was.
    TSolveState* const pState = node.m_pContext ? &SolveStateOf(node) : nullptr;
    std::optional<TSolveState> savedState;
    if (pState)
        savedState.emplace(*pState);
    auto restore = [&] {
        node = saved;
        if (pState)
            pState->Assign(*savedState);
    };
    bool bSettled = false;
    try {
        CheckDepthStart(node, depth);
        const TSearchResult result = SolvePosition(false, node, depth, &found,
                      {.m_bLaterDepth = bLaterDepth,
                       .m_bClearRegister = false,
                       .m_bKeysProved = bKeysProved,
                       .m_byStartPass = byStartPass,
                       .m_pbSettled = &bSettled});
        if (pResult)
            *pResult = result;
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return bSettled && problem.m_nCommand.load() != CMD_STOP && problem.m_bLineSkipped.load() == 0;
}

std::vector<uint16_t> AnalysisDepths(uint16_t plies, const TAnalysisDepthRules& rules)
{
    std::vector<uint16_t> depths;
    auto add = [&](uint16_t d, bool bIf) {
        if (bIf && d < plies && std::find(depths.begin(), depths.end(), d) == depths.end())
            depths.push_back(d);
    };
    add(1, plies > 1);
    const int k = rules.m_shKnownMate;
    add(static_cast<uint16_t>(k), k > 0);
    add(3, plies > 4);
    add(5, plies > 6);
    add(7, plies > 9);
    add(9, plies > 11);
    add(11, plies > 13);
    add(13, plies > 15 && rules.m_bThirteen);
    std::sort(depths.begin(), depths.end());
    depths.push_back(plies);
    return depths;
}

TAnalysisDepthRules WindowAnalysisDepthRules(const TChessProblem& problem, const TChessboard& node)
{
    TAnalysisDepthRules rules;
    if (problem.m_TempRegister)
        rules.m_shKnownMate = problem.m_TempRegister->FindShortestMateDepth(
            static_cast<uint16_t>(node.m_shPliesLeft), node.m_squares, node.m_specialHeuristics, node.m_heurParams);
    const TSolveState* pState = node.m_pContext ? &SolveStateOf(node) : nullptr;
    rules.m_bThirteen = (!problem.m_bWatchedSettingsUsed || rules.m_shKnownMate <= 0) &&
                        !(node.m_kingFlags & KF_FRESH) && !(node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES) &&
                        !(pState && pState->m_bTriangleSet && IsZugzwangTriangleMatch(node, pState->m_zugzwangTriangle));
    return rules;
}

int CountDepthsBeyondShortMates(const std::vector<uint16_t>& depths)
{
    int n = static_cast<int>(depths.size());
    const std::pair<uint16_t, uint16_t> ranges[] = {{1, 1}, {2, 3}, {4, 5}, {6, 7}};
    for (const auto& [lo, hi] : ranges)
        if (std::any_of(depths.begin(), depths.end(), [lo = lo, hi = hi](uint16_t d) { return d >= lo && d <= hi; }))
            --n;
    return n;
}

namespace {

// The passes the progress display expects from an analysis over `depths`:
// each depth beyond the short mates runs the heuristic passes its
// relaxation steps allow, the last depth every one, and the pass without
// heuristics once.
void SetExpectedPasses(TChessProblem& problem, const TChessboard& node, uint16_t depth,
                       const std::vector<uint16_t>& depths)
{
    if (!node.m_pContext)
        return;
    TChessboard atDepth = node;
    CheckDepthStart(atDepth, depth);
    const uint64_t c1 = CountSpecialHeuristicsRelaxations(atDepth, true).first;
    const uint64_t c0 = CountSpecialHeuristicsRelaxations(atDepth, false).first;
    const uint64_t beyond = static_cast<uint64_t>(std::max(CountDepthsBeyondShortMates(depths) - 1, 0));
    const uint64_t withoutHeuristics = SolveStateOf(atDepth).m_bPassWithoutHeuristicsAllowed ? 1 : 0;
    problem.m_nExpectedPasses.store(c0 + (c1 + 1) * beyond + withoutHeuristics + 1);
}

// The analysis of the window's White-to-move position: a register pass over
// every depth, which answers the positions the register knows without any
// search, then a search pass.  Each key is listed once, with the fewest
// plies it was found at; the result text is rebuilt after every find.
class TIncreasingDepthAnalysis {
public:
    TIncreasingDepthAnalysis(TChessProblem& problem, TChessboard& node, const std::vector<uint16_t>& depths,
                             bool bNoRegisterPass, bool bRepromptHeuristics)
        : m_problem(problem), m_node(node), m_depths(depths), m_bNoRegisterPass(bNoRegisterPass),
          m_bReprompt(bRepromptHeuristics),
          m_bAllSolutions((problem.m_byMode & MODE_ALL_SOLUTIONS) != 0)
    {
    }

    TWhiteAnalysis Run()
    {
        if (!m_bNoRegisterPass)
            RunPass(false);
        RunPass(true);
        TWhiteAnalysis out;
        for (const TMove& m : m_solutions)
            out.m_Keys.push_back({m, m_moveDepths.at(m)});
        out.m_nRegisterKeys = m_nRegisterKeys;
        out.m_bStopped = m_bStopped;
        out.m_Depths = m_searched;
        out.m_sText = m_sText;
        if (!out.m_Keys.empty())
            out.m_verdict = TMateVerdict::Mate;
        else if (m_bLastDepthSettled && !m_bStopped)
            out.m_verdict = TMateVerdict::NoMate;
        return out;
    }

private:
    // Before each depth of either pass: false ends the pass (a key found
    // where one solution is asked, a jump or a stop, also one that ends a
    // pause).
    bool MayGoOn()
    {
        if (m_bFound && !m_bAllSolutions)
            return false;
        if (EndRequested(m_problem)) {
            m_bStopped = m_bStopped || m_solutions.Empty() || m_bAllSolutions;
            return false;
        }
        return true;
    }

    void RunPass(bool bSearch)
    {
        for (const uint16_t depth : m_depths) {
            if (!MayGoOn())
                return;
            TChessboard atDepth = m_node;
            CheckDepthStart(atDepth, depth);
            // Whatever an earlier search left in the relaxation state is no
            // part of this depth.
            if (m_node.m_pContext)
                SolveStateOf(m_node).m_bRelaxationFlag = 0;
            if (!bSearch) {
                if (depth >= 2)
                    RegisterStep(atDepth, depth);
            } else if (!SearchStep(depth)) {
                return;
            }
        }
    }

    void RegisterStep(TChessboard& atDepth, uint16_t depth)
    {
        if (IsRegisterKeyAmbiguous(atDepth))
            return;
        NameRegisterKeys(FindRegisterMatingMoves(atDepth), atDepth, depth);
        // A key the register proves with Black's bishop traded for a pass is
        // named as it plays on that position, the one its proof is about.
        TChessboard reduced;
        const std::vector<TMove> reducedKeys = FindOneColourBishopRegisterKeys(m_problem, atDepth, &reduced);
        if (!reducedKeys.empty())
            NameRegisterKeys(reducedKeys, reduced, depth);
    }

    void NameRegisterKeys(const std::vector<TMove>& known, TChessboard& node, uint16_t depth)
    {
        for (const TMove& m : known) {
            if (!m_moveDepths.emplace(m, depth).second)
                continue;
            m_solutions.AddUnique(m);
            ++m_nRegisterKeys;
            // A group the register named is bounded only: its moves mate
            // within its depth, perhaps sooner.
            if (!m_sText.empty())
                m_sText += depth == m_nLastTextDepth
                               ? std::string(", ")
                               : " (#" + std::to_string(m_nLastTextDepth / 2 + 1) +
                                     GetLangText(" lub mniej) ", " or less) ", " або менш) ") + " | ";
            const std::string text = RegisterKeyText(node, m);
            m_sText += text;
            m_texts[depth].push_back(text);
            m_bRegisterTexts = true;
            if (m_bAllSolutions)
                if (TFoundMoveCallback pfn = m_problem.m_pfnFoundMove)
                    pfn(m.AsWord(), StripMoveTextSuffix(text).c_str(), static_cast<int32_t>(m_problem.m_nNumber),
                        nullptr, 0);
            m_nLastTextDepth = depth;
            m_bFound = true;
        }
    }

    // False ends the pass.
    bool SearchStep(uint16_t depth)
    {
        const uint16_t last = m_depths.back();
        if (m_bReprompt)
            SolvingHost().RequestHeuristicsPrompt();
        if (depth >= 8 && !m_bExpectedPassesSet) {
            m_bExpectedPassesSet = true;
            SetExpectedPasses(m_problem, m_node, depth, m_depths);
        }
        // The progress shown is the last depth's.
        if (depth == last)
            m_problem.m_bSuppressProgress.store(0);
        m_problem.m_bDeeperDepths = depth < last ? 1 : 0;
        // Without heuristics at the last depth the heuristic pass would
        // search what the final pass searches again.
        const uint8_t byStartPass = depth == last && m_node.m_specialHeuristics == 0 ? PASS_FINAL : PASS_HEURISTICS;
        // Each depth's search starts with no move under trial on any ply and
        // no relaxation step taken, and leaves the state so.
        if (m_node.m_pContext) {
            TSolveState& st = SolveStateOf(m_node);
            st.ResetPerPlyTables();
            st.m_nRelaxationStep = 0;
        }
        TMoveVector found(true);
        TSearchResult result = SR_NO_MATE;
        const bool bSettled =
            SolveAtDepth(m_problem, m_node, depth, depth != last, found, false, byStartPass, &result);
        // Any answer but "no mate" ends the analysis where one solution is
        // asked, also one without keys (the search could not run as asked):
        // what the analysis then says is what it proved, no more.
        if (result != SR_NO_MATE)
            m_bFound = true;
        // The short depths are no part of the progress of the long one.
        if (depth <= 7)
            m_problem.m_nFirstMovesTried.exchange(0);
        // A skipping jump leaves this depth's keys unproved: they are dropped,
        // and the analysis ends as a stopped one.
        const bool bSkipped = m_problem.m_bLineSkipped.load() != 0;
        if (!bSkipped)
            for (const TMove& m : found.m_Moves)
                AddSearchedKey(m, depth);
        if (bSkipped || m_problem.m_nCommand.load() == CMD_STOP) {
            m_bStopped = true;
            return false;
        }
        // Only a depth whose every first move was decided shows that a key
        // found later mates in more: one left undecided proves no length.
        if (bSettled)
            m_searched.push_back(depth);
        if (depth == last)
            m_bLastDepthSettled = bSettled;
        return true;
    }

    void AddSearchedKey(const TMove& m, uint16_t depth)
    {
        m_bFound = true;
        uint16_t oldDepth = 0;
        const auto it = m_moveDepths.find(m);
        if (it == m_moveDepths.end())
            m_solutions.AddUnique(m);
        else if (it->second > depth)
            oldDepth = it->second;
        else
            return;
        m_moveDepths[m] = depth;
        const std::string text = KeyText(m);
        m_texts[depth].push_back(text);
        if (oldDepth != 0)
            RemoveMoveTextAtDepth(m_texts, oldDepth, text);
        m_sText = JoinDepthGroupTexts(m_texts, m_bRegisterTexts);
        RebuildSolutionMoveVector(m_solutions, m_moveDepths);
    }

    std::string KeyText(const TMove& m)
    {
        const std::vector<uint8_t> marks{TryMoveOnNextNode(m_node, m)};
        return SolutionText({m}, &marks, m_node, false);
    }

    TChessProblem& m_problem;
    TChessboard& m_node;
    const std::vector<uint16_t>& m_depths;
    const bool m_bNoRegisterPass;
    const bool m_bReprompt;
    const bool m_bAllSolutions;
    bool m_bFound = false;
    bool m_bStopped = false;
    bool m_bLastDepthSettled = false;
    bool m_bExpectedPassesSet = false;
    bool m_bRegisterTexts = false;
    int m_nLastTextDepth = -1;
    size_t m_nRegisterKeys = 0;
    TMoveVector m_solutions{true};
    TMoveDepths m_moveDepths;
    TDepthTexts m_texts;
    std::string m_sText;
    std::vector<uint16_t> m_searched;
};

} // namespace

void RebuildSolutionMoveVector(TMoveVector& solutions, const TMoveDepths& moveDepths)
{
    std::map<uint16_t, std::vector<TMove>> byDepth;
    // The map is in move order, so each depth's moves are too.
    for (const auto& [move, depth] : moveDepths)
        byDepth[depth].push_back(move);
    solutions.Clear();
    for (const auto& [depth, moves] : byDepth)
        for (const TMove& m : moves)
            if (solutions.m_bUnique)
                solutions.AddUnique(m);
            else
                solutions.m_Moves.push_back(m);
}

uint16_t TWhiteAnalysis::FewestPossiblePlies(uint16_t wPlies) const
{
    // The tables know every length exactly.
    if (m_bFromTables)
        return wPlies;
    uint16_t wFewest = 1;
    for (const uint16_t depth : m_Depths)
        if (depth < wPlies)
            wFewest = static_cast<uint16_t>(depth + 2);
    return std::min(wFewest, wPlies);
}

void DecideAnalysisTableMark(TChessboard& node)
{
    // Below the depths where a search reads tables at every node, a table
    // held whole in memory still answers the look-ups of the register pass.
    UpdatePrecalcMark(node, TPrecalcMarkRule::Worker);
}

std::optional<TWhiteAnalysis> AnalyzeWhiteToMoveByTables(TChessboard& node, bool bDecideTableMark)
{
    if (bDecideTableMark)
        DecideAnalysisTableMark(node);
    TChessboard probe = node;
    CheckDepthStart(probe, static_cast<uint16_t>(node.m_shPliesLeft));
    std::optional<std::vector<TTimedMove>> verdicts = TableVerdicts(node);
    if (!verdicts)
        return std::nullopt;
    return AnalysisFromTables(std::move(*verdicts), static_cast<uint16_t>(node.m_shPliesLeft));
}

TWhiteAnalysis AnalyzeWhiteToMove(TChessProblem& problem, TChessboard& node, const TAnalysisDepthRules& rules,
                                  bool bNoRegisterPass, bool bRepromptHeuristics)
{
    if (std::optional<TWhiteAnalysis> tables = AnalyzeWhiteToMoveByTables(node))
        return std::move(*tables);
    const uint16_t plies = static_cast<uint16_t>(node.m_shPliesLeft);
    TWhiteAnalysis out = AnalyzeByIncreasingDepth(problem, node, rules, bNoRegisterPass, bRepromptHeuristics);
    StoreWhiteAnalysis(problem, node, plies, out);
    return out;
}

TWhiteAnalysis AnalyzeByIncreasingDepth(TChessProblem& problem, TChessboard& node, const TAnalysisDepthRules& rules,
                                        bool bNoRegisterPass, bool bRepromptHeuristics)
{
    const std::vector<uint16_t> depths = AnalysisDepths(static_cast<uint16_t>(node.m_shPliesLeft), rules);
    return TIncreasingDepthAnalysis(problem, node, depths, bNoRegisterPass, bRepromptHeuristics).Run();
}

void StoreWhiteAnalysis(TChessProblem& problem, TChessboard& node, uint16_t plies, const TWhiteAnalysis& analysis)
{
    // Only what was proved is kept, and only under a key the squares state.
    if (problem.m_Register && analysis.m_verdict != TMateVerdict::Unproved && !analysis.m_bStopped &&
        plies >= kMinStoredPlies && !IsRegisterKeyAmbiguous(node)) {
        const bool bMate = analysis.m_verdict == TMateVerdict::Mate;
        problem.m_Register->Insert(plies, node.m_squares, bMate, bMate ? &analysis.m_Keys.front().m_move : nullptr,
                                   true);
    }
}
