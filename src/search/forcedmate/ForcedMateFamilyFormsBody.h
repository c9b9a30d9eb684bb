#pragma once
// Compiles one table of family forms; included only by the files that
// instantiate them.
#include <utility>

#include "search/forcedmate/ForcedMateFamilyForms.h"
#include "search/forcedmate/ForcedMateSearchBody.h"

namespace ffm_forms {

template <const auto& kForms, size_t... I>
constexpr std::array<TFFMFormEntry, sizeof...(I)> MakeFormEntries(std::index_sequence<I...>)
{
    return {{{kForms[I], &FindForcedMate<kForms[I].m_nKind, kForms[I].m_byVerifyHeuristics, kForms[I].m_bLog,
                                         kForms[I].m_bTempRegLookup, kForms[I].m_bQueenMoveDepthCap,
                                         kForms[I].m_wQuickerMateDepth>}...}};
}

} // namespace ffm_forms

// Defines FFMFamilyFormTable<kind>() over the forms of the kind.
#define TORVALE_FFM_FORM_TABLE(kind, forms)                                                                            \
    namespace {                                                                                                        \
    constexpr auto kForms##kind = forms;                                                                               \
    constexpr auto kEntries##kind =                                                                                    \
        ffm_forms::MakeFormEntries<kForms##kind>(std::make_index_sequence<kForms##kind.size()>());                     \
    }                                                                                                                  \
    template <>                                                                                                        \
    const TFFMFormEntry* FFMFamilyFormTable<kind>()                                                                    \
    {                                                                                                                  \
        return kEntries##kind.data();                                                                                  \
    }
