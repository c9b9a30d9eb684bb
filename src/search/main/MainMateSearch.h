#pragma once
#include <cstdint>
#include <type_traits>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/runtime/SearchResults.h"

// The main mate search: FindMate at White-to-move nodes and
// FindMateForAllReplies at Black-to-move nodes recurse into each other down
// the plies.  Both are one template over the search's compile-time kind.

// The compile-time parameters of one instance of the main search.
//   kLevelKind:   0 the plain search, 1 and 2 the best-defence families.
//   kLog:         whether the moves log is written.
//   kEntryProbes: the precalculated-table probe and the black-pass test at
//                 the entry of a White node, shortcuts that prove a mate
//                 without naming its move (the mate-recording instances
//                 lack both; they do look the node up in the register, and
//                 a hit leaves them no move to name).
template <int kLevelKind, bool kLog, bool kEntryProbes = true>
struct TMateSearchKind {
    static constexpr int LevelKind = kLevelKind;
    static constexpr bool Log = kLog;
    static constexpr bool EntryProbes = kEntryProbes;
    // Level kind 0 hands the White moves of its scheduler levels to the
    // first-move scheduler, whose slots run the plain Black step (a slot's
    // mate names its move, so the mate-recording node uses it too); the
    // best-defence families search alone.
    static constexpr bool UsesScheduler = kLevelKind == 0;
    // Level kind 2 keeps the proof-node counts of the best-defence analysis
    // (ProofNodeCounts.h) and searches every node in its own thread.
    static constexpr bool CountsProofNodes = kLevelKind == 2;
    // The mate-recording entry node of level kind 1 counts nothing itself,
    // but records with its mate what the proof below it counted.
    static constexpr bool RecordsMateProofCount = kLevelKind == 1 && !kEntryProbes;
    // The register probe at the entry of the White node after each Black
    // reply (the Black step of the best-defence families looked it up).
    static constexpr char ReplyLookUp = kLevelKind == 0 ? 1 : 0;
    // The best-defence families answer each reply by the level-kind-2
    // search, the plain search by itself.  Only the entry node of a
    // mate-recording search names its move: the nodes below it are plain
    // ones, with every entry probe.
    using ReplySearch = TMateSearchKind<kLevelKind == 0 ? 0 : 2, kLog>;
    // A register hit of the best-defence families credits its recorded count
    // to the proof-node count as well.
    static constexpr bool CreditsProofCount = kLevelKind != 0;
    // Level kind 1 probes the register at entry whatever its caller says.
    static constexpr bool AlwaysLooksUp = kLevelKind == 1 && kEntryProbes;
    // Level kind 1's Black step keeps the defence bookkeeping of the
    // best-defence root (DefenceBookkeeping.h).
    static constexpr bool KeepsDefenceBook = kLevelKind == 1;
};

using TPlainSearch = TMateSearchKind<0, false>;
using TPlainSearchLog = TMateSearchKind<0, true>;
// The mate-recording White nodes the deep-node pre-check starts: neither the
// precalculated table nor the extra-bishop proof, which prove a mate without
// naming its move.  Level kind 0's is also the instance that move trial
// starts.
template <int kLevelKind>
using TRecordingSearch = TMateSearchKind<kLevelKind, false, false>;
using TTrialSearch = TRecordingSearch<0>;
// The White nodes of the best-defence analysis.
using TDefenceSearch = TMateSearchKind<2, false>;
using TDefenceSearchLog = TMateSearchKind<2, true>;
// The best-defence root: its Black step weighs every reply, reports the
// refutations and marks the best-looking defence; White's nodes below it
// are the level-kind-2 search's.
using TDefenceRootSearch = TMateSearchKind<1, false>;
using TDefenceRootSearchLog = TMateSearchKind<1, true>;

// White to move: 1 mate within the node's plies (or within the additional
// plies of a quicker-mate search, which then sets m_bAdditionalPlies), 0 no
// mate (also for a node abandoned by a stop, a jump or an abort), -1 no mate
// found but not proven, -3 the answer depends on a repeated position higher
// up (the needed-depth table says how high).  bTempRegLookup 0 skips the
// register probe at entry; a mate-recording node that takes a register mate
// names no move.
template <class K>
TSearchResult FindMateNode(TChessboard& node, char bTempRegLookup);

// Black to move, after White's move: 1 every legal reply is answered by a
// mate (or Black is mated), 0 a reply escapes (or stalemate, or the search was
// stopped, redirected or aborted), -1 doubtful, -2 passed up from below,
// -3 or lower passed up while the needed depth lies above this node.
template <class K>
TSearchResult FindMateForAllReplies(TChessboard& node);

// The Black step first with SH_KEEPKINGONTHEEDGE forced, then plainly when
// that finds no mate; the node's mask, HeurParams and the pre-try byte are
// as before on return.
template <class K>
TSearchResult FindMateForAllRepliesWithRetry(TChessboard& node);

// Black to move after a white move that answered Black's previous move: the
// black king is boxed in where Black's last move took it, so the search first
// tries to keep it on the edge.
bool IsBlackKingTrapped(TChessboard& node);

// Marks the node's search context as running the level search (the
// best-defence analysis's searches of level kinds 1 and 2) for the lifetime
// of the scope, unless bRaise is false; the count is put back as it was
// found.
class TLevelSearchNesting {
public:
    explicit TLevelSearchNesting(TChessboard& node, bool bRaise = true)
        : m_pCount(&node.m_pContext->Fields().m_nLevelSearchNesting), m_nSaved(*m_pCount)
    {
        if (bRaise)
            *m_pCount = static_cast<uint8_t>(m_nSaved + 1);
    }
    ~TLevelSearchNesting() { *m_pCount = m_nSaved; }
    TLevelSearchNesting(const TLevelSearchNesting&) = delete;
    TLevelSearchNesting& operator=(const TLevelSearchNesting&) = delete;

private:
    uint8_t* m_pCount;
    uint8_t m_nSaved;
};

// The best-defence root step on a node with Black to move: the node becomes
// the defence root of its search context for the call.  1 every reply is
// mated, 0 a reply escapes (each escape is marked and reported), -1 no
// escape but a doubtful reply, -3 no escape but a reply needs more depth.
TSearchResult SearchDefenceRoot(TChessboard& node);
