#pragma once

#include <cstdint>

#include "board/node/PieceCodes.h"

class TChessboard;

// The mate-in-one answers of White nodes with one ply left, kept per thread
// by position.  The quicker-mate tries deepen step by step below every
// reply, so the same leaves come back again and again: the tries of three
// plies meet the positions whose own tries of one ply follow in the next
// deeper search.  A position is kept only where its squares alone decide
// the answer (see IsMateInOneDecidedBySquares), and the whole board is
// compared, so a kept answer is the one FindMateInOne gives.
bool FindMateInOneMemoized(TChessboard& node);

// What FindMateInOne reads besides the squares, and what a memo can
// therefore not stand for: one-colour play (its moves pass the full maker),
// SH_SINGLEQUEENMATE (it holds the white king on squares of the solving
// state), a castling the line may have forfeited, an en-passant capture
// the last move allows, and Black already in check (answered at once).
bool IsMateInOneDecidedBySquares(const TChessboard& node);

// The 64 squares at four bits each, square i in bits 4 * (i % 16) of word
// i / 16, one nibble for each code a search node holds (empty is 0).  False
// where a square holds any other code: such a board is not kept.
struct TPackedSquares {
    uint64_t m_words[4];
};
bool PackSquares(const TPieceCode* squares, TPackedSquares& packed);
// The same with the portable check of the codes, which PackSquares uses
// only where the processor has no byte shuffles.
bool PackSquaresWithoutShuffles(const TPieceCode* squares, TPackedSquares& packed);
// The same with 16-byte vectors, which PackSquares uses only where the
// processor has no 32-byte ones.
bool PackSquaresWithoutWideVectors(const TPieceCode* squares, TPackedSquares& packed);

// The first packed word mixed with the other three: one to one for given
// other words, and spread over all its bits, so that its top bits choose a
// table line and the rest, with the other words, stand for the board.
uint64_t MixedPackedWord(const TPackedSquares& packed);

