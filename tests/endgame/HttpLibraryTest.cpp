#include <gtest/gtest.h>

#include <dlfcn.h>

#include "endgame/OnlineTablebase.h"

// The engine starts (the test main wires it as the program does) without the
// HTTP library in the process; the first look at a tablebase address brings
// it in, and the address is read by it.
TEST(HttpLibrary, TheEngineStartsWithoutItAndTheFirstUseOpensIt)
{
    auto loaded = [] {
        void* p = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
        if (p)
            dlclose(p);
        return p != nullptr;
    };
    EXPECT_FALSE(loaded());
    EXPECT_EQ(ClassifyTablebaseAddress("https://tablebase.example.org/"), TTablebaseAddress::Secure);
    EXPECT_TRUE(loaded());
}
