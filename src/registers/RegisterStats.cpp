#include "registers/RegisterStats.h"

namespace {

// " (#1 5, #3 7)" by moves; nothing for an empty histogram.
std::string HistogramText(const std::map<uint16_t, uint64_t>& histogram)
{
    if (histogram.empty())
        return std::string();
    std::string text = " (";
    bool bFirst = true;
    for (const auto& [depth, count] : histogram) {
        if (!bFirst)
            text += ", ";
        bFirst = false;
        text += '#';
        text += std::to_string(depth / 2 + 1);
        text += ' ';
        text += std::to_string(count);
    }
    return text + ")";
}

uint64_t Sum(const std::map<uint16_t, uint64_t>& histogram)
{
    uint64_t n = 0;
    for (const auto& [depth, count] : histogram)
        n += count;
    return n;
}

} // namespace

std::string TRegisterStats::ToString() const
{
    std::string text = "Elements count = ";
    text += std::to_string(m_nElements);
    text += '\n';
    if (m_nCapacity != 0) {
        text += "Current capacity = ";
        text += std::to_string(m_nCapacity);
        if (m_nElements != 0 && m_nCapacity * 100 / m_nElements != 0) {
            text += " (";
            text += std::to_string(m_nCapacity * 100 / m_nElements);
            text += "%)";
        }
        text += '\n';
    }
    text += "Max. elements count = ";
    text += std::to_string(m_nMaxElements);
    text += "\n\n";
    const std::pair<const char*, const std::map<uint16_t, uint64_t>*> parts[] = {
        {"Mate elements = ", &m_mates},
        {"No mate elements = ", &m_noMates},
        {"Doubtful elements = ", &m_doubtful},
        {"Not doubtful elements = ", &m_notDoubtful},
    };
    for (const auto& [label, histogram] : parts) {
        text += label;
        text += std::to_string(Sum(*histogram));
        text += HistogramText(*histogram);
        text += "\n\n";
    }
    return text;
}

std::string TPositionSetStats::ToString() const
{
    const std::pair<const char*, std::string> lines[] = {
        {"Total number of positions: ", std::to_string(m_nRecords)},
        {"#n range: #", std::to_string(m_wSmallestDepth / 2 + 1) + "-#" + std::to_string(m_wLargestDepth / 2 + 1)},
        {"Total number of 'mate' positions: ", std::to_string(m_nMainMate)},
        {"Total number of 'no mate' positions: ", std::to_string(m_nMainNoMate)},
        {"Total number of 'mate doubtful' positions: ", std::to_string(m_nSectionNoMate)},
        {"Total number of 'mate not doubtful' positions: ", std::to_string(m_nSectionMate)},
    };
    std::string text;
    for (const auto& [label, value] : lines) {
        if (!text.empty())
            text += '\n';
        text += label;
        text += value;
    }
    return text;
}
