// The analysis of Black's replies: the best defence, the replies' classes
// from what is known, the only reply, and the lines that follow a key.
#include "solving/PositionAnalysis.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "board/texts/Fen.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "endgame/GlobalRegisterManager.h"
#include "board/node/LineFromRoot.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/EndgameMaterial.h"
#include "platform/Ticks.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "problems/SolutionTexts.h"
#include "problems/StartingPositions.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/MainSearchNodeSteps.h"
#include "search/main/RootMoveTests.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchContext.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolvers.h"
#include "settings/LangText.h"
#include "settings/Options.h"
#include "solving/AnalysisTexts.h"
#include "solving/DefenceChoice.h"
#include "solving/DefenceNodeSearch.h"
#include "solving/ScopedRestore.h"
#include "solving/SessionScopes.h"
#include "solving/SolvingHost.h"
#include "solving/ThreatSearch.h"
#include "solving/AnalysisSteps.h"
#include "board/makers/HeurParams.h"

using namespace analysis_steps;

namespace {

// On even depths the register answers for Black: its 1 is a defence Black
// has within the plies asked, its 0 a mate against every reply.
constexpr TRegisterLookupResult kRegisterDefence = REGISTER_MATE;
constexpr TRegisterLookupResult kRegisterMated = REGISTER_NO_MATE;

TNodeVerdict RegisterVerdictAmong(TChessProblem& problem, const TChessboard& node, const TMove* replies, int nReplies,
                                  TMove& defence)
{
    if (!problem.m_Register || IsRegisterKeyAmbiguous(node))
        return TNodeVerdict::Unknown;
    TMove stored{};
    const TRegisterLookupResult found =
        problem.m_Register->FindDepth(static_cast<uint16_t>(node.m_shPliesLeft), node.m_squares, &stored);
    if (found != kRegisterDefence && found != kRegisterMated)
        return TNodeVerdict::Unknown;
    // Only a move of this position is taken as its defence, or as the reply
    // kept with a mate.
    const TMove* const pEnd = replies + nReplies;
    const bool bReply = std::find(replies, pEnd, stored) != pEnd;
    if (bReply)
        defence = stored;
    if (found == kRegisterMated)
        return TNodeVerdict::Mated;
    return bReply ? TNodeVerdict::Defence : TNodeVerdict::Unknown;
}

// White's fewest plies after one reply, every depth in turn (the length is
// exact).  With bMateKnown the register proved a mate within the last
// depth, which then needs no search.
TWhiteAnalysis ReplyAnalysis(TChessProblem& problem, TChessboard& child, const std::vector<uint16_t>& depths,
                             bool bMateKnown)
{
    if (!bMateKnown)
        return AnalyzeAtDepths(problem, child, depths, false, true);
    TWhiteAnalysis a;
    if (depths.size() > 1) {
        a = AnalyzeAtDepths(problem, child, std::vector<uint16_t>(depths.begin(), depths.end() - 1), false, true);
        if (a.m_verdict != TMateVerdict::NoMate)
            return a;
    }
    a.m_verdict = TMateVerdict::Mate;
    a.m_Keys.assign(1, {TMove{}, depths.back()});
    return a;
}

// The mating move a reply's analysis found, if it found a move: a length
// the register proved stands for no move (from and to are equal there).
std::optional<TMove> QuickestAnswer(const TWhiteAnalysis& a)
{
    if (a.m_verdict != TMateVerdict::Mate || a.m_Keys.empty() || a.m_Keys.front().m_move.m_from == a.m_Keys.front().m_move.m_to)
        return std::nullopt;
    return a.m_Keys.front().m_move;
}

struct TReplyWeighing {
    TChessProblem& m_problem;
    TChessboard& m_node;
    const std::vector<uint16_t>& m_depths;
    bool m_bMateKnown;
    bool m_bFirstRefutation;
    TBestDefence& m_out;
    bool m_bChosen = false;

