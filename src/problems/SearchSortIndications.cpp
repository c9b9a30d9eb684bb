#include "problems/SearchSortIndications.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "problems/ChessProblem.h"
#include "problems/TextUtilities.h"

void HandSortIndicationsToSearch(TChessProblem& problem)
{
    TSearchSortIndications& out = problem.m_SearchSortIndications;
    out.Clear();
    out.m_byMaxLetters = problem.m_PredefinedSortIndications.m_byMaxLabelLetters;
    std::map<std::string, int> variants;
    std::map<std::string, const TSortVariant*> ruleVariants;
    for (const auto& [number, entries] : problem.m_PredefinedSortIndications.m_Entries) {
        for (const TSortIndicationEntry& e : entries) {
            TSortIndication rule;
            rule.m_chPiece = e.m_byPiece;
            rule.m_sqFrom = e.m_byFrom;
            rule.m_sqTo = e.m_byTo;
            rule.m_chCapture = e.m_byCaptureMark;
            rule.m_byChecks = e.m_byChecks;
            rule.m_byPromotion = e.m_byPromotion;
            rule.m_shMoveNumber = number;
            rule.m_bTilde = e.m_bNegation;
            rule.m_bSafe = e.m_bStar;
            rule.m_strPattern = e.m_sLabel;
            rule.m_byPatternLetters = CountLetters(e.m_sLabel);
            if (!e.m_bFromText) {
                const auto v = problem.m_Variants.find(e.m_sVariantName);
                if (const auto known = ruleVariants.find(e.m_sVariantName); known != ruleVariants.end()) {
                    rule.m_pVariant = known->second;
                } else if (v != problem.m_Variants.end()) {
                    auto line = std::make_shared<TSortVariant>();
                    for (const TVariantMove& m : v->second.m_Moves)
                        line->push_back(m.m_move);
                    rule.m_pVariant = line.get();
                    ruleVariants.emplace(e.m_sVariantName, line.get());
                    out.m_RuleVariants.push_back(std::move(line));
                }
            }
            out.m_Rules[number].push_back(std::move(rule));
            // The forced-mate search only tries named moves.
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
