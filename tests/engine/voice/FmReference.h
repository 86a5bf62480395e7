/*
 * Recomputes the FM voice sample by sample so tests can compare the engine's output with it, and
 * builds a synthesiser rig the way the processor does. sineTable fills a 1024-entry Q24 sine, with
 * a delta per entry, by rotating a Q30 unit vector. sine and wave read it with a phase whose low
 * 24 bits are one cycle: bits 14..23 pick the entry and bits 0..13 interpolate. Voice needs params
 * and setRate before start, and sample walks operators 6 down to 1 so that every modulator's
 * output exists before the operators it feeds. besselJ evaluates the Bessel function behind FM
 * sideband sizes, amplitudeAt measures one partial in a rendered signal, and SynthRig shares one
 * HeldNoteList between a test and its synthesiser.
 */
#pragma once

#include "engine/synth/Envelope.h"
#include "engine/synth/SynthSound.h"
#include "engine/voice/SynthVoice.h"
#include "engine/synth/Synthesiser.h"

#include <array>
#include <cmath>
#include <cstdint>

// Independent sample-by-sample arithmetic of the FM voice for the tests.
namespace FmReference
{
// value is the Q24 sample at the entry and delta is the step to the next entry, so interpolating
// needs one multiply.
struct SineEntry
{
    int64_t delta;
    int64_t value;
};

// The Q24 sine table by rotation in Q30, computed here from its recipe.
inline std::array<SineEntry, 1024> sineTable()
{
    std::array<SineEntry, 1024> table {};
    // One table step is 2π/1024; a and b are its cosine and sine in Q30, where 1.0 is 2^30,
    // rounded to nearest.
    const double step = 2.0 * 3.14159265358979323846 / 1024.0;
    const int64_t a = (int64_t) std::floor (std::cos (step) * 1073741824.0 + 0.5);
    const int64_t b = (int64_t) std::floor (std::sin (step) * 1073741824.0 + 0.5);
    // (s, c) starts at angle 0 and is rotated one step per entry, each product rounded back to Q30
    // by adding half of 2^30 before the shift.
    int64_t s = 0, c = 1073741824;
    for (int k = 0; k < 512; ++k)
    {
        // Q30 to Q24 with rounding: add 32, half of 2^6, then shift by 6.
        table[(size_t) k].value = (s + 32) >> 6;
        // Only the first half is rotated; the second half is the first negated, since sin(x+π) =
        // -sin x.
        table[(size_t) k + 512].value = -table[(size_t) k].value;
        const int64_t ns = (int32_t) ((b * c + a * s + 536870912) >> 30);
        const int64_t nc = (int32_t) ((a * c - b * s + 536870912) >> 30);
        s = ns;
        c = nc;
    }
    for (int k = 0; k < 1023; ++k)
        table[(size_t) k].delta = table[(size_t) k + 1].value - table[(size_t) k].value;
    // The last entry interpolates towards entry 0, whose value is 0, so the wave is continuous
    // across the wrap.
    table[1023].delta = -table[1023].value;
    return table;
}

// Fixed-point linear interpolation: frac has 14 bits, so (delta*frac)>>14 adds that fraction of
// the step, and dividing by 2^24 gives a float near -1..1. A phase of 2^22, a quarter cycle, reads
// entry 256 with frac 0, giving about 1.0.
inline float sine (const std::array<SineEntry, 1024>& table, uint32_t phase)
{
    const auto& e = table[(phase >> 14) & 1023];
    const int64_t frac = phase & 0x3FFF;
    return (float) (e.value + ((e.delta * frac) >> 14)) / 16777216.0f;
}

inline float wave (const std::array<SineEntry, 1024>& table, int shape, uint32_t p)
{
    // x is the position in the 2^24 cycle as 0..1. The triangle is shifted by a quarter so it
    // starts at 0 and peaks at x = 0.25, like the sine; the saw runs 0 to 1, then -1 to 0; unknown
    // shapes give 0.
    const float x = (float) (p & 0xFFFFFF) / 16777216.0f;
    switch (shape)
    {
        case 0: return sine (table, p);
        case 1: { float y = x + 0.25f; if (y >= 1.0f) y -= 1.0f; return 1.0f - 4.0f * std::abs (y - 0.5f); }
        case 2: return x < 0.5f ? 2.0f * x : 2.0f * x - 2.0f;
        case 3: return x < 0.5f ? 1.0f : -1.0f;
        default: return 0.0f;
    }
}

// One voice rendered sample by sample, as the definition reads (no noise, no drift).
struct Voice
{
    // Not owned; it must point at live parameters before start or sample is called.
    const VoiceParameters* params = nullptr;
    std::array<SineEntry, 1024> table = sineTable();
    double rate = 48000.0;
    std::array<quor::Envelope, 6> env {};
    std::array<uint32_t, 6> phase {};
    // Glide frequencies begin at 1, so the first start sets them to the note directly.
    std::array<float, 6> glideCurrent { 1, 1, 1, 1, 1, 1 }, glideTarget { 1, 1, 1, 1, 1, 1 }, glideFactor {};
    std::array<int, 6> glideStepsLeft {};
    std::array<float, 6> velocity {};
    // last6 is operator 6's previous output for its feedback, bend multiplies every frequency, and
    // noteGain becomes 1 on a fresh start.
    float last6 = 0.0f, bend = 1.0f, noteGain = 0.0f;
    bool started = false;