    void Choose(const TMove& reply, bool bRefutes, uint16_t matePlies, std::optional<TMove> answer = std::nullopt)
    {
        const bool bLonger = !m_bChosen || (bRefutes && !m_out.m_bRefutes) ||
                             (!bRefutes && !m_out.m_bRefutes && matePlies > m_out.m_wMatePlies);
        const bool bEqual = m_bChosen && bRefutes == m_out.m_bRefutes && (bRefutes || matePlies == m_out.m_wMatePlies);
        if (bLonger) {
            m_out.m_move = reply;
            m_out.m_bRefutes = bRefutes;
            m_out.m_wMatePlies = bRefutes ? 0 : matePlies;
            m_out.m_answer = bRefutes ? std::nullopt : answer;
            m_out.m_Equivalent.clear();
            m_out.m_ProvedAnswers.clear();
            m_bChosen = true;
        } else if (bEqual) {
            m_out.m_Equivalent.push_back(reply);
        }
        if ((bLonger || bEqual) && !bRefutes && answer)
            m_out.m_ProvedAnswers.emplace_back(reply, *answer);
    }

    // One reply's result into the choice; false when a stop ended it.
    bool Weigh(const TMove& reply, TChessboard& child)
    {
        const uint16_t plies = static_cast<uint16_t>(m_node.m_shPliesLeft);
        child.m_shPliesLeft = static_cast<uint16_t>(plies - 1);
        // A table gives the reply's fewest plies at once; the registers
        // settle what they know depth by depth.
        if (const std::optional<uint16_t> d = TableMateAfterReply(child)) {
            const bool bRefutes = *d == 0 || *d > plies - 1;
            Choose(reply, bRefutes, bRefutes ? 0 : *d);
            return true;
        }
        const TWhiteAnalysis a = ReplyAnalysis(m_problem, child, m_depths, m_bMateKnown);
        // A stop ends the reply's analysis only where it had to search.
        if (a.m_bStopped) {
            m_out.m_bStopped = true;
            m_out.m_bUndecided = true;
            return false;
        }
        if (a.m_verdict == TMateVerdict::Unproved)
            m_out.m_bUndecided = true;
        Choose(reply, a.m_verdict != TMateVerdict::Mate, a.MatePlies(), QuickestAnswer(a));
        return true;
    }

    // Every legal reply in turn.
    void WeighAll(const TMove* replies, int nReplies)
    {
        TLegalBlackReplies walk(m_node, replies, nReplies, true);
        while (walk.Next()) {
            if (!Weigh(walk.Reply(), walk.Child()))
                break;
            if (m_bFirstRefutation && m_out.m_bRefutes && !m_out.m_bUndecided)
                return;
        }
        if (walk.Refuted())
            Choose(walk.Reply(), true, 0);
    }
};

} // namespace

TNodeVerdict RegisterDefenceVerdict(TChessProblem& problem, TChessboard& node, TMove& defence)
{
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = node.GenerateBlackMoves(replies);
    return RegisterVerdictAmong(problem, node, replies, nReplies, defence);
}

