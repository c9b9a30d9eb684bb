#include "settings/LangText.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/Options.h"

TEST(LangText, ChoosesByLanguageId)
{
    const int32_t saved = LanguageId.load();
    const char* pl = "Tak";
    const char* en = "Yes";
    const char* uk = "Так";
    struct TCase {
        int32_t m_language;
        const char* m_expected;
    };
    for (const TCase& c : {TCase {0, pl}, TCase {1, en}, TCase {2, uk}, TCase {7, en}, TCase {-1, en}}) {
        LanguageId = c.m_language;
        EXPECT_EQ(GetLangText(pl, en, uk), c.m_expected) << c.m_language; // the same pointer, not a copy
        std::string a = "a", b = "b", d = "d";
        EXPECT_EQ(GetLangText(a, b, d).data(), (c.m_expected == pl ? a : c.m_expected == uk ? d : b).data());
    }
    LanguageId = saved;
}
