#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "search/forcedmate/ForcedMateVariants.h"

// The forms of kinds 6 to 9 that no root enters: without register look-up,
// with the queen cap, or both.  Only their own recursion and the workers of
// their own thread levels run them.  Each kind's forms are compiled in a file
// of their own.  (The kind-2 searches without look-up that those forms of
// kinds 7 to 9 try first after the black queen fell are registry rows.)

struct TFFMFormEntry {
    TFFMVariant m_variant;
    TFFMSearchFn m_search;
};

// Per kind: three families x log x (look-up, cap) other than the roots'
// (look-up, no cap) x three depths.
constexpr size_t FFM_FORMS_PER_KIND = 3 * 2 * 3 * 3;

constexpr std::array<TFFMVariant, FFM_FORMS_PER_KIND> FFMFamilyFormsOfKind(uint8_t kind)
{
    std::array<TFFMVariant, FFM_FORMS_PER_KIND> forms{};
    size_t n = 0;
    for (uint8_t vh : {uint8_t{255}, uint8_t{0}, uint8_t{1}})
        for (bool log : {false, true})
            for (bool lookUp : {false, true})
                for (bool cap : {false, true})
                    for (uint16_t depth : {uint16_t{9}, uint16_t{11}, uint16_t{0x7fff}})
                        if (!lookUp || cap)
                            forms[n++] = {kind, vh, log, lookUp, cap, depth};
    return forms;
}

// Whether the variant is one of these forms (the registry's own rows are
// none of them).
constexpr bool IsFFMFamilyForm(const TFFMVariant& v)
{
    const bool bDepth = v.m_wQuickerMateDepth == 9 || v.m_wQuickerMateDepth == 11 || v.m_wQuickerMateDepth == 0x7fff;
    const bool bFamily = v.m_byVerifyHeuristics == 255 || v.m_byVerifyHeuristics == 0 || v.m_byVerifyHeuristics == 1;
    if (!bDepth || !bFamily)
        return false;
    if (v.m_nKind >= 6 && v.m_nKind <= 9)
        return !v.m_bTempRegLookup || v.m_bQueenMoveDepthCap;
    return false;
}

// The compiled forms of kind 6, 7, 8 or 9 (ForcedMateKind<k>Forms.cpp).
template <uint8_t kKind>
const TFFMFormEntry* FFMFamilyFormTable();

// The search of a family form, or null.
TFFMSearchFn FindFFMFamilyForm(const TFFMVariant& variant);
size_t FFMFamilyFormCount();
const TFFMVariant& FFMFamilyFormAt(size_t index);
