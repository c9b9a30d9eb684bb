#pragma once
#include <cstdint>

class TChessboard;

// A promotion estimate: whether the promotion holds and what it gains
// (8 for a full promotion: a queen, 9, less the pawn, 1).
struct TPromotionEstimate {
    uint8_t m_bOk = 0;
    uint8_t m_nGain = 0;
};

// The black pawn on (file, rank) promoting on (tf, tr), a push or a capture.
// Refused in a check the move does not answer and off the line of a pin.
// The simple estimate holds only where no white man but the king reaches the
// square (and the king only when Black covers it); the refined one counts the
// exchange on the square.
TPromotionEstimate EvaluateBlackPromotionSimple(TChessboard& b, int file, int rank, int tf, int tr);
TPromotionEstimate EvaluateBlackPromotion(TChessboard& b, int file, int rank, int tf, int tr);
// The same for a white pawn, with the colours exchanged.
TPromotionEstimate EvaluateWhitePromotion(TChessboard& b, int file, int rank, int tf, int tr);
// The best gain over Black's promotions from the second rank: a capture adds
// the taken man's value.  The simple form uses the simple estimate.
uint8_t GetBestBlackPromotionGain(TChessboard& b);
uint8_t GetBestBlackPromotionGainSimple(TChessboard& b);

// A black pawn stands in the way of the white pawn on (file, rank): on its
// file ahead of it, or on a neighbouring file above its rank, where it can
// take the pawn as it advances.
bool IsBlackPawnPathFree(const TChessboard& b, int file, int rank);
// The white pawn on the square will promote in the moves left: a free step
// or capture from the seventh rank, a race Black's pieces and king cannot
// win, or a pawn White's pieces escort against a bare-pawn defence.
bool CanWhitePawnPromote(TChessboard& b, int square);
