/*
 * Gives the base voice its pitch-bend and mod-wheel handling, builds the shared fixed-point sine
 * table, and implements the six-operator FM voice's per-sample render. Starting a note sets each
 * operator's drift, glide, envelope and velocity factor. A legato continuation keeps the running
 * phases and envelopes. Each sample is computed from operator 6 down to 1, so every modulator's
 * output exists before the operators it feeds read it. Drift, glide and phase advance after each
 * operator's output. After a block whose envelopes have all gone idle, the voice frees itself and
 * forgets its note.
 */
#include "engine/SynthVoice.h"

#include "engine/Synthesiser.h"

#include <cmath>

namespace quor
{
void SynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition)
{
    pitchWheelMoved (currentPitchWheelPosition);
    startNoteWithTuning (midiNoteNumber, velocity, sound);
    // Set only after startNoteWithTuning, so a first note sees false there and is never taken for
    // legato.
    started = true;
}

void SynthVoice::pitchWheelMoved (int newPitchWheelValue)
{
    const int offset = newPitchWheelValue - 8192;
    // Up and down are scaled separately so that both 0 and 16383 reach exactly ±1. With the
    // 1200-cent range, 16383 gives a ratio of 2 and 0 gives 0.5.
    const float position = newPitchWheelValue > 8192 ? (float) offset / 8191.0f : (float) offset / 8192.0f;
    pitchBendRatio = std::pow (2.0f, getPitchBendRange() * position / 1200.0f);
}

void SynthVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    // Controller 1 is the MIDI modulation wheel, scaled here to 0..1.
    if (controllerNumber == 1)
        modWheel = (float) newControllerValue / 127.0f;
}
} // namespace quor

void FmSineTable::build()
{
    if (built)
        return;

    // A rotation by 2 pi / 1024 per step in Q30, rounded to Q24.
    const auto a = (int64_t) std::floor (std::cos (juce::MathConstants<double>::twoPi / size) * 1073741824.0 + 0.5);
    const auto b = (int64_t) std::floor (std::sin (juce::MathConstants<double>::twoPi / size) * 1073741824.0 + 0.5);
    int32_t s = 0;
    // Starts at angle 0: sine 0, and cosine 1.0 in Q30.
    int32_t c = 1 << 30;

    // Only half a cycle is rotated; the second half is the first negated, since sin(x + pi) =
    // −sin(x).
    for (int k = 0; k < size / 2; ++k)
    {
        table[(size_t) k].value = (s + 32) >> 6;
        table[(size_t) k + size / 2].value = -table[(size_t) k].value;
        // The next point is rotated by one step, with 2^29 added so that the shift by 30 rounds.
        const auto nextS = (b * c + a * s + (1 << 29)) >> 30;
        const auto nextC = (a * c - b * s + (1 << 29)) >> 30;
        s = (int32_t) nextS;
        c = (int32_t) nextC;
    }

    for (int k = 0; k < size - 1; ++k)
        table[(size_t) k].delta = table[(size_t) k + 1].value - table[(size_t) k].value;
    // The last entry steps toward entry 0, which holds sin 0, so the interpolation wraps smoothly.
    table[size - 1].delta = -table[size - 1].value;

    built = true;
}

namespace
{
constexpr float phaseUnitsPerModulation = 41943040.0f; // 2.5 cycles of 2^24
// Only the low 24 bits of phase are read, so uint32 wraparound keeps the position within the cycle
// correct.
constexpr double phaseUnitsPerCycle = 16777216.0;

// Shapes the feedback and matrix amounts: a control at 0.5 gives 0.0625.
float fourthPower (float x) noexcept { return x * x * x * x; }

float waveform (int shape, uint32_t phase, float noise) noexcept
{
    const float x = (float) (phase & 0xFFFFFF) * (1.0f / 16777216.0f);
    switch (shape)
    {
        case 0: return FmSineTable::lookup (phase);
        case 1:
        {
            // A quarter-cycle shift so the triangle starts at 0 and rises like the sine: x = 0
            // gives 0, and x = 0.25 gives 1.
            float y = x + 0.25f;
            if (y >= 1.0f)
                y -= 1.0f;
            return 1.0f - 4.0f * std::abs (y - 0.5f);
        }
        // Rises from 0 to 1 over the first half, then from −1 back to 0.
        case 2: return x < 0.5f ? 2.0f * x : 2.0f * x - 2.0f;
        case 3: return x < 0.5f ? 1.0f : -1.0f;
        case 4: return noise;
        // An unknown shape is silent.
        default: return 0.0f;
    }
}
} // namespace