TBestDefence FindBestDefence(TChessProblem& problem, TChessboard& node, bool bFirstRefutation, TNodeKnowledge knowledge,
                             TDefenceVerdictPhase* pVerdictPhase)
{
    TBestDefence out;
    const uint16_t plies = static_cast<uint16_t>(node.m_shPliesLeft);
    const bool bAllSolutions = (problem.m_byMode & MODE_ALL_SOLUTIONS) != 0;
    // Every White depth after the reply: the length of each mate is exact.
    std::vector<uint16_t> depths;
    for (uint16_t d = 1; d + 1 <= plies; d += 2)
        depths.push_back(d);
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = node.GenerateBlackMoves(replies);
    out.m_nReplies = nReplies;
    if (nReplies == 0 || depths.empty()) {
        out.m_bNoReply = nReplies == 0;
        out.m_bMated = nReplies == 0 && node.m_blackKingChecker >= 0;
        // No plies left and Black not mated: any reply escapes.
        out.m_bRefutes = nReplies != 0;
        if (nReplies != 0)
            out.m_move = replies[0];
        return out;
    }
    // The register's verdict on the whole node: a defence it knows is a
    // refutation, and where it knows every reply mated the last depth of
    // each reply needs no search.
    const TNodeVerdict known = knowledge == TNodeKnowledge::AskRegister
                                   ? RegisterVerdictAmong(problem, node, replies, nReplies, out.m_move)
                                   : TNodeVerdict::Unknown;
    if (known == TNodeVerdict::Defence) {
        out.m_bRefutes = true;
        out.m_bFromRegister = true;
        return out;
    }
    // What the classification proves spares searches: its defences are
    // every reply that escapes, and where it finds every reply mated no
    // reply's last depth is searched.  Its lengths are bounds, so the
    // weighing still finds each reply's own.
    const TReplyClassification classified = plies > 11 ? ClassifyBlackReplies(problem, node, true) : TReplyClassification{};
    if (classified.m_verdict == TReplyVerdict::Defence) {
        out.m_move = classified.m_Replies.front();
        out.m_Equivalent.assign(classified.m_Replies.begin() + 1, classified.m_Replies.end());
        out.m_bRefutes = true;
        out.m_bClassified = true;
    } else {
        // The shortest mate of each reply is all that counts: one key is enough.
        TRestoreOnExit<uint8_t> mode(problem.m_byMode,
                                     static_cast<uint8_t>((problem.m_byMode & ~MODE_ALL_SOLUTIONS) | MODE_FIRST_SOLUTION));
        const bool bAllMated = knowledge == TNodeKnowledge::AllMated || known == TNodeVerdict::Mated || classified.m_verdict == TReplyVerdict::AllMated;
        TReplyWeighing search{problem, node, depths, bAllMated, bFirstRefutation, out};
        search.WeighAll(replies, nReplies);
        if (pVerdictPhase) {
            pVerdictPhase->End();
            // The verdict stands: a command the user gave meanwhile ends the
            // run here, quietly (every reply is mated, so none was reported),
            // before a reply is chosen or anything kept.
            if (problem.m_nCommand.load() != CMD_RUN)
                out.m_bStopped = true;
        }
        // The detailed choice starts from a reply; where neither the weighing
        // nor it named one, the staged elimination does, with no claim on how
        // long the reply holds out.  A stopped run ends as stopped, before
        // any reply is chosen.
        ChooseShownDefence(problem, node, out, bAllSolutions);
        if (out.m_move == TMove{} && !out.m_bStopped)
            if (const std::optional<TEliminatedDefence> e = ChooseDefenceByElimination(problem, node, replies, nReplies)) {
                out.m_move = e->m_survivor;
                out.m_bRefutes = e->m_bRefutes;
                out.m_bUndecided = !e->m_bRefutes;
            }
        // Where the node is known mated and the detailed choice had no say,
        // the reply shown among those as long is the hardest for White, and
        // that is the reply the register keeps below (nothing is stored when
        // the register already knew the node mated).
        const bool bDetailed = plies <= 8 || (plies == 10 && !bFirstRefutation);
        const bool bKnownMated = knowledge == TNodeKnowledge::AllMated;
        if (bKnownMated && !bDetailed && !out.m_bUndecided && !out.m_bStopped && !out.m_bRefutes)
            PutHardestReplyFirst(problem, out);
    }
    // Stored as the register reads it: the defence flag set when Black holds.
    // A verdict the register gave is its own already, and a run stopped or
    // jumped after its weighing (the choice of the reply shown swallows a
    // stop) keeps nothing either.
    const bool bFromRegister = known != TNodeVerdict::Unknown;
    if (!bFromRegister && !out.m_bStopped && !out.m_bUndecided && !RunKeepsNothing(problem) && problem.m_Register &&
        plies >= kMinStoredPlies && !IsRegisterKeyAmbiguous(node))
        problem.m_Register->InsertDefence(plies, node.m_squares, out.m_bRefutes, &out.m_move, true);
    return out;
}

