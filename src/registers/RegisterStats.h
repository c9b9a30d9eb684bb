#pragma once
#include <cstdint>
#include <map>
#include <string>

// What a temporary register holds, for the register status command: counts,
// the entry capacity of all buckets, and histograms by depth in plies of the
// main table's mate and no-mate depths and of the sub-registers' no-mate
// (doubtful) and mate (not doubtful) depths.
struct TRegisterStats {
    uint64_t m_nMaxElements = 0;
    uint64_t m_nElements = 0;
    uint64_t m_nCapacity = 0;
    std::map<uint16_t, uint64_t> m_mates;
    std::map<uint16_t, uint64_t> m_noMates;
    std::map<uint16_t, uint64_t> m_doubtful;
    std::map<uint16_t, uint64_t> m_notDoubtful;

    std::string ToString() const;
};

// What a register file held, filled by the loader.
struct TPositionSetStats {
    uint64_t m_nRecords = 0;
    uint64_t m_nSectionNoMate = 0;
    uint64_t m_nSectionMate = 0;
    uint64_t m_nMainMate = 0;
    uint64_t m_nMainNoMate = 0;
    uint16_t m_wSmallestDepth = 0xFFFF;
    uint16_t m_wLargestDepth = 0;
    // Records that were not loaded: a square byte of no piece, a negative
    // depth, or a record cut off by the end of the data.
    uint64_t m_nInvalidRecords = 0;
    // The file announced an end record that is missing: its save was cut
    // short, and only the records before the cut were read.
    bool m_bCut = false;

    std::string ToString() const;
};
