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
        }
    }
}
