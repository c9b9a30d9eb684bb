#pragma once
// The rows of one kind of the registry, compiled in that kind's own file
// (ForcedMateVariantsKind<k>.cpp); included only there.
#include <array>
#include <utility>

#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/forcedmate/ForcedMateVariants.h"

namespace ffm_registry {

template <TFFMKind kKind, size_t... I>
constexpr std::array<TFFMSearchFn, sizeof...(I)> MakeKindSearches(std::index_sequence<I...>)
{
    constexpr size_t kFirst = static_cast<size_t>(kKind) * FFM_VARIANTS_PER_KIND;
    static_assert(((FFMVariantOfIndex(kFirst + I).m_kind == kKind) && ...), "a row of another kind in the kind's table");
    return {&FindForcedMate<FFMVariantOfIndex(kFirst + I)>...};
}

template <TFFMKind kKind>
constexpr std::array<TFFMSearchFn, FFM_VARIANTS_PER_KIND> kKindSearches =
    MakeKindSearches<kKind>(std::make_index_sequence<FFM_VARIANTS_PER_KIND>());

} // namespace ffm_registry

template <TFFMKind kKind>
const TFFMSearchFn* FFMSearchesOfKind()
{
    return ffm_registry::kKindSearches<kKind>.data();
}
