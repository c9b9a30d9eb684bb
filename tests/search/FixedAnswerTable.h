#pragma once

#include <cstdint>

#include "endgame/GlobalRegister.h"

// A precalculated table of one position type that gives one answer for every
// position: the probes' tests install it in place of a generated table.
class TFixedAnswerTable : public TGlobalRegister {
public:
    explicit TFixedAnswerTable(uint16_t answer) : m_answer(answer) {}
    uint16_t IsMateByIndex(const TChessboard&) const override { return m_answer; }

private:
    uint16_t m_answer;
};
