#pragma once
#include <cstdint>
#include <vector>

#include "board/node/Move.h"

class TChessboard;
class TSearchProblem;
class TSolveState;

// The answer of every search function.
using TSearchResult = int8_t;

enum : TSearchResult {
    // The side to move at a White node forces mate within its plies; at a
    // Black node every reply is mated.
    SR_MATE = 1,
    // No mate found and none overlooked; also a node abandoned for a stop, a
    // jump or an abort.
    SR_NO_MATE = 0,
    // No mate found, but heuristics skipped moves or a register answered for
    // the same heuristics; a later pass may still find one.
    SR_DOUBTFUL = -1,
    // A worker record without an answer; a first move MakeWhiteMove refused.
    SR_NOT_SEARCHED = -2,
    // A repetition, or a longer search needed (the depth is in the needed-depth table).
    SR_DEPTH_PROBLEM = -3,
    // The forced-mate search reached the depth limit of its variant.
    SR_FFM_DEPTH_END = -4,
    // A multithreading driver could not start its workers; the caller goes on
    // single-threaded.  Never passed further up.
    SR_NO_WORKER_THREADS = -128,
};

// What a search node does after looking at the problem's control block.
enum class TControlPoll : uint8_t {
    Run,
    Stop, // a stop applies to this thread, or the abort level is above 1
    Jump, // a jump applies to this thread
};

// The control check of a search node: the command is read without the spin
// flag and confirmed under it; while a pause applies the thread sleeps 100 ms
// and looks again.
TControlPoll PollSearchControl(TSearchProblem& problem, const TSolveState& state);

// How a search polls: the period of its look while a pause (or a hold)
// lasts, and whether the first-move scheduler's hold (abort level 1) keeps
// it waiting before its next move.
struct TControlPollRules {
    uint32_t m_nPauseMs = 100;
    bool m_bWaitOnHold = false;
};
TControlPoll PollSearchControl(TSearchProblem& problem, const TSolveState& state, const TControlPollRules& rules);

// Claims the problem's stop for the thread searching the node; true when the
// claim was made (it is recorded in the solving state).
bool ClaimStopRequest(TChessboard& node);

// Gives back a stop this state claimed: the command returns to run unless
// it is a stop for every worker.  True when there was a claim; the caller then
// marks its worker record so that its driver claims the stop again.
bool ReleaseStopClaim(TSolveState& state, TSearchProblem& problem);

// The progress percentage done * 100 / (firstMoves * passes), computed in
// double precision.  Without any first move or pass it is 0 %, or 100 % once
// something was counted.
float ComputeProgressPercent(uint64_t nDone, uint64_t nFirstMoves, uint64_t nPasses);

// One Black reply searched by the Black step with register probes.
struct TReplyCountRecord {
    TMove m_reply = {};
    int64_t m_nNodes = 0;
    uint32_t m_nTimeMs = 0;
    uint8_t m_bEarly = 0; // decided at a shallow depth
};

// Filled by the Black step; when the step ends and the problem has no defence
// listed yet, the reply that took the most work is marked as the defence and
// every count goes to the problem's answer-count map.
class TReplyCountRecorder {
public:
    std::vector<TReplyCountRecord> m_Records;
    uint8_t m_bUnique = 0;
    TSearchProblem* m_pProblem = nullptr;

    explicit TReplyCountRecorder(TSearchProblem* pProblem) : m_pProblem(pProblem) {}
    TReplyCountRecorder(const TReplyCountRecorder&) = delete;
    TReplyCountRecorder& operator=(const TReplyCountRecorder&) = delete;
    ~TReplyCountRecorder();

    // The index of the record chosen as the defence; the records must not be empty.
    static size_t ChooseReply(const std::vector<TReplyCountRecord>& records);
};
