#include "engine/effects/FixedReverbSettings.h"
#include "tests/engine/effects/BlockLoopWidths.h"
#include "tests/engine/effects/EffectProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The reverb's delay lengths, sweeps, all-pass gains and output filters, each
// against its number written out here, measured on the reverb's own kernel.

namespace
{
using quor::FdnReverb;
using Memory = FdnReverbProbe::Memory;

constexpr double fs = 44100.0;
constexpr double pi = 3.14159265358979323846;

// sin (2 pi x) by a parabola with one correction step, x in cycles.
double fastSine (double x)
{
    x -= std::floor (x);
    const double t = 2.0 * x - 1.0;
    const double p = (1.0 - std::abs (t)) * (-4.0 * t);
    return 0.225 * (p * std::abs (p) - p) + p;
}

// An LFO phase in cycles as the reverb keeps it: a float that grows by its
// increment each sample and drops by 1 when it reaches 1.
struct Phase
{
    float value;
    float increment;

    double next()
    {
        const double now = value;
        value += increment;
        if (value >= 1.0f)
            value -= 1.0f;
        return now;
    }
};

// Delay memories that hold a known signal while the reverb runs on silent
// input a sample at a time: the slot written at sample t holds signal (t), so a
// read reaching d samples back at sample n returns signal (n - d) (exactly
// where the signal is linear in t, as the cubic interpolation reproduces a
// straight line). After each sample the slot the reverb wrote gets the signal
// again; what the reverb wrote there is kept for the test to look at.
class HeldMemories
{
public:
    using Signal = std::function<float (long)>;

    explicit HeldMemories (FdnReverb& r) : reverb (r) {}

    void hold (Memory memory, Signal signal)
    {
        const auto size = static_cast<long> (memory.samples.size());
        for (long back = 1; back <= size; ++back)
            memory.samples[static_cast<size_t> ((memory.writePos - back + size) % size)] = signal (now - back);
        held.push_back ({ memory, std::move (signal), 0.0f });
    }

    // One silent sample through the reverb; gives its wet output.
    float step()
    {
        std::vector<int> written;
        for (auto& h : held)
            written.push_back (h.memory.writePos);

        const float silentInput = 0.0f;
        float wet = 0.0f;
        reverb.processBlock (&silentInput, &wet, 1);

        for (size_t i = 0; i < held.size(); ++i)
        {
            auto& slot = held[i].memory.samples[static_cast<size_t> (written[i])];
            held[i].lastWritten = slot;
            slot = held[i].signal (now);
        }
        ++now;
        return wet;
    }

    // What the reverb wrote into the i-th held memory at the last step.
    float lastWritten (size_t i) const { return held[i].lastWritten; }

    long now = 0;  // the sample the next step works

private:
    struct Held
    {
        Memory memory;
        Signal signal;
        float lastWritten;
    };

