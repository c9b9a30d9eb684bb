#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "board/node/Move.h"
#include "search/runtime/SortIndicationRecords.h"

class TChessboard;

// The matching of sort indications (search/runtime/SortIndicationRecords.h)
// against the move that led to a node.

// The squares fit the pattern: a digit d stands for d squares that are empty
// or hold a black pawn, a piece letter for that piece, any other character
// for an empty square.  A pattern covers each of the eight ranks exactly
// (the digits and letters of a rank add up to eight, one character of any
// kind between ranks); one that runs out or overruns a rank fits nothing.
bool MatchesFenPattern(const uint8_t* squares, std::string_view pattern);
// The `count` half-moves ending with the move that led to the node are the
// variant's first `count`; false when the line or the variant is shorter.
bool DoesLineMatchVariant(const TSortVariant* pVariant, const TChessboard& node, int count);
// The node is the position after White's move `moveNumber`: every earlier
// move number with indications is matched by the move White played there.
bool MatchEarlierSortIndications(const TSortIndicationRules& rules, int16_t moveNumber, const TChessboard& node);
// The indication fits the move that led to the node.
bool DoesIndicationFit(const TSortIndicationRules& rules, const TSortIndication& indication, int16_t moveNumber,
                       const TChessboard& node);
