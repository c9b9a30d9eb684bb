#pragma once
#include <cstdint>
#include <vector>

#include "board/node/Move.h"

class TChessProblem;
class TChessboard;

// The best-defence root search over a whole Black-to-move node, the way the
// defence thread asks it: first under the heuristics a solve of the problem
// would use, relaxed step by step while no mate is found until none is left,
// and, only where that last run left its result in doubt, once more in the
// pass without heuristics.  A mate found under heuristics is a proof; an
// escape counts only where no special heuristic was left, and there an
// answer the depth left could not settle counts as no mate too.
enum class TNodeDefenceVerdict : uint8_t {
    Mated,   // every reply is mated within the node's plies
    Refuted, // m_Refutations: the replies proved to escape
    Open,    // nothing proved: a stop, a jump, or no escaping reply reported
};

struct TNodeDefenceSearch {
    TNodeDefenceVerdict m_verdict = TNodeDefenceVerdict::Open;
    // In the order the search reported them.
    std::vector<TMove> m_Refutations;
    // A run the user disturbed (Open): the replies it had reported as
    // refuting by then, in that order, unproved.
    std::vector<TMove> m_ReportedBeforeStop;
};

// The node (Black to move, plies left) is left as it was, and so are the
// problem's defence list and its search plies.
TNodeDefenceSearch SearchDefenceNode(TChessProblem& problem, TChessboard& node);

// A run the user stopped, or one a jump made skip a line (a skipped reply
// counts as mated there), keeps nothing in the register of solved
// positions.  A pause alone cuts no result short.
bool RunKeepsNothing(const TChessProblem& problem);

struct TBestDefence;

// The best defence at a Black-to-move node as the defence thread finds it:
// after the repetition test, the only reply (Black's single legal reply, or
// the one that alone avoids every short mate) named without a search when
// one solution is asked for, and asked for every solution only where the
// temporary register knows White's mate after it; where the node is analysed
// after all, the reply that alone avoids every short mate keeps that report
// (m_bOnlyAvoidsShortMate).  Then the classification's verdict (its escapes
// are the defence; where it finds every reply mated, that stands for the
// whole node's search below, its lengths being bounds).  Where it decided
// nothing, the register of solved positions in the window's look-up mode
// (m_bFromRegister): a defence it holds is the answer unsearched; with a
// mate against every reply the reply it keeps is shown (chosen again among
// the replies as long by the detailed choice where few plies are left), and
// where it keeps none the staged elimination names the reply.  Otherwise, on
// a temporary register of its own and as the defence analysis, the search
// over the whole node.  The replies it reported as escaping are the defence
// at once, in the order it reported them; where it proved every reply
// mated, each reply's exact length is searched without its last depth, and
// among the replies that hold out longest the one whose proof took the root
// search the most nodes is shown first (where more than eight plies are
// left; below, the detailed choice orders them); where it proved no mate
// but reported no reply, the staged elimination names the defence.  A run
// the user stopped after it had reported refutations answers with those,
// unproved and marked as stopped (m_bStopped), and nothing is stored; one
// stopped before names no reply.  Where the
// precalculated tables decide the node (an escape they know, or every reply
// mated), their verdict is the answer before the only reply, the
// classification and the register: the reply they name first, and the
// other replies they list as equivalent, with an only reply's words kept
// (m_bUnsearched, m_bKnownMated as for SoleReply).  Before its
// search the node is checked and its heuristics mask and flag word cleared.
// The problem's defence list starts empty and ends holding the replies the
// report names.  A node that repeats a position of
// its line within the problem's search plies is not analysed: the search
// counts such a repetition as preventing mate; *pbRepetition is then set and
// the result says nothing.
TBestDefence FindBestDefenceOfNode(TChessProblem& problem, TChessboard& node, bool bOneSolution,
                                   bool* pbRepetition = nullptr);

class TSearchProblem;

// Among the replies of `d` proved to hold out equally long (those before
// the threat group), the one with the largest node count in the problem's
// m_ReplyValues goes first, ties to the first in move order; White's answer
// is dropped when the first reply changes.  Only the order changes.
void PutHardestReplyFirst(TSearchProblem& problem, TBestDefence& d);