    void setRate (double r)
    {
        rate = r;
        for (auto& e : env)
            e.setSampleRate ((float) r);
    }

    void start (float f, float vel, bool legato)
    {
        // Only a start after an earlier one, with legato on, keeps phases and glides; any other
        // start restarts every operator.
        const bool continuation = started && legato;
        for (size_t k = 0; k < 6; ++k)
        {
            glideTarget[k] = glideCurrent[k];
            glideStepsLeft[k] = 0;
            // Glide length in samples is floor(glide*rate): 0.001 s at 48 kHz gives 48.
            const int steps = (int) std::floor ((double) params->glide * rate);
            if (! juce::approximatelyEqual (f, glideCurrent[k]))
            {
                glideTarget[k] = f;
                if (steps > 0)
                {
                    glideStepsLeft[k] = steps;
                    // The per-sample factor is the steps-th root of target/current, so frequency
                    // moves evenly on a log scale: an octave over 48 steps multiplies by 2^(1/48)
                    // each sample.
                    glideFactor[k] = std::exp ((std::log (std::abs (f)) - std::log (std::abs (glideCurrent[k]))) / (float) steps);
                }
                else
                    glideCurrent[k] = f;
            }
            // A fresh start discards the glide set up above, resets phase and envelope, and sounds
            // at f at once.
            if (! continuation)
            {
                glideCurrent[k] = glideTarget[k] = f;
                glideStepsLeft[k] = 0;
                phase[k] = 0;
                env[k].reset();
            }
            const auto& op = params->op[k];
            env[k].setParameters (op.attack, op.decay, op.sustain, op.release);
            env[k].noteOn();
        }
        if (! continuation)
        {
            noteGain = 1.0f;
            for (size_t k = 0; k < 6; ++k)
                velocity[k] = 1.0f - params->op[k].velSens + params->op[k].velSens * vel;
        }
        started = true;
    }

    void stop()
    {
        for (auto& e : env)
            e.noteOff();
    }

    bool active() const
    {
        for (const auto& e : env)
            if (e.isActive())
                return true;
        return false;
    }

