#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quor
{
// Cancels a reply from a thread of its own: when nothing has arrived from it for a
// while (the thread that reads waits inside the reply's calls), or when asked to.
// Closing a reply may itself take a while (Wine's WinINet reads the rest of it), so
// those who ask never wait for it.
class StallWatch : private juce::Thread
{
public:
    StallWatch (juce::WebInputStream& reply, int timeoutMs);
    ~StallWatch() override;

    // Watches from now on, until stop().
    void start();
    // Something arrived: the wait starts again.
    void arrived();
    // Asks for the reply to be cancelled now; returns at once.
    void cancelNow();
    // Ends the watch, waiting for it at most this long.
    void stop (int timeoutMs);

    // True once the watch has cancelled the reply because nothing came.
    bool hasFired() const { return fired.load(); }

private:
    void run() override;

    juce::WebInputStream& reply;
    const int timeoutMs;
    std::atomic<juce::uint32> lastArrival { 0 };
    std::atomic<bool> fired { false }, cancelAsked { false };

    JUCE_DECLARE_NON_COPYABLE (StallWatch)
};
} // namespace quor