namespace {

// What the problem's temporary register holds for a reply's position (White
// to move, c plies left): a mate within m <= c plies gives m, a no-mate for at
// least c plies 0, anything else -2.
int ProbeReplyInTemporaryRegister(TChessProblem& problem, TChessboard& child)
{
    if (!problem.m_TempRegister)
        return -2;
    const uint16_t c = static_cast<uint16_t>(child.m_shPliesLeft);
    TPassMarkerGuard marker(child);
    if (!marker.IsKeyComplete())
        return -2;
    const TRegisterDepthWord word = problem.m_TempRegister->GetDepthWord(child.m_squares);
    const uint16_t m = MateDepth(word), t = NoMateDepth(word);
    if (m != 0 && m <= c)
        return m;
    if (t != 0 && t >= c)
        return 0;
    return -2;
}

// A reply's class: White's mate within n plies after it (an upper bound;
// exact where a short solver gave it), 0 when the register proves none within
// the plies left, nothing when neither the register nor the short solvers
// settle it.  With bShorten a bound the registers can lower two plies at a
// time is lowered.
std::optional<int> ReplyClass(TChessProblem& problem, TChessboard& child, bool bShorten)
{
    const int c = child.m_shPliesLeft;
    int n = ProbeReplyInTemporaryRegister(problem, child);
    // A stored bound of a mate in two to four may hide a shorter mate; an
    // exact short mate is found first.
    if (n < 0 || n == 3 || n == 5 || n == 7) {
        if (FindMateInOne(child))
            n = 1;
        else if (n != 3) {
            if (c == 1 ? FindMateInOne(child) : FindMateInTwoCapped(child))
                n = 3;
            else if (n == 5 || FindMateInThree(child))
                n = 5;
            else if (n < 0) {
                if (FindMoveProvenByRegisters(child, 0).IsNoMove())
                    return std::nullopt;
                n = c;
            }
        }
    }
    while (bShorten && n > 3 && !FindMoveProvenByRegisters(child, static_cast<uint16_t>(n - 2)).IsNoMove())
        n -= 2;
    return n;
}

// The quicker-mate test of a length class: a mate within the class's bound
// after the reply, searched without heuristics in the final pass.
bool MatesQuickerThanClass(TChessboard& node, const TMove& reply, unsigned lengthClass)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove made = reply;
    if (child.MakeBlackMove(made, true) != BLACK_MOVE_MADE)
        return false;
    child.m_shPliesLeft = static_cast<uint16_t>(node.m_shPliesLeft - 1);
    child.m_specialHeuristics = 0;
    child.m_heurParams = 0;
    child.m_passState = PASS_FINAL;
    return main_search::RunQuickerMateSolver(child, lengthClass) != 0;
}

} // namespace

TReplyClassification ClassifyBlackReplies(TChessProblem& problem, TChessboard& node, bool bNoApproximation)
{
    TReplyClassification out;
    const uint16_t plies = static_cast<uint16_t>(node.m_shPliesLeft);
    if (plies <= 2)
        return out;
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = node.GenerateBlackMoves(replies);
    // Mate length -> the replies of that length, in generation order.
    std::map<int, std::vector<TMove>> lengths;
    std::vector<TMove> defences;
    // The first sweep looks for defences; only when it finds none does the
    // second lower the replies' bounds and sort them by length.
    for (const bool bShorten : {false, true}) {
        TLegalBlackReplies walk(node, replies, nReplies, true);
        while (walk.Next()) {
            TChessboard& child = walk.Child();
            child.m_shPliesLeft = static_cast<uint16_t>(plies - 1);
            if (IsRegisterKeyAmbiguous(child))
                return out;
            const std::optional<int> n = ReplyClass(problem, child, bShorten);
            if (!n)
                return out;
            if (*n == 0)
                defences.push_back(walk.Reply());
            else if (bShorten)
                lengths[*n].push_back(walk.Reply());
        }
        // White can no longer force a mate after a reply: no class says so.
        if (walk.Refuted())
            return out;
        if (!defences.empty()) {
            out.m_verdict = TReplyVerdict::Defence;
            out.m_Replies = std::move(defences);
            return out;
        }
    }
    if (lengths.empty())
        return out;
    int longest = lengths.rbegin()->first;
    std::vector<TMove> group = lengths.rbegin()->second;
    if (lengths.size() >= 2) {
        int second = std::next(lengths.rbegin())->first;
        const bool bManyPieces = endgame_material::AllMen(node) + 2 > 12;
        if (second > 13 || (second == 13 && bManyPieces)) {
            // Long mates are told apart only roughly: within one move of each
            // other not at all, and never where no approximation is wanted.
            if (bNoApproximation || longest == second + 2)
                return out;
            second = bManyPieces ? 11 : 13;
        }
        // A reply of the longest group that White mates within the second
        // length is no longer than the others.
        std::erase_if(group, [&](const TMove& reply) {
            return MatesQuickerThanClass(node, reply, static_cast<unsigned>(second));
        });
        if (group.empty())
            return out;
    }
    out.m_verdict = TReplyVerdict::AllMated;
    out.m_Replies = std::move(group);
    out.m_wMatePlies = static_cast<uint16_t>(longest);
    return out;
}

