#include "engine/effects/FaustChorus.h"
#include "engine/effects/FdnReverb.h"
#include "engine/effects/FixedReverbSettings.h"
#include "tests/common/AllocationCounter.h"
#include "tests/engine/effects/BlockLoopWidths.h"
#include "tests/engine/effects/TestNoise.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Every build of the chorus's and the reverb's kernels runs without
// allocating: blocks from a clear on (the chorus's glide up from a zero delay
// is its busiest), and the reverb's settings changed between blocks.
TEST (EffectKernels, AllocateNothingOnEveryWidth)
{
    int* volatile probe = nullptr;
    ASSERT_EQ (AllocationCounter::during ([&probe] { probe = new int (1); }), 1) << "the counter sees allocations";
    delete probe;

    constexpr int blockSize = 256;
    const auto input = noise (blockSize, 11, 0.5f);
    for (const int width : runnableBlockLoopWidths())
    {
        const ScopedBlockLoopWidth<BbdLine> lines (width);
        const ScopedBlockLoopWidth<quor::FdnReverb> reverbLanes (width);
        auto chorus = createFaustChorus();
        chorus->instanceConstants (48000);
        chorus->instanceClear();
        quor::FdnReverb reverb;
        reverb.prepare ({ 48000.0, static_cast<juce::uint32> (blockSize), 1 });
        applyFixedReverbSettings (reverb);

        std::vector<float> left (blockSize), right (blockSize), wet (blockSize);
        const int allocations = AllocationCounter::during ([&] {
            for (int block = 0; block < 6; ++block)
            {
                left = input;
                float* inputs[] { left.data() };
                float* outputs[] { left.data(), right.data() };
                chorus->compute (blockSize, inputs, outputs);
                reverb.setDecayTime (1.0f + static_cast<float> (block));
                reverb.processBlock (input.data(), wet.data(), blockSize);
            }
        });
        EXPECT_EQ (allocations, 0) << "width " << width;
    }
}
} // namespace
