#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/node/Chessboard.h"
#include "search/runtime/MoveVector.h"
#include "search/runtime/SearchResults.h"

class TChessProblem;
class TDefenceVerdictPhase;

// Analysis of a position reached on the board, the way a solver asks about it:
// White to move, how White mates from here and how fast; Black to move, the
// reply that holds out longest.  Both run on the calling thread (the window's
// analysis and defence threads, the console) and answer only what the search
// proved: a mate is reported only when proved, "no mate" only when the search
// at the full depth decided every first move, and a stopped analysis says so.

// A White move and the fewest plies in which it was proved to mate.
struct TTimedMove {
    TMove m_move{};
    uint16_t m_wPlies = 0;
};

// One root solve of `node` (White to move) within `depth` plies, the keys
// into `found`; true when it decided every first move, so that a key missing
// from `found` is proved not to mate.  With bKeysProved the moves `found`
// holds on entry are proved mates within `depth` and are not searched again.
// The node is left as it was.
// byStartPass: PASS_FINAL leaves out the heuristic pass.  pResult, when
// given, receives the root solve's own answer.
bool SolveAtDepth(TChessProblem& problem, TChessboard& node, uint16_t depth, bool bLaterDepth, TMoveVector& found,
                  bool bKeysProved = false, uint8_t byStartPass = PASS_HEURISTICS, TSearchResult* pResult = nullptr);

// The White moves the temporary register proves to mate within the node's
// remaining plies, in generation order: moves that mate at once, and moves
// after which the register (or the tables) know every reply mated.  Empty
// where the register is not asked (roots of 9 plies or fewer, nodes of fewer
// than 3 plies, a key the squares do not state).
std::vector<TMove> FindRegisterMatingMoves(TChessboard& node);
// The register's keys for `node` with Black's bishop traded for a pass on
// its colour, where White plays on the other colour only and the bishop can
// neither reach White nor matter to its king; none where the trade does not
// apply.  `node` is left as it was; where keys are found, *pReduced (when
// given) receives the reduced position they were proved on.
std::vector<TMove> FindOneColourBishopRegisterKeys(TChessProblem& problem, const TChessboard& node,
                                                   TChessboard* pReduced = nullptr);

// The fewest plies at which an analysis found each key, in move order
// (from, to, promotion).
struct TMoveKindOrder {
    bool operator()(const TMove& a, const TMove& b) const
    {
        if (a.m_from != b.m_from)
            return a.m_from < b.m_from;
        if (a.m_to != b.m_to)
            return a.m_to < b.m_to;
        return (a.m_flags & 0x1F) < (b.m_flags & 0x1F);
    }
};
using TMoveDepths = std::map<TMove, uint16_t, TMoveKindOrder>;

// The keys anew from the map: by ascending plies, within them in move
// order; a unique vector takes each once.
void RebuildSolutionMoveVector(TMoveVector& solutions, const TMoveDepths& moveDepths);

// What is known about White's mates from a White-to-move position.
enum class TMateVerdict : uint8_t {
    Mate,      // m_Keys holds the mating moves
    NoMate,    // proved: no mate within the plies asked
    Unproved,  // neither: stopped, or a first move left undecided at the full depth
};

struct TWhiteAnalysis {
    TMateVerdict m_verdict = TMateVerdict::Unproved;
    // The mating moves, by ascending plies, each once with its fewest plies.
    std::vector<TTimedMove> m_Keys;
    // A stop or jump ended the analysis before its last depth was done.
    bool m_bStopped = false;
    // Every White move was settled by the precalculated tables, without a
    // search; m_Longer then holds the moves that mate, but only beyond the
    // plies asked (by ascending plies).
    bool m_bFromTables = false;
    std::vector<TTimedMove> m_Longer;
    // Keys the temporary register named (its depths are bounds: a key it
    // knows mates within them, perhaps sooner).
    size_t m_nRegisterKeys = 0;
    // The depths searched with every first move decided, ascending (empty
    // when the tables answered or the register named the keys before any
    // search): a key first found later was not found at one of them, so its
    // mate is longer than that depth.
    std::vector<uint16_t> m_Depths;
    // The keys' text as the analysis by depths built it, find by find:
    // grouped by their plies, the register's groups labelled as bounds;
    // empty where the tables answered.
    std::string m_sText;
    // Fewest plies of a proved mate; 0 when none was proved.
    uint16_t MatePlies() const { return m_Keys.empty() ? 0 : m_Keys.front().m_wPlies; }
    // The fewest plies the mate of a key found within `wPlies` may take: the
    // depth set skips lengths, so a key found at one depth may mate sooner
    // than it, but not within the depth searched before.  A length the
    // tables gave is exact.
    uint16_t FewestPossiblePlies(uint16_t wPlies) const;
};

