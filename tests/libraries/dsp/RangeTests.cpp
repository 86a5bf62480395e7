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
#include "libraries/dsp/SchroederElements.h"
#include "libraries/dsp/SchroederReverb.h"
#include "libraries/dsp/ZVAFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

// What the library does with values outside the ranges it works in: sample
// rates that are none, and times beyond the memory they are read from.

namespace
{
using Tap = quor::DelayEffect::Tap;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// One of the library's processors as the tests drive it: its preparation and
// one sample through it.
struct Subject
{
    std::function<void (float)> prepare;
    std::function<float (float)> process;
};

// Channel 0 of a multichannel process of one sample, with x on every channel.
template <typename P>
float firstOfFrame (P& p, float x, size_t channels)
{
    std::vector<float> frame (channels, x);
    std::vector<float*> pointers;
    for (auto& sample : frame)
        pointers.push_back (&sample);
    p.process (pointers.data(), 1);
    return frame[0];
}

struct SubjectCase
{
    const char* name;
    std::function<Subject()> make;
};

const SubjectCase subjects[] {
    { "Delay", [] { auto d = std::make_shared<quor::Delay> (0.1f, 0.01f, 0.5f, 0.5f, 0.5f);
                    return Subject { [d] (float r) { d->prepare (r); }, [d] (float x) { return d->processSample (x); } }; } },
    { "CombFilterWithLPF", [] { auto c = std::make_shared<quor::CombFilterWithLPF> (0.01f, 0.7f, 3000.0f);
                                return Subject { [c] (float r) { c->prepare (r); }, [c] (float x) { return c->processSample (x); } }; } },
    { "DelayingAPF", [] { auto a = std::make_shared<quor::DelayingAPF> (0.005f, 0.7f);
                          return Subject { [a] (float r) { a->prepare (r); }, [a] (float x) { return a->processSample (x); } }; } },
    { "ZVAFilter", [] { auto f = std::make_shared<quor::ZVAFilter<1>>();
                        f->setCutoff (500.0f);
                        return Subject { [f] (float r) { f->prepare (r); }, [f] (float x) { return f->processSample (x); } }; } },
    { "DelayEffect", [] { auto fx = std::make_shared<quor::DelayEffect> (2, 0.1f, std::vector<Tap> { Tap {} }, 0.5f, 0.5f, 0.5f, true, true);
                          fx->setDelayTime (0.01f);
                          return Subject { [fx] (float r) { fx->prepare (r); }, [fx] (float x) { return firstOfFrame (*fx, x, 2); } }; } },
    { "DuckingDelay", [] { auto fx = std::make_shared<quor::DuckingDelay> (2, 0.1f, std::vector<Tap> { Tap {} }, 0.5f, 0.5f, 0.5f, true, true);
                           fx->setDelayTime (0.01f);
                           return Subject { [fx] (float r) { fx->prepare (r); }, [fx] (float x) { return firstOfFrame (*fx, x, 2); } }; } },
    { "ModulatedDelay", [] { auto fx = std::make_shared<quor::ModulatedDelay> (1, 0.01f, 0.003f, 0.01f, 2.0f, 0.3f, 0.5f, 0.5f);
                             return Subject { [fx] (float r) { fx->prepare (r); }, [fx] (float x) { return firstOfFrame (*fx, x, 1); } }; } },
    { "SchroederReverb", [] { auto reverb = std::make_shared<quor::SchroederReverb> (1);
                              return Subject { [reverb] (float r) { reverb->prepare (r); },
                                               [reverb] (float x) { return reverb->processSample (0, x); } }; } },
    { "EnvelopeFollower (RMS)", [] { auto f = std::make_shared<quor::EnvelopeFollower<2, 0, 0>>();
                                     return Subject { [f] (float r) { f->prepare (r); }, [f] (float x) { return f->processSample (x); } }; } },
    { "EnvelopeFollower (peak)", [] { auto f = std::make_shared<quor::EnvelopeFollower<0, 0, 0>>();
                                      return Subject { [f] (float r) { f->prepare (r); }, [f] (float x) { return f->processSample (x); } }; } },
    { "Compressor", [] { auto c = std::make_shared<quor::Compressor> (std::initializer_list<quor::Compressor::ChannelProperties> { {} }, true,
                                                                        true, true, false, -30.0f, 4.0f, 6.0f, 0.001f, 0.05f, 0.002f, 0.005f);
                         return Subject { [c] (float r) { c->prepare (r); }, [c] (float x) { c->processFrame (&x); return x; } }; } },
    { "MultiBandCompressor", [] {
          const quor::Compressor prototype ({ {} }, true, true, true, false, -30.0f, 4.0f, 6.0f, 0.001f, 0.05f, 0.002f, 0.005f);
          auto m = std::make_shared<quor::MultiBandCompressor> (std::initializer_list<float> { 300.0f, 3000.0f }, prototype);
          return Subject { [m] (float r) { m->prepare (r); }, [m] (float x) { m->processFrame (&x); return x; } }; } },
    { "FilterBankLR", [] { auto bank = std::make_shared<quor::FilterBankLR> (std::initializer_list<float> { 300.0f, 3000.0f });
                           return Subject { [bank] (float r) { bank->prepare (r); },
                                            [bank] (float x) { float bands[3]; bank->processSample (x, bands); return bands[0] - bands[2]; } }; } },
    { "Oscillator", [] {
          auto* table = new quor::BLWavetable ([] (int, int k) { return quor::Complex<float> (0.0f, k == 0 ? 0.0f : -1.0f / static_cast<float> (k)); },
                                               256, 20, 1000.0f, 48000.0f, 1.0f);
          auto osc = std::make_shared<quor::Oscillator> (table, true, 220.0f, 48000.0f);
          return Subject { [osc] (float r) { osc->setSampleRate (r); }, [osc] (float x) { osc->advance(); return x * osc->getValue(); } }; } },
};

// A processor prepared at 48 kHz processing noise, prepared with badRate
// after `before` samples (before 0: ahead of the good preparation), then
// processing on.
std::vector<float> run (const SubjectCase& c, std::optional<float> badRate, size_t before)
{
    auto subject = c.make();
    if (badRate && before == 0)
        subject.prepare (*badRate);
    subject.prepare (48000.0f);

    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
    std::vector<float> out;
    for (size_t n = 0; n < 6000; ++n)
    {
        if (badRate && before > 0 && n == before)
            subject.prepare (*badRate);
        out.push_back (subject.process (noise (random)));
    }
    return out;
}
// The index of the first sample in which two outputs differ, or -1.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t n = 0; n < std::min (a.size(), b.size()); ++n)
        if (a[n] != b[n])
            return static_cast<long> (n);
    return a.size() == b.size() ? -1 : static_cast<long> (std::min (a.size(), b.size()));
}
} // namespace

