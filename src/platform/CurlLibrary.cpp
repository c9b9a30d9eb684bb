// The HTTP client library is loaded on its first use, not with the program.
// Loading it with the program links it and some thirty libraries below it
// (TLS, Kerberos, LDAP, compression) into every process, at a cost of
// several milliseconds and hundreds of page faults a start, although only a
// run that asks the online tablebase or the product's web server makes a
// request.  So the few libcurl functions the program calls are defined here
// under their own names: the first call opens the library and each call is
// passed on to the library's own function.  Where the library cannot be
// opened, the calls answer as libcurl does when it cannot start (no handle,
// CURLE_FAILED_INIT), which the callers already report as a failed request.

// The library header's type checks define the functions as macros.
#define CURL_DISABLE_TYPECHECK
#include "platform/CurlLibrary.h"

#include <cstdarg>
#include <mutex>

#include <dlfcn.h>

namespace {

struct TCurlFunctions {
    CURLcode (*m_globalInit)(long);
    CURL* (*m_easyInit)();
    CURLcode (*m_easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*m_easyPerform)(CURL*);
    CURLcode (*m_easyGetinfo)(CURL*, CURLINFO, ...);
    void (*m_easyCleanup)(CURL*);
    const char* (*m_easyStrerror)(CURLcode);
    CURLU* (*m_url)();
    CURLUcode (*m_urlSet)(CURLU*, CURLUPart, const char*, unsigned int);
    CURLUcode (*m_urlGet)(CURLU*, CURLUPart, char**, unsigned int);
    void (*m_urlCleanup)(CURLU*);
    void (*m_free)(void*);
};

template <class F>
bool Resolve(void* pLibrary, const char* pszName, F& f)
{
    f = reinterpret_cast<F>(dlsym(pLibrary, pszName));
    return f != nullptr;
}

// The library's functions, all of them or none (null).  Opened once for the
// process; the call_once orders the writes before every reader.
const TCurlFunctions* Curl()
{
    static TCurlFunctions functions;
    static const TCurlFunctions* pFunctions = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        void* pLibrary = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!pLibrary)
            return;
        TCurlFunctions& f = functions;
        const bool bAll = Resolve(pLibrary, "curl_global_init", f.m_globalInit) &&
                          Resolve(pLibrary, "curl_easy_init", f.m_easyInit) &&
                          Resolve(pLibrary, "curl_easy_setopt", f.m_easySetopt) &&
                          Resolve(pLibrary, "curl_easy_perform", f.m_easyPerform) &&
                          Resolve(pLibrary, "curl_easy_getinfo", f.m_easyGetinfo) &&
                          Resolve(pLibrary, "curl_easy_cleanup", f.m_easyCleanup) &&
                          Resolve(pLibrary, "curl_easy_strerror", f.m_easyStrerror) &&
                          Resolve(pLibrary, "curl_url", f.m_url) && Resolve(pLibrary, "curl_url_set", f.m_urlSet) &&
                          Resolve(pLibrary, "curl_url_get", f.m_urlGet) &&
                          Resolve(pLibrary, "curl_url_cleanup", f.m_urlCleanup) && Resolve(pLibrary, "curl_free", f.m_free);
        // The library stays open for the life of the process: handles and
        // texts it gave out must stay valid.
        if (bAll)
            pFunctions = &functions;
    });
    return pFunctions;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    const TCurlFunctions* f = Curl();
    return f ? f->m_globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void)
{
    const TCurlFunctions* f = Curl();
    return f ? f->m_easyInit() : nullptr;
}

// The option's number tells the type of its one argument, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    const TCurlFunctions* f = Curl();
    if (!f)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long value = va_arg(args, long);
        code = f->m_easySetopt(curl, option, value);
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        void* value = va_arg(args, void*);
        code = f->m_easySetopt(curl, option, value);
    } else if (option < CURLOPTTYPE_OFF_T) {
        void (*value)() = va_arg(args, void (*)());
        code = f->m_easySetopt(curl, option, value);
    } else if (option < CURLOPTTYPE_BLOB) {
        const curl_off_t value = va_arg(args, curl_off_t);
        code = f->m_easySetopt(curl, option, value);
    } else {
        void* value = va_arg(args, void*);
        code = f->m_easySetopt(curl, option, value);
    }
    va_end(args);
    return code;
}

CURLcode curl_easy_perform(CURL* curl)
{
    const TCurlFunctions* f = Curl();
    return f ? f->m_easyPerform(curl) : CURLE_FAILED_INIT;
}

// Every piece of information is answered through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    const TCurlFunctions* f = Curl();
    if (!f)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* pAnswer = va_arg(args, void*);
    va_end(args);
    return f->m_easyGetinfo(curl, info, pAnswer);
}

void curl_easy_cleanup(CURL* curl)
{
    if (const TCurlFunctions* f = Curl())
        f->m_easyCleanup(curl);
}

const char* curl_easy_strerror(CURLcode code)
{
    const TCurlFunctions* f = Curl();
    return f ? f->m_easyStrerror(code) : "the HTTP library libcurl.so.4 could not be loaded";
}

CURLU* curl_url(void)
{
    const TCurlFunctions* f = Curl();
    return f ? f->m_url() : nullptr;
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags)
{
    const TCurlFunctions* f = Curl();
    return f ? f->m_urlSet(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags)
{
    const TCurlFunctions* f = Curl();
    return f ? f->m_urlGet(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

void curl_url_cleanup(CURLU* handle)
{
    if (const TCurlFunctions* f = Curl())
        f->m_urlCleanup(handle);
}

void curl_free(void* p)
{
    if (const TCurlFunctions* f = Curl())
        f->m_free(p);
}

} // extern "C"