// What, beyond the plies, decides the depths of an analysis: a mate length
// the temporary register already knows for the position (searched as a
// depth of its own when shorter than the plies; 0 or less: none known), and
// whether 13 plies may be a depth of a longer analysis.
struct TAnalysisDepthRules {
    int16_t m_shKnownMate = 0;
    bool m_bThirteen = true;
};

// The depths the analysis of a position with `plies` remaining plies (odd)
// searches, ascending: the short mates first, which settle many positions
// cheaply, then the full depth.
std::vector<uint16_t> AnalysisDepths(uint16_t plies, const TAnalysisDepthRules& rules = {});

// The depth rules of the window's analysis of `node` (White to move): the
// register's shortest known mate under the node's heuristics, and no depth
// of 13 where that mate comes with the settings kept from watching the
// solve, on a node the line has not yet left fresh, under zugzwang-triangle
// heuristics, or where the node matches the triangle the solve recorded.
TAnalysisDepthRules WindowAnalysisDepthRules(const TChessProblem& problem, const TChessboard& node);

// The depths of an analysis beyond the short mates: one less for each of
// the ranges {1}, {2, 3}, {4, 5}, {6, 7} that holds a depth.
int CountDepthsBeyondShortMates(const std::vector<uint16_t>& depths);

// The precalculated tables' answer for a White-to-move node with 3 plies or
// more: each White move with the fewest plies in which it mates (0: it does
// not mate at all), in generation order, when a table settles every Black
// reply; nothing when any reply's position is missing from the tables, has
// a castling right or an en-passant capture, or the table has no answer.
std::optional<std::vector<TTimedMove>> TableVerdicts(TChessboard& node);

// White to move at `node` (any node of the problem's search context, the start
// position or one reached from it; its remaining plies say how deep to look).
// Searches the depths of AnalysisDepths in turn, stopping after the first
// depth with a mate unless the problem asks for all solutions.  A proved result
// of 13 plies or more whose key the squares fully state goes into the problem's
// register of analysed positions.  The node is left as it was.  Throws
// ChessException for a position that cannot be analysed (Black in check).
// The analysis of a White-to-move node when the precalculated tables settle
// every White move (TableVerdicts); nothing otherwise.  AnalyzeWhiteToMove
// begins with it.  The node is first checked as its search would check it
// (ChessException for a position that cannot arise, before any table
// answers for it), and its table mark is decided as the analysis' look-ups
// and searches are to read it: the mark stays on the node.  The analysis
// thread decides the mark itself, before the watched settings change the
// node's heuristics, and passes bDecideTableMark false.
std::optional<TWhiteAnalysis> AnalyzeWhiteToMoveByTables(TChessboard& node, bool bDecideTableMark = true);
// The table mark of an analysed node, decided as its look-ups and searches
// are to read it (NF_PRECALCULATED).
void DecideAnalysisTableMark(TChessboard& node);

// The text the register pass gives a key it names: the move, "+" when it
// checks and Black can answer (a double check as well), "x" and the mate's
// label when it mates.
std::string RegisterKeyText(TChessboard& node, const TMove& move);

// The register is asked at every depth before any is searched (unless
// bNoRegisterPass): a key it knows mates within a depth, perhaps sooner.
// With bRepromptHeuristics the user is asked for the heuristics again
// before each depth's search.
TWhiteAnalysis AnalyzeWhiteToMove(TChessProblem& problem, TChessboard& node, const TAnalysisDepthRules& rules = {},
                                  bool bNoRegisterPass = false, bool bRepromptHeuristics = false);
// The same without the tables' verdict and without the register store: the
// searches at the rules' depths alone.
TWhiteAnalysis AnalyzeByIncreasingDepth(TChessProblem& problem, TChessboard& node, const TAnalysisDepthRules& rules,
                                        bool bNoRegisterPass, bool bRepromptHeuristics);
// The store AnalyzeWhiteToMove ends with: a proved, unstopped answer of a node
// of 13 plies or more (plies: the node's plies when the analysis began) whose
// key the squares fully state goes into the problem's register.
void StoreWhiteAnalysis(TChessProblem& problem, TChessboard& node, uint16_t plies, const TWhiteAnalysis& analysis);

