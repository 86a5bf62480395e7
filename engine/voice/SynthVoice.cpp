/*
 * Handles pitch wheel and mod wheel for the shared voice, and starts and renders the six-operator
 * FM voice with drift, glide and legato. renderVoices picks a loop build, and renderGroup calls
 * prepareBlock once per active voice to fill settings. For each chunk it then renders every
 * voice's operator 6 and runs the collected sine-feedback lanes together. Only after that does it
 * render operators 5 down to 1, each modulated by the sounding operators above it, and add their
 * levels into the buffer. The chunk member carries operator 6's arrays between those stages, so
 * that order is required.
 */
#include "engine/voice/SynthVoice.h"

#include "engine/synth/SampleRate.h"

#include "engine/voice/FmChunkLoops.h"
#include "engine/voice/FmKernels.h"
#include "engine/voice/FmSineTable.h"
#include "engine/voice/WaveShape.h"

#include <algorithm>
#include <cmath>

namespace quor
{
void SynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition)
{
    pitchWheelMoved (currentPitchWheelPosition);
    startNoteWithTuning (midiNoteNumber, velocity, sound);
    // Set only after startNoteWithTuning, so its legato check sees whether an earlier note had
    // started; a first note always starts fresh.
    started = true;
}

void SynthVoice::pitchWheelMoved (int newPitchWheelValue)
{
    const int offset = newPitchWheelValue - 8192;
    // Up and down are scaled separately so both extremes reach exactly ±1: 16383 gives 8191 / 8191
    // = 1, a ratio of 2 at the default 1200-cent range; 0 gives -1, a ratio of 0.5.
    const float position = newPitchWheelValue > 8192 ? (float) offset / 8191.0f : (float) offset / 8192.0f;
    pitchBendRatio = std::pow (2.0f, getPitchBendRange() * position / 1200.0f);
}

void SynthVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    // Only controller 1 is read; 127 maps to 1.
    if (controllerNumber == 1)
        modWheel = (float) newControllerValue / 127.0f;
}
} // namespace quor

using namespace quor::fm;

namespace
{
float fourthPower (float x) noexcept { return x * x * x * x; }

// The operators' level-weighted sum to the voice's output, linear.
constexpr float voiceOutputScale = 0.2f;

// The phase step of a frequency, F x 2^24 / rate truncated; none at a rate that
// is no rate (a voice's rate is 0 until the synthesiser's first good one).
uint32_t phaseStep (float frequency, double rate) noexcept
{
    // Returning 0 holds every phase still until a usable rate arrives.
    if (! quor::isUsableSampleRate (rate))
        return 0;
    // Example: 440 Hz at 48000 gives 440 x 16777216 / 48000 = 153791.15, so 153791. Through
    // int64_t a negative result wraps modulo 2^32 and steps the phase backwards.
    return (uint32_t) (int64_t) ((double) frequency * phaseUnitsPerCycle / rate);
}
} // namespace

MSynthVoice::MSynthVoice()
{
    random.setSeedRandomly();
    // Built here so the table is filled before any voice renders.
    FmSineTable::build();
}

bool MSynthVoice::canPlaySound (juce::SynthesiserSound* s)
{
    return dynamic_cast<MSynthSound*> (s) != nullptr;
}

float MSynthVoice::nextRandom() noexcept
{
    // Capped below 1, so 2r - 1 in the callers stays in [-1, 1).
    return juce::jmin (random.nextFloat(), 0.9999999f);
}

float MSynthVoice::randomDetune (float drift) noexcept
{
    const float r = nextRandom();
    // Up to ±50 x drift cents; drift 1 and r = 0.75 give +25 cents, a ratio of about 1.0145.
    return std::pow (2.0f, (2.0f * r - 1.0f) * 50.0f * drift / 1200.0f);
}

