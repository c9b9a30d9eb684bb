// Neutral stand-ins for board operations whose own code is not built yet.
// Each keeps every result correct: no cut, no table found, no heuristic
// kept alive, nothing proved.

#include "board/Chessboard.h"
#include "board/SquareList.h"

// White is taken to keep guarding the square, so no king move counts as
// releasing a pawn.
bool TChessboard::ScoreDefenceSquares(int, int, uint8_t) { return true; }
// No guarded queen, rook or bishop is taken to be shut in.
bool TChessboard::IsGuardedQueenConfined(int) { return false; }
bool TChessboard::IsGuardedRookConfined(int) { return false; }
bool TChessboard::IsGuardedBishopConfined(int) { return false; }
// The rook-pawn fortress is taken as breakable, so nothing is cut for it.
bool TChessboard::HasBlackPawnPlayNearRookPawn(int) const { return true; }
// Black is not taken to be blocked: the probe goes on to its cheap look-up.
bool TChessboard::IsBlackBlockedWithoutQueen(uint8_t) { return false; }
// No square is held for the single-queen pattern.
void TChessboard::CollectUnblockedSquares(TSquareList64& held, TSquareList64& captures) const { held.m_nCount = captures.m_nCount = 0; }
uint8_t TChessboard::CountImmobileWhitePieces() const { return 0; }
// Nothing is proved by the probe, and no officer is known to be winnable:
// the analyses that build on them find no forced exchange.
uint8_t TChessboard::ProbeBlackReplies(uint8_t, uint8_t) { return 0; }
void TChessboard::ListWinnableBlackOfficers(uint8_t* out) { out[64] = 0; }
void TChessboard::ListWinnableWhiteOfficers(uint8_t* out) { out[64] = 0; }
// Every black man that attacks the square defends it.
uint8_t TChessboard::TestPawnSupportNearSquare(int file, int rank, uint8_t* out) const { return ListBlackPiecesAttackingSquareDeep(file, rank, out); }
// Every black man is taken to reach the key line.
bool TChessboard::TestPieceAgainstKeyLine(int, int) { return true; }
// Black is taken to be able to take the checking man, so no check is
// counted as one Black cannot answer.
bool TChessboard::CanBlackTakeOnSquareWithout(int, int, int) { return true; }
