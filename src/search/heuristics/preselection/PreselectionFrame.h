#pragma once
#include <cstdint>
#include <vector>

#include "board/node/Move.h"

class TChessboard;
class TSolveState;
struct TTablebaseCacheRecord;
class TTablebaseMoveMap;

// The most moves a White list holds.
constexpr int MAX_PRESELECTED_MOVES = 248;

// The values one preselection call shares between its phases.
struct TPreselectionFrame {
    uint8_t nMoves = 0;
    TMove* moves = nullptr;
    // The tablebase's zeroing distance of each move the tablebase filter
    // kept, filed by move: later removals and sorts cannot shift them onto
    // other moves.
    TMove tablebaseMoves[MAX_PRESELECTED_MOVES];
    uint8_t tablebaseScores[MAX_PRESELECTED_MOVES];
    uint8_t nTablebaseScores = 0;
    bool bTablebaseScoresSaved = false;
    // The number of the White move being chosen, 1 at the root.
    uint16_t nWhiteMoveNumber = 1;
    // Lines of forced mates are preferred: a repetition is tried last.
    bool bForcedMatePreferred = false;
    // The problem's sort indications apply at the node; the bias both
    // passes give every score while they do (0 without), the most letters of
    // an indication's pattern, and whether some move matched one.
    bool bSortIndicationsApply = false;
    uint8_t nIndicationBias = 0;
    uint8_t nMaxIndicationLetters = 0;
    bool bIndicationMatched = false;
    // The key white figure of SH_KEYWHITEFIGURE (-1 none) and whether Black
    // attacks it.
    int8_t keyWhiteFigureSquare = -1;
    bool bKeyWhiteFigureAttacked = false;
    // The white king's route toward the black king at a king-route node: its
    // first step, or a free square beside the white officer barring it (-1
    // none), and a move of a white piece that opens it (0, 0 none).
    bool bKingRouteNode = false;
    int8_t whiteKingRouteSquare = -1;
    uint8_t routeOpeningFrom = 0;
    uint8_t routeOpeningTo = 0;
    // The key-square restriction was switched on at this node and kept.
    bool bKeySquaresSetHere = false;
    // The node's material and its endings, as both passes and the route
    // decision read them.
    uint8_t nWhiteQueens = 0;
    uint8_t nWhiteOfficers = 0;
    uint8_t nBlackOfficers = 0;
    int8_t nLoneQueenClass = 0;
    // The pawn race verdict (a negative one is kept apart for the route
    // decision), and what it opens.
    int8_t nPawnRaceClass = 0;
    bool bPawnRaceNegative = false;
    bool bSplitPawnsVsRook = false;
    bool bCaptureLeadsToPawnRace = false;
    bool bQueenBishopPattern = false;
};

// Forced mates are preferred at the node: in the final pass, or once the
// first pass of some thread threw the problem's switch for them.
bool IsForcedMatePreferred(const TChessboard& node);

// The values of the node both passes read, computed once a call; the key
// squares it switches on are reported through pKeySquaresSet.
void AnalyzePreselectionNode(TChessboard& node, TPreselectionFrame& frame, bool* pKeySquaresSet = nullptr);

// The white king's route at a king-route node (frame.bKingRouteNode and
// the route squares); may clear the node's king-route bit for its subtree.
void AnalyzeWhiteKingRoute(TChessboard& node, TPreselectionFrame& frame);

// Outside nested searches, where Black's king has moved off its start and
// shelters behind guarded heavy men it cannot leave, the node's subtree is
// held to SH_DONTLETFIGUREUNBLOCK with those figures as key squares (and
// SH_KEYSQUARE on the king after a king move); undone when a White check
// then leads to a far-apart mate.  True (and *pKeySquaresSet) when kept.
bool SwitchPreselectionKeySquares(TChessboard& node, TPreselectionFrame& frame, bool* pKeySquaresSet);

// The saved tablebase byte of a move, 255 when it has none.
uint8_t TablebaseScoreOf(const TPreselectionFrame& frame, const TMove& move);

// The count both passes keep under SH_SKIPWORSTWHITEMOVES: from 25 moves on,
// a fifth of the list (the worst in sort order) goes, but never below 25.
uint8_t CapSkipWorstWhiteMoves(uint32_t mask, uint8_t count);

// Entry steps, each exposed for the tests.

// Protects a freshly promoted queen that is White's only officer by
// switching SH_SAVEQUEEN/ROOK on for the node (and its subtree).
void GuardPromotedQueen(TChessboard& node);
// Decides whether the precalculated tables serve the node's subtree (node
// flag NF_PRECALCULATED); true when the tablebase is to be asked.
bool DecidePrecalculatedTables(TChessboard& node);
// The node may ask the online tablebase: near enough to the root, at most
// seven men, and room for the answer's mates.
bool IsWithinTablebaseReach(const TChessboard& node);
// The tablebase answer cached for the node's position as a move map; false
// when a precalculated table covers the node or the cache holds none.  With
// bProbe the online tablebase is asked first (where the settings let it).
bool FindTablebaseMoveMap(TChessboard& node, TTablebaseMoveMap& map, bool bProbe);
// Orders the list by a tablebase answer, its wins in time first with their
// zeroing distances saved; nothing is dropped and nothing proved.  True when
// list moves that the answer shows mating within the remaining plies stand
// at the front.
bool ApplyTablebaseAnswer(const TChessboard& node, TPreselectionFrame& frame,
                          const std::vector<TTablebaseCacheRecord>& records);

// The analyses and passes after the entry steps: they score, drop and order
// the frame's moves; the count to search.
uint8_t RunPreselectionRoute(TChessboard& node, TPreselectionFrame& frame, uint8_t* pMarkedMoves, uint8_t callerFlag,
                             bool* pKeySquaresSet);

// Counts a preselection (or root preparation) in progress on the thread for
// as long as it runs: searches started meanwhile stay on this thread.  The
// root preparation marks itself too.
class TPreselectionNesting {
public:
    explicit TPreselectionNesting(TSolveState& state, bool bPreparingRoot = false);
    ~TPreselectionNesting();
    TPreselectionNesting(const TPreselectionNesting&) = delete;
    TPreselectionNesting& operator=(const TPreselectionNesting&) = delete;

private:
    TSolveState& m_state;
    uint8_t m_bWasPreparingRoot;
};
