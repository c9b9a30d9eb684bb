#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/PieceCodes.h"

class TChessboard;
struct TPreselectionFrame;
struct TMoveTrial;

// The first preselection pass: every move is tried once and scored by what
// Black can still answer; lower is better.

// Fixed score bytes of the first pass.  Scored moves stay at or below
// FIRST_PASS_MAX_SCORE, clear of the repetition and dropped bytes; the two
// lower markers share their values with the latest scores.
constexpr uint8_t FIRST_PASS_MAX_SCORE = 253;
constexpr uint8_t FIRST_PASS_ROOT_EXCLUDED = 0xFC; // left out at the root, still searched last
constexpr uint8_t FIRST_PASS_NEGATED = 0xFD;       // named by a negated sort indication
constexpr uint8_t FIRST_PASS_REPEATS = 0xFE;       // repeats a position, or stalemates
constexpr uint8_t FIRST_PASS_DROPPED = 0xFF;

// Whether Black can put a man on the square of this board next move: the king
// to a free neighbour square White does not cover, another man that reaches it
// (only the king out of a check from elsewhere), or a pawn taking a white pawn
// that has just stepped two squares past it en passant.
bool CanBlackOccupySquare(TChessboard& board, int file, int rank);

// The first white pawn on the seventh rank that can promote (by its push or a
// capture; out of check only by taking the checker) on a square Black cannot
// then take, without exposing the white king; 255 when none.
uint8_t FindPromotionPawn(TChessboard& node);

// The values of one move's trial the score combines.
struct TFirstPassMove {
    int16_t nSurviving = 0;   // Black replies the trial left standing
    uint8_t moverCode = 0;
    uint8_t moverValue = 0;
    uint8_t capturedClass = 0;
    bool bMarked = false;
    bool bSingleReply = false;
    bool bQuietKingReply = false; // one quiet king reply that keeps the king without flights
    bool bQueenCheckMove = false; // a queen check that keeps a move after Black's only reply
    bool bMateByChecksAfterReply = true; // after the single reply, checks Black cannot take mate
    int8_t nTrappedClass = -1; // how the captured man was trapped (IsBlackPieceTrapped), -1 not asked
};

// The values of the node the first pass reads for every move.
struct TFirstPassNode {
    uint8_t sqPromotionPawn = 255;
    bool bUncapturableCheck = false; // some move checks with a man Black cannot take
    uint8_t nPinnedWhitePieces = 0;  // White's rooks, bishops and knights pinned to their king
    uint16_t nRookShuttle = 0;       // White's rooks shuttling while Black went back and forth
    int16_t nKingZoneControl = 0;    // White's control of the squares near the black king
    uint8_t nWhiteOfficers = 0;
    uint8_t nBlackOfficers = 0;
    int8_t sqFirstBlackPawn = -1; // the lowest square of a black pawn
    int nBlackKingCrowding = 0;
    int nBlackKingFlight = 0;
    bool bCaptureOutOfCheck = false;
    bool bKingAreaPlan = false;
    bool bBlackTookOnLastTarget = false; // Black's last move took on White's marked target
    bool bBlackLastMoverHanging = false; // Black's last-moved officer stands undefended
    bool bMateMoveSeen = false;
    TMove mateMove = {};
    // The key white figure (-1 none) and whether Black attacks it.
    int8_t keyWhiteFigureSquare = -1;
    bool bKeyWhiteFigureAttacked = false;
    // The white king's route at a king-route node (see TPreselectionFrame).
    bool bKingRouteNode = false;
    int8_t whiteKingRouteSquare = -1;
    uint8_t routeOpeningFrom = 0;
    uint8_t routeOpeningTo = 0;
    // The two-rook corner ending: the edge rank and file White's rooks cage
    // the black king on, and how well the minor piece backs that corner.
    bool bTwoRookCornerCase = false;
    uint8_t nEdgeRank = 255;
    uint8_t nEdgeFile = 255;
    int nCornerPlan = 0;
    // The hunt of the black rook towards the queen's target square: the
    // first move of a target line or of a forced win line, by its depth.
    bool bBlackRookHunt = false;
    uint16_t nRookTrapDepth = 0;
    TMove rookTrapFirstMove = {};
    uint16_t nRookHuntDepth = 0;
    TMove rookHuntFirstMove = {};
    // This call switched the key squares on.
    bool bKeySquaresSetHere = false;
    // A lone white queen against a black bishop beside the black king on
    // an edge file, with the black pawns in the pattern the frame tests.
    bool bQueenBishopPattern = false;
    // The sweeping rook's plan (only under SH_SWEEPINGWHITEROOK): the pawn
    // to win (-S now, +S after a corner move, 0 none), and whether White
    // wins a black officer at once.
    int8_t nSweepResult = 0;
    bool bBlackOfficerWinnable = false;
    // The steps of the white king's walk to the black king when the kings
    // are to come near in one-colour play, -1 otherwise or with no walk.
    int8_t nWhiteKingRouteLength = -1;
    // The black man the main-diagonal heuristic watches, where it stands on
    // a diagonal of the black king (-1 otherwise), and the free squares of
    // that diagonal through it.
    int8_t sqDiagonalKeySquare = -1;
    int nDiagonalFreeSquares = 0;
    // A lone-queen ending under the queen-saving or strict edge heuristic:
    // captures get a fixed low score and skip the later rules.
    bool bLoneQueenCaptureCap = false;
    // Forced mates were preferred when the call began (final pass, or the
    // problem's switch already thrown).
    bool bForcedMatePreferred = false;
};

