// Bit-exact pins of the chorus and reverb output.
//
// Each digest is the FNV-1a 64 hash of the float bit patterns that the
// implementation produced when the formula-based tests in this folder
// (BbdLineTests, FaustChorusTests, FdnReverbTests, EffectsStageTests) verified
// it. Any rework of the effects' inner loops must reproduce these outputs bit
// for bit; a changed digest means changed arithmetic, not a stale constant.

#include "engine/effects/FaustChorus.h"
#include "engine/effects/FdnReverb.h"
#include "tests/engine/effects/BlockLoopWidths.h"
#include "engine/effects/FixedReverbSettings.h"
#include "tests/engine/effects/TestNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
std::uint64_t fnv1a (const std::vector<float>& samples)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const float x : samples)
    {
        auto bits = std::bit_cast<std::uint32_t> (x);
        for (int byte = 0; byte < 4; ++byte, bits >>= 8)
        {
            hash ^= bits & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

constexpr size_t signalLength = 12000;

// A noise burst over a sine, then the sine alone, then silence: onsets, steady
// tone and the decaying tails.
std::vector<float> testSignal (double sampleRate)
{
    auto burst = noise (signalLength, 7, 0.5f);
    std::vector<float> signal (signalLength);
    for (size_t n = 0; n < signalLength; ++n)
    {
        const double sine = 0.3 * std::sin (2.0 * 3.141592653589793 * 220.0 * static_cast<double> (n) / sampleRate);
        const float noisePart = n < 2000 ? burst[n] : 0.0f;
        signal[n] = n < 9000 ? noisePart + static_cast<float> (sine) : 0.0f;
    }
    return signal;
}

// Block lengths that change from block to block, so block edges fall anywhere.
constexpr int blockLengths[] { 256, 100, 256, 37, 512, 1, 256 };

struct ChorusType
{
    float rate, depth, baseDelay, phase;
};

constexpr ChorusType chorusTypes[] { { 0.513f, 3.61f, 1.54f, 180.0f }, { 0.863f, 3.61f, 1.54f, 180.0f }, { 9.75f, 0.34f, 3.22f, 0.0f } };

// The chorus over the test signal in varying blocks; the type changes at the
// given sample positions (at the next block edge). Returns left then right.
std::vector<float> renderChorus (int sampleRate, const std::vector<std::pair<size_t, int>>& typeChanges)
{
    auto chorus = createFaustChorus();
    chorus->instanceConstants (sampleRate);
    chorus->instanceClear();

    const auto input = testSignal (sampleRate);
    std::vector<float> left (input), right (input.size());
    size_t start = 0, block = 0, nextChange = 0;
    while (start < input.size())
    {
        while (nextChange < typeChanges.size() && typeChanges[nextChange].first <= start)
        {
            const auto& type = chorusTypes[typeChanges[nextChange++].second];
            chorus->rate = type.rate;
            chorus->depth = type.depth;
            chorus->baseDelay = type.baseDelay;
            chorus->phase = type.phase;
        }
        const auto length = std::min (static_cast<size_t> (blockLengths[block++ % std::size (blockLengths)]), input.size() - start);
        float* inputs[] { left.data() + start };
        float* outputs[] { left.data() + start, right.data() + start };
        chorus->compute (static_cast<int> (length), inputs, outputs);
        start += length;
    }

    left.insert (left.end(), right.begin(), right.end());
    return left;
}

// The reverb over the test signal, by its per-sample definition or (with a
// build of its kernel selected) in blocks of changing lengths; `change` runs
// before the sample at each listed position.
enum class ReverbRun
{
    bySample,
    inBlocks
};

std::vector<float> renderReverb (ReverbRun run, double sampleRate, const std::function<void (quor::FdnReverb&)>& setup,
                                 const std::vector<std::pair<size_t, std::function<void (quor::FdnReverb&)>>>& changes)
{
    const juce::ScopedNoDenormals noDenormals;  // as in the processor
    quor::FdnReverb reverb;
    reverb.prepare ({ sampleRate, 256, 1 });
    setup (reverb);

    const auto input = testSignal (sampleRate);
    std::vector<float> out (input.size());
    size_t nextChange = 0;
    for (size_t n = 0, block = 0; n < input.size(); ++block)
    {
        while (nextChange < changes.size() && changes[nextChange].first == n)
            changes[nextChange++].second (reverb);
        auto length = std::min (static_cast<size_t> (blockLengths[block % std::size (blockLengths)]), input.size() - n);
        if (nextChange < changes.size())
            length = std::min (length, changes[nextChange].first - n);
        if (run == ReverbRun::bySample)
            for (size_t i = n; i < n + length; ++i)
                out[i] = reverb.process (input[i]).wet;
        else
            reverb.processBlock (input.data() + n, out.data() + n, static_cast<int> (length));
        n += length;
    }
    return out;
}

struct Spot
{
    size_t index;
    float value;
};

void expectPinned (const std::vector<float>& out, std::uint64_t digest, std::initializer_list<Spot> spots)
{
    for (const auto& spot : spots)
        EXPECT_EQ (std::bit_cast<std::uint32_t> (out[spot.index]), std::bit_cast<std::uint32_t> (spot.value))
            << "sample " << spot.index << " is " << std::hexfloat << out[spot.index];
    EXPECT_EQ (fnv1a (out), digest) << std::hex << "0x" << fnv1a (out);
}

// The chorus digests hold for each build of the delay lines' kernel.
TEST (EffectsDigest, ChorusThroughAllTypesAt48k)
{
    for (const int width : runnableBlockLoopWidths())
    {
    SCOPED_TRACE (testing::Message() << "width " << width);
    const ScopedBlockLoopWidth blockLoops (width);
    const auto out = renderChorus (48000, { { 0, 0 }, { 3000, 1 }, { 6000, 2 }, { 9000, 0 } });
    expectPinned (out, 0x4e2f1f232d6f9d41ull, { { 1500, -0x1.525feep-1f }, { 7000, -0x1.a7ac54p-5f }, { signalLength + 4500, -0x1.68d902p-4f }, { 2 * signalLength - 3100, -0x1.10c528p-4f } });
    }
}

TEST (EffectsDigest, ChorusStartingWithTypeOnePlusTwoAt44k)
{
    for (const int width : runnableBlockLoopWidths())
    {
    SCOPED_TRACE (testing::Message() << "width " << width);
    const ScopedBlockLoopWidth blockLoops (width);
    const auto out = renderChorus (44100, { { 0, 2 }, { 4000, 1 }, { 8000, 0 } });
    expectPinned (out, 0xeb1cd41ddbde34efull, { { 2500, 0x1.14c92cp-3f }, { signalLength + 8500, -0x1.4a288p-4f } });
    }
}

// The reverb digests hold for its per-sample definition and for each build
// of its kernel.
template <typename Render>
void forEachReverbRun (Render render)
{
    {
        SCOPED_TRACE ("sample by sample");
        render (ReverbRun::bySample);
    }
    for (const int width : runnableBlockLoopWidths<quor::FdnReverb>())
    {
        SCOPED_TRACE (testing::Message() << "width " << width);
        const ScopedBlockLoopWidth<quor::FdnReverb> blockLanes (width);
        render (ReverbRun::inBlocks);
    }
}

TEST (EffectsDigest, ReverbWithTheProductSettingsAndDecayChanges)
{
    forEachReverbRun ([] (ReverbRun run) {
        const auto out = renderReverb (
            run, 48000.0, [] (auto& r) { applyFixedReverbSettings (r); r.setDecayTime (2.5f); },
            { { 3000, [] (auto& r) { r.setDecayTime (0.7f); } },
              { 6000, [] (auto& r) { r.setDecayTime (6.0f); } },
              { 10000, [] (auto& r) { r.reset(); } } });
        // The loss filters' gains are powers of ten from the C library's powf, which
        // glibc and MinGW's C library round apart in the last place for some of
        // these decay times: each platform's output is pinned.
       #if JUCE_WINDOWS
        expectPinned (out, 0x922bc6831a6044c3ull, { { 1000, 0x1.d0ac88p-10f }, { 5000, 0x1.55925cp-6f }, { 9500, -0x1.e556a2p-5f }, { 9999, 0x1.502c5p-4f } });
       #else
        expectPinned (out, 0xe39003f1622a3193ull, { { 1000, 0x1.d0ac84p-10f }, { 5000, 0x1.559254p-6f }, { 9500, -0x1.e5569cp-5f }, { 9999, 0x1.502c54p-4f } });
       #endif
    });
}

// Modulated line all-passes and wide line modulation, switched off and on
// again, with damping, width and gain changes.
TEST (EffectsDigest, ReverbWithModulatedDiffusersSwitchedOffAndOn)
{
    forEachReverbRun ([] (ReverbRun run) {
        const auto out = renderReverb (
            run, 44100.0, [] (auto& r) { r.setDiffuserModulation (0.5f); r.setDamping (30.0f); },
            { { 2500, [] (auto& r) { r.setDiffuserModulation (0.0f); r.setDecayTime (3.0f); } },
              { 5000, [] (auto& r) { r.setDiffuserModulation (1.0f); r.setWidth (-0.5f); r.setInputGainDb (-6.0f); } },
              { 7500, [] (auto& r) { applyFixedReverbSettings (r); } } });
        expectPinned (out, 0x00cd1b91cea500b8ull, { { 2000, 0x1.1e371cp-8f }, { 4000, -0x1.4331ep-8f }, { 6000, -0x1.5fca0ap-5f }, { 9000, 0x1.d98ab4p-6f } });
    });
}
} // namespace
