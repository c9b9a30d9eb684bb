#pragma once

#include <cstddef>
#include <cstdint>

#include "board/node/Move.h"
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
// The same with 16-byte vectors, which PackSquares (and, without the check,
// the reply base) uses only where the processor has no 32-byte ones.
bool PackSquaresWithoutWideVectors(const TPieceCode* squares, TPackedSquares& packed);

// The first packed word mixed with the other three: one to one for given
// other words, and spread over all its bits, so that its top bits choose a
// table line and the rest, with the other words, stand for the board.
uint64_t MixedPackedWord(const TPackedSquares& packed);

// The packed squares after Black's move, from the packed squares of the
// node it is played from (its squares `squares`) by the move alone: the man
// leaves its square and stands, or is promoted, on the target.  False where
// the maker moves a second man (castling, an en-passant capture).  Only a
// guess at the child: what runs after the move may still rewrite squares.
bool PackSquaresAfterBlackMove(const TPackedSquares& packed, const TPieceCode* squares, const TMove& move, TPackedSquares& after);

// The packed squares of a Black node and each word's share of the table
// index, made once per node, from which the index after each reply follows
// with the words the reply changes alone.
struct TMemoReplyBase {
    TPackedSquares packed;
    uint64_t terms[4];
    uint64_t sum;
};
void PrepareMemoReplyBase(const TPieceCode* squares, TMemoReplyBase& base);

// The table line of the packed squares, and the one of the squares after
// Black's move as PackSquaresAfterBlackMove guesses them (false where it
// guesses none).
size_t MemoIndexOf(const TPackedSquares& packed);
bool MemoIndexAfterBlackMove(const TMemoReplyBase& base, const TPieceCode* squares, const TMove& move, size_t& index);

// Asks for the memo's table line of the squares after Black's move, as
// PackSquaresAfterBlackMove guesses them, ahead of their probe, so that the
// probe does not wait for memory.  Changes no answer; does nothing until the
// thread's first probe has made its table.
void PrefetchMateInOneMemoAfterBlackMove(const TMemoReplyBase& base, const TPieceCode* squares, const TMove& move);