std::optional<TBestDefence> ClassifiedDefence(TChessProblem& problem, TChessboard& node, bool bFirstRefutation)
{
    if (node.m_shPliesLeft <= 11)
        return std::nullopt;
    // Asked for every solution, long mates are not told apart roughly.
    const TReplyClassification known = ClassifyBlackReplies(problem, node, !bFirstRefutation);
    if (known.m_verdict == TReplyVerdict::Undecided)
        return std::nullopt;
    TBestDefence out;
    TMove replies[MOVE_LIST_SIZE];
    out.m_nReplies = node.GenerateBlackMoves(replies);
    out.m_move = known.m_Replies.front();
    // The escapes are proved whatever the mode (only mated replies' lengths
    // are told apart roughly): each is named.
    out.m_Equivalent.assign(known.m_Replies.begin() + 1, known.m_Replies.end());
    out.m_bRefutes = known.m_verdict == TReplyVerdict::Defence;
    out.m_bClassified = true;
    out.m_wMatePlies = known.m_wMatePlies;
    return out;
}

std::optional<TBestDefence> SoleReply(TChessboard& node)
{
    TMove replies[MOVE_LIST_SIZE];
    if (node.GenerateBlackMoves(replies) != 1)
        return std::nullopt;
    TBestDefence out;
    out.m_nReplies = 1;
    out.m_move = replies[0];
    out.m_bUnsearched = true;
    out.m_bKnownMated = IsReplyKnownMate(node, replies[0]);
    return out;
}

std::optional<TMove> FindOnlyReplyAvoidingShortMate(TChessboard& node)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = node.GenerateBlackMoves(replies);
    std::optional<TMove> escape;
    bool bSecond = false;
    ForEachMadeBlackReply(node, replies, n, [&](int i, TChessboard& child, TBlackMoveResult made) {
        bool bEscapes = made == BLACK_MOVE_REFUTES;
        if (!bEscapes) {
            // Short: shorter than what the stipulation leaves, at most a mate in four.
            const int c = child.m_shPliesLeft;
            bEscapes = true;
            for (int d = 1; d <= 7 && bEscapes; d += 2)
                if (d == 1 || c > d)
                    bEscapes = !MatesWithinShort(child, d);
        }
        if (bEscapes) {
            bSecond = escape.has_value();
            escape = replies[i];
        }
        return !bSecond;
    });
    return bSecond ? std::nullopt : escape;
}

std::optional<TBestDefence> OnlyReply(TChessboard& node)
{
    if (std::optional<TBestDefence> sole = SoleReply(node))
        return sole;
    // The short solvers key what they store and look up by the node's
    // parameters: those of the position itself, not of whatever the board
    // carried in.
    node.m_heurParams = ComputeHeurParams(node);
    const std::optional<TMove> only = FindOnlyReplyAvoidingShortMate(node);
    if (!only)
        return std::nullopt;
    TMove replies[MOVE_LIST_SIZE];
    TBestDefence out;
    out.m_nReplies = node.GenerateBlackMoves(replies);
    out.m_move = *only;
    out.m_bUnsearched = true;
    out.m_bOnlyAvoidsShortMate = true;
    out.m_bKnownMated = IsReplyKnownMate(node, *only);
    return out;
}

