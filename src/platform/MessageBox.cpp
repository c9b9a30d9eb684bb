#include "platform/MessageBox.h"

#include <cstdio>
#include <thread>

#include "platform/HandlerSlot.h"

namespace platform {

namespace {
THandlerSlot<TMessageBoxHandler> g_handler;
} // namespace

void SetMessageBoxHandler(TMessageBoxHandler handler)
{
    g_handler.Set(std::move(handler));
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    const TMessageBoxHandler handler = g_handler.Get();
    if (handler)
        return handler(text, caption, flags);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    switch (flags & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDNO;
    default:
        return IDOK;
    }
}

void PostMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    const TMessageBoxHandler handler = g_handler.Get();
    if (!handler) {
        ShowMessageBox(text, caption, flags);
        return;
    }
    std::thread([handler, text, caption, flags] { handler(text, caption, flags); }).detach();
}

} // namespace platform
