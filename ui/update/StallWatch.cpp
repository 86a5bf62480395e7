/*
 * A thread that cancels the reply once the time since the last arrived() reaches the timeout, or
 * when cancelNow is called; start stamps the first arrival, so the wait counts from then.
 */
#include "ui/update/StallWatch.h"

namespace quor
{
StallWatch::StallWatch (juce::WebInputStream& r, int ms) : juce::Thread ("DownloadStallWatch"), reply (r), timeoutMs (ms)
{
}

StallWatch::~StallWatch()
{
    stop (4000);
}

void StallWatch::start()
{
    arrived();
    startThread();
}

void StallWatch::arrived()
{
    lastArrival.store (juce::Time::getMillisecondCounter());
}

void StallWatch::cancelNow()
{
    cancelAsked.store (true);
    notify();
}

void StallWatch::stop (int waitMs)
{
    stopThread (waitMs);
}

void StallWatch::run()
{
    while (! threadShouldExit())
    {
        // The subtraction is unsigned before the cast, so the idle time stays right across a
        // counter wrap.
        const auto idle = static_cast<int> (juce::Time::getMillisecondCounter() - lastArrival.load());
        if (cancelAsked.load() || idle >= timeoutMs)
        {
            // Stays false after a requested cancel, so hasFired tells a stall from a cancel.
            fired.store (! cancelAsked.load());
            reply.cancel();
            return;
        }
        wait (timeoutMs - idle);
    }
}
} // namespace quor
