#pragma once

#include <cstdint>

class TChessboard;

// The proven no-mates of White nodes, kept per thread by position, where the
// temporary register is not looked up (roots of nine plies or fewer).  In a
// short problem the same middle positions come back through every order of
// the moves before them: on a #5 most nodes with three plies left have been
// searched before.  A kept position stands for the whole board and holds the
// most plies it was proven to have no mate in, so it answers for as many
// plies or fewer.  Only a no-mate that would fit the register's squares-only
// table is kept (see short_solvers::IsResultFitForStore); the caller decides
// which nodes may use the memo at all.

// Whether the node's squares were kept as having no mate within `plies` or
// more.  False where the squares hold a code the memo does not pack.
bool IsNoMateRemembered(const TChessboard& node, uint16_t plies);
// Keeps the node's squares as having no mate within `plies` (the most plies
// known stay).  Nothing is kept where the squares hold a code the memo does
// not pack.
void RememberNoMate(const TChessboard& node, uint16_t plies);