MSynthVoice::MSynthVoice (quor::Synthesiser& ownerSynth) : quor::SynthVoice (ownerSynth)
{
    random.setSeedRandomly();
    FmSineTable::build();
}

bool MSynthVoice::canPlaySound (juce::SynthesiserSound* s)
{
    return dynamic_cast<MSynthSound*> (s) != nullptr;
}

float MSynthVoice::nextRandom() noexcept
{
    // Keeps the value below 1, so that 2r − 1 stays within [−1, 1).
    return juce::jmin (random.nextFloat(), 0.9999999f);
}

float MSynthVoice::randomDetune (float drift) noexcept
{
    const float r = nextRandom();
    // Up to ±50 cents times drift: with drift 1 and r = 0, the ratio is 2^(−50/1200), about 0.971.
    return std::pow (2.0f, (2.0f * r - 1.0f) * 50.0f * drift / 1200.0f);
}

void MSynthVoice::startNoteWithTuning (int midiNoteNumber, float velocity, juce::SynthesiserSound* s)
{
    sound = dynamic_cast<const MSynthSound*> (s);
    if (sound == nullptr)
        return;

    const auto& params = sound->params;
    const float frequency = sound->tuning.getFrequency (midiNoteNumber, 440.0f);
    const bool legatoContinuation = started && owner.isLegato();

    for (size_t k = 0; k < numOperators; ++k)
    {
        auto& drift = drifts[k];
        const float detune = params.drift > 0.0f ? randomDetune (params.drift) : 1.0f;
        // Current and target are equal with no steps left, so stepDrift picks a new target on the
        // first sample.
        drift = { detune, detune, 0.0f, 0 };

        auto& glide = glides[k];
        glide.glideTarget = glide.glideCurrent;
        glide.glideStepsLeft = 0;
        // For example, 0.1 s at 48 kHz gives 4800 steps.
        glide.glideSteps = (int) std::floor ((double) params.glide * getSampleRate());
        if (! juce::approximatelyEqual (frequency, glide.glideCurrent))
        {
            glide.glideTarget = frequency;
            if (glide.glideSteps > 0)
            {
                glide.glideStepsLeft = glide.glideSteps;
                // An equal ratio per step: 220 Hz to 440 Hz over 4800 steps multiplies by
                // 2^(1/4800) each step.
                glide.glideFactor = std::exp ((std::log (std::abs (frequency)) - std::log (std::abs (glide.glideCurrent))) / (float) glide.glideSteps);
            }
            else
            {
                glide.glideCurrent = frequency;
            }
        }

        // A fresh note jumps straight to its pitch, overriding the glide set up above, so glide
        // only shapes legato continuations.
        if (! legatoContinuation)
        {
            glide.glideCurrent = glide.glideTarget = frequency;
            glide.glideStepsLeft = 0;
            phases[k] = 0;
            envelopes[k].reset();
        }

        const auto& op = params.op[k];
        envelopes[k].setParameters (op.attack, op.decay, op.sustain, op.release);
        envelopes[k].noteOn();
    }

    // A legato note keeps the previous note's velocity factors and gain.
    if (legatoContinuation)
        return;

    noteGain = 1.0f;
    for (size_t k = 0; k < numOperators; ++k)
    {
        const float sensitivity = params.op[k].velSens;
        // Sensitivity 1 at velocity 0.5 gives 0.5; sensitivity 0 always gives 1.
        velocityFactors[k] = 1.0f - sensitivity + sensitivity * velocity;
    }
}

void MSynthVoice::stopNote (float, bool)
{
    // allowTailOff is ignored; renderNextBlock frees the voice once every envelope is idle.
    for (auto& envelope : envelopes)
        envelope.noteOff();
}