    float sample()
    {
        const auto& p = *params;
        // out is indexed by operator number, so out[0] is never read; since operators run from 6
        // down, out[s] for s > n already holds this sample's modulator outputs.
        float out[7] {};
        float sum = 0.0f;
        for (int n = 6; n >= 1; --n)
        {
            const auto k = (size_t) n - 1;
            const auto& op = p.op[k];
            const float e = env[k].getValue();
            float pm = 0.0f;
            if (n == 6)
            {
                // Feedback and matrix amounts act as their fourth powers, and only when positive.
                if (p.feedback > 0.0f)
                    pm = p.feedback * p.feedback * p.feedback * p.feedback * last6;
            }
            else
                for (int s = 6; s > n; --s)
                {
                    // matrix[s-1][k] is how strongly operator s modulates operator n.
                    const float m = p.matrix[(size_t) s - 1][k];
                    if (m > 0.0f)
                        pm += m * m * m * m * out[s];
                }
            // The int64 to uint32 cast adds the modulation to the phase modulo 2^32.
            const uint32_t ph = phase[k] + (uint32_t) (int64_t) (pm * 41943040.0f);
            out[n] = wave (table, op.shape, ph) * e * velocity[k] * op.gain;
            // Modulators feed out[] without their level; level weights only the audible sum.
            sum += out[n] * op.level;

            // Glide advances after this sample's phase was used, so the new frequency takes effect
            // on the next sample, and the last step lands exactly on the target.
            float frequency = glideTarget[k];
            if (glideStepsLeft[k] > 0)
            {
                --glideStepsLeft[k];
                glideCurrent[k] = glideStepsLeft[k] > 0 ? glideFactor[k] * glideCurrent[k] : glideTarget[k];
                frequency = glideCurrent[k];
            }
            // Frequency is note times ratio, times 2^(fine/1200) for fine in cents, times bend.
            const float f = frequency * op.ratio * std::pow (2.0f, op.fine / 1200.0f) * bend * 1.0f;
            // Phase advances f*2^24/rate per sample, truncated: 440 Hz at 48 kHz adds 153791.
            phase[k] += (uint32_t) (int64_t) ((double) f * 16777216.0 / rate);
        }
        // Operator 6's feedback uses this output one sample later.
        last6 = out[6];
        const float y = noteGain * 0.2f * p.master * sum;
        // Envelopes tick after their values are read, matching getValue-before-tick.
        for (auto& e : env)
            e.tick();
        return y;
    }
};

// J_n(x) by its power series.
inline double besselJ (int n, double x)
{
    // term starts at (x/2)^n/n!, and each pass turns the k-th series term into the next by
    // multiplying by -(x/2)^2/((k+1)(k+1+n)).
    double term = 1.0;
    for (int i = 1; i <= n; ++i)
        term *= (x / 2.0) / i;
    double sum = 0.0;
    for (int k = 0; k < 60; ++k)
    {
        sum += term;
        term *= -(x / 2.0) * (x / 2.0) / ((k + 1.0) * (k + 1.0 + n));
    }
    return sum;
}

// Amplitude of the sinusoid at frequency f in the signal (whole number of cycles assumed).
inline double amplitudeAt (const std::vector<float>& signal, double f, double rate)
{
    // Correlates the signal with cosine and sine at f; for A·sin(2πft) over whole cycles the
    // magnitude is A·N/2, so the result is A.
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double angle = 2.0 * 3.14159265358979323846 * f * (double) i / rate;
        re += signal[i] * std::cos (angle);
        im += signal[i] * std::sin (angle);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) signal.size();
}
} // namespace FmReference

// A synthesiser with one sound and the given number of voices, as the processor builds it.
struct SynthRig
{
    explicit SynthRig (int numVoices = 1, double rate = 48000.0)
    {
        // The sound pointer is kept so tests can reach its parameters and tuning.
        sound = new MSynthSound();
        synth.addSound (sound);
        for (int i = 0; i < numVoices; ++i)
            synth.addVoice (new MSynthVoice());
        // Set after the voices are added so each of them receives the rate.
        synth.setCurrentPlaybackSampleRate (rate);
    }

    // The cast is unchecked, so every voice must be an MSynthVoice.
    MSynthVoice& voice (int index = 0) { return *dynamic_cast<MSynthVoice*> (synth.getVoice (index)); }
    VoiceParameters& params() { return sound->params; }

    void setMono (bool mono)
    {
        // Mono and legato always switch together in the rig.
        synth.setMono (mono);
        synth.setLegato (mono);
    }

    // Records the events in the held-note list, then renders them, as a processor block does.
    std::vector<float> play (const juce::MidiBuffer& midi, int numSamples)
    {
        // The list takes the whole block before rendering, so during rendering it already holds
        // the block's later keys.
        heldNotes.processMidi (midi);
        juce::AudioBuffer<float> buffer (1, numSamples);
        buffer.clear();
        synth.renderNextBlock (buffer, midi, 0, numSamples);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
    }

    std::vector<float> render (int numSamples) { return play ({}, numSamples); }

    // The single carrier: operator 1 alone at full level, immediate attack, full sustain.
    void loneCarrier (int shape = 0)
    {
        // Every operator gets the same values and keeps only its own velocity sensitivity; then
        // operator 1 alone is given level 1.
        for (auto& op : params().op)
            op = OperatorParameters { 1.0f, 0.0f, 0.0f, op.velSens, 1.0f, shape, 0.0f, 1.0f, 1.0f, 0.1f };
        params().op[0].level = 1.0f;
    }

    // Declared before synth so it is constructed first, since synth is built from it.
    HeldNoteList heldNotes;
    quor::Synthesiser synth { heldNotes };
    MSynthSound* sound = nullptr;
};
