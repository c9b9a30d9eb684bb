#include "problems/SearchSortIndications.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "problems/ChessProblem.h"

void HandSortIndicationsToSearch(TChessProblem& problem)
{
    TSearchSortIndications& out = problem.m_SearchSortIndications;
    out.Clear();
    std::map<std::string, int> variants;
    for (const auto& [number, entries] : problem.m_PredefinedSortIndications.m_Entries) {
        for (const TSortIndicationEntry& e : entries) {
            if (e.m_bNegation)
                continue;
            TSearchSortIndication record;
            record.m_byFrom = e.m_byFrom;
            record.m_byTo = e.m_byTo;
            record.m_byPromotion = e.m_byPromotion;
            record.m_shMoveNumber = number;
            if (!e.m_bFromText) {
                const auto known = variants.find(e.m_sVariantName);
                if (known != variants.end()) {
                    record.m_nVariant = known->second;
                } else if (const auto v = problem.m_Variants.find(e.m_sVariantName); v != problem.m_Variants.end()) {
                    std::vector<TMove> line;
                    for (const TVariantMove& m : v->second.m_Moves)
                        line.push_back(m.m_move);
                    record.m_nVariant = static_cast<int>(out.m_Variants.size());
                    out.m_Variants.push_back(std::move(line));
                    variants.emplace(e.m_sVariantName, record.m_nVariant);
                }
            }
            out.m_Entries[number].push_back(record);
        }
    }
}
