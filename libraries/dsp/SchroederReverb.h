#pragma once

#include "libraries/dsp/ProcessorArray.h"
#include "libraries/dsp/ValueChecks.h"
#include "libraries/dsp/RingBuffer.h"
#include "libraries/dsp/SchroederElements.h"

#include <array>
#include <cmath>
#include <vector>

namespace quor
{
// Schroeder-Moorer reverberator for one channel, wet output only: input filter,
// pre-delay (first memory), early reflections from six taps of a line fed with
// the pre-delayed signal (second memory), and the late part, four parallel
// low-passed combs (29.7, 37.1, 41.1, 43.7 ms, averaged) into two all-passes in
// series (5 ms and 1.7 ms, g = 0.7). Output = 0.25 x early + late.
template <typename InputFilter, typename Comb, typename AllPass>
class SchroederReverbEngine
{
public:
    static constexpr float defaultDamping = 8000.0f;

    SchroederReverbEngine()
    {
        for (const float d : { 0.0297f, 0.0371f, 0.0411f, 0.0437f })
            combs.emplace_back (d, 0.0f, defaultDamping);
        for (const float d : { 0.005f, 0.0017f })
            allpasses.emplace_back (d, 0.7f);
    }

    void prepare (float newSampleRate)
    {
        if (! isPositiveFinite (newSampleRate))
            return;

        sampleRate = newSampleRate;
        for (auto& comb : combs)
            comb.prepare (sampleRate);
        for (auto& allpass : allpasses)
            allpass.prepare (sampleRate);
        earlyMemory.resize (delaySlotsRoundedUp (sampleRate, maxEarlyTime, 1));
        preDelayMemory.resize (delaySlotsRoundedUp (sampleRate, maxPreDelay, 1));
    }

    // Loop gain 10^(-3 d / T60) for a comb of loop delay d; a negative or NaN time is ignored.
    void setReverbTime (float seconds)
    {
        if (! (seconds >= 0.0f))
            return;
        for (auto& comb : combs)
        {
            comb.setFeedback (std::pow (10.0f, -3.0f * comb.delayTime / seconds));
            comb.reverbTime = seconds;
        }
    }

    void setPreDelay (float seconds)
    {
        if (std::isnan (seconds))
            return;
        preDelay = std::clamp (seconds, 0.0f, maxPreDelay);
    }

    void setDamping (float hertz)
    {
        for (auto& comb : combs)
            comb.dampingFilter.setCutoff (hertz);
    }

    float processSample (float x) noexcept
    {
        const float filtered = inputFilter.processSample (x);

        float delayed = filtered;
        const float preDelaySamples = preDelay * sampleRate;
        if (preDelaySamples >= 1.0f)
        {
            delayed = preDelayMemory.read (preDelaySamples);
            preDelayMemory.write (filtered);
        }

        float early = 0.0f;
        for (size_t i = 0; i < earlyTapTimes.size(); ++i)
            early += earlyTapGains[i] * earlyMemory.read (earlyTapTimes[i] * sampleRate);
        earlyMemory.write (delayed);

        float late = 0.0f;
        for (auto& comb : combs)
            late += comb.processSample (delayed);
        if (! combs.empty())
            late /= static_cast<float> (combs.size());
        for (auto& allpass : allpasses)
            late = allpass.processSample (late);

        return 0.25f * early + late;
    }

    RingBuffer<float> preDelayMemory;
    RingBuffer<float> earlyMemory;
    InputFilter inputFilter;
    std::vector<Comb> combs;
    std::vector<AllPass> allpasses;
    float maxPreDelay = 0.25f;
    float preDelay = 0.02f;
    float maxEarlyTime = 0.05f;
    float sampleRate = 44100.0f;

private:
    // Moorer's first early reflections (seconds, gain).
    static constexpr std::array<float, 6> earlyTapTimes { 0.0043f, 0.0215f, 0.0225f, 0.0268f, 0.0270f, 0.0298f };
    static constexpr std::array<float, 6> earlyTapGains { 0.841f, 0.504f, 0.491f, 0.379f, 0.380f, 0.346f };
};

using SchroederEngine = SchroederReverbEngine<SREEmptyFilter, CombFilterWithLPF, DelayingAPF>;

// One Schroeder engine per channel, all with the same settings; wet output only.
class SchroederReverb
{
public:
    static constexpr float defaultReverbTime = 1.5f;

    explicit SchroederReverb (size_t numChannels = 2);

    void setNumChannels (size_t count); // new engines take the settings; prepare before processing
    size_t getNumChannels() const noexcept { return engines.size(); }

    void prepare (float sampleRate);
    void setReverbTime (float seconds);
    void setPreDelay (float seconds);
    void setDamping (float hertz);

    SchroederEngine& getEngine (size_t channel) noexcept { return engines[channel]; }

    float processSample (size_t channel, float x) noexcept;
    void process (float* const* channelData, size_t count) noexcept;

private:
    ProcessorArray<SchroederEngine> engines;
    float reverbTime = defaultReverbTime;
    float preDelay = 0.02f;
    float damping = SchroederEngine::defaultDamping;
};
} // namespace quor
