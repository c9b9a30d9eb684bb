#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "endgame/TableIndex.h"

// The stored mate lengths of one position type, White to move, one byte per
// index: 0 no mate, v = White mates in v moves (1 to 254), 255 not known.
// Byte 0 belongs to index 0, which is never a position, and holds the flags
// of the table: bit 0 pawns are counted on 48 squares.
class TTableData {
public:
    static constexpr uint8_t UNKNOWN = 255;
    static constexpr uint8_t FLAG_PAWNS_ON_48 = 1;

    explicit TTableData(const std::string& letters) : m_index(letters) {}

    const TTableIndex& Index() const { return m_index; }
    const std::string& Letters() const { return m_index.Letters(); }
    std::vector<uint8_t>& Values() { return m_values; }
    const std::vector<uint8_t>& Values() const { return m_values; }

    // The stored value of an index (UNKNOWN beyond the data).
    uint8_t ValueAt(uint64_t index) const { return index < m_values.size() && index != 0 ? m_values[index] : UNKNOWN; }
    // The stored value of a placement or board of this type (UNKNOWN when it
    // is not one).
    uint8_t ValueOf(const TTablePlacement& p) const { return ValueAt(m_index.IndexOf(p)); }
    // The largest stored mate length.
    uint8_t LongestMate() const;

    // Writes the table as a ".precalc" file (element i at byte i), through a
    // temporary name renamed at the end, so that a failed write leaves no
    // table behind; false with a reason.
    bool Save(const std::string& path, std::string& error) const;
    // Reads a ".precalc" file; refuses a file whose size is not the type's
    // index count or whose flags byte does not fit the type.
    bool Load(const std::string& path, std::string& error);

private:
    TTableIndex m_index;
    std::vector<uint8_t> m_values;
};

// The plies a stored value answers: 0 no mate, 2v - 1 for a mate in v moves,
// 0xFFFF for a value not known.
inline uint16_t PliesOfStoredValue(uint8_t v)
{
    return v == TTableData::UNKNOWN ? 0xFFFF : v == 0 ? 0 : static_cast<uint16_t>(2 * v - 1);
}
