#include "ui/update/WebRequestThread.h"

namespace quor
{
WebRequestThread::WebRequestThread (juce::URL u, Callback c)
    : juce::Thread ("WebRequestThread"), callback (std::move (c)), url (std::move (u))
{
}

WebRequestThread::~WebRequestThread()
{
    signalThreadShouldExit();
    if (const auto stream = currentStream.load())
        stream->cancel();
    stopThread (4000);
}

void WebRequestThread::run()
{
    if (threadShouldExit())
        return;

    auto stream = std::make_shared<juce::WebInputStream> (url, true);
    currentStream.store (stream);

    // The destructor raises the exit flag before it looks for a stream: one of
    // the two sides sees the other, so a stream made meanwhile is never missed.
    if (! threadShouldExit())
    {
        stream->withExtraHeaders ("Accept: application/json");
        stream->withConnectionTimeout (timeoutMs);

        int status = 0;
        juce::String body;
        if (stream->connect (nullptr) && ! threadShouldExit())
        {
            status = stream->getStatusCode();
            bool cutShort = false;
            if (status == 200)
            {
                juce::MemoryBlock bytes;
                stream->readIntoMemoryBlock (bytes, maxBodyBytes);
                body = juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize()));
                // WinINet ends a reply cut short like a whole one: its announced length tells.
                const auto announced = stream->getTotalLength();
                const auto expected = juce::jmin (announced, static_cast<juce::int64> (maxBodyBytes));
                cutShort = announced >= 0 && static_cast<juce::int64> (bytes.getSize()) < expected;
            }
            if (stream->isError() || cutShort) // no reply, or one cut short: no answer at all
            {
                status = 0;
                body = {};
            }
        }

        if (! threadShouldExit() && callback != nullptr)
            callback (body, status);
    }

    currentStream.store (nullptr);
}
} // namespace quor