void MSynthVoice::startNoteWithTuning (int midiNoteNumber, float velocity, juce::SynthesiserSound* s)
{
    sound = dynamic_cast<const MSynthSound*> (s);
    // The voice keeps a null sound, and renderGroup skips voices without one.
    if (sound == nullptr)
        return;

    const auto& params = sound->params;
    const float frequency = sound->tuning.getFrequency (midiNoteNumber, 440.0f);
    const bool legatoContinuation = started && legato;

    for (size_t k = 0; k < numOperators; ++k)
    {
        auto& drift = drifts[k];
        const float detune = params.drift > 0.0f ? randomDetune (params.drift) : 1.0f;
        // Current and target both start at the new detune, and 0 steps left makes the first
        // stepDrift choose a fresh target.
        drift = { detune, detune, 0.0f, 0 };

        auto& glide = glides[k];
        glide.glideTarget = glide.glideCurrent;
        glide.glideStepsLeft = 0;
        // Glide time in samples: 0.1 s at 48000 gives 4800 steps.
        glide.glideSteps = (int) std::floor ((double) params.glide * getSampleRate());
        if (! juce::approximatelyEqual (frequency, glide.glideCurrent))
        {
            glide.glideTarget = frequency;
            if (glide.glideSteps > 0)
            {
                glide.glideStepsLeft = glide.glideSteps;
                // A constant per-step ratio, so the pitch glides evenly in log frequency: 220 to
                // 440 Hz over 4800 steps multiplies by 2^(1/4800) each step.
                glide.glideFactor = std::exp ((std::log (std::abs (frequency)) - std::log (std::abs (glide.glideCurrent))) / (float) glide.glideSteps);
            }
            else
            {
                glide.glideCurrent = frequency;
            }
        }

        if (! legatoContinuation)
        {
            // A fresh note overrides the glide set up above and jumps straight to the new
            // frequency, so glides happen only on legato continuations.
            glide.glideCurrent = glide.glideTarget = frequency;
            glide.glideStepsLeft = 0;
            phases[k] = 0;
            envelopes[k].reset();
        }

        const auto& op = params.op[k];
        envelopes[k].setParameters (op.attack, op.decay, op.sustain, op.release);
        // Envelopes are re-triggered from their current state in legato too, since reset is
        // skipped there.
        envelopes[k].noteOn();
    }

    if (legatoContinuation)
        return;

    noteGain = 1.0f;
    for (size_t k = 0; k < numOperators; ++k)
    {
        const float sensitivity = params.op[k].velSens;
        // Sensitivity 0 gives 1 for any velocity, and sensitivity 1 gives the velocity itself;
        // sensitivity 0.5 at velocity 0.2 gives 0.6.
        velocityFactors[k] = 1.0f - sensitivity + sensitivity * velocity;
    }
}

// The note is not cleared here; freeIfIdle clears it once every release has finished.
void MSynthVoice::stopNote (float, bool)
{
    for (auto& envelope : envelopes)
        envelope.noteOff();
}

void MSynthVoice::setSampleRate (float rate)
{
    if (! quor::isUsableSampleRate (rate))
        return;

    for (auto& envelope : envelopes)
        envelope.setSampleRate (rate);
}

void MSynthVoice::hardReset()
{
    clearCurrentNote();
    started = false;
    sound = nullptr;
    lastOp6Output = 0.0f;
    noteGain = 0.0f;
    for (size_t k = 0; k < numOperators; ++k)
    {
        phases[k] = 0;
        envelopes[k].reset();
        velocityFactors[k] = 0.0f;
        // The next glide then starts from the last target frequency.
        glides[k].glideCurrent = glides[k].glideTarget;
        glides[k].glideStepsLeft = 0;
        glides[k].glideSteps = 0;
        drifts[k].driftStepsLeft = 0;
    }
}

void MSynthVoice::stepDrift (Drift& drift, float amount, double rate) noexcept
{
    if (drift.driftStepsLeft < 1)
    {
        drift.driftTarget = randomDetune (amount);
        // At least one step, so that no rate divides by 0.
        drift.driftStepsLeft = std::max (1, (int) ((4.0f * nextRandom() + 1.0f) * rate));
        drift.driftStep = (drift.driftTarget - drift.driftCurrent) / (float) drift.driftStepsLeft;
    }
    drift.driftCurrent += drift.driftStep;
    drift.driftStepsLeft -= 1;
}

