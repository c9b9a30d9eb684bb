#include "solving/DefenceNodeSearch.h"

#include <algorithm>
#include <optional>

#include "board/node/Chessboard.h"
#include "board/node/Locks.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/PrecalculatedTableProbe.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/HeuristicsProbe.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/MainMateSearch.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/MoveVector.h"
#include "solving/DefenceChoice.h"
#include "solving/PositionAnalysis.h"
#include "solving/ScopedRestore.h"
#include "solving/SessionScopes.h"
#include "solving/SolvingCommands.h"
#include "board/makers/HeurParams.h"

namespace {

void ClearDefenceList(TChessProblem& problem)
{
    TCriticalSectionGuard guard(&problem.m_cs);
    problem.m_MarkedMoves.clear();
    problem.m_MoveMarks.clear();
}

// The replies the root listed as refutations (the marked entry is its
// best-looking defence, no refutation).
std::vector<TMove> ListedRefutations(TChessProblem& problem)
{
    TCriticalSectionGuard guard(&problem.m_cs);
    std::vector<TMove> out;
    for (size_t i = 0; i < problem.m_MarkedMoves.size(); ++i)
        if (i >= problem.m_MoveMarks.size() || !problem.m_MoveMarks[i])
            out.push_back(problem.m_MarkedMoves[i]);
    return out;
}

// One run of the root over every reply from a fresh defence list.
TSearchResult RunDefenceRoot(TChessProblem& problem, TChessboard& node)
{
    ClearDefenceList(problem);
    SolveStateOf(node).ResetPerPlyTables();
    if (node.m_specialHeuristics == 0)
        node.m_heurParams = ComputeHeurParams(node);
    return SearchDefenceRoot(node);
}

// The refutations the search reported, in the order it reported them; only
// replies of the node count.
std::vector<TMove> ReportedRefutations(TChessboard& node, const std::vector<TMove>& listed)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = node.GenerateBlackMoves(replies);
    std::vector<TMove> out;
    for (const TMove& m : listed)
        if (std::find(replies, replies + n, m) != replies + n)
            out.push_back(m);
    return out;
}

// Any command in force (a pause included) or a line a jump skipped.
bool RunWasDisturbed(const TChessProblem& problem)
{
    return problem.m_nCommand.load() != CMD_RUN || RunKeepsNothing(problem);
}

} // namespace

bool RunKeepsNothing(const TChessProblem& problem)
{
    return problem.m_nCommand.load() == CMD_STOP || problem.m_bLineSkipped.load() != 0;
}

TNodeDefenceSearch SearchDefenceNode(TChessProblem& problem, TChessboard& node)
{
    TNodeDefenceSearch out;
    const uint16_t plies = static_cast<uint16_t>(node.m_shPliesLeft);
    if (plies == 0 || (plies & 1) != 0 || !node.m_pContext)
        return out;
    const TChessboard saved = node;
    // The refutations the search reports go to the defence list, which this
    // search uses for its own bookkeeping; the list and the search plies
    // are given back as they were.
    std::vector<TMove> savedList;
    std::vector<bool> savedMarks;
    {
        TCriticalSectionGuard guard(&problem.m_cs);
        savedList = problem.m_MarkedMoves;
        savedMarks = problem.m_MoveMarks;
    }
    struct TGiveBack {
        TChessProblem& problem;
        TChessboard& node;
        const TChessboard& saved;
        std::vector<TMove>& list;
        std::vector<bool>& marks;
        uint16_t searchPlies;
        ~TGiveBack()
        {
            node = saved;
            problem.m_wSearchPlies = searchPlies;
            TCriticalSectionGuard guard(&problem.m_cs);
            problem.m_MarkedMoves = std::move(list);
            problem.m_MoveMarks = std::move(marks);
        }
    } giveBack{problem, node, saved, savedList, savedMarks, problem.m_wSearchPlies};
    TRestoreAtomicOnExit<uint8_t> analysis(problem.m_bDefenceAnalysis, 1);
    problem.m_wSearchPlies = plies;
    TSolveState& st = SolveStateOf(node);
    st.m_nRelaxationStep = 0;
    st.m_bFinalPass = 1;

    // The heuristics a solve of the problem would start with, unless the
    // node carries its own.
    node.m_passState = PASS_HEURISTICS;
    if (!problem.RestoreWatchedSettings(node) && node.m_specialHeuristics == 0) {
        node.m_specialHeuristics = ProbeHeuristics(problem, &st);
        node.m_heurParams = ComputeHeurParams(node);
    }
    // One run; true when it ends the search: a mate, or a run stopped or
    // jumped (a pause holds the search where it is, and it goes on after).
    TSearchResult v = SR_NO_MATE;
    auto runEnds = [&] {
        v = RunDefenceRoot(problem, node);
        const bool bDisturbed = RunKeepsNothing(problem);
        if (v == SR_MATE && !bDisturbed)
            out.m_verdict = TNodeDefenceVerdict::Mated;
        // What the user saw reported before the stop is what the stopped
        // run has to show: it proves nothing, but it is not lost.
        if (bDisturbed) {
            TChessboard position = saved;
            out.m_ReportedBeforeStop = ReportedRefutations(position, ListedRefutations(problem));
        }
        return v == SR_MATE || bDisturbed;
    };
    // Under heuristics only a mate is taken; a no-mate there may come from a
    // White move the heuristics left out, so they are relaxed and the
    // search repeats, last with none of them left: that run settles the
    // node either way.
    for (;;) {
        if (runEnds())
            return out;
        if (node.m_specialHeuristics == 0)
            break;
        // A node with no line above it has nothing to relax its mask
        // through: the step leaves the mask as it was, and the heuristics go.
        if (TryRelaxSpecialHeuristics(node) == 0)
            node.m_specialHeuristics = 0;
    }
    // A result left in doubt goes to the pass without heuristics.
    if (v < 0) {
        node.m_passState = PASS_FINAL;
        node.m_heurParams = ComputeHeurParams(node);
        // Whether the tables answer inside this run is decided afresh for
        // the node, as for a worker's start node.
        UpdatePrecalcMark(node, TPrecalcMarkRule::Worker);
        if (runEnds())
            return out;
    }
    // Without special heuristics no mate is the node's answer, and so is an
    // answer that pass could not settle with the depth left: the replies the
    // search reported are its refutations.
    const std::vector<TMove> listed = ListedRefutations(problem);
    node = saved;
    out.m_Refutations = ReportedRefutations(node, listed);
    if (!out.m_Refutations.empty())
        out.m_verdict = TNodeDefenceVerdict::Refuted;
    return out;
}

