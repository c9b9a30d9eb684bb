#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/node/Move.h"

class TChessboard;

// The online tablebase of positions with at most seven men, asked over HTTP
// (HTTPS where the address says so, with the peer's certificate checked).
// Its address is a setting: without one no request is made.  Answers are
// kept in a process-wide cache keyed by the position (the move counters of
// the FEN do not count), so that a position is asked for once.

// Probes started and not yet ended, whoever started them: the search's node
// probes and the background probes of the solve and the display.  A caller
// waits until none is pending before it starts its own (EnterTablebaseProbe),
// so that probes seldom overlap, and gives its place back when its probe has
// ended (LeaveTablebaseProbe).
extern std::atomic<int32_t> LichessPendingProbes;
// Waits while a probe is pending: 4097 yields, then 50 ms sleeps up to
// 1500 ms in all.  True when none was pending any more and this caller has
// added its own; false when another probe stayed pending too long.  It is no
// lock: two callers that both see none pending both go on.
bool EnterTablebaseProbe();
void LeaveTablebaseProbe();

// The move number of every position key that a probe is asked for.
constexpr int kTablebaseKeyMoveNumber = 64;

// How a probe ended: no answer, an answer received and stored, or the
// position already in the cache.
constexpr uint8_t TABLEBASE_PROBE_NO_ANSWER = 0;
constexpr uint8_t TABLEBASE_PROBE_STORED = 1;
constexpr uint8_t TABLEBASE_PROBE_CACHED = 2;

// Called with the probed position's key (its FEN, blanks written as "_")
// and how the probe ended, once it has ended, with or without an answer.
using TTablebaseProbeCallback = void (*)(const std::string& key, uint8_t code);

// Looks the position up and puts the answer into the tablebase cache; runs
// on the caller's thread until the answer or a failure, then calls callback.
// An answer is also appended to the cache file of the problem whose start
// position has the 64 squares given (none without them).  Only an answer
// that holds for the position (CheckTablebaseAnswer) is kept; another is
// dropped and logged.  No request is sent while another runs or while the
// service is paused after it failed to answer.  Returns how the probe ended,
// as the callback is told.
uint8_t ProbeOnlineTablebase(const uint8_t* pStartSquares, const std::string& fen, TTablebaseProbeCallback callback);

struct TTablebaseMove {
    uint8_t m_from = 0, m_to = 0;
    uint8_t m_promotion = 0; // the board's piece kind: 12 Q, 8 R, 4 B, 16 N; 0 none
    int8_t m_result = -2;    // 1 win, 0 draw, -1 loss, -2 unknown (for the side to move after it)
    int16_t m_dtm = -32768;  // -32768 unknown
    uint8_t m_dtz = 255;     // 255 unknown
};

struct TTablebaseAnswer {
    int8_t m_result = -2; // for the side to move: 1 win, 0 draw, -1 loss, -2 unknown
    int16_t m_dtm = -32768;
    uint8_t m_dtz = 255;
    std::vector<TTablebaseMove> m_moves;
};

// What a tablebase address is: the answers travel over https, with the
// peer's certificate checked, unless the service runs on this machine.
enum class TTablebaseAddress {
    None,     // "": the tablebase is not asked
    Secure,   // https:// to another machine
    Loopback, // http:// or https:// to 127.x.y.z, ::1 or localhost, never through a proxy
    Refused,  // anything else: plain http:// to another machine, another scheme, a user name
};
TTablebaseAddress ClassifyTablebaseAddress(const std::string& address);
// The rule a refused address breaks, for the message that refuses it.
extern const char* const kTablebaseAddressRule;

// The service's address, such as "https://host/" (the request appends
// "standard?fen=..."); "" for none.  False, the address unchanged, for a
// refused one.  Another address empties the cache: the answers were another
// service's.
bool SetTablebaseAddress(const std::string& address);
std::string GetTablebaseAddress();
// Limits of one request: connect and total time, and the largest answer.
void SetTablebaseLimits(long connectMs, long totalMs, size_t maxBytes);

// The result a category value gives, from the text right after its key's
// colon: "win" or "cursed-win" 1, "loss" or "blessed-loss" -1, "draw" 0,
// anything else -2.
int8_t ParseTablebaseCategory(const char* text);
// A distance to zeroing from the text of its value: 255 for null, else the
// leading number v as 16 bits: min(v, 254) for v >= 0, -v down to -255,
// 255 below.
uint8_t ParseTablebaseDtz(const char* text);
// Reads the service's answer by finding its keys ("wdl", "category", "dtm",
// "dtz", "moves", "uci") as literal texts; false (nothing filled) when a
// result or distance to mate is missing, a move has no readable promotion
// or fields, or a zeroing distance goes against its result's sign.  A move
// whose squares cannot be read throws ChessException.
bool ParseTablebaseAnswer(const std::string& text, TTablebaseAnswer& answer);
// The ranges an answer must keep to be stored: a known result or distance,
// at most 255 moves, each with a result, two different squares on the board.
bool IsUsableTablebaseAnswer(const TTablebaseAnswer& answer);
// The tablebase cache: FEN keys as the probe asked them, blanks written "_";
// no value for a position being asked or whose probe failed.
using TLichessCache = std::map<std::string, std::optional<TTablebaseAnswer>>;
// The entry of the key's position: the first key not below the key's part
// before its last "_" that begins with that part (the move number does not
// count); a key without "_" is never found.
TLichessCache::const_iterator FindLichessCacheKey(const std::string& key, const TLichessCache& cache);
// The cached answer of a position (a FEN, blanks as " " or "_"), copied under
// the cache's lock.
std::optional<TTablebaseAnswer> FindTablebaseAnswer(const std::string& fen);
void ClearTablebaseCache();
// What a stored answer merged into the cache met under its position.
enum class TTablebaseMerge { New, Same, Differs };
// Puts an answer read from a cache file into the cache, replacing what the
// position had.  key: the FEN as the probe asked it, blanks written as "_".
TTablebaseMerge MergeTablebaseAnswer(const std::string& key, const TTablebaseAnswer& answer);
// The reason the last probe gave no answer ("" after an answer).
std::string LastTablebaseError();

// One move of a cached tablebase answer, as the searches read it.
struct TTablebaseCacheRecord {
    TMove m_move;                 // from, to and the promotion kind in the low five bits
    int8_t m_nResult = -2;        // after the move the side to move: -1 loses, 0 draws, 1 wins, -2 not given
    int16_t m_nDistance = -32768; // plies to mate after the move; -32768 when not given
    uint8_t m_nZeroing = 255;     // plies to the next capture or pawn move, 0..254; 255 not given
};

// The cached answer for the node's position, one record a move; false when
// the cache holds none.
bool FindTablebaseCacheEntry(const TChessboard& node, std::vector<TTablebaseCacheRecord>& records);

// One move of a tablebase answer as the progress panel lists it.
struct TTablebaseGroupedMove {
    TMove m_move;
    std::string m_sText; // its notation, capture marked
    uint8_t m_nZeroing = 255;
};

// The answer's moves grouped by outcome for the node's side to move: mate
// distances (White's counted so that shorter mates sort first), and the
// special keys INT16_MIN (nothing known), 0 (draw), 32767 and -32767 (a win or
// a loss without distance, in the side's order).  False for no answer or a
// failed probe.
using TTablebaseGroups = std::map<int16_t, std::vector<TTablebaseGroupedMove>>;
bool GroupMovesByResult(const TTablebaseAnswer* pAnswer, TTablebaseGroups& groups, const TChessboard& node);