// The precalculated tables' verdict on every Black reply at a Black-to-move
// node: 0 some reply escapes (a table position without mate, or White can no
// longer mate after it); k > 0 every reply is mated and k is the longest of
// these mates in plies (it fits the node when k is below its plies); -1 the
// tables do not decide (more than seven men outside the single-queen
// pattern, a reply no table answers, a castling right or an en-passant
// capture left).  `out` gets the best reply first (among equally long mates
// the first, among escapes the last in generation order) and, with bAll,
// every other reply that refutes.
int16_t FindDefenceByTables(TChessboard& node, std::vector<TMove>& out, bool bAll);

// What Black's best defence at a Black-to-move node is.
struct TBestDefence {
    // No legal reply: Black is mated (in check) or stalemated.
    bool m_bNoReply = false;
    bool m_bMated = false;
    // The chosen reply and the ones that hold out as long.
    TMove m_move{};
    std::vector<TMove> m_Equivalent;
    // Where the shown list puts the replies after which White's only mate is
    // the position's threat: their first index in m_move, m_Equivalent...
    // (0: no such group).
    uint8_t m_nSeparator = 0;
    // The reply refutes: no mate of White within the remaining plies after it
    // was found (proved unless m_bUndecided).  Otherwise m_wMatePlies is
    // White's fewest plies after it (only a bound where ClassifiedDefence
    // answered).
    bool m_bRefutes = false;
    uint16_t m_wMatePlies = 0;
    // White's quickest mating move after m_move, when the search of that
    // reply found one (a table or a register's length gives no move).
    std::optional<TMove> m_answer;
    // The same for m_move and each of m_Equivalent whose search found one:
    // (reply, White's proved quickest mate after it).
    std::vector<std::pair<TMove, TMove>> m_ProvedAnswers;
    // Some reply could be settled neither way (a stop, or a first move left
    // undecided): the choice is not proved best.
    bool m_bUndecided = false;
    bool m_bStopped = false;
    // The precalculated tables decided the node: of several refutations
    // one is the answer and the others are equivalent to it, where the
    // refutations a search found are all the answer.
    bool m_bFromTables = false;
    // The classification of the replies decided the node: as with the
    // tables, its first reply is the answer and the others, proved as good,
    // are equivalent to it.
    bool m_bClassified = false;
    // Black's legal replies.
    int m_nReplies = 0;
    // The problem's register knew the node's verdict: its defence (m_move,
    // which refutes; nothing was searched, and other refutations are not
    // listed), or every reply mated (the replies' lengths were then found
    // without a search of the whole node).
    bool m_bFromRegister = false;
    // The sole reply named without a search (SoleReply): m_bRefutes and
    // m_wMatePlies say nothing; m_bKnownMated, the temporary register
    // already knows White's mate after it.
    bool m_bUnsearched = false;
    bool m_bKnownMated = false;
    // Every other reply is mated within a mate in four, shorter than what
    // the stipulation leaves, and m_move is not: the only reply that
    // prevents a short mate.
    bool m_bOnlyAvoidsShortMate = false;

    // Every reply of the result is named as the answer: the refutations a
    // search found.  Otherwise the first is the answer and the others are
    // its equivalents.
    bool NamesEveryRefutation() const { return m_bRefutes && !m_bFromTables && !m_bClassified; }
};

// Black to move at `node` with an even number of remaining plies: every legal
// reply is met by White's shortest mate within the plies left, and the reply
// that delays mate longest (or escapes it) is the best defence.  Replies of
// equal length are listed as equivalent, in generation order, or, where few
// plies are left, in the order ChooseShownDefence gives them.  What is known
// spares searches, and only exactly: the problem's register on the whole
// node (a defence it holds; every reply mated, so that no reply's last depth
// is searched) and the tables and registers on each reply; the staged
// elimination by short mates names a reply where neither the weighing nor
// the detailed choice named one.  Where more than eleven plies are left, ClassifyBlackReplies may
// prove the defences first, or every reply mated.  With bFirstRefutation the
// first reply proved to refute ends the search, and no other refutation is
// listed.  A settled result of 13 plies or more goes into the problem's
// register.  The node is left as it was.
// What the caller already knows of the whole node: with AskRegister the
// problem's register is asked here; with AllMated the caller proved every
// reply mated within the plies left, so that, as with the register's
// verdict, no reply's last depth is searched.  `pVerdictPhase`, when given, is
// ended once the replies are weighed, before the reply to show is chosen
// among the longest.
enum class TNodeKnowledge : uint8_t { AskRegister, AllMated };
TBestDefence FindBestDefence(TChessProblem& problem, TChessboard& node, bool bFirstRefutation = false,
                             TNodeKnowledge knowledge = TNodeKnowledge::AskRegister,
                             TDefenceVerdictPhase* pVerdictPhase = nullptr);

