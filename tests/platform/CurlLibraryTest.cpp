#include <gtest/gtest.h>

#include "platform/CurlLibrary.h"

#include <fstream>
#include <string>

#include <dlfcn.h>

#include "TestTempDirectory.h"

namespace {

bool IsCurlInProcess()
{
    void* p = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (p)
        dlclose(p);
    return p != nullptr;
}

size_t Append(char* data, size_t size, size_t count, void* sink)
{
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

} // namespace

// Each test runs in a process of its own: nothing has made a request before.
// The library comes into the process with the first call and not before, and
// a URL parsed through it gives its parts back.
TEST(CurlLibrary, OpensOnTheFirstCallOnly)
{
    EXPECT_FALSE(IsCurlInProcess());
    CURLU* url = curl_url();
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(IsCurlInProcess());
    ASSERT_EQ(curl_url_set(url, CURLUPART_URL, "https://user@tablebase.example.org:8443/standard?fen=x", 0), CURLUE_OK);
    char* host = nullptr;
    ASSERT_EQ(curl_url_get(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
    EXPECT_STREQ(host, "tablebase.example.org");
    curl_free(host);
    char* user = nullptr;
    ASSERT_EQ(curl_url_get(url, CURLUPART_USER, &user, 0), CURLUE_OK);
    EXPECT_STREQ(user, "user");
    curl_free(user);
    curl_url_cleanup(url);
}

// The options reach the library with their own types: a string, a long, a
// callback and its data, a 64-bit offset, each of which changes the answer.
// A file read through the library is the file, from the offset on when one is
// given; the answer's size and address come back through pointers.
TEST(CurlLibrary, OptionsAndInformationPassThrough)
{
    TTestTempDirectory dir;
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += std::to_string(i) + ' ';
    {
        std::ofstream out(dir / "page.txt", std::ios::binary);
        out << text;
    }
    const std::string address = "file://" + (dir / "page.txt").string();
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    for (const curl_off_t offset : {curl_off_t{0}, curl_off_t{3001}}) {
        SCOPED_TRACE(offset);
        CURL* curl = curl_easy_init();
        ASSERT_NE(curl, nullptr);
        std::string body;
        EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, address.c_str()), CURLE_OK);
        EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
        EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append), CURLE_OK);
        EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body), CURLE_OK);
        EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, offset), CURLE_OK);
        const CURLcode code = curl_easy_perform(curl);
        EXPECT_EQ(code, CURLE_OK) << curl_easy_strerror(code);
        EXPECT_EQ(body, text.substr(offset));
        curl_off_t size = 0;
        EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &size), CURLE_OK);
        EXPECT_EQ(size, static_cast<curl_off_t>(text.size()) - offset);
        char* effective = nullptr;
        EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective), CURLE_OK);
        EXPECT_STREQ(effective, address.c_str());
        curl_easy_cleanup(curl);
    }
}
