#pragma once
#include <cstdint>

class TChessboard;
class TGlobalRegister;

// The material's quick verdict on a White-to-move node: 0 no mate (the
// material cannot mate, or the short test its material set calls for found
// none), 1 that test found a mate, 255 open (a search or a table decides).
// Only the lone white king and one minor piece against the bare king are
// proofs; the short tests judge a few sparse material sets.
uint8_t MaterialQuickResult(TChessboard& node);

// The shortest mate of a White-to-move node in plies (1 = mate in one, 3 =
// mate in two, ...) by reading the precalculated tables after every White
// move and Black reply; 0 when none is found.  `table` is the table of the
// node's own type.  A reply whose type has no loaded table and whose
// material decides nothing throws the text "Register not found or loaded
// for position <placement> !" as a std::string.  The node needs 3 plies or
// more for moves that Black can answer to count.
uint16_t FindMateLengthByGlobalRegister(TChessboard& node, const TGlobalRegister& table);
// The same over White's en passant captures only (the tables ignore en
// passant, so a position right after a black double step needs them).
uint16_t FindEnPassantMateLengthByGlobalRegister(TChessboard& node, const TGlobalRegister& table);

// Installs the recomputation of a table's entries by the function above for
// the verification of the tables (endgame/TableMateLength.h): each worker a
// node of its own, decoded from the index, 13 plies deep; and the query of a
// node's problem the table requests at search nodes ask (its solving mode).
// The program calls it once at start-up.
void WireTableMateLength();