float MSynthVoice::stepGlide (Glide& glide) noexcept
{
    if (glide.glideStepsLeft > 0)
    {
        --glide.glideStepsLeft;
        // The final step lands exactly on the target, so rounding in the repeated multiplications
        // does not leave the pitch off.
        glide.glideCurrent = glide.glideStepsLeft > 0 ? glide.glideFactor * glide.glideCurrent : glide.glideTarget;
        return glide.glideCurrent;
    }
    return glide.glideTarget;
}

// The render runs per chunk and per operator (6 down to 1) over arrays: per
// sample, everything equals the sample-by-sample definition in which operator
// n's phase is modulated by the outputs of the higher operators of the same
// sample (operator 6 by its own previous output), its output is
// ((wave x envelope) x velocity factor) x gain, and its phase then advances by
// its drifting, gliding frequency. An operator whose output is 0 throughout
// the chunk is skipped. Operator 6's feedback is the only serial chain; the
// voices rendered together run their chains side by side. The loops over a
// chunk's arrays are those of the build chosen when the program loads
// (quor::fm::FmChunkLoops).
void MSynthVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // A single voice goes through the group path as a group of one.
    MSynthVoice* self = this;
    renderVoices (&self, 1, buffer, startSample, numSamples);
}

void MSynthVoice::prepareBlock() noexcept
{
    const auto& params = sound->params;
    // Snapshot taken once per block, so wheel or parameter changes inside a block apply from the
    // next block.
    settings.rate = getSampleRate();
    settings.drift = params.drift;
    settings.feedbackDepth = params.feedback > 0.0f ? fourthPower (params.feedback) : 0.0f;
    settings.outputGain = noteGain * voiceOutputScale * params.master;
    settings.bend = getPitchBendRatio();
    for (size_t k = 0; k < numOperators; ++k)
    {
        settings.fineFactor[k] = std::pow (2.0f, params.op[k].fine / 1200.0f);
        // The phase step at the glide's target frequency without drift (factor 1).
        const float f = glides[k].glideTarget * params.op[k].ratio * settings.fineFactor[k] * settings.bend * 1.0f;
        settings.steadyIncrement[k] = phaseStep (f, settings.rate);
        // Only operators above k modulate k, so matrix entries with source at or below destination
        // are never read. An amount of 0.5 gives a depth of 0.0625.
        for (size_t source = k + 1; source < numOperators; ++source)
        {
            const float amount = params.matrix[source][k];
            settings.modulationDepth[source][k] = amount > 0.0f ? fourthPower (amount) : 0.0f;
        }
    }
}

void MSynthVoice::freeIfIdle() noexcept
{
    for (const auto& envelope : envelopes)
        if (envelope.isActive())
            return;

    // Reached only when no envelope is active, including after releases started by stopNote.
    clearCurrentNote();
    started = false;
    sound = nullptr;
}

template <typename Loops>
void MSynthVoice::advancePhases (size_t k, uint32_t* phaseOut, int numSamples) noexcept
{
    const auto& op = sound->params.op[k];
    auto& glide = glides[k];
    auto& drift = drifts[k];

    if (settings.drift <= 0.0f)
    {
        // With drift off the detune is forced back to 1, so later switching drift on starts from
        // pitch with no detune.
        drift.driftCurrent = 1.0f;
        drift.driftStepsLeft = 0;

        if (glide.glideStepsLeft <= 0)
        {
            phases[k] = Loops::runPhases (phases[k], settings.steadyIncrement[k], phaseOut, numSamples);
            return;
        }
    }

    const auto increment = [&] (float frequency) {
        return phaseStep (frequency * op.ratio * settings.fineFactor[k] * settings.bend * drift.driftCurrent, settings.rate);
    };

    uint32_t phase = phases[k];
    for (int i = 0; i < numSamples; ++i)
    {
        // Each sample gets the phase from before its own advance, so sample 0 plays the phase left
        // by the previous chunk.
        phaseOut[i] = phase;
        if (settings.drift > 0.0f)
            stepDrift (drift, settings.drift, settings.rate);
        phase += increment (stepGlide (glide));
    }
    phases[k] = phase;
}