// Among the replies proved to hold out equally long (the threat group
// apart), the one whose proof the root search counted the most nodes for
// is the hardest for White: it goes first.  Ties go to the first in move
// order.  Only the order changes: every one of them is as long as proved.
void PutHardestReplyFirst(TSearchProblem& problem, TBestDefence& d)
{
    std::vector<TMove> shown{d.m_move};
    shown.insert(shown.end(), d.m_Equivalent.begin(), d.m_Equivalent.end());
    const size_t candidates = d.m_nSeparator != 0 ? d.m_nSeparator : shown.size();
    const std::optional<size_t> winner = FindHardestReply(problem, shown, candidates);
    if (!winner || *winner == 0)
        return;
    std::swap(shown[0], shown[*winner]);
    d.m_move = shown[0];
    d.m_Equivalent.assign(shown.begin() + 1, shown.end());
    // White's answer was found after the reply that was first.
    d.m_answer.reset();
}

namespace {

// Results below this many plies are cheaper to search again than to keep.
constexpr uint16_t kMinStoredDefencePlies = 13;

// The classification's escapes are proofs, and the whole-node search
// answers only from a run with no special heuristic left, so either
// verdict is proved and is kept for the node; a run that was stopped or left meanwhile may have cut
// a reply's result short, and nothing of it is kept.
void StoreProvedDefence(TChessProblem& problem, const TChessboard& node, const TBestDefence& d)
{
    const uint16_t plies = static_cast<uint16_t>(node.m_shPliesLeft);
    if (!problem.m_Register || plies < kMinStoredDefencePlies || RunKeepsNothing(problem) ||
        IsRegisterKeyAmbiguous(node))
        return;
    problem.m_Register->InsertDefence(plies, node.m_squares, d.m_bRefutes, &d.m_move, true);
}

// The tables' verdict as they give it: the reply they name first, beside it
// the others they list as refuting, and no search.  r is their verdict: 0
// an escape, else the longest mate in plies after a reply, which refutes
// when it does not fit the plies left.
TBestDefence TableDefence(TChessboard& node, int16_t r, const std::vector<TMove>& listed)
{
    TBestDefence out;
    TMove replies[MOVE_LIST_SIZE];
    out.m_nReplies = node.GenerateBlackMoves(replies);
    out.m_bFromTables = true;
    out.m_move = listed.front();
    out.m_Equivalent.assign(listed.begin() + 1, listed.end());
    out.m_bRefutes = r == 0 || r > node.m_shPliesLeft;
    out.m_wMatePlies = out.m_bRefutes ? 0 : static_cast<uint16_t>(r);
    return out;
}

// A stop that cut the weighing of the replies short leaves a choice among
// those weighed so far, which says nothing of the node: the run ends as
// stopped and names no reply (a refutation the weighing proved before the
// stop is not named either).
TBestDefence StoppedWithoutAnswer(TChessProblem& problem, const TBestDefence& weighed)
{
    ClearDefenceList(problem);
    TBestDefence out;
    out.m_nReplies = weighed.m_nReplies;
    out.m_bStopped = true;
    return out;
}

// The defence list ends holding the replies the report names: the one shown
// first, then, where every refutation is named, the others.
void ListNamedReplies(TChessProblem& problem, const TBestDefence& d)
{
    ClearDefenceList(problem);
    if (d.m_move == TMove{})
        return;
    problem.SetMoveMark(d.m_move, false);
    if (d.NamesEveryRefutation())
        for (const TMove& m : d.m_Equivalent)
            problem.SetMoveMark(m, false);
}

// Black has no legal reply: mated when in check, else stalemated.
TBestDefence NoReply(const TChessboard& node)
{
    TBestDefence out;
    out.m_bNoReply = true;
    out.m_bMated = node.m_blackKingChecker >= 0;
    return out;
}

// The register knows every reply mated.  The reply it keeps with that
// verdict is the one shown, chosen again among the replies as long where
// few plies are left; where it keeps none, the staged elimination names
// the reply.  Nothing is stored again: the verdict is the register's.
TBestDefence RegisterMate(TChessProblem& problem, TChessboard& node, TBestDefence d, bool bAllSolutions)
{
    // White mates within the plies left after any reply.
    d.m_wMatePlies = static_cast<uint16_t>(node.m_shPliesLeft - 1);
    if (problem.m_nCommand.load() != CMD_RUN)
        return StoppedWithoutAnswer(problem, d);
    if (d.m_move != TMove{}) {
        ChooseShownDefence(problem, node, d, bAllSolutions);
        ListNamedReplies(problem, d);
        return d;
    }
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = node.GenerateBlackMoves(replies);
    const std::optional<TEliminatedDefence> e = ChooseDefenceByElimination(problem, node, replies, nReplies);
    if (!e)
        return NoReply(node);
    d.m_move = e->m_survivor;
    ListNamedReplies(problem, d);
    return d;
}

} // namespace

