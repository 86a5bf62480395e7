#pragma once

#include "engine/Envelope.h"
#include "engine/SynthSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace quor
{
class Synthesiser;

// A voice that knows its synthesiser, whether its note has started, the pitch
// bend and the mod wheel.
class SynthVoice : public juce::SynthesiserVoice
{
public:
    explicit SynthVoice (Synthesiser& ownerSynth) : owner (ownerSynth) {}

    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;

    virtual void setSampleRate (float) {}
    virtual void startNoteWithTuning (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound) = 0;

    virtual float getPitchBendRatio() const noexcept { return pitchBendRatio; }
    virtual float getModWheel() const noexcept { return modWheel; }
    // Cents of a full pitch-wheel movement either way.
    virtual float getPitchBendRange() const noexcept { return 1200.0f; }

    // Renders this voice, and may render some of the voices that follow it in
    // the synthesiser's list with it; returns how many voices it rendered.
    virtual int renderNextBlockWith (juce::SynthesiserVoice* const* following, int numFollowing,
                                     juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
    {
        juce::ignoreUnused (following, numFollowing);
        renderNextBlock (buffer, startSample, numSamples);
        return 1;
    }

    bool isStarted() const noexcept { return started; }

protected:
    Synthesiser& owner;
    bool started = false;
    float pitchBendRatio = 1.0f;
    float modWheel = 0.0f;
};
} // namespace quor

// The sine of one cycle in 1024 steps, Q24 fixed point, shared by all voices.
struct FmSineTable
{
    struct Entry
    {
        int32_t delta; // step to the next value
        int32_t value;
    };

    static constexpr int size = 1024;

    // Built once, by the first voice, on the message thread.
    static void build();
    static const std::array<Entry, size>& entries() noexcept { return table; }

    // Sine of a 24-bit cycle position (the low 24 bits of phase), interpolated over 14 bits.
    static float lookup (uint32_t phase) noexcept
    {
        const auto& entry = table[(phase >> 14) & (size - 1)];
        const auto fraction = (int32_t) (phase & 0x3FFF);
        // |delta| < 2^17 and fraction < 2^14: the product fits in 32 bits.
        return (float) (entry.value + ((entry.delta * fraction) >> 14)) * (1.0f / 16777216.0f);
    }

private:
    static inline std::array<Entry, size> table {};
    static inline bool built = false;
};

// One voice's operator-6 feedback chain for a chunk, run beside other voices' chains.
struct FmFeedbackLane
{
    const uint32_t* phase;
    const float* scaledEnvelope; // envelope / 2^24
    float velocityFactor, gain, feedback, last;
    float* out;
};

// The six-operator FM voice.
class MSynthVoice : public quor::SynthVoice
{
public:
    static constexpr int numOperators = VoiceParameters::numOperators;

    explicit MSynthVoice (quor::Synthesiser& ownerSynth);

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNoteWithTuning (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound) override;
    // Releases every envelope; the voice frees itself once they are all idle.
    void stopNote (float velocity, bool allowTailOff) override;

    using SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    void setSampleRate (float rate) override;

    // Silence at once, without release: the voice forgets its note.
    void hardReset();

    // Restarts the random source of noise and drift (seeded randomly at construction).
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    struct Glide
    {
        float glideCurrent = 1.0f; // Hz
        float glideTarget = 1.0f;  // Hz
        int glideStepsLeft = 0;
        float glideFactor = 0.0f;
        int glideSteps = 0;
    };

    struct Drift
    {
        float driftCurrent = 1.0f;
        float driftTarget = 1.0f;
        float driftStep = 0.0f;
        int driftStepsLeft = 0;
    };

    const quor::Envelope& getEnvelope (int index) const noexcept { return envelopes[(size_t) index]; }
    const Glide& getGlide (int index) const noexcept { return glides[(size_t) index]; }
    const Drift& getDrift (int index) const noexcept { return drifts[(size_t) index]; }
    uint32_t getPhase (int index) const noexcept { return phases[(size_t) index]; }
    float getVelocityFactor (int index) const noexcept { return velocityFactors[(size_t) index]; }
    float getNoteGain() const noexcept { return noteGain; }

    // Renders this voice and the MSynthVoices among the following ones together
    // (results as if each rendered alone); returns how many it rendered.
    int renderNextBlockWith (juce::SynthesiserVoice* const* following, int numFollowing,
                             juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    static constexpr int chunkSize = 128;
    static constexpr int maxGroupSize = 16;

private:
    // What stays the same for a whole render call.
    struct BlockSettings
    {
        double rate = 44100.0;
        float drift = 0.0f;
        float feedback = 0.0f; // fourth power
        float outputGain = 0.0f;
        float bend = 1.0f;
        std::array<float, numOperators> fineFactor {};
        std::array<uint32_t, numOperators> steadyIncrement {};
        // modulation[s][d]: fourth power of the amount by which operator s+1 modulates d+1.
        std::array<std::array<float, numOperators>, numOperators> modulation {};
    };

    // Operator 6 of the current chunk, handed from its own stage to the lower operators.
    struct ChunkState
    {
        alignas (16) float envelope[chunkSize];
        alignas (16) float operatorSix[chunkSize];
        alignas (16) uint32_t phase[chunkSize];
        bool operatorSixSounds = false;
    };

    static void renderVoices (MSynthVoice* const* voices, int count, juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void prepareBlock() noexcept;
    // Envelope, phases and output of operator 6 for the chunk; true when its
    // feedback chain is left to run beside the other voices' into lane.
    bool renderOperatorSix (int numSamples, FmFeedbackLane& lane) noexcept;
    void renderLowerOperators (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void freeIfIdle() noexcept;
    // Fills phaseOut with operator k's unmodulated phase at each sample and
    // advances its drift, glide and phase over the chunk.
    void advancePhases (size_t k, uint32_t* phaseOut, int numSamples) noexcept;

    // Whether operator k can contribute anything this chunk: its envelope sounds,
    // its gain and velocity factor are not 0 and its shape is known; else its output is 0.
    bool operatorSounds (size_t k, bool envelopeSounds) const noexcept;
    void renderNoise (const float* envelope, float velocityFactor, float gain, float* out, int numSamples) noexcept;

    float nextRandom() noexcept;
    float randomDetune (float drift) noexcept;
    void stepDrift (Drift& drift, float amount, double rate) noexcept;
    static float stepGlide (Glide& glide) noexcept;

    std::array<quor::Envelope, numOperators> envelopes {};
    std::array<uint32_t, numOperators> phases {};
    std::array<Glide, numOperators> glides {};
    float noteGain = 0.0f;
    std::array<float, numOperators> velocityFactors {};
    float lastOp6Output = 0.0f;
    juce::Random random;
    std::array<Drift, numOperators> drifts {};

    // The sound of the current note; kept alive by the base's sound reference.
    const MSynthSound* sound = nullptr;
    BlockSettings settings;
    ChunkState chunk;
};