// A rate of 0, below 0 or NaN leaves a processor as it was: its output goes on
// as if the call had not been made, before or after the good preparation.
TEST (LibraryPreparation, ARateThatIsNoneLeavesTheProcessorAsItWas)
{
    for (const auto& c : subjects)
    {
        const auto expected = run (c, std::nullopt, 0);
        bool finite = true;
        for (const float y : expected)
            finite = finite && std::isfinite (y);
        ASSERT_TRUE (finite) << c.name;

        for (const float badRate : { 0.0f, -48000.0f, notANumber })
            for (const size_t before : { size_t { 0 }, size_t { 3000 } })
                EXPECT_EQ (firstDifference (run (c, badRate, before), expected), -1)
                    << c.name << " prepared with " << badRate << (before == 0 ? " before its good preparation" : " while it runs");
    }
}

namespace
{
// How many samples after an impulse it comes out of a processor set to a time.
struct Clamped
{
    const char* name;
    std::function<long (float seconds)> impulseDelay;
};

long firstNonZero (const std::function<float (float)>& process, long length)
{
    for (long n = 0; n < length; ++n)
        if (process (n == 0 ? 1.0f : 0.0f) != 0.0f)
            return n;
    return -1;
}

constexpr float exactRate = 1024.0f;  // 1 / 1024 s and its multiples are exact floats

// A pure echo of one tap, at most 0.5 s (512 samples) back; times are taken at once.
const Clamped delayTime { "delay effect's delay time, 0 to 0.5 s", [] (float seconds) {
    auto fx = std::make_shared<quor::DelayEffect> (1, 0.5f, std::vector<Tap> { Tap { 1.0f, 1.0f, false } }, 0.0f, 1.0f, 0.0f, false, false, 0.0f);
    fx->prepare (exactRate);
    fx->setDelayTime (seconds);
    return firstNonZero ([fx] (float x) { return fx->processSample (0, x); }, 4096);
} };

// A disabled compressor with look-ahead on delays by the look-ahead, at most 20 samples.
const Clamped lookAhead { "compressor's look-ahead, 0 to 20/1024 s", [] (float seconds) {
    auto c = std::make_shared<quor::Compressor> (std::initializer_list<quor::Compressor::ChannelProperties> { {} }, false, false, true,
                                                  false, -20.0f, 4.0f, 0.0f, 0.001f, 0.05f, 10.0f / exactRate, 20.0f / exactRate);
    c->prepare (exactRate);
    c->setLookAhead (seconds);
    return firstNonZero ([c] (float x) { c->processFrame (&x); return x; }, 4096);
} };

// The dry signal of a ducking delay delayed by its look-ahead, at most the 8
// samples of memory that preparing for 5 ms at 1 kHz gave.
const Clamped duckingLookahead { "ducking delay's look-ahead, 0 to its memory's 8 samples", [] (float seconds) {
    auto fx = std::make_shared<quor::DuckingDelay> (1, 1.0f, std::vector<Tap> {}, 1.0f, 0.0f, 0.0f, false, false, 0.0f, 0.005f);
    fx->prepare (1000.0f);
    fx->setLookahead (seconds);
    return firstNonZero ([fx] (float x) { return firstOfFrame (*fx, x, 1); }, 4096);
} };

// The Schroeder reverb's response moves by its pre-delay, at most 0.25 s.
const Clamped preDelay { "Schroeder pre-delay, 0 to 0.25 s", [] (float seconds) {
    const auto firstSound = [] (float p) {
        auto reverb = std::make_shared<quor::SchroederReverb> (1);
        reverb->setPreDelay (p);
        reverb->prepare (10000.0f);
        return firstNonZero ([reverb] (float x) { return reverb->processSample (0, x); }, 10000);
    };
    return firstSound (seconds) - firstSound (0.0f);
} };

struct ClampCase
{
    const Clamped& setting;
    float seconds;
    long samples;
};
} // namespace

