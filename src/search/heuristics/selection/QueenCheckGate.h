#pragma once

class TChessboard;

// A black queen is likely to repeat its checks.
bool IsBlackQueenCheckRepetitionLikely(TChessboard& root);
