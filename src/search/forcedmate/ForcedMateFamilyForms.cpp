#include "search/forcedmate/ForcedMateFamilyForms.h"

namespace {

struct TFormTable {
    const TFFMFormEntry* m_pEntries;
    size_t m_nCount;
};

const std::array<TFormTable, 4>& FormTables()
{
    static const std::array<TFormTable, 4> tables = {{
        {FFMFamilyFormTable<6>(), FFM_FORMS_PER_KIND},
        {FFMFamilyFormTable<7>(), FFM_FORMS_PER_KIND},
        {FFMFamilyFormTable<8>(), FFM_FORMS_PER_KIND},
        {FFMFamilyFormTable<9>(), FFM_FORMS_PER_KIND},
    }};
    return tables;
}

const TFFMFormEntry* EntryAt(size_t index)
{
    for (const TFormTable& t : FormTables()) {
        if (index < t.m_nCount)
            return &t.m_pEntries[index];
        index -= t.m_nCount;
    }
    return nullptr;
}

} // namespace

TFFMSearchFn FindFFMFamilyForm(const TFFMVariant& variant)
{
    for (const TFormTable& t : FormTables())
        for (size_t i = 0; i < t.m_nCount; ++i)
            if (t.m_pEntries[i].m_variant == variant)
                return t.m_pEntries[i].m_search;
    return nullptr;
}

size_t FFMFamilyFormCount()
{
    return 4 * FFM_FORMS_PER_KIND;
}

const TFFMVariant& FFMFamilyFormAt(size_t index)
{
    return EntryAt(index)->m_variant;
}
