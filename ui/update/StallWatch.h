#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quor
{
// Cancels a reply from which nothing has arrived for a while. A thread of its own:
// the thread that reads waits inside the reply's calls.
class StallWatch : private juce::Thread
{
public:
    StallWatch (juce::WebInputStream& reply, int timeoutMs);
    ~StallWatch() override;

    // Watches from now on, until stop().
    void start();
    // Something arrived: the wait starts again.
    void arrived();
    void stop();

    // True once the watch has cancelled the reply.
    bool hasFired() const { return fired.load(); }

private:
    void run() override;

    juce::WebInputStream& reply;
    const int timeoutMs;
    std::atomic<juce::uint32> lastArrival { 0 };
    std::atomic<bool> fired { false };

    JUCE_DECLARE_NON_COPYABLE (StallWatch)
};
} // namespace quor