// With a lone white rook and no pawns, a quiet move that leaves Black pawn
// replies while at least two black officers (one, when the move takes none)
// escape every guard makes forced mates the lines to prefer: the node is
// marked and the problem's switch thrown.  The score is not touched.
void ApplyForcedMatePreference(TChessboard& node, const TFirstPassNode& values, const TMoveTrial& trial,
                               TPieceCode captured);

// The node's king-area plan, an argument of every trial: within the ply
// limit and without a promotion pawn, a black man that can reach the black
// king's zone, or fewer than three white men guarding the king's squares.
bool ComputeKingAreaPlan(TChessboard& node, const TFirstPassNode& values);
// White in check can capture: a listed move onto a man (en passant, which
// lands on an empty square, is not counted) that the board accepts.
bool ComputeCaptureOutOfCheck(TChessboard& node, const TMove* moves, uint8_t count);
// The corner case of the node (or of a child that reached it): true with
// the edge lines and the plan filled in, when both edge answers hold.
bool AnalyzeTwoRookCorner(TChessboard& board, TFirstPassNode& values);

// The rules after the move rules on the score S of a move that left Black a
// reply: the corner plan kept or lost, then (S still 2 or more) a rook move
// gaining a usable line with a partner, a new move threatening a quick mate
// while the rooks shuttle, a bishop move holding the edge king, and a king
// step that lets a pawn beside it promote.  trial.m_pChild is the position
// after the move.
int ApplyCornerAndRookLineRules(TChessboard& node, const TFirstPassNode& values, const TFirstPassMove& facts,
                                const TMoveTrial& trial, const TMove& move, int S);

// The queen against the bishop: the queen's move onto the long diagonal's
// first black man from the back rank, a short diagonal step when there is
// none, or from elsewhere the move to the back rank of its file, comes first.
int ApplyQueenAgainstBishopRule(const TChessboard& node, const TFirstPassNode& values, const TMove& move, int S);

// Where the queen's line through the black king meets a black rook (the
// node marked, the pin's target square recorded) and the black king stands
// on the edge: a quiet move on a line of the target square that no black
// man can answer there, after which White threatens mate and can keep the
// king on the edge, counts half.
int ApplyRookPinTargetRule(const TChessboard& node, const TMoveTrial& trial, const TMove& move, int S);

// Under SH_DONTLETFIGUREUNBLOCK, the capture of a black officer that had a
// move and was not trapped, where no black reply took a white officer, comes
// early: 1 with check, else 2, unless the score is that low already, Black
// answers with a check or a promotion, or (White not in check) White has a
// safe checking capture on the square.  A queen capture on an untouched
// unblock square is left alone while black officers stand on unblock squares.
int ApplyOfficerCaptureRule(TChessboard& node, const TFirstPassMove& facts, const TMoveTrial& trial, const TMove& move, int S);

// Defences the trial saw that push a move back: a queen check Black answers
// by attacking the queen from a square it holds (the check only chases
// Black's man into place) doubles the score; guarded figures moved away
// multiply it by their count plus one (not under SH_SWEEPINGWHITEROOK).
int ApplyTrialDefenceRules(const TMoveTrial& trial, uint32_t mask, int S);

// A quiet move that carries the trial's pawn-move flag (m_bQueenCheck),
// after which some recapture leaves White much less of a grip on the black
// king's surroundings, counts double; without the flag the rule is skipped.
int ApplyKingZoneLossRule(const TFirstPassNode& values, const TFirstPassMove& facts, const TMoveTrial& trial, int S);

// The trial's flags weigh the move.  Where the risk buys play against the
// black king the score counts a quarter (the risked man's value added first
// when there is a risk).  A bare risk adds four times the man Black wins,
// unless the move captured as much as it risks, or a marked move's man on
// the edge falls only to a knight; the king-zone doubling follows.
// Without either flag the score stays.
int ApplyQuarterRules(const TChessboard& node, const TFirstPassNode& values, const TFirstPassMove& facts,
                      const TMoveTrial& trial, const TMove& move, int S);

