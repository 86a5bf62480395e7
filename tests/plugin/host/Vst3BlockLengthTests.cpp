#include "tests/plugin/host/Vst3HostFixture.h"
#include "tests/plugin/host/Vst3Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Blocks longer than the 256 samples the host announced (VST3 forbids them,
// some hosts send them) and an empty block, which carries parameter changes
// only: each sounds as the same events in blocks of 256.
namespace
{
constexpr int announced = 256;
constexpr int totalLength = 16384;

// "Master Out" (-60 to 6 dB, skew 2) at a quarter of its travel: -60 + 66 x 0.25^(1/2) = -27 dB.
constexpr double quarterTravel = 0.25;
const double masterGainAtQuarter = std::pow (10.0, -27.0 / 20.0);

using Signal = std::vector<std::vector<float>>; // [channel][sample]

// Notes at fixed times of the whole signal, the first one past the first slice.
const std::vector<std::pair<int, Vst3Process::Note>>& notes()
{
    static const std::vector<std::pair<int, Vst3Process::Note>> list {
        { 300, { 0, 57, true } }, { 2900, { 0, 64, true } }, { 5000, { 0, 57, false } }, { 9000, { 0, 64, false } },
    };
    return list;
}

class Vst3BlockLength : public Vst3Host
{
protected:
    // A prepared instance plays the notes in blocks of the given lengths, the
    // first of which carries the given parameter changes.
    Signal render (const std::vector<int>& blockLengths, const std::vector<Vst3Process::ParameterPoint>& firstChanges)
    {
        auto instance = createInstance();
        instance->setPlayConfigDetails (0, 2, 48000.0, announced);
        instance->prepareToPlay (48000.0, announced);
        Vst3Process host (*instance);
        EXPECT_TRUE (host.isValid());
        if (! host.isValid())
            return {};

        Signal out (2);
        int played = 0;
        for (size_t b = 0; b < blockLengths.size(); ++b)
        {
            const int length = blockLengths[b];
            std::vector<Vst3Process::Note> events;
            for (const auto& [at, note] : notes())
                if (played <= at && at < played + length)
                    events.push_back ({ at - played, note.pitch, note.on });

            const auto block = host.process (length, events, b == 0 ? firstChanges : std::vector<Vst3Process::ParameterPoint> {});
            EXPECT_EQ (host.lastResult, Steinberg::kResultOk);
            for (size_t c = 0; c < 2; ++c)
                out[c].insert (out[c].end(), block.getReadPointer ((int) c), block.getReadPointer ((int) c) + length);
            played += length;
        }
        instance->releaseResources();
        return out;
    }

    Steinberg::Vst::ParamID masterOutId()
    {
        auto instance = createInstance();
        const auto* parameter = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (instance->getParameters()[81]);
        EXPECT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), "Master Out");
        return parameter != nullptr ? (Steinberg::Vst::ParamID) parameter->getParameterID().getLargeIntValue() : 0;
    }
};

// A first block of the given length, then blocks of another, up to the whole
// signal (the last one shorter where the signal ends).
struct BlockPattern
{
    const char* name;
    int first;
    int rest;
};

void PrintTo (const BlockPattern& p, std::ostream* os) { *os << p.name; }

std::vector<int> lengths (const BlockPattern& p)
{
    std::vector<int> blocks { p.first };
    for (int played = p.first; played < totalLength; played += p.rest)
        blocks.push_back (std::min (p.rest, totalLength - played));
    return blocks;
}

int firstSoundingSample (const std::vector<float>& channel)
{
    for (size_t i = 0; i < channel.size(); ++i)
        if (channel[i] != 0.0f)
            return (int) i;
    return -1;
}

class Vst3BlockPattern : public Vst3BlockLength,
                         public ::testing::WithParamInterface<BlockPattern>
{
};

