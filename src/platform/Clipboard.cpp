#include "platform/Clipboard.h"

#include "platform/HandlerSlot.h"

namespace platform {

namespace {

THandlerSlot<TClipboardWriter> g_writer;

} // namespace

void SetClipboardWriter(TClipboardWriter writer)
{
    g_writer.Set(std::move(writer));
}

void CopyTextToClipboard(const std::string& text)
{
    if (const TClipboardWriter writer = g_writer.Get())
        writer(text);
}

} // namespace platform