    FdnReverb& reverb;
    std::vector<Held> held;
};

// Time stamps, centred so that their floats stay below 2^14 (steps of 1/1024).
constexpr long tapSteps = 12288;
float stamp (long t) { return static_cast<float> (t - tapSteps / 2); }
float silence (long) { return 0.0f; }

std::string describe (const char* what, size_t index, double a, const char* unitA, double b, const char* unitB)
{
    std::ostringstream text;
    text << what << " " << index + 1 << " (" << a << unitA << ", " << b << unitB << ")";
    return text.str();
}

// Runs a check on each build of the reverb's kernel that this processor runs.
template <typename Check>
void onEveryKernelWidth (Check&& check)
{
    for (const int width : runnableBlockLoopWidths<FdnReverb>())
    {
        SCOPED_TRACE (testing::Message() << "lanes " << width);
        const ScopedBlockLoopWidth<FdnReverb> lanes (width);
        check();
    }
}

// How far back a memory's tap read at each step, against where the numbers
// put it; the first step has its own message when the sweep starts from 0.
void expectTapTrace (const std::string& name, const std::vector<double>& measured, const std::vector<double>& expected, bool startsUnswept)
{
    constexpr double tolerance = 0.004;  // samples; single-precision positions of about 10^4 round to a few 10^-4
    if (startsUnswept)
    {
        EXPECT_NEAR (measured[0], expected[0], tolerance) << name << ": its delay";
    }
    size_t first = measured.size(), worst = 0;
    for (size_t n = 0; n < measured.size(); ++n)
    {
        const double error = std::abs (measured[n] - expected[n]);
        if (error > tolerance && first == measured.size())
            first = n;
        if (error > std::abs (measured[worst] - expected[worst]))
            worst = n;
    }
    if (first < measured.size())
        ADD_FAILURE() << name << ": from sample " << first << " on its tap strays from where the numbers put it; at sample " << worst
                      << " it lies " << measured[worst] << " samples back, " << expected[worst] << " expected";
}

// The read position of each line behind its write position, from the line
// reads themselves (lineOut), with every line holding time stamps.
TEST (FdnReverbNumbers, EachLineReadsItsLengthSweptByItsTwoSines)
{
    onEveryKernelWidth ([] {
        struct Row { int length; float lfoHz; };
        // Lengths at 44.1 kHz: 13.7, 21.1, 27.5, 34.3, 41.9, 49.3, 57.1, 65.3,
        // 73.9, 83.1, 92.7, 103.1 ms, each rounded and raised to a prime.
        const Row rows[] { { 607, 0.83f }, { 937, 0.97f }, { 1213, 1.13f }, { 1523, 0.71f }, { 1861, 1.03f }, { 2179, 0.89f },
                           { 2521, 1.27f }, { 2887, 0.79f }, { 3259, 1.09f }, { 3671, 0.93f }, { 4091, 1.01f }, { 4547, 1.07f } };
        constexpr float modRate = 3.0f, modDepth = 12.0f;

        FdnReverb reverb;
        reverb.setModRate (modRate);
        reverb.setModDepth (modDepth);
        reverb.prepare ({ fs, 512, 1 });

        HeldMemories memories (reverb);
        for (size_t i = 0; i < 12; ++i)
            memories.hold (FdnReverbProbe::line (reverb, i), stamp);

        const FdnReverbProbe probe (reverb);
        std::vector<std::vector<double>> back (12);
        for (long n = 0; n < tapSteps; ++n)
        {
            memories.step();
            for (size_t i = 0; i < 12; ++i)
                back[i].push_back (stamp (n) - probe.lineOutput (static_cast<int> (i)));
        }

        for (size_t i = 0; i < 12; ++i)
        {
            // Two phases from i / 12, the second 1.37 times as fast; 0.75 and 0.25 of their sines.
            const float start = static_cast<float> (i) / 12.0f;
            const float increment = rows[i].lfoHz * modRate / static_cast<float> (fs);
            std::vector<double> expected;
            Phase first { start, increment }, second { start, 1.37f * rows[i].lfoHz * modRate / static_cast<float> (fs) };
            for (long n = 0; n < tapSteps; ++n)
                expected.push_back (rows[i].length + (0.75 * fastSine (first.next()) + 0.25 * fastSine (second.next())) * modDepth);

            expectTapTrace (describe ("line", i, rows[i].length, " samples", rows[i].lfoHz, " Hz"), back[i], expected, false);
        }
    });
}

// An all-pass's sweep: delay + (0.3 sin of 1.23 x phase + 0.7 sin of phase) x depth.
std::vector<double> allpassTap (double delaySamples, float rateHz, double depthSamples)
{
    std::vector<double> trace;
    Phase phase { 0.0f, rateHz / static_cast<float> (fs) };
    for (long n = 0; n < tapSteps; ++n)
    {
        const double p = phase.next();
        trace.push_back (delaySamples + (0.3 * fastSine (1.23 * p) + 0.7 * fastSine (p)) * depthSamples);
    }
    return trace;
}

// An all-pass holding time stamps, with silent input, feeds 0.6 x its delayed
// read into its memory: that read gives how far back its tap lies.
double tapFromFed (float fed, long n) { return stamp (n) - fed / 0.6f; }

TEST (FdnReverbNumbers, EachLineAllpassReadsItsDelaySweptByTheDiffuserModulation)
{
    onEveryKernelWidth ([] {
        // Delays 2 + 5 i / 11 ms, 2 ms for the first line and 7 ms for the twelfth;
        // at full diffuser modulation k = 0.845: rate 0.75 + 0.5 k Hz, depth 31.4 k samples.
        constexpr float k = 0.845f;
        const float rate = 0.75f + 0.5f * k;
        const double depth = 31.4 * k;

        FdnReverb reverb;
        reverb.setDiffuserModulation (1.0f);
        reverb.prepare ({ fs, 512, 1 });

        // The lines kept silent, so each all-pass's input is 0.
        HeldMemories memories (reverb);
        for (size_t i = 0; i < 12; ++i)
            memories.hold (FdnReverbProbe::lineAllpass (reverb, i), stamp);
        for (size_t i = 0; i < 12; ++i)
            memories.hold (FdnReverbProbe::line (reverb, i), silence);

        std::vector<std::vector<double>> back (12);
        for (long n = 0; n < tapSteps; ++n)
        {
            memories.step();
            for (size_t i = 0; i < 12; ++i)
                back[i].push_back (tapFromFed (memories.lastWritten (i), n));
        }

        for (size_t i = 0; i < 12; ++i)
        {
            const double delayMs = 2.0 + 5.0 * static_cast<double> (i) / 11.0;
            expectTapTrace (describe ("line all-pass", i, delayMs, " ms", rate, " Hz"), back[i],
                            allpassTap (delayMs * fs / 1000.0, rate, depth), true);
        }
    });
}

TEST (FdnReverbNumbers, EachInputDiffuserReadsItsDelaySweptHalfAMillisecondDeep)
{
    onEveryKernelWidth ([] {
        struct Row { double delayMs; float rateHz; };
        const Row rows[] { { 3.1, 0.2f }, { 4.7, 0.25f }, { 7.3, 0.3f }, { 11.5, 0.35f } };
        constexpr double depthMs = 0.5;

        for (size_t d = 0; d < 4; ++d)
        {
            // The diffusers before this one are silent, so its input is 0.
            FdnReverb reverb;
            reverb.prepare ({ fs, 512, 1 });
            HeldMemories memories (reverb);
            memories.hold (FdnReverbProbe::inputDiffuser (reverb, d), stamp);

            std::vector<double> back;
            for (long n = 0; n < tapSteps; ++n)
            {
                memories.step();
                back.push_back (tapFromFed (memories.lastWritten (0), n));
            }
            expectTapTrace (describe ("input diffuser", d, rows[d].delayMs, " ms", rows[d].rateHz, " Hz"), back,
                            allpassTap (rows[d].delayMs * fs / 1000.0, rows[d].rateHz, depthMs * fs / 1000.0), true);
        }
    });
}

// An impulse crosses every all-pass at once as -0.6 times its input: the four
// diffusers in series, then each line's all-pass, each seen in the memory it
// writes (a diffuser's input, a line all-pass's input, a line).
TEST (FdnReverbNumbers, AnImpulseCrossesEachAllpassAtOnceAtMinusItsFeedback)
{
    onEveryKernelWidth ([] {
        FdnReverb reverb;
        reverb.prepare ({ fs, 512, 1 });
        const float impulse = 1.0f;
        float wet = 0.0f;
        reverb.processBlock (&impulse, &wet, 1);
        EXPECT_EQ (wet, 0.0f);

        const auto first = [] (Memory m) { return m.samples[0]; };
        std::vector<std::pair<std::string, float>> inputs;  // what each all-pass took in at sample 0
        for (size_t d = 0; d < 4; ++d)
            inputs.emplace_back ("input diffuser " + std::to_string (d + 1), first (FdnReverbProbe::inputDiffuser (reverb, d)));
        ASSERT_EQ (inputs[0].second, 1.0f);  // 0 dB of input gain

        for (size_t d = 0; d < 4; ++d)
        {
            const float out = d < 3 ? inputs[d + 1].second : first (FdnReverbProbe::lineAllpass (reverb, 0));
            EXPECT_NEAR (out / inputs[d].second, -0.6, 1e-6) << inputs[d].first;
        }
        const float diffused = first (FdnReverbProbe::lineAllpass (reverb, 0));
        for (size_t i = 0; i < 12; ++i)
        {
            EXPECT_EQ (first (FdnReverbProbe::lineAllpass (reverb, i)), diffused) << "line all-pass " << i + 1 << " takes the diffused input";
            EXPECT_NEAR (first (FdnReverbProbe::line (reverb, i)) / diffused, -0.6, 1e-6) << "line all-pass " << i + 1;
        }
    });
}

// The output chain: a first-order section at the high cut, then (past the
// pre-delay) the state-variable high-pass at the low cut and low-pass at the
// high cut, Butterworth (resonance 1 / sqrt 2), with the chain's fixed 200 Hz
// and 8 kHz. A cosine held in the first line alone reaches it through the
// line's tap gain, wetLevel / 12 x cos (pi / 4) at width 0.
double sectionMagnitude (double omega)
{
    const double g = std::tan (pi * 8000.0 / fs), K = -(1.0 - g) / (g + 1.0);
    const double b0 = 1.0 / (K + 1.0), b1 = K / (K + 1.0);
    return std::abs (b0 + b1 * std::polar (1.0, -omega));
}

// The bilinear image of the analog prototype, pre-warped to the cutoff.
double stateVariableMagnitude (double omega, double cutoffHz, bool highPass)
{
    const std::complex<double> s (0.0, std::tan (omega / 2.0) / std::tan (pi * cutoffHz / fs));
    const auto denominator = s * s + std::sqrt (2.0) * s + 1.0;
    return std::abs ((highPass ? s * s : 1.0) / denominator);
}

TEST (FdnReverbNumbers, OutputChainFollowsItsSectionAndFilterFormulas)
{
    onEveryKernelWidth ([] {
        struct Row { double hz; const char* note; };
        const Row rows[] { { 50.0, "" }, { 100.0, "" }, { 200.0, "the high-pass's cutoff" }, { 400.0, "" }, { 1000.0, "" },
                           { 3000.0, "" }, { 8000.0, "the low-pass's and the section's frequency" }, { 12000.0, "" },
                           { 16000.0, "" }, { 20000.0, "" } };
        constexpr long window = 4410;  // every row's frequency makes whole cycles in it
        const double tapGain = 1.0 / 12.0 * std::cos (pi / 4.0);

        for (const auto& row : rows)
        {
            FdnReverb reverb;
            applyFixedReverbSettings (reverb);
            reverb.setModDepth (0.0f);  // the line reads whole samples: the cosine as it was held
            reverb.prepare ({ fs, 512, 1 });
            reverb.reset();             // the sections start at their coefficients

            const double omega = 2.0 * pi * row.hz / fs;
            HeldMemories memories (reverb);
            memories.hold (FdnReverbProbe::line (reverb, 0), [omega] (long t) { return static_cast<float> (std::cos (omega * static_cast<double> (t))); });
            for (size_t i = 1; i < 12; ++i)
                memories.hold (FdnReverbProbe::line (reverb, i), silence);

            std::complex<double> sum;
            for (long n = 0; n < 2 * window; ++n)
            {
                const float wet = memories.step();
                if (n >= window)
                    sum += static_cast<double> (wet) * std::polar (1.0, -omega * static_cast<double> (n));
            }
            const double measured = 2.0 * std::abs (sum) / static_cast<double> (window);

            const double section = sectionMagnitude (omega), highPass = stateVariableMagnitude (omega, 200.0, true),
                         lowPass = stateVariableMagnitude (omega, 8000.0, false);
            EXPECT_NEAR (measured / tapGain, section * highPass * lowPass, 1e-3 * section * highPass * lowPass)
                << row.hz << " Hz " << row.note << ": section " << section << " x high-pass " << highPass << " x low-pass " << lowPass;
        }
    });
}
} // namespace
