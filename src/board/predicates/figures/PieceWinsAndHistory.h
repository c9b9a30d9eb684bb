#pragma once
#include <cstdint>

class TChessboard;
struct TSquareList64;

// The white man on the square takes a black officer at once and keeps the
// gain: the king an officer Black does not defend, a pawn any officer, a
// piece a dearer one, or one no black man can take back with the black
// king two squares or more away.  Under SH_SWEEPINGWHITEROOK only rooks
// (and pawns and the king) count.
bool CanWhitePieceWinMaterial(TChessboard& b, int square);
// The white king, a white pawn or a black pawn stands on the files beside
// and on (file) from the rank above up to the seventh.
bool IsPawnOrKingAheadOnAdjacentFiles(const TChessboard& b, int file, int rank);
// A black man can act on the file ahead of (file, rank): a black man on it
// beyond the square ahead, or a man reaching a square of it (moving there
// where White attacks it, capturing there otherwise) from a square neither
// in the key squares (none when null) nor the excluded one.
bool CanBlackContestFileAhead(TChessboard& b, int file, int rank, int excluded, const TSquareList64* pKeySquares);
// Where the man on the square stood after the first move from the root now
// stands, following the line's later moves; 255 when it was taken.
uint8_t TraceSquareThroughHistory(const TChessboard& b, int square);
// On a child already copied from its parent: a White pass; refused (false)
// when White is in check in the parent.
bool MakeWhitePassOnChild(TChessboard& child);
