// A capture thread pushes two interleaved counting sequences, then decimated blocks,
// while this thread drains the waveform queue and checks that every sample arrives
// in order in its own channel. Built under ThreadSanitizer by tools/tsan_waveform_queue.sh.
#include "libraries/ui/WaveformVisualiser.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
constexpr size_t perChannel = 3'000'000;

float valueOf (size_t channel, size_t i)
{
    return static_cast<float> (i) + static_cast<float> (channel) * 0.5f; // exact below 2^22
}
} // namespace

int main()
{
    quor::WaveformVisualiser visualiser (1.0f, 1024);
    visualiser.prepare (48000.0f, 2);
    visualiser.setBufferSize (1024); // one drain never laps a ring

    std::atomic<bool> allReceived { false };
    std::thread capture ([&visualiser, &allReceived]
                         {
                             for (size_t i = 0; i < perChannel; ++i)
                                 for (size_t c = 0; c < 2; ++c)
                                     while (! visualiser.pushSample (c, valueOf (c, i)))
                                         std::this_thread::yield();
                             while (! allReceived) // the blocks must not mix into the check
                                 std::this_thread::yield();
                             juce::AudioBuffer<float> block (2, 256);
                             block.clear();
                             for (int b = 0; b < 200; ++b)
                                 visualiser.pushBlock (block);
                         });

    size_t entries = 0, mismatches = 0, received[2] = { 0, 0 };
    while (entries < 2 * perChannel)
    {
        const size_t taken = visualiser.drainQueue();
        entries += taken;
        for (size_t c = 0; c < 2; ++c)
        {
            const size_t now = (entries + (c == 0 ? 1 : 0)) / 2;
            const auto& buffer = visualiser.getBuffer (c);
            for (size_t k = received[c]; k < now; ++k)
                if (buffer.getData()[(buffer.getWriteIndex() - (now - k)) & buffer.getMask()] != valueOf (c, k))
                    ++mismatches;
            received[c] = now;
        }
        if (taken == 0)
            std::this_thread::yield();
    }
    allReceived = true;
    for (int i = 0; i < 1000; ++i) // drain the blocks while they come
    {
        visualiser.drainQueue();
        std::this_thread::yield();
    }
    capture.join();
    visualiser.drainQueue();

    std::printf ("%zu samples per channel, %zu out of order\n", received[0], mismatches);
    return mismatches == 0 && received[0] == perChannel && received[1] == perChannel ? 0 : 1;
}