bool IsReplyKnownMate(TChessboard& node, const TMove& reply)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove made = reply;
    return child.MakeBlackMove(made, true) == BLACK_MOVE_MADE &&
           IsMateKnownInRegister(child, static_cast<uint16_t>(child.m_shPliesLeft));
}

namespace {

// White's quickest mate after a reply: every depth, so that the line is as
// short as Black's defence allows.
std::optional<TMove> QuickestContinuation(TChessProblem& problem, TChessboard& reply)
{
    std::vector<uint16_t> depths;
    for (uint16_t p = 1; p <= reply.m_shPliesLeft; p += 2)
        depths.push_back(p);
    const TWhiteAnalysis a = AnalyzeAtDepths(problem, reply, depths, false);
    if (a.m_verdict != TMateVerdict::Mate)
        return std::nullopt;
    return a.m_Keys.front().m_move;
}

// From a Black-to-move node of the line: Black's best defence and White's
// quickest continuation in turn, appended to `line`; true when the line
// reached a mate.
bool ContinueLine(TChessProblem& problem, TChessboard* pNode, std::vector<TMove>& line)
{
    for (;;) {
        const TBestDefence d = FindBestDefence(problem, *pNode);
        if (d.m_bNoReply)
            return d.m_bMated;
        if (d.m_bUndecided || d.m_bRefutes)
            return false;
        TChessboard* pReply = &CopyToChildSlot(*pNode);
        TMove reply = d.m_move;
        if (!pReply->MakeBlackMoveChecked(reply))
            return false;
        line.push_back(d.m_move);
        const std::optional<TMove> answer = d.m_answer ? d.m_answer : QuickestContinuation(problem, *pReply);
        if (!answer)
            return false;
        pNode = &CopyToChildSlot(*pReply);
        TMove move = *answer;
        if (!pNode->MakeWhiteMoveChecked(move))
            return false;
        line.push_back(*answer);
    }
}

// The line is looked for in first-solution mode: one continuation suffices.
uint8_t FirstSolutionMode(uint8_t byMode)
{
    return static_cast<uint8_t>((byMode & ~MODE_ALL_SOLUTIONS) | MODE_FIRST_SOLUTION);
}

} // namespace

std::vector<TMove> MainLine(TChessProblem& problem, TChessboard& start, const TMove& key, bool* pbComplete)
{
    TRestoreOnExit<uint8_t> mode(problem.m_byMode, FirstSolutionMode(problem.m_byMode));
    std::vector<TMove> line;
    bool bComplete = false;
    TChessboard* pNode = &CopyToChildSlot(start);
    TMove move = key;
    if (pNode->MakeWhiteMoveChecked(move)) {
        line.push_back(key);
        bComplete = ContinueLine(problem, pNode, line);
    }
    if (pbComplete)
        *pbComplete = bComplete;
    return line;
}

std::vector<TMove> DefenceLine(TChessProblem& problem, TChessboard& node, bool* pbComplete)
{
    TRestoreOnExit<uint8_t> mode(problem.m_byMode, FirstSolutionMode(problem.m_byMode));
    std::vector<TMove> line;
    const bool bComplete = ContinueLine(problem, &node, line);
    if (pbComplete)
        *pbComplete = bComplete;
    return line;
}

std::string MainLineText(TChessboard& start, const std::vector<TMove>& line)
{
    std::string out;
    TChessboard* pNode = &start;
    // A line that opens with Black's move counts it as the first move's.
    const size_t first = start.IsWhiteToMove() ? 0 : 1;
    if (first != 0 && !line.empty())
        out += "1. ... ";
    for (size_t i = 0; i < line.size(); ++i) {
        const bool bWhite = (i + first) % 2 == 0;
        if (i != 0)
            out += ' ';
        if (bWhite) {
            out += std::to_string((i + first) / 2 + 1);
            out += ". ";
        }
        out += MoveToFullNotation(line[i], pNode);
        TChessboard& child = CopyToChildSlot(*pNode);
        TMove move = line[i];
        if (!child.MakeMoveChecked(move))
            break;
        // Checks and the mate marked as problemists write them.
        out += MoveMarks(child, false);
        pNode = &child;
    }
    return out;
}