bool MSynthVoice::operatorSounds (size_t k, bool envelopeSounds) const noexcept
{
    const auto& op = sound->params.op[k];
    return envelopeSounds && op.gain != 0.0f && velocityFactors[k] != 0.0f && isWaveShapeItem (op.shape);
}

void MSynthVoice::renderNoise (const float* envelope, float velocityFactor, float gain, float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = (2.0f * nextRandom() - 1.0f) * envelope[i] * velocityFactor * gain;
}

template <typename Loops>
bool MSynthVoice::renderOperatorSix (int numSamples, FeedbackLane& lane) noexcept
{
    constexpr size_t k = numOperators - 1;
    const auto& op = sound->params.op[k];
    float* envelope = chunk.envelope;
    float* out = chunk.operatorSix;

    // Envelope and phase advance even when the operator turns out silent, so it keeps time for
    // when it sounds again.
    const bool envelopeSounds = envelopes[k].render (envelope, numSamples);
    advancePhases<Loops> (k, chunk.phase, numSamples);

    const float velocityFactor = velocityFactors[k];
    chunk.operatorSixSounds = operatorSounds (k, envelopeSounds);
    if (! chunk.operatorSixSounds)
    {
        // A silent operator 6 clears the feedback memory used by later chunks.
        lastOp6Output = 0.0f;
        return false;
    }

    const auto shape = static_cast<WaveShape> (op.shape);
    if (shape == WaveShape::noise)
    {
        renderNoise (envelope, velocityFactor, op.gain, out, numSamples);
        lastOp6Output = out[numSamples - 1];
        return false;
    }

    if (settings.feedbackDepth <= 0.0f)
    {
        // With no feedback it renders like an unmodulated operator with level 0 and no sum;
        // renderLowerOperators adds its level.
        Loops::renderOperator ({ shape, chunk.phase, nullptr, envelope, velocityFactor, op.gain, 0.0f, out }, nullptr, numSamples);
        lastOp6Output = out[numSamples - 1];
        return false;
    }

    // Sine feedback is deferred to a lane only if the loops can pre-scale the envelope. out stays
    // unfilled until renderSineFeedback runs, and renderGroup writes the lane's last value back.
    if (shape == WaveShape::sine && Loops::scaleEnvelopeExactly (envelope, numSamples))
    {
        lane = FeedbackLane { chunk.phase, envelope, velocityFactor, op.gain, settings.feedbackDepth, lastOp6Output, out };
        return true;
    }

    withWave (shape, [&] (auto wave) {
        // Other shapes run their feedback chain serially here and return the last output as the
        // new memory.
        lastOp6Output = renderFeedback (wave, chunk.phase, settings.feedbackDepth, lastOp6Output, envelope, velocityFactor, op.gain, out, numSamples);
    });
    return false;
}

template <typename Loops>
bool MSynthVoice::renderOperator (size_t k, const bool* sounding, const float* const* outputs, float* out, float* sum, int numSamples) noexcept
{
    const auto& op = sound->params.op[k];
    // Scratch arrays for this operator only; its output goes to the caller's out array.
    alignas (64) float envelope[chunkSize];
    alignas (64) uint32_t phase[chunkSize];
    const bool envelopeSounds = envelopes[k].render (envelope, numSamples);
    advancePhases<Loops> (k, phase, numSamples);
    if (! operatorSounds (k, envelopeSounds))
        return false;

    const auto shape = static_cast<WaveShape> (op.shape);
    if (shape == WaveShape::noise)
    {
        renderNoise (envelope, velocityFactors[k], op.gain, out, numSamples);
        if (op.level != 0.0f)
            Loops::addLevels (out, op.level, sum, numSamples);
        return true;
    }

    ModulationSources modulation;
    // Sources are walked from operator 6 downwards, so modulation lists the highest operator
    // first.
    for (size_t source = numOperators; source-- > k + 1;)
    {
        const float depth = settings.modulationDepth[source][k];
        // A silent source's output array was never written this chunk, so it must not be read.
        if (depth != 0.0f && sounding[source])
        {
            modulation.in[modulation.count] = outputs[source];
            modulation.amount[modulation.count++] = depth;
        }
    }
    Loops::renderOperator ({ shape, phase, &modulation, envelope, velocityFactors[k], op.gain, op.level, out }, sum, numSamples);
    return true;
}

