#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "board/node/Move.h"
#include "board/node/SquareList.h"

class TChessboard;

// What a move trial reports on one White move besides its score: flags about
// the position after the move and statistics over Black's replies, kept apart
// for refuted replies and for defences (replies the trial did not refute).
// The caller zeroes the record, fills the four inputs and presets the two
// minimum fields (Reset does all but the inputs).
struct TMoveTrial {
    // Inputs.
    TMove m_Move = {};             // a pass when from equals to
    uint8_t m_byCallerMode = 0;    // handed to the analysis of piece moves
    uint8_t m_byWatchedPawn = 255; // a white pawn the caller watches, 255 none
    uint16_t m_wCallerValue = 0;   // kept for the caller
    // The root preparation's list of the positions after White's second
    // move and Black's only defence, filled behind a first move with one
    // defence (none: nothing is collected).
    std::vector<std::array<uint8_t, 64>>* m_pReplyPositions = nullptr;

    TChessboard* m_pChild = nullptr; // the position after the move (slot of the node's plies)
    uint8_t m_bGivesCheck = 0;
    uint8_t m_bMate = 0;
    uint8_t m_bDiscoveredCheck = 0;
    uint8_t m_bQueenCheck = 0;     // material risk: Black wins material of class 2 or more
    uint8_t m_byPieceThreat = 0;   // the risk buys play against the black king
    uint8_t m_bEscapes = 0;        // a reply escapes for certain (the tables or the end-game rules)
    uint8_t m_bDrawingReply = 0;   // a reply repeats a position or the position test holds it
    uint8_t m_bRepeatsPosition = 0;
    uint8_t m_bPromotionStays = 0;
    uint8_t m_bKingPairMate = 0;
    TMove m_LastDefence = {};
    uint8_t m_nLegalReplies = 0;
    uint8_t m_nPromotionDefences = 0;
    uint8_t m_nSafePromotions = 0;
    uint8_t m_nPawnDefences = 0;
    uint8_t m_nKingDefences = 0;
    uint8_t m_nKingToEdgeDefences = 0;
    uint8_t m_nFarCapturesOfMovedPiece = 0;
    uint8_t m_nCapturesOfMovedPiece = 0; // defences that take the moved man
    uint16_t m_nDrawingReplies = 0; // 1 when the trial ended on a drawing reply
    uint8_t m_nUnblockingPawnDefences = 0;
    uint8_t m_nGuardedFigureDefences = 0;
    uint8_t m_nRookMates = 0; // refuted replies mated by a rook from White's first rank
    uint8_t m_nRookTakesDefences = 0;
    uint8_t m_bPieceCheckDefence = 0;
    uint8_t m_bCheckDefence = 0;
    uint8_t m_bSafeCheckDefence = 0;
    uint8_t m_nStrongDefences = 0;
    uint8_t m_bPawnWall = 0;
    uint8_t m_bOnlyDefenceHolds = 0;
    TSquareList m_PawnSquares;
    uint8_t m_nOfficerCaptureDefences = 0;
    uint8_t m_nKingZone = 0;
    uint8_t m_bWatchedPawnTaken = 0;
    uint8_t m_bWatchedPawnStopped = 0;
    uint8_t m_bQueenCheckDefence = 0;
    int16_t m_nMinKingControl = 32767;
    int16_t m_nMinKingControlOnCapture = 32767;
    uint8_t m_bRegisterMate = 0;

    // Every output field back to its start value; the inputs stay.
    void Reset();
};

// The five forms of the move trial, which differ in the searches they run
// on Black's replies and in how they count strong defences.
enum class TTrialVariant : uint8_t {
    A, // preselection, first place, SH_SWEEPINGWHITEROOK: recording mate tests, register short solve, FindMate
    B, // preselection, first place: plain mate tests, mate in two, FindMate
    C, // as A, counting every strong defence
    D, // as B, counting every strong defence
    E, // the root preparation: as B, with the long-line rule for crowded boards
};

// Trial results besides the count of defences.
constexpr uint16_t TRIAL_UNPLAYABLE = 65535;  // the move cannot be made
constexpr uint16_t TRIAL_REPEATS = 127;       // the move repeats a position
constexpr uint16_t TRIAL_MARKED = 32;         // the only defence leads to a marked position
constexpr uint16_t TRIAL_DRAWING_OFFSET = 48; // after k defences, a reply repeats or holds by the position test
constexpr uint16_t TRIAL_ESCAPE_OFFSET = 96;  // after k defences, a reply escapes for certain

// The man on the square is a guarded figure of SH_DONTLETFIGUREUNBLOCK whose
// recorded square the heuristics analysis listed among the loose black men.
bool IsGuardedFigureOnLooseList(TChessboard& node, int square);

// Plays trial.m_Move at the node (White to move) on the next slot and tries
// every Black reply with a short mate search of a depth the trial chooses;
// the number of defences, or one of the codes above (a larger value is a
// worse move for White).  quick: a depth of 1 or 3, and a full trial when
// exactly two defences remain; zone: the white king's zone is counted;
// checkReplies: checking defences are judged for safety.
template <TTrialVariant V>
uint16_t TryMove(TChessboard& node, TMoveTrial& trial, bool quick, bool zone, bool reserved, bool checkReplies);
