#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "board/node/Chessboard.h"
#include "search/heuristics/common/PromotionResource.h"

struct TMoveTrial;

// Reply tests of the move trial, beside CanBlackAnswerOnSquare.
// Each leaves the node as it found it; moves are made on the child slots.

// The black pawn on the square (any man, or none, without bCheckPawn) can
// never get down: the square below is taken or blocked in turn, and no
// capture onto a white man below opens another way (taken only where no
// white man stands beside it).
uint8_t IsBlackPawnBlockedForGood(const TChessboard& b, int square, bool bCheckPawn);
// Black's move from q to t (a queen promotion on the first rank): 2 when it
// is refused or White mates in one after it, 0 when it cuts the line, gives
// no check, or White has no mate in one even with the check ignored; else 1
// when White has a man pinned to its king, 0 otherwise.
uint8_t CheckBlackCaptureOutcome(TChessboard& b, int t, int q);
// Every Black move onto the square is refused or followed by a White check
// Black cannot take (a move that cuts the line fails at once).
uint8_t DoBlackRepliesOntoSquareFail(TChessboard& b, int square);
// On the node after White's move: with White strong enough, every Black
// capture on the square meets a recapture that keeps the attack going.
uint8_t IsBlackCaptureRefuted(TChessboard& b, int square);
// The positions after White moves that leave Black exactly one reply
// escaping a short mate (a mate in one with bMateInOne, else within three
// plies), positions with en passant or unsettled castling rights left out.
void CollectPositionsAfterOnlyReply(TChessboard& b, std::vector<std::array<uint8_t, 64>>& positions, bool bMateInOne);
// SH_DONTLETFIGUREUNBLOCK, on the node after White's quiet move and Black's
// reply (not onto the moved man): White has neither a safe check nor a safe
// forcing move, no black man (the king aside) that White could now take
// safely is new to that danger since White's move, and the reply let a
// black pawn above the square White's move left step down, freeing a
// guarded figure, with no black man able to take there.
uint8_t TestGuardedFiguresAfterReply(TChessboard& b);
// After a White move that is not a pawn move (child holds the position after
// it): the trial's material-risk flag (m_bQueenCheck) when Black wins
// material of class 2 or more, and the counter-chance flag (m_byPieceThreat)
// where the material given up buys play against the black king; the
// caller's mode byte spares the costlier reply probes.
void AnalyseWhiteMoveThreats(TChessboard& node, TMoveTrial& trial, const TMove& move, TChessboard& child);
