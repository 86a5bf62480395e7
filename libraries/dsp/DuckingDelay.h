#pragma once

#include "libraries/dsp/DelayEffect.h"
#include "libraries/dsp/EnvelopeFollower.h"

namespace quor
{
// A delay whose echoes duck under the input. The input level is the larger of an
// RMS follower (sustained level) and a peak follower (transients), taken per
// follower over the channels it watches (channel c is watched by follower
// c mod followerCount) and maximised over the followers. While that level is at
// or above the threshold, and for 100 ms after it falls below, the echoes' target
// gain is 1 - depth, otherwise 1; the gain in use moves to its target with the
// envelope attack (down) and release (up) times. The dry signal and the signal fed
// to the delay are delayed by the look-ahead, so the ducking starts just before
// a loud onset is heard. Ducking runs in this class's process; the inherited
// per-sample calls process the plain delay.
class DuckingDelay : public DelayEffect
{
public:
    DuckingDelay (size_t numChannels, float maxDelayTime, std::vector<Tap> taps, float dryMix, float wetMix, float feedbackGain,
                  bool filtersEnabled, bool pingPong = false, float delaySmoothingTime = 0.05f, float lookahead = 0.005f,
                  float threshold = 0.1f, float depth = 0.8f);

    void prepare (float newSampleRate) override;

    void setNumChannels (size_t count);
    void setNumChannels (size_t count, size_t followerCount);

    void setEnvelopeAttackTime (float seconds);
    void setEnvelopeReleaseTime (float seconds);
    void setPeakReleaseTime (float seconds);
    // Never allocates: the same value changes nothing, and a new one takes effect at
    // once up to the length of the memory that prepare gave (a power of two no
    // shorter than the look-ahead then), fully at the next prepare.
    void setLookahead (float seconds);
    void setThreshold (float linearLevel) { threshold = linearLevel; }
    void setDepth (float amount); // 0 (no ducking) .. 1 (echoes silenced)

    // Processes count samples of every channel in place with ducking.
    void process (float* const* channelData, size_t count);

    float getDuckGain() const noexcept { return duckGain; }

private:
    void allocateLookahead();
    float delayByLookahead (size_t channel, float x) noexcept;
    void updateDuckGain (float level) noexcept;

    float duckGain = 1.0f;       // the echoes' gain in use
    float targetDuckGain = 1.0f; // where duckGain is heading
    int holdCounter = 0;         // samples of hold left after the level fell below the threshold
    int holdLength = 4410;       // the 100 ms hold, in samples
    float lookahead;
    ProcessorArray<RingBuffer<float>> lookaheadBuffers;
    ProcessorArray<EnvelopeFollower<EnvelopeDetector::Rms, 0, 0>> envelopeFollowers;
    ProcessorArray<EnvelopeFollower<EnvelopeDetector::Peak, 0, 0>> peakFollowers;
    float threshold;
    float depth;
    std::vector<float> followerInput; // one value per follower, for process
    size_t lookaheadSamples = 0;      // the look-ahead in samples, within the buffers' length
};
} // namespace quor
