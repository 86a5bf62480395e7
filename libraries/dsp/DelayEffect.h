#pragma once

#include "libraries/dsp/ProcessorArray.h"
#include "libraries/dsp/RingBuffer.h"
#include "libraries/dsp/ZVAFilter.h"

#include <cstddef>
#include <vector>

namespace quor
{
// Multichannel multi-tap feedback delay with optional ping-pong cross-feedback,
// low-pass and high-pass filters in the feedback path, and multiplicative ramps
// of the delay time.
class DelayEffect
{
public:
    struct Tap
    {
        float timeFactor = 1.0f; // fraction of the channel's current delay
        float gain = 1.0f;
        bool feedsBack = true;
    };

    struct Channel
    {
        float currentDelay = 0.5f;
        float targetDelay = 0.5f;
        int stepsLeft = 0;
        float stepFactor = 0.0f;
        int smoothingSteps = 0;
        RingBuffer<float> buffer;
        std::vector<ZVAFilter<1>> filters;
    };

    DelayEffect (size_t numChannels, float maxDelayTime, std::vector<Tap> taps, float dryMix, float wetMix, float feedbackGain,
                 bool filtersEnabled, bool pingPong = false, float delaySmoothingTime = 0.05f);
    virtual ~DelayEffect() = default;

    virtual size_t getNumChannels() const;
    virtual void prepare (float newSampleRate);
    virtual void processStereo (float& left, float& right);
    virtual float processSample (size_t channel, float x);

    void setNumChannels (size_t count);
    void processChannel (size_t channel, float* data, size_t count);
    void process (float* const* channelData, size_t count);

    void setDelaySmoothingTime (float seconds);
    void setLowpassCutoff (float hertz);
    void setHighpassCutoff (float hertz);

    // Moves every channel to the new delay (clamped to 0..maxDelayTime) in
    // smoothingSteps multiplicative steps; a delay of 0, a ramp length of 0 or a
    // current delay of 0 jumps at once. NaN is ignored.
    void setDelayTime (float seconds);

    void addTap (const Tap& tap) { taps.push_back (tap); }
    void setTap (size_t index, const Tap& tap);
    void removeTap (size_t index);
    void clearTaps() { taps.clear(); }
    const std::vector<Tap>& getTaps() const noexcept { return taps; }

    void setDryMix (float gain) { dryMix = gain; }
    void setWetMix (float gain) { wetMix = gain; }
    void setFeedbackGain (float gain) { feedbackGain = gain; }
    void setPingPong (bool shouldPingPong) { pingPong = shouldPingPong; }
    Channel& getChannel (size_t index) { return channels[index]; }

protected:
    virtual void initializeFilters();

    // The two halves of a per-sample step: the taps of one channel, and the write.
    void evaluateTaps (Channel& channel, float& feedback, float& wet);
    // As processSample and processStereo, with the summed taps scaled by wetGain first.
    float processChannelSample (size_t channel, float x, float wetGain);
    void processStereoPair (float& left, float& right, float wetGain);

    ProcessorArray<Channel> channels;
    bool pingPong;
    float delaySmoothingTime;
    std::vector<Tap> taps;
    float sampleRate = 44100.0f;
    float maxDelayTime;
    float dryMix;
    float wetMix;
    float feedbackGain;
    bool filtersEnabled;

private:
    int stepsFor (float seconds) const;
    void endRamps();
};
} // namespace quor