// Where many black pawns stand fixed (the root's choice that switched the
// piece-saving heuristic on): a bishop taking the pawn Black has just moved
// counts a quarter; a rook ending's king step from opposition (the kings two
// squares apart on a file or rank, White without a queen) that keeps the
// kings two lines apart counts half.  C is the position after the move.
int ApplyPieceSavingRule(const TChessboard& node, const TChessboard& C, int mover, const TMove& move, int S);

// Whether captures of this node are capped: a lone-queen class (not 0) with
// SH_SAVEQUEEN/ROOK, or with SH_KEEPKINGONTHEEDGE while its strict form holds.
bool IsLoneQueenCaptureCapped(const TChessboard& node, int nLoneQueenClass);

// The capped score of a capture at such a node: at most 2 for a pawn, 1 for
// any other man; the score is final, no later rule applies.  -1 when the move
// is not capped (no cap at the node, or nothing taken).
int LoneQueenCaptureCap(const TFirstPassNode& values, int capturedClass);

// The watched man on the black king's diagonal: a move onto it halves the
// score; a move that opens the diagonal goes near the end of the list, one
// that closes it is scored by the free squares left, and a move that keeps it
// as it was is pushed back unless a rook steps beside the man on the king's
// side.  child is the position after the move.
int ApplyDiagonalKeySquareRule(const TChessboard& node, const TFirstPassNode& values, const TChessboard& child, int mover,
                               const TMove& move, int S);

// Kings to come near in one-colour play: every move costs more, a capture
// less so; a quiet move is judged by how far it brings the white king's
// walk to the black king (routeLength: the walk's steps before the move,
// -1 none).  child is the position after the move.
int ApplyKingsNearRule(TChessboard& child, int routeLength, bool bCapture, int S);

// A check (C is the position after it, K the black king's square) that also
// attacks Black's last officer, from where Black can neither take the
// checker nor defend the officer: the score halves.
int ApplyCheckForkRule(TChessboard& C, int K, int mover, const TMove& move, int S);

// The score of a tried move with at least one surviving reply, before the
// adjustments: its replies weighed by the material and by how the black king
// stands.  D becomes the defence balance (the replies a pawn or the king does
// not make); the trial's pawn count may be raised for the later rules.
int ScoreTriedMove(TChessboard& node, const TFirstPassNode& values, TFirstPassMove& facts, TMoveTrial& trial,
                   int& D);

// The rules for a move that left Black a reply, after the capture and
// recapture adjustments: king steps and Black's pass, discovered checks, the
// defence balance D, knight checks from the rim, the rook against pawns, the
// hanging last mover, a single reply that holds, and two rooks at the
// extended edge.  trial.m_pChild is the position after the move.
int ApplyMoveRules(TChessboard& node, const TFirstPassNode& values, const TFirstPassMove& facts,
                   const TMoveTrial& trial, const TMove& move, int S, int D);

// The sweeping-rook rules for a white rook's move under SH_SWEEPINGWHITEROOK:
// quiet checks, captures of officers and of pawns, the rook on the king's
// file, Black's last-moved officer coming back, and moves towards the
// corner below a loose pawn.  D is the defence balance.
int ApplySweepingRookRule(TChessboard& node, const TFirstPassNode& values, const TMoveTrial& trial, const TMove& move,
                          int S, int D);

// The score byte of a final score: the indication bias added, weighed by the
// move's tablebase byte (255 none); a positive score is capped at
// FIRST_PASS_MAX_SCORE, a negative one keeps its low eight bits (a late
// place) but never becomes the repetition or the dropped byte.
uint8_t FinishFirstPassScore(int score, uint8_t indicationBias, uint8_t tablebaseByte);

// Takes back the indication bias when no move matched a named one: every
// kept move's score one lower.
void RemoveIndicationBias(TMove* moves, uint8_t count, const bool* dropped);

// Sorts the list ascending by score byte with the dropped moves last; the
// count kept.  Equal scores keep their list order.
uint8_t SortFirstPassMoves(TMove* moves, uint8_t count, const bool* dropped);

// On the sorted list (kept moves first): two queen moves from one square,
// tied at the head, with queen and bishop alone against a king off the
// corner and near it, under SH_FINDFORCEDMATE, swap when the second's ray
// from the king leaves Black fewer pawn-safe squares.  The moves behind the
// two do not matter.
void BreakQueenMoveTie(const TChessboard& node, TMove* moves, uint8_t kept);

// Runs the pass over the frame's moves: scores, marks and drops them, sorts
// the list and gives the count to search.  *pMarkedMoves counts the moves
// leaving Black at most one reply.  bHandOver becomes true at the root when
// the order is too flat to stand on its own and the second pass is to score
// the list again.
uint8_t RunFirstPass(TChessboard& node, TPreselectionFrame& frame, uint8_t* pMarkedMoves, bool& bHandOver);