TEST_P (Vst3BlockPattern, SoundsAsBlocksOfTheAnnouncedSize)
{
    const std::vector<Vst3Process::ParameterPoint> quieter { { masterOutId(), 0, quarterTravel } };
    const auto out = render (lengths (GetParam()), quieter);
    const auto expected = render (lengths ({ "announced", announced, announced }), quieter);
    ASSERT_EQ (out.size(), 2u);
    ASSERT_EQ (expected.size(), 2u);

    for (const auto& channel : out)
        for (size_t i = 0; i < channel.size(); ++i)
            ASSERT_TRUE (std::isfinite (channel[i])) << i;

    ASSERT_EQ (out[0].size(), expected[0].size());
    EXPECT_EQ (out[0], expected[0]);
    EXPECT_EQ (out[1], expected[1]);

    // The first note starts at its own sample (its phase and envelope at 0
    // there), and sounds alone at 0.2 x the master gain the first block set.
    EXPECT_EQ (firstSoundingSample (out[0]), 301);
    const auto peak = juce::FloatVectorOperations::findMinAndMax (out[0].data() + 600, 2900 - 600).getEnd();
    EXPECT_NEAR (peak, 0.2 * masterGainAtQuarter, 0.2 * masterGainAtQuarter * 0.01);
}

INSTANTIATE_TEST_SUITE_P (Blocks, Vst3BlockPattern,
                          ::testing::Values (BlockPattern { "Announced", 256, 256 }, BlockPattern { "OneMore", 257, 257 },
                                             BlockPattern { "Twice", 512, 512 }, BlockPattern { "SixteenTimes", 4096, 4096 },
                                             BlockPattern { "ThirtyTwoTimes", 8192, 8192 },
                                             BlockPattern { "EmptyFirst", 0, 256 }),
                          [] (const auto& pattern) { return std::string (pattern.param.name); });

// A parameter change at an offset in a later slice of a long block acts from
// that slice on, as it would from the block of 256 it falls in.
TEST_F (Vst3BlockLength, AParameterChangeActsInItsSlice)
{
    const std::vector<Vst3Process::ParameterPoint> laterQuieter { { masterOutId(), 3000, quarterTravel } };
    const auto out = render ({ 4096, 4096, 4096, 4096 }, laterQuieter);

    // The same change in the block of 256 that holds sample 3000, at its offset there.
    auto instance = createInstance();
    instance->setPlayConfigDetails (0, 2, 48000.0, announced);
    instance->prepareToPlay (48000.0, announced);
    Vst3Process host (*instance);
    ASSERT_TRUE (host.isValid());
    Signal expected (2);
    for (int played = 0; played < 4 * 4096; played += announced)
    {
        std::vector<Vst3Process::Note> events;
        for (const auto& [at, note] : notes())
            if (played <= at && at < played + announced)
                events.push_back ({ at - played, note.pitch, note.on });
        std::vector<Vst3Process::ParameterPoint> changes;
        for (const auto& p : laterQuieter)
            if (played <= p.offset && p.offset < played + announced)
                changes.push_back ({ p.id, p.offset - played, p.value });

        const auto block = host.process (announced, events, changes);
        for (size_t c = 0; c < 2; ++c)
            expected[c].insert (expected[c].end(), block.getReadPointer ((int) c), block.getReadPointer ((int) c) + announced);
    }

    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0], expected[0]);
    EXPECT_EQ (out[1], expected[1]);

    // The first note alone at full level before the slice of the change (2816
    // to 3071), the second alone at the lower level once the first has ended.
    const auto peakIn = [&out] (int from, int to) { return juce::FloatVectorOperations::findMinAndMax (out[0].data() + from, to - from).getEnd(); };
    EXPECT_NEAR (peakIn (600, 2816), 0.2, 0.002);
    EXPECT_NEAR (peakIn (6000, 9000), 0.2 * masterGainAtQuarter, 0.2 * masterGainAtQuarter * 0.01);
}
} // namespace
