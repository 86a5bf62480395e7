// Counts heap allocations made while processing, after preparation.
#include "libraries/dsp/Biquad.h"
#include "libraries/dsp/BLWavetable.h"
#include "libraries/dsp/Compressor.h"
#include "libraries/dsp/Delay.h"
#include "libraries/dsp/DelayEffect.h"
#include "libraries/dsp/DuckingDelay.h"
#include "libraries/dsp/EnvelopeFollower.h"
#include "libraries/dsp/FilterBankLR.h"
#include "libraries/dsp/ModulatedDelay.h"
#include "libraries/dsp/MultiBandCompressor.h"
#include "libraries/dsp/Oscillator.h"
#include "libraries/dsp/SchroederReverb.h"
#include "libraries/dsp/ZVAFilter.h"
#include "tests/common/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Every prepare call in this file uses this rate, and every block is blockSize samples long.
constexpr float rate = 48000.0f;
constexpr size_t blockSize = 256;

using AllocationCounter::during;

// Holds numChannels channels of blockSize samples each: a sine of amplitude 0.5 whose phase is
// shifted by the channel index. It also keeps the channel pointers in the float* const* form that
// the multichannel process calls take.
struct Signal
{
    Signal (size_t numChannels)
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            data.emplace_back (blockSize);
            for (size_t i = 0; i < blockSize; ++i)
                data.back()[i] = 0.5f * std::sin (0.05f * static_cast<float> (i + c));
        }
        // The pointers are collected only once every channel exists.
        for (auto& channel : data)
            pointers.push_back (channel.data());
    }
    // The returned array stays valid only while this Signal and its vectors are left unchanged.
    float* const* get() { return pointers.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// Checks the counter itself. A zero count in the tests below means something only if one direct
// new/delete pair counts as exactly one allocation and growing an empty vector counts at least
// one.
TEST (NoAllocation, SelfTestCountsAnAllocation)
{
    // A direct operator call, which the compiler may not elide as it may a new-expression.
    EXPECT_EQ (during ([] { ::operator delete (::operator new (16)); }), 1);
    std::vector<float> grown;
    EXPECT_GE (during ([&grown] { grown.resize (64); }), 1);
}

// Every object is built and prepared outside the counted lambda. Only the processing calls and
// setters inside it must make no heap allocation.
TEST (NoAllocation, FiltersDelaysAndOscillator)
{
    quor::Biquad<3> biquad;
    quor::ZVAFilter<1> zva;
    zva.prepare (rate);
    quor::Delay delay (0.5f, 0.01f, 0.3f, 0.5f, 0.5f);
    delay.prepare (rate);
    quor::RingBuffer<float> ring (1024);
    // Harmonic k gets the imaginary part -1/k, and harmonic zero gets nothing.
    quor::BLWavetable table ([] (int, int k) { return quor::Complex<float> (0.0f, k == 0 ? 0.0f : -1.0f / static_cast<float> (k)); },
                             2048, 100, 1000.0f, rate, 1.0f);
    quor::Oscillator oscillator (&table, false, 440.0f, rate);
    quor::EnvelopeFollower<2, 0, 0> rms;
    quor::EnvelopeFollower<0, 0, 0> peak;
    rms.prepare (rate);
    peak.prepare (rate);
    Signal signal (1);
    std::vector<float> out (blockSize);

    EXPECT_EQ (during ([&]
    {
        float* x = signal.get()[0];
        biquad.process (x, out.data(), blockSize);
        biquad.processInPlace (out.data(), blockSize);
        zva.process (x, out.data(), blockSize);
        // A cutoff change between calls falls inside the count, so changing a coefficient at run
        // time must not allocate either.
        zva.setCutoff (1234.0f);
        delay.process (x, out.data(), blockSize);
        delay.processInPlace (out.data(), blockSize);
        // Per-sample calls are mixed with block calls, so that both paths of each object are
        // counted. Among them is the ring read at a fractional position of 3.5.
        for (size_t i = 0; i < blockSize; ++i)
        {
            ring.write (x[i]);
            out[i] = ring.read (3.5f) + zva.processSample (x[i]) + biquad.processSample (x[i]) + delay.processSample (x[i]);
            out[i] += delay.getDelayedSample() + delay.getSampleAt (0.001f);
            out[i] += oscillator.getValue() + table.lookup (0.3f) + rms.processSample (x[i]) + peak.processSample (x[i]);
            oscillator.advance();
        }
    }), 0);
}

TEST (NoAllocation, Dynamics)
{
    // The compressor is built and prepared before counting, and the multiband compressor below is
    // built from it.
    quor::Compressor compressor ({ {}, {} }, true, true, true, true, -20.0f, 4.0f, 6.0f, 0.005f, 0.1f, 0.005f, 0.01f);
    compressor.prepare (rate);
    quor::FilterBankLR bank { 200.0f, 2000.0f };
    bank.prepare (rate);
    quor::MultiBandCompressor multiBand ({ 300.0f, 3000.0f }, compressor);
    multiBand.prepare (rate);
    Signal signal (2);
    // Receives the outputs of bank.processSample for each sample.
    float bands[3] {};

    EXPECT_EQ (during ([&]
    {
        compressor.process (signal.get(), blockSize);
        // A look-ahead change after prepare falls inside the count, so it has to work within the
        // memory that prepare gave.
        compressor.setLookAhead (0.002f);
        multiBand.process (signal.get(), blockSize);
        for (size_t i = 0; i < blockSize; ++i)
            bank.processSample (signal.get()[0][i], bands);
        // A two-sample frame drives the per-frame paths of both compressors.
        float frame[2] { 0.5f, -0.5f };
        compressor.processFrame (frame);
        multiBand.processFrame (frame);
    }), 0);
}

TEST (NoAllocation, DelayEffectsAndReverb)
{
    const std::vector<quor::DelayEffect::Tap> taps { { 1.0f, 0.7f, true }, { 0.5f, 0.4f, false } };
    // One, two and three channels, so that the two-channel stereo path and the general path are
    // both counted.
    quor::DelayEffect mono (1, 1.0f, taps, 0.8f, 0.5f, 0.5f, true);
    quor::DelayEffect stereo (2, 1.0f, taps, 0.8f, 0.5f, 0.5f, true, true);
    quor::DelayEffect three (3, 1.0f, taps, 0.8f, 0.5f, 0.5f, false);
    quor::DuckingDelay ducking (2, 1.0f, taps, 0.8f, 0.5f, 0.5f, true, true, 0.05f, 0.005f);
    quor::ModulatedDelay modulated (2, 0.01f, 0.003f, 0.01f, 0.8f, 0.3f, 0.7f, 0.7f);
    quor::SchroederReverb reverb (2);
    // The three DelayEffect objects are prepared in one loop through an initializer list of their
    // addresses.
    for (auto* fx : { &mono, &stereo, &three })
        fx->prepare (rate);
    ducking.prepare (rate);
    modulated.prepare (rate);
    reverb.prepare (rate);
    Signal one (1), two (2), threeChannels (3);

    EXPECT_EQ (during ([&]
    {
        stereo.setDelayTime (0.3f);
        stereo.setLowpassCutoff (5000.0f);
        stereo.setHighpassCutoff (80.0f);
        mono.process (one.get(), blockSize);
        mono.processChannel (0, one.get()[0], blockSize);
        stereo.process (two.get(), blockSize);
        three.process (threeChannels.get(), blockSize);
        float l = 0.1f, r = -0.1f;
        stereo.processStereo (l, r);
        l = stereo.processSample (0, l);
        ducking.process (two.get(), blockSize);
        // Two look-ahead changes between blocks: each must reuse the memory given at prepare.
        ducking.setLookahead (0.005f);
        ducking.setLookahead (0.004f);
        ducking.process (two.get(), blockSize);
        modulated.process (two.get(), blockSize);
        // The reverb's setters are called between blocks, before its block and sample calls.
        reverb.setReverbTime (2.0f);
        reverb.setDamping (6000.0f);
        reverb.setPreDelay (0.03f);
        reverb.process (two.get(), blockSize);
        r = reverb.processSample (1, r);
    }), 0);
}
} // namespace
