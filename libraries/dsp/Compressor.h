#pragma once

#include "libraries/dsp/Delay.h"
#include "libraries/dsp/ProcessorArray.h"

#include <initializer_list>
#include <vector>

namespace quor
{
// Feed-forward look-ahead compressor with a soft knee (after Giannoulis, Massberg
// and Reiss): the key level of each sample frame (the loudest key channel, or the
// RMS over the key channels) goes to decibels, through the soft-knee gain computer,
// and the gain reduction is smoothed in decibels by a branching attack/release
// one-pole. The resulting gain, with make-up, scales the output channels of the
// look-ahead-delayed frame. Inactive channels are left untouched.
class Compressor
{
public:
    struct ChannelProperties
    {
        bool isKey = true;    // feeds the level detector
        bool isOutput = true; // receives the gain
    };

    static bool isKeyChannel (const ChannelProperties& p) noexcept { return p.isKey; }
    static bool isOutputChannel (const ChannelProperties& p) noexcept { return p.isOutput; }

    // Times in seconds, threshold and knee width in dB. With autoMakeUp the gain
    // lost at a full-scale (0 dB) key level is added back. averageKeyChannels
    // selects the RMS over the key channels instead of the loudest one. Without
    // lookAheadEnabled the signal is not delayed. A disabled compressor still
    // delays (constant latency) but applies no gain.
    Compressor (std::initializer_list<ChannelProperties> channels, bool enabled, bool autoMakeUp, bool lookAheadEnabled,
                bool averageKeyChannels, float threshold, float ratio, float kneeWidth, float attackTime, float releaseTime,
                float lookAhead, float maxLookAhead);

    void prepare (float newSampleRate);
    void setLookAhead (float seconds);    // within 0..maxLookAhead
    void setMaxLookAhead (float seconds); // reallocates and clears the look-ahead memory
    void setAttackTime (float seconds);
    void setReleaseTime (float seconds);
    void setThreshold (float decibels);
    void setRatio (float newRatio); // 1 or more
    void setKneeWidth (float decibels);
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    void setChannelActive (size_t channel, bool isActive);
    void updateChannelCounts();

    size_t getNumChannels() const noexcept { return channelProperties.size(); }

    // One sample of every channel, in place.
    void processFrame (float* frame) noexcept;
    // channelData holds getNumChannels() channels of count samples each.
    void process (float* const* channelData, size_t count) noexcept;

    // Static curve: output level in dB for an input level in dB.
    float computeGain (float inputDecibels) const noexcept;
    float getGainReductionDecibels() const noexcept { return smoothedReduction; }

    float lookAhead;
    float maxLookAhead;
    float sampleRate = 44100.0f;
    std::vector<ChannelProperties> channelProperties;
    std::vector<bool> activeChannels;
    size_t firstFlagCount = 0;
    size_t secondFlagCount = 0;

private:
    void updateLookAheadBuffers();
    void updateCoefficients() noexcept;
    float makeUpDecibels() const noexcept;

    ProcessorArray<Delay> lookAheadDelays;
    bool enabled, autoMakeUp, lookAheadEnabled, averageKeyChannels;
    float threshold, ratio, kneeWidth, attackTime, releaseTime;
    float attackFactor = 0.0f, releaseFactor = 0.0f;
    float smoothedReduction = 0.0f;
    std::vector<float> frameScratch; // one frame, for process
};
} // namespace quor
