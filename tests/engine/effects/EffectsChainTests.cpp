/*
 * Checks EffectsChain against its chorus and reverb run by hand through chorusOf and reverbOf,
 * most comparisons exact to the bit. Chain prepares a chain and pushes std::vector channels
 * through it in blocks, with a probe on the chain's internals. The expected output is built as
 * follows: each channel is mixed with the chorus output by chorusMix, the reverb hears the mono
 * sum of that mix, the left channel adds reverbMix times the wet signal, and the right channel
 * adds the same wet signal delayed by the width delay length L. On a mono output only the wet
 * signal is added and the width delay is never touched.
 */
#include "engine/effects/ChorusTypes.h"
#include "engine/effects/EffectsChain.h"
#include "tests/engine/effects/EffectsByHand.h"
#include "tests/engine/effects/EffectProbes.h"
#include "tests/engine/effects/TestNoise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace
{
using Signal = std::vector<std::vector<float>>; // [channel][sample]

// L = the rate times the float nearest to 0.02, truncated.
size_t widthDelayLength (double sampleRate)
{
    // 0.02f is slightly below 0.02, so the product falls just short of a whole number and
    // truncates down: 44100 × 0.0199999995 ≈ 881.99998 gives 881, not 882, and 48000 gives 959 and
    // 96000 gives 1919.
    return static_cast<size_t> (sampleRate * static_cast<double> (0.02f));
}

// A chain prepared for the rate, block size and channel count.
struct Chain
{
    // The probe member is declared after chain, so it is constructed once chain exists.
    Chain (double rate, int blockSize, int channels) : sampleRate (rate), numChannels (channels)
    {
        chain.prepare ({ rate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (channels) });
    }

    // The signal through the chain in blocks of the given length.
    Signal process (Signal in, int blockLength)
    {
        // The first channel's length sets the block loop, so every channel must be at least that
        // long.
        const auto length = in[0].size();
        for (size_t start = 0; start < length; start += static_cast<size_t> (blockLength))
        {
            // The last block takes only what is left: 1000 samples in blocks of 256 end with a
            // block of 232.
            const auto n = std::min (static_cast<size_t> (blockLength), length - start);
            std::vector<float*> channels;
            for (auto& channel : in)
                channels.push_back (channel.data() + start);
            // The AudioBlock only wraps pointers into the copy `in`, so the chain writes its
            // result in place and the caller's signal is left as it was.
            juce::dsp::AudioBlock<float> block (channels.data(), channels.size(), n);
            chain.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        return in;
    }

    const double sampleRate;
    const int numChannels;
    EffectsChain chain;
    EffectsChainProbe probe { chain };
};

float peak (const Signal& signal)
{
    float p = 0.0f;
    for (const auto& channel : signal)
        for (auto x : channel)
            p = std::max (p, std::abs (x));
    return p;
}
} // namespace

TEST (EffectsChain, PreparationSizesTheWidthDelayAndTheScratchBuffer)
{
    struct Case { double rate; size_t delay; int blockSize, channels; };
    // The 22050 case takes its length from widthDelayLength, which truncates 440.99999 to 440.
    for (const auto& c : { Case { 44100.0, 881, 512, 2 }, Case { 48000.0, 959, 256, 1 }, Case { 96000.0, 1919, 64, 2 },
                           Case { 22050.0, widthDelayLength (22050.0), 1024, 2 } })
    {
        Chain chain (c.rate, c.blockSize, c.channels);
        EXPECT_EQ (chain.probe.widthDelay().size(), c.delay) << c.rate;
        EXPECT_EQ (chain.probe.widthDelayIndex(), 0);
        EXPECT_EQ (chain.probe.scratchBuffer().getNumChannels(), c.channels);
        EXPECT_EQ (chain.probe.scratchBuffer().getNumSamples(), c.blockSize);
    }
}

TEST (EffectsChain, ScratchBufferIsReallocatedOnlyWhenItsShapeChanges)
{
    Chain chain (48000.0, 256, 2);
    // Keeping the storage pointer shows whether prepare reallocated the scratch buffer or reused
    // it.
    const auto* storage = chain.probe.scratchBuffer().getReadPointer (0);

    // Only the rate changes here; the block size and channel count are unchanged, so the same
    // storage must be kept.
    chain.chain.prepare ({ 44100.0, 256, 2 });
    EXPECT_EQ (chain.probe.scratchBuffer().getReadPointer (0), storage);

    chain.chain.prepare ({ 44100.0, 128, 2 });
    EXPECT_EQ (chain.probe.scratchBuffer().getNumSamples(), 128);
    chain.chain.prepare ({ 44100.0, 128, 1 });
    EXPECT_EQ (chain.probe.scratchBuffer().getNumChannels(), 1);
}

// With the chorus mix at its initial value the expected left channel carries no chorus term, so
// that initial mix must leave the dry signal exactly as it is.
TEST (EffectsChain, AnImpulseReachesTheLeftChannelAtOnceAndTheRightOneAWidthDelayLater)
{
    constexpr double rate = 44100.0;
    constexpr size_t length = 4000;
    Chain chain (rate, 512, 2);
    chain.chain.setReverbDecayTime (2.0f);
    chain.chain.setReverbMix (0.5f);

    Signal in (2, std::vector<float> (length));
    in[0][0] = 1.0f;
    const auto out = chain.process (in, 512);

    // The reverb hears the mono sum, half the impulse.
    std::vector<float> sum (length);
    // The chain's mono sum is (L + R) × 0.5, and with only the left sample at 1 that gives 0.5.
    sum[0] = 0.5f;
    const auto wet = reverbOf (sum, rate, 512, 2.0f);
    // 881 is widthDelayLength (44100), worked out in that function's comment.
    const size_t delay = 881;
    for (size_t i = 0; i < length; ++i)
    {
        ASSERT_EQ (out[0][i], in[0][i] + 0.5f * wet[i]) << i;
        // The right input is silent, so the right output is the delayed wet signal alone, and
        // exactly zero for the first 881 samples.
        ASSERT_EQ (out[1][i], i < delay ? 0.0f : 0.5f * wet[i - delay]) << i;
    }
    // The response starts early enough to be seen on the right channel too.
    EXPECT_GT (peak ({ std::vector<float> (wet.begin(), wet.end() - delay) }), 1e-3f);
}

TEST (EffectsChain, MonoOutputTakesTheWetSignalAloneAndLeavesTheWidthDelayStill)
{
    constexpr double rate = 48000.0;
    Chain chain (rate, 256, 1);
    chain.chain.setReverbDecayTime (1.0f);
    chain.chain.setReverbMix (0.25f);
    // A chorus mix well above zero shows that the mono path stays close to the dry signal even
    // with the chorus fully in use.
    chain.chain.setChorusMix (0.7f);

    const Signal in { noise (3000, 3, 0.5f) };
    const auto out = chain.process (in, 256);
    const auto wet = reverbOf (in[0], rate, 256, 1.0f);

    // The chorus mixes the signal with its own copy: unchanged but for rounding.
    for (size_t i = 0; i < in[0].size(); ++i)
        ASSERT_NEAR (out[0][i], in[0][i] + 0.25f * wet[i], 1e-6f) << i;
    // An index of 0 with an all-zero buffer shows the width delay was neither written nor
    // advanced.
    EXPECT_EQ (chain.probe.widthDelayIndex(), 0);
    EXPECT_EQ (peak ({ chain.probe.widthDelay() }), 0.0f);
}

TEST (EffectsChain, ChorusMixBlendsTheDryCopyWithTheChorusOutput)
{
    for (const float mix : { 0.25f, 1.0f })
    {
        Chain chain (48000.0, 256, 2);
        chain.chain.setChorusMix (mix);
        const Signal in { noise (2048, 5, 0.5f), noise (2048, 6, 0.5f) };
        const auto out = chain.process (in, 256);

        // Mono in from the left channel, stereo out.
        const auto [left, right] = chorusOf (in[0], 48000, 256);

        for (size_t i = 0; i < left.size(); ++i)
        {
            // Exact equality holds only if the chain computes (1 − mix) × dry + mix × chorus in
            // this order; the right channel keeps its own dry signal but takes the chorus's right
            // output, whose only input is the left channel.
            ASSERT_EQ (out[0][i], (1.0f - mix) * in[0][i] + mix * left[i]) << mix << " " << i;
            ASSERT_EQ (out[1][i], (1.0f - mix) * in[1][i] + mix * right[i]) << mix << " " << i;
        }
    }
}

// The reverb hears the chorused signal: on a stereo output with both mixes
// above zero and different signals left and right, the chain gives the chorus
// mix and then the reverb, each applied by hand, to the bit.
TEST (EffectsChain, TheReverbIsFedFromTheChorusedStereoSignal)
{
    constexpr double rate = 44100.0;
    constexpr float chorusMix = 0.6f, reverbMix = 0.4f, decay = 1.5f;
    Chain chain (rate, 256, 2);
    chain.chain.setChorusMix (chorusMix);
    chain.chain.setReverbMix (reverbMix);
    chain.chain.setReverbDecayTime (decay);

    // 6144 is 24 blocks of 256, so no short block comes last.
    const Signal in { noise (6144, 21, 0.5f), noise (6144, 22, 0.3f) };  // whole blocks
    const auto out = chain.process (in, 256);

    const auto [left, right] = chorusOf (in[0], 44100, 256);
    Signal chorused (2, std::vector<float> (in[0].size()));
    std::vector<float> monoSum (in[0].size());
    for (size_t i = 0; i < monoSum.size(); ++i)
    {
        chorused[0][i] = (1.0f - chorusMix) * in[0][i] + chorusMix * left[i];
        chorused[1][i] = (1.0f - chorusMix) * in[1][i] + chorusMix * right[i];
        monoSum[i] = (chorused[0][i] + chorused[1][i]) * 0.5f;
    }
    const auto wet = reverbOf (monoSum, rate, 256, decay);

    const size_t delay = widthDelayLength (rate);
    for (size_t i = 0; i < monoSum.size(); ++i)
    {
        const float w = wet[i] * reverbMix;
        const float delayed = i < delay ? 0.0f : wet[i - delay] * reverbMix;
        // The float bit patterns are compared, so a sign difference on zero or any rounding
        // difference also fails.
        ASSERT_EQ (std::bit_cast<std::uint32_t> (out[0][i]), std::bit_cast<std::uint32_t> (chorused[0][i] + w)) << "left, sample " << i;
        ASSERT_EQ (std::bit_cast<std::uint32_t> (out[1][i]), std::bit_cast<std::uint32_t> (chorused[1][i] + delayed)) << "right, sample " << i;
    }
    // The wet signal must be audible before its last L samples, otherwise the right-channel check
    // would only compare silence.
    EXPECT_GT (peak ({ std::vector<float> (wet.begin(), wet.end() - static_cast<std::ptrdiff_t> (delay)) }), 1e-3f);
}

TEST (EffectsChain, ChorusTypeIsAppliedOnAChangeOnlyAndAnUnknownTypeMovesOnlyTheCache)
{
    Chain chain (48000.0, 256, 2);
    auto& chorus = chain.probe.chorus();
    const auto typeIs = [&chorus] (const quor::ChorusSettings& s) {
        return chorus.rate == s.rate && chorus.depth == s.depth && chorus.baseDelay == s.baseDelay && chorus.phase == s.phase;
    };
    // A freshly prepared chain carries type 0's settings.
    EXPECT_TRUE (typeIs ({ 0.513f, 3.61f, 1.54f, 180.0f }));

    chain.chain.setChorusType (2);
    EXPECT_TRUE (typeIs ({ 9.75f, 0.34f, 3.22f, 0.0f }));
    EXPECT_EQ (chain.probe.cachedChorusType(), 2);

    // Overwriting the rate by hand shows whether the next setChorusType writes again: the same
    // type must leave the 42 in place.
    chorus.rate = 42.0f;
    chain.chain.setChorusType (2);
    EXPECT_EQ (chorus.rate, 42.0f);

    for (const int unknown : { 3, -1 })
    {
        // An unknown type is recorded in the cache but writes no settings.
        chain.chain.setChorusType (unknown);
        EXPECT_EQ (chain.probe.cachedChorusType(), unknown);
        EXPECT_EQ (chorus.rate, 42.0f);
    }

    // Back to a known type after an unknown one: a change, so it is written.
    chain.chain.setChorusType (2);
    EXPECT_TRUE (typeIs ({ 9.75f, 0.34f, 3.22f, 0.0f }));
    chain.chain.setChorusType (1);
    EXPECT_TRUE (typeIs ({ 0.863f, 3.61f, 1.54f, 180.0f }));

    // Preparing starts again from type "I".
    chain.chain.prepare ({ 48000.0, 256, 2 });
    // prepare resets both the settings and the cache to type 0.
    EXPECT_TRUE (typeIs ({ 0.513f, 3.61f, 1.54f, 180.0f }));
    EXPECT_EQ (chain.probe.cachedChorusType(), 0);
}

TEST (EffectsChain, ResetClearsTheTailsAndKeepsTheSettings)
{
    Chain chain (44100.0, 256, 2);
    chain.chain.setReverbDecayTime (5.0f);
    chain.chain.setReverbMix (1.0f);
    chain.chain.setChorusMix (0.5f);
    chain.chain.setChorusType (1);
    // The chain is filled with five-second reverb tails before the reset, while the chain named
    // kept carries the same tail without a reset for comparison.
    chain.process ({ noise (4096, 9, 0.5f), noise (4096, 10, 0.5f) }, 256);

    const Signal silence (2, std::vector<float> (1024));
    Chain kept (44100.0, 256, 2);
    kept.chain.setReverbDecayTime (5.0f);
    kept.chain.setReverbMix (1.0f);
    kept.process ({ noise (4096, 9, 0.5f), noise (4096, 10, 0.5f) }, 256);
    EXPECT_GT (peak (kept.process (silence, 256)), 1e-4f); // without a reset the tail sounds on

    chain.chain.reset();
    EXPECT_EQ (peak ({ chain.probe.widthDelay() }), 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (chain.probe.scratchBuffer().getSample (c, i), 0.0f);

    // After the reset, silence in must give exact silence out, so no tail survives anywhere in the
    // chain.
    EXPECT_EQ (peak (chain.process (silence, 256)), 0.0f);
    EXPECT_EQ (chain.probe.cachedChorusType(), 1);
    EXPECT_EQ (chain.probe.chorus().rate, quor::chorusTypes[1].rate);
    EXPECT_EQ (chain.probe.reverbMix(), 1.0f);
    EXPECT_EQ (chain.probe.chorusMix(), 0.5f);
    // The settings must survive the reset: the type, both mixes and the decay time.
    EXPECT_EQ (chain.probe.reverb().decayTime.load(), 5.0f);
}
