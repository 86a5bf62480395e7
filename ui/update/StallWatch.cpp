#include "ui/update/StallWatch.h"

namespace quor
{
StallWatch::StallWatch (juce::WebInputStream& r, int ms) : juce::Thread ("DownloadStallWatch"), reply (r), timeoutMs (ms)
{
}

StallWatch::~StallWatch()
{
    stop();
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

void StallWatch::stop()
{
    // The watch itself never waits on the network: it ends at once.
    stopThread (10000);
}

void StallWatch::run()
{
    while (! threadShouldExit())
    {
        const auto idle = static_cast<int> (juce::Time::getMillisecondCounter() - lastArrival.load());
        if (idle >= timeoutMs)
        {
            fired.store (true);
            reply.cancel();
            return;
        }
        wait (timeoutMs - idle);
    }
}
} // namespace quor
