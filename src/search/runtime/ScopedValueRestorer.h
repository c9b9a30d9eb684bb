#pragma once
#include <cstdint>

// Keeps a 16-bit value and writes it back where it came from when the scope
// ends (or earlier, through Restore).
class TScopedValueRestorer {
public:
    explicit TScopedValueRestorer(uint16_t* pPlace) : m_wSaved(*pPlace), m_pPlace(pPlace) {}
    ~TScopedValueRestorer() { Restore(); }
    TScopedValueRestorer(const TScopedValueRestorer&) = delete;
    TScopedValueRestorer& operator=(const TScopedValueRestorer&) = delete;

    void Restore() { *m_pPlace = m_wSaved; }

private:
    uint16_t m_wSaved;
    uint16_t* m_pPlace;
};
