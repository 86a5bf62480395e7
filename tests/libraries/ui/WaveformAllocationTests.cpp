/*
 * Checks that the audio-thread side of waveform capture and meter levels makes no heap allocation.
 * AllocationCounter::during runs each lambda and gives the number of allocations made inside it.
 * Pushing single samples, pushing a block and setting meter levels are measured together. The
 * later drain, on the consuming side, is measured on its own.
 */
#include "tests/common/AllocationCounter.h"
#include "libraries/ui/WaveformVisualiser.h"
#include "libraries/ui/VolumeMeterSlider.h"

#include <gtest/gtest.h>

#include <cmath>

// What the audio thread calls: capture into the queue and meter levels.
TEST (UiLibraryRealTime, CaptureAllocatesNothing)
{
    quor::WaveformVisualiser visualiser (0.5f, 256);
    visualiser.prepare (48000.0f, 2);
    visualiser.setBufferSize (300);
    juce::AudioBuffer<float> block (2, 512);
    for (int s = 0; s < 512; ++s)
        for (int c = 0; c < 2; ++c)
            block.setSample (c, s, std::sin (0.01f * static_cast<float> (s + c)));
    quor::MeterLevels levels (2);

    const int allocations = AllocationCounter::during ([&]
                                                       {
                                                           for (int i = 0; i < 2000; ++i) // far beyond the queue
                                                               visualiser.pushSample (static_cast<size_t> (i % 2), 0.5f);
                                                           visualiser.pushBlock (block);
                                                           levels.set (0, 0.7f);
                                                           levels.set (1, 1.2f);
                                                       });
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (visualiser.getDroppedCount(), 0u);
    // The rings were already sized by setBufferSize (300), so moving the queued entries into them
    // needs no new memory.
    EXPECT_EQ (AllocationCounter::during ([&] { visualiser.drainQueue(); }), 0);
}