TBestDefence FindBestDefenceOfNode(TChessProblem& problem, TChessboard& node, bool bOneSolution, bool* pbRepetition)
{
    // A pause, a jump or a stop the user gave while a verdict was drawn
    // without the search ends the run: no search reported a refutation, so
    // nothing is shown.
    const auto unlessCommanded = [&problem](const TBestDefence& d) {
        return problem.m_nCommand.load() != CMD_RUN ? StoppedWithoutAnswer(problem, d) : d;
    };
    if (pbRepetition)
        *pbRepetition = false;
    std::vector<TMove> tableReplies;
    const int16_t tables = FindDefenceByTables(node, tableReplies, !bOneSolution);
    const bool bTablesDecide = tables >= 0;
    if (!bTablesDecide && RepeatsEarlierPosition(node)) {
        if (pbRepetition)
            *pbRepetition = true;
        return {};
    }
    // The defence list is this analysis' own from here: it holds the reply
    // that a verdict drawn before the search names.
    ClearDefenceList(problem);
    // The only reply is named without a search; asked for every solution,
    // only where the register already knows White's mate after it.  The
    // only reply that avoids every short mate is reported as such even
    // where the node is analysed after all and White mates after it.
    std::optional<TBestDefence> known = OnlyReply(node);
    const bool bOnlyAvoidsShortMate = known && known->m_bOnlyAvoidsShortMate;
    if (known && !bOneSolution && !known->m_bKnownMated)
        known.reset();
    // Where the precalculated tables decide the node their verdict is
    // exact, and it names the reply shown before any other verdict does;
    // an only reply keeps its words beside it.
    if (bTablesDecide) {
        TBestDefence d = TableDefence(node, tables, tableReplies);
        d.m_bOnlyAvoidsShortMate = bOnlyAvoidsShortMate;
        if (known) {
            d.m_bUnsearched = true;
            d.m_bKnownMated = known->m_bKnownMated;
        }
        return unlessCommanded(d);
    }
    // The classification proves its escapes, and where it finds every reply
    // mated it proves the mate, but its lengths are bounds: the reply it
    // names first need not hold out longest, so each reply's length is
    // still found (without a search of the whole node).
    bool bClassifiedMated = false;
    if (!known) {
        known = ClassifiedDefence(problem, node, bOneSolution);
        if (known && !known->m_bRefutes) {
            bClassifiedMated = true;
            known.reset();
        }
        if (known) {
            known->m_bOnlyAvoidsShortMate = bOnlyAvoidsShortMate;
            problem.SetMoveMark(known->m_move, false);
            // A run a command ended keeps nothing, the classification's
            // proof included.
            const TBestDefence d = unlessCommanded(*known);
            if (!d.m_bStopped)
                StoreProvedDefence(problem, node, d);
            return d;
        }
    }
    if (known)
        return unlessCommanded(*known);
    // From here until the verdict stands (its look-up, its check and every
    // search, the weighing of the replies included) the run has the
    // problem's temporary register to itself and the node is under the
    // defence analysis as a whole; the problem's entries come back, and the
    // flag goes, before the reply to show is chosen.
    TDefenceVerdictPhase phase(problem);
    // With the window's look-up mode on, the problem's register of solved
    // positions answers where nothing before it decided (a mate the
    // classification proved did): a defence it holds is the answer, and so
    // is a mate against every reply.
    TNodeVerdict stored = TNodeVerdict::Unknown;
    TBestDefence fromRegister;
    if (!bClassifiedMated && g_bUseSolvedProblemsDB.load())
        stored = RegisterDefenceVerdict(problem, node, fromRegister.m_move);
    if (stored != TNodeVerdict::Unknown) {
        TMove replies[MOVE_LIST_SIZE];
        fromRegister.m_nReplies = node.GenerateBlackMoves(replies);
        fromRegister.m_bFromRegister = true;
        fromRegister.m_bOnlyAvoidsShortMate = bOnlyAvoidsShortMate;
        if (fromRegister.m_move != TMove{})
            problem.SetMoveMark(fromRegister.m_move, false);
    }
    if (stored == TNodeVerdict::Defence) {
        fromRegister.m_bRefutes = true;
        return unlessCommanded(fromRegister);
    }
    if (stored == TNodeVerdict::Mated) {
        phase.End();
        return RegisterMate(problem, node, fromRegister, !bOneSolution);
    }
    // The search starts from the position as it stands, not from the
    // heuristics and flags of the line it was reached by: with no mask left,
    // the search probes the heuristics a solve of the problem would use.
    node.CheckValidity(true);
    TNodeDefenceSearch whole;
    if (bClassifiedMated)
        whole.m_verdict = TNodeDefenceVerdict::Mated;
    else
        whole = SearchDefenceNode(problem, node);
    if (whole.m_verdict == TNodeDefenceVerdict::Open && !whole.m_ReportedBeforeStop.empty()) {
        // Stopped after refutations were reported: they are the answer, marked
        // as stopped, and nothing of the run is kept in the register.
        TBestDefence d;
        TMove replies[MOVE_LIST_SIZE];
        d.m_nReplies = node.GenerateBlackMoves(replies);
        d.m_bRefutes = true;
        d.m_bStopped = true;
        d.m_bOnlyAvoidsShortMate = bOnlyAvoidsShortMate;
        d.m_move = whole.m_ReportedBeforeStop.front();
        d.m_Equivalent.assign(whole.m_ReportedBeforeStop.begin() + 1, whole.m_ReportedBeforeStop.end());
        ListNamedReplies(problem, d);
        return d;
    }
    if (whole.m_verdict == TNodeDefenceVerdict::Open && RunWasDisturbed(problem)) {
        // Disturbed before anything was reported: the run ends as stopped.
        TBestDefence d;
        TMove replies[MOVE_LIST_SIZE];
        d.m_nReplies = node.GenerateBlackMoves(replies);
        return StoppedWithoutAnswer(problem, d);
    }
    if (whole.m_verdict == TNodeDefenceVerdict::Mated) {
        TBestDefence d = FindBestDefence(problem, node, bOneSolution, TNodeKnowledge::AllMated, &phase);
        if (d.m_bStopped)
            return StoppedWithoutAnswer(problem, d);
        d.m_bOnlyAvoidsShortMate = bOnlyAvoidsShortMate;
        // The defence list names the reply shown (the one the classification's
        // verdict ends in, after a classified mate), as it names a classified
        // escape.
        ListNamedReplies(problem, d);
        return d;
    }
    phase.End();
    // The search found no mate against every reply: Black has a defence.
    // The replies it reported are the answer, the first of them shown; where
    // it reported none, the staged elimination names the reply.
    TBestDefence out;
    TMove replies[MOVE_LIST_SIZE];
    out.m_nReplies = node.GenerateBlackMoves(replies);
    out.m_bRefutes = true;
    out.m_bOnlyAvoidsShortMate = bOnlyAvoidsShortMate;
    if (!whole.m_Refutations.empty()) {
        out.m_move = whole.m_Refutations.front();
        out.m_Equivalent.assign(whole.m_Refutations.begin() + 1, whole.m_Refutations.end());
        // A pause still in force as the search ends: its refutations are
        // shown as those of a run the user held.
        out.m_bStopped = problem.m_nCommand.load() != CMD_RUN;
    } else {
        const std::optional<TEliminatedDefence> e = ChooseDefenceByElimination(problem, node, replies, out.m_nReplies);
        if (!e)
            return NoReply(node);
        out.m_move = e->m_survivor;
    }
    StoreProvedDefence(problem, node, out);
    ListNamedReplies(problem, out);
    return out;
}
