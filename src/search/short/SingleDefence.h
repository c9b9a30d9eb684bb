#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// What the single-defence probes found.
enum TSingleDefence : uint8_t {
    DEFENCE_SEVERAL = 0, // two or more escapes, a reply that cuts the line, or stalemate
    DEFENCE_SINGLE = 1,  // exactly one reply escapes; it is in *pReply
    DEFENCE_NONE = 2,    // every reply is mated (or Black is mated already)
};

// White to move after a made Black reply: the reply is refuted by a short
// mate, mate in one or the deeper test the plies allow (mate in two up to
// three plies, the register probe within five).
bool IsReplyMatedShortly(TChessboard& child);
// Black to move: how many replies escape a short mate (IsReplyMatedShortly).
TSingleDefence FindSingleBlackDefence(TChessboard& node, TMove* pReply);