void MSynthVoice::setSampleRate (float rate)
{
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
        // The glide settles on its target, so a later note starts from the last pitch.
        glides[k].glideCurrent = glides[k].glideTarget;
        glides[k].glideStepsLeft = 0;
        glides[k].glideSteps = 0;
        drifts[k].driftStepsLeft = 0;
    }
}

void MSynthVoice::stepDrift (Drift& drift, float amount, double rate) noexcept
{
    if (amount > 0.0f)
    {
        if (drift.driftStepsLeft < 1)
        {
            drift.driftTarget = randomDetune (amount);
            // A new segment lasts 1 to 5 seconds: at 48 kHz with r = 0.5, that is 144,000 steps.
            drift.driftStepsLeft = (int) ((4.0f * nextRandom() + 1.0f) * rate);
            drift.driftStep = (drift.driftTarget - drift.driftCurrent) / (float) drift.driftStepsLeft;
        }
        drift.driftCurrent += drift.driftStep;
        drift.driftStepsLeft -= 1;
    }
    else
    {
        drift.driftCurrent = 1.0f;
        drift.driftStepsLeft = 0;
    }
}

float MSynthVoice::stepGlide (Glide& glide) noexcept
{
    if (glide.glideStepsLeft > 0)
    {
        --glide.glideStepsLeft;
        // The last step lands exactly on the target, so rounding in the repeated products does not
        // stay in the pitch.
        glide.glideCurrent = glide.glideStepsLeft > 0 ? glide.glideFactor * glide.glideCurrent : glide.glideTarget;
        return glide.glideCurrent;
    }
    return glide.glideTarget;
}

void MSynthVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isVoiceActive() || sound == nullptr)
        return;

    const auto& params = sound->params;
    const double rate = getSampleRate();
    const int numChannels = buffer.getNumChannels();

    for (int sample = startSample; sample < startSample + numSamples; ++sample)
    {
        // Indexed by operator number, 1..6; slot 0 is unused.
        float out[numOperators + 1] {};
        float sum = 0.0f;

        for (int n = numOperators; n >= 1; --n)
        {
            const auto k = (size_t) n - 1;
            const auto& op = params.op[k];
            const float e = envelopes[k].getValue();

            float modulation = 0.0f;
            if (n == numOperators)
            {
                // Feedback uses operator 6's output from the previous sample.
                if (params.feedback > 0.0f)
                    modulation = fourthPower (params.feedback) * lastOp6Output;
            }
            else
            {
                for (int source = numOperators; source > n; --source)
                {
                    const float amount = params.matrix[(size_t) source - 1][k];
                    if (amount > 0.0f)
                        modulation += fourthPower (amount) * out[source];
                }
            }

            // Through int64, a negative modulation wraps to a backward phase offset; 0.1 shifts
            // the phase by 4,194,304 units, a quarter cycle.
            const auto phase = phases[k] + (uint32_t) (int64_t) (modulation * phaseUnitsPerModulation);
            const float noise = op.shape == 4 ? 2.0f * nextRandom() - 1.0f : 0.0f;
            out[n] = waveform (op.shape, phase, noise) * e * velocityFactors[k] * op.gain;
            // Level weights only the mix; out[n] feeds modulation unweighted, so an operator at
            // level 0 can still modulate.
            sum += out[n] * op.level;

            stepDrift (drifts[k], params.drift, rate);
            const float frequency = stepGlide (glides[k]);
            const float f = frequency * op.ratio * std::pow (2.0f, op.fine / 1200.0f) * getPitchBendRatio() * drifts[k].driftCurrent;
            // 440 Hz at 44.1 kHz advances the phase by about 167,391 units per sample.
            phases[k] += (uint32_t) (int64_t) ((double) f * phaseUnitsPerCycle / rate);
        }

        lastOp6Output = out[numOperators];
        const float y = noteGain * 0.2f * params.master * sum;
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.addSample (channel, sample, y);

        // The envelopes tick once per sample, after every operator has read them.
        for (auto& envelope : envelopes)
            envelope.tick();
    }

    bool allIdle = true;
    for (const auto& envelope : envelopes)
        allIdle = allIdle && ! envelope.isActive();

    if (allIdle)
    {
        clearCurrentNote();
        // Cleared so the next note on this voice is not treated as legato.
        started = false;
        sound = nullptr;
    }
}