// What the problem's register of solved positions knows of a whole
// Black-to-move node: a defence (a reply of this position, which is put in
// `defence`), every reply mated within the node's plies (the reply kept
// with it put in `defence` when it is one of this position's), or nothing
// (also where the node's key is ambiguous).
enum class TNodeVerdict : uint8_t { Unknown, Defence, Mated };
TNodeVerdict RegisterDefenceVerdict(TChessProblem& problem, TChessboard& node, TMove& defence);

// The classes of Black's replies at a node, without a search.
enum class TReplyVerdict : uint8_t {
    Defence = 0,     // m_Replies: the replies after which White has no mate
    AllMated = 1,    // every reply is mated; m_Replies: those of the longest class
    Undecided = 254, // no class settles the node
};

struct TReplyClassification {
    TReplyVerdict m_verdict = TReplyVerdict::Undecided;
    std::vector<TMove> m_Replies;
    // With AllMated: the bound of the listed replies' mate, in plies.
    uint16_t m_wMatePlies = 0;
};

// Black to move with more than two plies left, from the problem's temporary
// register and the short solvers alone, without a search: each reply's
// class is a mate within n plies (the register's stored mate, a mate in one
// to three, or the length the registers prove a mating move for, lowered
// while they prove a shorter one) or a proved escape (the register holds no
// mate for the plies left).  The escapes are the defences; where every reply
// is mated, the replies of the longest class are listed, less those that a
// quicker-mate test by the second-longest class mates sooner.  Long classes
// (the second beyond 13 plies, or 13 with more than twelve men) are told
// apart only roughly, and not at all with bNoApproximation or where the two
// longest are one move apart.  A reply no class fits, one after which White
// can no longer force mate, or an ambiguous register key leaves the node
// undecided.  In generation order.
TReplyClassification ClassifyBlackReplies(TChessProblem& problem, TChessboard& node, bool bNoApproximation);

// Where more than eleven plies are left and ClassifyBlackReplies settles
// the node: its answer, without a search.  Its defences are proved; where
// every reply is mated, the replies shown are those of the longest class and
// m_wMatePlies is that class's bound, not a proved length.  With
// bFirstRefutation long classes may be told apart roughly.
std::optional<TBestDefence> ClassifiedDefence(TChessProblem& problem, TChessboard& node, bool bFirstRefutation);

// Black's single legal reply at a Black-to-move node, named without a search,
// as an analysis asked for one solution names it; nothing when Black has
// another reply or none.
std::optional<TBestDefence> SoleReply(TChessboard& node);

// Black to move: the one reply after which White has no short mate, none
// shorter than the plies left after it and at most a mate in four (the
// short solvers'); nothing when no reply or two or more escape every short
// mate.
std::optional<TMove> FindOnlyReplyAvoidingShortMate(TChessboard& node);
// The reply a defence analysis names without a search: Black's single legal
// reply (SoleReply), or else the only one that avoids every short mate
// (m_bOnlyAvoidsShortMate set); m_bKnownMated as for SoleReply.
std::optional<TBestDefence> OnlyReply(TChessboard& node);

// Black's reply at `node` is legal and the temporary register already knows
// White's mate after it (within the plies left there).
bool IsReplyKnownMate(TChessboard& node, const TMove& reply);

// The main line of a solution: from the start, the key, then Black's best
// defence and White's quickest continuation in turn, until the mate.  The
// moves as played; *pbComplete (when given) says whether the line reached a
// mate (false: a stop, a defence that could not be settled, or a key that
// does not mate).  The start node is left as it was; the line's positions
// take the child slots below it.
std::vector<TMove> MainLine(TChessProblem& problem, TChessboard& start, const TMove& key, bool* pbComplete = nullptr);

// The line from a Black-to-move node of the problem's search context: its
// best defence, then White's quickest continuation and Black's best defence
// in turn, until the mate; *pbComplete as for MainLine.  The node is left as
// it was.
std::vector<TMove> DefenceLine(TChessProblem& problem, TChessboard& node, bool* pbComplete = nullptr);

// The moves of a line from `start` in a solver's notation, numbered by White's
// moves, checks marked "+" and the mate "#": "1. Qd1-d5 Ke4-f4 2. Qd5-g5#";
// from a Black-to-move node "1. ... Ke4-f4 2. Qd5-g5#".
std::string MainLineText(TChessboard& start, const std::vector<TMove>& line);