// Each time stops at the edge of its range, where the memory behind it ends; a
// value past the edge gives the edge, NaN (and for the look-aheads any value
// that is no time) leaves the time as it was.
TEST (LibraryRanges, TimesBeyondTheirRangeStopAtItsEdge)
{
    const ClampCase cases[] {
        { delayTime, 0.25f, 256 }, { delayTime, 0.5f, 512 }, { delayTime, 0.5f + 1.0f / exactRate, 512 }, { delayTime, 0.75f, 512 },
        { delayTime, 1.0e30f, 512 }, { delayTime, infinity, 512 }, { delayTime, 0.0f, 1 }, { delayTime, -0.25f, 1 },
        { delayTime, notANumber, 512 },  // the channels' default delay, 0.5 s

        { lookAhead, 0.0f, 0 }, { lookAhead, 20.0f / exactRate, 20 }, { lookAhead, 21.0f / exactRate, 20 }, { lookAhead, 1.0f, 20 },
        { lookAhead, 1.0e30f, 20 }, { lookAhead, infinity, 10 }, { lookAhead, -0.01f, 10 }, { lookAhead, notANumber, 10 },

        { duckingLookahead, 0.003f, 3 }, { duckingLookahead, 0.008f, 8 }, { duckingLookahead, 0.009f, 8 },
        { duckingLookahead, 1.0e30f, 8 }, { duckingLookahead, infinity, 5 }, { duckingLookahead, -0.001f, 5 }, { duckingLookahead, notANumber, 5 },

        { preDelay, 0.1f, 1000 }, { preDelay, 0.25f, 2500 }, { preDelay, 0.3f, 2500 }, { preDelay, 1.0e30f, 2500 },
        { preDelay, infinity, 2500 }, { preDelay, -1.0f, 0 }, { preDelay, notANumber, 200 },  // the default, 20 ms
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.setting.impulseDelay (c.seconds), c.samples) << c.setting.name << ", set to " << c.seconds << " s";
}
