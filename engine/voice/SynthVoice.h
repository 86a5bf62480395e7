#pragma once

#include "engine/synth/Envelope.h"
#include "engine/synth/SynthSizes.h"
#include "engine/synth/SynthSound.h"
#include "engine/voice/FmChunk.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace quor
{
// A voice that knows whether its note has started, whether a new note continues
// it legato, the pitch bend and the mod wheel.
class SynthVoice : public juce::SynthesiserVoice
{
public:
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;

    virtual void setSampleRate (float) {}
    virtual void startNoteWithTuning (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound) = 0;

    virtual float getPitchBendRatio() const noexcept { return pitchBendRatio; }
    virtual float getModWheel() const noexcept { return modWheel; }
    // Cents of a full pitch-wheel movement either way.
    virtual float getPitchBendRange() const noexcept { return 1200.0f; }

    bool isStarted() const noexcept { return started; }

    // Set by the synthesiser: whether a note started while this one sounds
    // carries it on (mono legato) rather than starting afresh.
    void setLegato (bool shouldBeLegato) noexcept { legato = shouldBeLegato; }

protected:
    bool started = false;
    bool legato = false;
    float pitchBendRatio = 1.0f;
    float modWheel = 0.0f;
};
} // namespace quor

// The six-operator FM voice.
class MSynthVoice : public quor::SynthVoice
{
public:
    static constexpr int numOperators = VoiceParameters::numOperators;

    MSynthVoice();

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNoteWithTuning (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound) override;
    // Releases every envelope; the voice frees itself once they are all idle.
    void stopNote (float velocity, bool allowTailOff) override;

    using SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    // The envelopes' rate; a rate that is no rate is ignored.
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

    // Renders a group of voices together (the synthesiser's runs of FM voices),
    // results as if each rendered alone.
    static constexpr int maxGroupSize = SynthSizes::numVoices;
    static void renderVoices (MSynthVoice* const* voices, int count, juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    static constexpr int chunkSize = quor::fm::chunkSize;

private:
    // What stays the same for a whole render call.
    struct BlockSettings
    {
        double rate = 44100.0;
        float drift = 0.0f;
        // What operator 6's previous output is multiplied by to modulate its
        // phase: the feedback parameter to the fourth power.
        float feedbackDepth = 0.0f;
        float outputGain = 0.0f; // note gain x voice output scale x master, linear
        float bend = 1.0f;
        std::array<float, numOperators> fineFactor {};
        std::array<uint32_t, numOperators> steadyIncrement {};
        // modulationDepth[s][d]: what operator s+1's output is multiplied by to
        // modulate operator d+1's phase: the matrix amount to the fourth power.
        std::array<std::array<float, numOperators>, numOperators> modulationDepth {};
    };

    // Operator 6 of the current chunk, handed from its own stage to the lower
    // operators (whole arrays, as its feedback lane needs).
    struct ChunkState
    {
        alignas (16) float envelope[chunkSize] {};
        alignas (16) float operatorSix[chunkSize] {};
        alignas (16) uint32_t phase[chunkSize] {};
        bool operatorSixSounds = false;
    };

    // The loops are the chunk loops of one instruction-set build (quor::fm::FmChunkLoops).
    template <typename Loops>
    static void renderGroup (MSynthVoice* const* voices, int count, juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void prepareBlock() noexcept;
    // Envelope, phases and output of operator 6 for the chunk; true when its
    // feedback chain is left to run beside the other voices' into lane.
    template <typename Loops>
    bool renderOperatorSix (int numSamples, quor::fm::FeedbackLane& lane) noexcept;
    template <typename Loops>
    void renderLowerOperators (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    // Operator k (below 6) into out, modulated by the higher operators'
    // outputs that sound, out x level added to sum; false where it is silent.
    template <typename Loops>
    bool renderOperator (size_t k, const bool* sounding, const float* const* outputs, float* out, float* sum, int numSamples) noexcept;
    void freeIfIdle() noexcept;
    // Fills phaseOut with operator k's unmodulated phase at each sample and
    // advances its drift, glide and phase over the chunk.
    template <typename Loops>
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