template <typename Loops>
void MSynthVoice::renderLowerOperators (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    constexpr size_t six = numOperators - 1;
    alignas (64) float outputs[six][chunkSize];
    // Zeroed because every sounding operator adds its level-weighted output into it.
    alignas (64) float sum[chunkSize] {};
    const float* output[numOperators] {};
    bool sounding[numOperators] {};

    output[six] = chunk.operatorSix;
    sounding[six] = chunk.operatorSixSounds;
    const float levelSix = sound->params.op[six].level;
    // Operator 6's level is added here because its own stage renders without a sum. In the lane
    // case, operatorSix is only filled once renderSineFeedback has run.
    if (sounding[six] && levelSix != 0.0f)
        Loops::addLevels (chunk.operatorSix, levelSix, sum, numSamples);

    // Descending, so every source's output and sounding flag are set before any lower operator
    // reads them.
    for (size_t k = six; k-- > 0;)
    {
        output[k] = outputs[k];
        sounding[k] = renderOperator<Loops> (k, sounding, output, outputs[k], sum, numSamples);
    }

    // The summed operators, scaled by note gain, voice scale and master, are added to every
    // channel at the chunk's offset.
    Loops::addToChannels (sum, settings.outputGain, buffer.getArrayOfWritePointers(), buffer.getNumChannels(), startSample, numSamples);
}

void MSynthVoice::renderVoices (MSynthVoice* const* voices, int count, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    withChunkLoops ([&] (auto loops) { renderGroup<decltype (loops)> (voices, count, buffer, startSample, numSamples); });
}

template <typename Loops>
void MSynthVoice::renderGroup (MSynthVoice* const* voices, int count, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Larger groups in turn: each voice adds to the buffer in the same order.
    for (; count > maxGroupSize; voices += maxGroupSize, count -= maxGroupSize)
        renderGroup<Loops> (voices, maxGroupSize, buffer, startSample, numSamples);

    std::array<MSynthVoice*, maxGroupSize> active {};
    int numActive = 0;
    for (int v = 0; v < count; ++v)
    {
        // prepareBlock runs once per block for each voice that is active and has a sound; the
        // others are skipped entirely.
        if (voices[v]->isVoiceActive() && voices[v]->sound != nullptr)
        {
            voices[v]->prepareBlock();
            active[(size_t) numActive++] = voices[v];
        }
    }

    for (int offset = 0; offset < numSamples; offset += chunkSize)
    {
        // The last chunk holds whatever remains of numSamples.
        const int length = juce::jmin (chunkSize, numSamples - offset);

        std::array<FeedbackLane, maxGroupSize> lanes {};
        std::array<MSynthVoice*, maxGroupSize> laneVoices {};
        int numLanes = 0;
        for (int v = 0; v < numActive; ++v)
        {
            auto* voice = active[(size_t) v];
            // A lane slot is filled only when the voice returns true; otherwise the slot is reused
            // by the next voice.
            if (voice->renderOperatorSix<Loops> (length, lanes[(size_t) numLanes]))
                laneVoices[(size_t) numLanes++] = voice;
        }

        // All deferred feedback chains run side by side, and afterwards each voice's feedback
        // memory is copied back.
        Loops::renderSineFeedback (lanes.data(), numLanes, length);
        for (int l = 0; l < numLanes; ++l)
            laneVoices[(size_t) l]->lastOp6Output = lanes[(size_t) l].last;

        // Runs only after every lane has finished, since the lower operators read
        // chunk.operatorSix.
        for (int v = 0; v < numActive; ++v)
            active[(size_t) v]->renderLowerOperators<Loops> (buffer, startSample + offset, length);
    }

    for (int v = 0; v < numActive; ++v)
        active[(size_t) v]->freeIfIdle();
}
