#pragma once
#include <vector>
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Whether the position of a node can be answered from its problem's
// temporary register (no en passant capture open, castling rights as the
// squares imply) and the register knows a mate within the node's remaining
// plies.
bool IsMateInTemporaryRegister(TChessboard& node);

// The answer of the temporary register for a White-to-move node searched for
// a forced mate within depth plies: 1 a mate within depth is known, 0 no
// forced mate can be proved here (no mate within depth, or none under the
// same heuristics while the node is searched with the forced-mate switch
// before the final pass), -1 search on.  Only below roots of more than 9
// plies, and only for nodes whose squares are a complete key.
int8_t LookUpNodeUnderHeuristics(TChessboard& node, uint16_t depth);

// The temporary register's answer for a node within depth plies, under the
// node's heuristics key: 1 mate, 0 no mate, -1 no mate under the same
// heuristics (only while a search under a mask before the final pass may
// take it), REGISTER_NOT_KNOWN when the register does not know it or may not
// be asked (MayLookUpInRegister: also where en passant or castling rights
// leave the key ambiguous).
constexpr int8_t REGISTER_NOT_KNOWN = -2;
int8_t LookUpChildInRegister(TChessboard& child, uint16_t depth);

// The node may be looked up in its problem's temporary register: a register,
// a root of more than 9 plies, at least 3 plies left (or a quicker-mate
// search with additional plies) and a complete key.
bool MayLookUpInRegister(const TChessboard& node);

// Known results of Black's replies (node with Black to move), without a
// search: each reply is made and looked up in the temporary register and then
// in the precalculated tables.  1: every reply is known to be mated within
// `plies` (or Black is mated now); 0: some reply is known to escape, Black is
// stalemated, or a reply cut the line; -1: none is known to escape but some
// are open.  An answer the tables do not have never proves a mate.
constexpr int8_t REPLIES_OPEN = -1;
// Within the node's plies minus one.
int8_t CheckBlackRepliesInRegisters(TChessboard& node);
// Within `plies` (0: the node's plies minus one), a mate in one after the
// reply counting as known too.
int8_t CheckMateInTwoByRegisters(TChessboard& node, uint16_t plies);
// In a small position (seven men at most), White can take the man that just
// moved and every reply is then known to be mated.
bool CanWhiteWinByCaptureOnLastSquare(TChessboard& node);

// The temporary register knows a mate within `plies` for the node (White to
// move): looked up on roots of more than 9 plies, on nodes with more than 2
// plies or inside a quicker-mate probe with an allowance, and only where en
// passant and castling rights cannot differ.
bool IsMateKnownInRegister(TChessboard& node, uint16_t plies);

// White to move: how many of the listed moves are legal and forcing (give
// check, or threaten a mate in one or two after a Black pass).
uint8_t CountForcingMovesInList(TChessboard& node, uint8_t count, const TMove* moves);

// Black to move: 1 every reply is proven mated within the node's plies less
// one by the registers, the tables or a mate in one (or Black is mated);
// -1 no reply is known to escape but one at least is not proven; 0 a reply
// is known to escape, or stalemate, or a reply the maker refuses (255).
int8_t ProbeRegistersAtNode(TChessboard& node);

// White to move: the first White move proven to mate within `depth` plies
// (0: the node's plies) by an immediate mate or the registers; NO_MOVE when
// none is, or when the node may not be looked up.  With pAll every such
// move is appended to it, in generation order.
TMove FindMoveProvenByRegisters(TChessboard& node, uint16_t depth, std::vector<TMove>* pAll = nullptr);
// Whether the precalculated tables may be asked for a reply position: those
// at hand when its node flag allows them, else a table loaded on demand for a
// small position (at most six men) while an outer reply ordering runs from a
// node with at least 16 plies left.
bool MayAskTablesAtReply(const TChessboard& reply);
// The tables' answer for a reply position within `plies`: 1 mated, 0 escapes
// (no mate, or only a longer one), -1 not known (no table, no entry for the
// position, or castling, en-passant or pass rights the tables ignore).  The
// table is handed back before the answer.
int8_t AskTablesAtReply(TChessboard& reply, uint16_t plies);

// The mate length in plies (0: no mate) that the precalculated table of the
// node's material gives, where the node may ask a table: tables at hand for
// it, no defence analysis running, and the squares alone define the position
// (no castling right, no en-passant capture, no pass mode).  -1: not asked,
// no table, or the table holds no length for the position.  pMayRead, when
// given, is told whether the table found is held packed and may refuse it
// (-1 then too).
using TTableReadGate = bool (*)(const TChessboard& node, bool bPackedTable);
int16_t LookUpTableMateLength(TChessboard& node, TTableReadGate pMayRead = nullptr);
