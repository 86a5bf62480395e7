/*
 * Holds the reverb's settings path and its one-sample definition. Setters write atomics and raise
 * `dirty`. The next `process` or `processBlock` call then runs `updateParameters`, which copies
 * every atomic into `current` once and derives tap gains, loss-filter targets, all-pass sweeps,
 * the output section and the pre-delay from that copy. `prepare` sizes every buffer from the
 * sample rate before the first update. `process` passes a sample through the input diffusers, the
 * cubic line reads, the taps, the Householder reflection, the loss filters and the line
 * all-passes, in that order. `processBlock` hands chunks, no longer than `chunkLengthLimit`
 * allows, to the vector kernel.
 */
#include "engine/effects/FdnReverb.h"

#include "engine/effects/FdnReverbBlockLoops.h"
#include "engine/effects/FdnReverbKernels.h"
#include "engine/simd/InstructionSets.h"

#include <algorithm>
#include <cmath>

// The kernel (FdnReverbBlockLoops.cpp) runs in the registers of AVX-512 or
// AVX2, or one lane wide in the scalar build. No sum is reordered, so every
// build gives the same results: those of process, the per-sample definition.

namespace quor
{
namespace
{
constexpr double lineLengthsMs[FdnReverb::numLines] { 13.7, 21.1, 27.5, 34.3, 41.9, 49.3, 57.1, 65.3, 73.9, 83.1, 92.7, 103.1 };
// Per-line LFO rates, scaled by `modRate` in `setAllpassSettings`; each line's second LFO runs
// 1.37 times faster.
constexpr float lineLfoRatesHz[FdnReverb::numLines] { 0.83f, 0.97f, 1.13f, 0.71f, 1.03f, 0.89f, 1.27f, 0.79f, 1.09f, 0.93f, 1.01f, 1.07f };

constexpr float inputDiffuserDelaysMs[FdnReverb::numInputDiffusers] { 3.1f, 4.7f, 7.3f, 11.5f };
constexpr float inputDiffuserRatesHz[FdnReverb::numInputDiffusers] { 0.2f, 0.25f, 0.3f, 0.35f };

// Each line buffer holds its delay plus these samples, so reads swept up to `modDepth` further
// back still fit; `chunkLengthLimit` measures this margin.
constexpr int lineHeadroom = 200;

bool isPrime (int n)
{
    // Trial division, handling 2 and 3 first.
    if (n == 2 || n == 3)
        return true;
    if (n % 2 == 0 || n % 3 == 0)
        return false;
    // Once multiples of 2 and 3 are out, every n below 25 that remains passes, including 1, so
    // `nextPrime (1)` gives 1.
    if (n < 25)
        return true;
    // Checks the divisors 6k - 1 and 6k + 1 up to the square root.
    for (int c = 5; c * c <= n; c += 6)
        if (n % c == 0 || n % (c + 2) == 0)
            return false;
    return true;
}

int nextPrime (int n)
{
    while (! isPrime (n))
        ++n;
    return n;
}

// Levels at or below -100 dB give silence.
float decibelsToGain (float dB)
{
    return juce::Decibels::decibelsToGain (dB, -100.0f);
}

// Cubic reads of N ring buffers, one position each.
template <size_t N>
void readCubic (const std::array<std::vector<float>, N>& buffers, const float* sizes, const float* positions, float* out) noexcept
{
    for (size_t i = 0; i < N; ++i)
    {
        // The integer part selects the neighbours and the rest is the fraction, e.g. r = 10.25
        // reads around index 10 with fraction 0.25.
        const float r = wrapPosition<float> (positions[i], sizes[i]);
        const int index = static_cast<int> (r);
        const auto n = neighboursAt (buffers[i].data(), static_cast<int> (buffers[i].size()), index);
        out[i] = catmullRom<float> (n.ym1, n.y0, n.y1, n.y2, r - static_cast<float> (index));
    }
}
} // namespace

//==============================================================================
template <size_t N>
void FdnReverb::AllpassLanes<N>::prepare (float newSampleRate, int bufferSize)
{
    sampleRate = newSampleRate;
    // At least four samples, the reach of a four-point cubic read; every lane gets the same size,
    // so `bufferLength` taken from lane 0 holds for all.
    for (auto& b : buffers)
        b.assign (static_cast<size_t> (std::max (4, bufferSize)), 0.0f);
    bufferLength = static_cast<float> (buffers[0].size());
    std::fill (std::begin (writePos), std::end (writePos), 0);
    std::fill (std::begin (lfoPhase), std::end (lfoPhase), 0.0f);
}

template <size_t N>
void FdnReverb::AllpassLanes<N>::clear()
{
    for (auto& b : buffers)
        std::fill (b.begin(), b.end(), 0.0f);
    std::fill (std::begin (writePos), std::end (writePos), 0);
    std::fill (std::begin (lfoPhase), std::end (lfoPhase), 0.0f);
}

template <size_t N>
void FdnReverb::AllpassLanes<N>::read (float* delayed) noexcept
{
    // One flag for all lanes: if any lane has depth, every lane is read as modulated, the same
    // rule the kernel's sweeps apply.
    bool modulated = false;
    for (size_t i = 0; i < N; ++i)
        modulated |= depth[i] != 0.0f;

    float positions[N], sizes[N];
    for (size_t i = 0; i < N; ++i)
    {
        // The LFO steps after the read, so this sample uses the phase from before the step.
        positions[i] = static_cast<float> (writePos[i]) - allpassReadOffset (lfoPhase[i], depth[i], delay[i], modulated);
        lfoPhase[i] = wrapPhase (lfoPhase[i] + lfoRate[i] / sampleRate);
        sizes[i] = bufferLength;
    }
    readCubic (buffers, sizes, positions, delayed);
}

template <size_t N>
float FdnReverb::AllpassLanes<N>::feed (size_t i, float delayed, float input) noexcept
{
    // The fed value goes into the ring and the step's output is returned; the write then advances
    // one slot.
    const auto step = allpassStep (feedback[i], delayed, input);
    auto& b = buffers[i];
    b[static_cast<size_t> (writePos[i])] = step.fed;
    writePos[i] = ring::next (writePos[i], static_cast<int> (b.size()));
    return step.out;
}

// The input diffusers' all-passes out of line too: the tests run them on their own.
template struct FdnReverb::AllpassLanes<static_cast<size_t> (FdnReverb::numInputDiffusers)>;

//==============================================================================
template <size_t N>
void FdnReverb::SmoothedSections<N>::setTargets (size_t i, float newB0, float newB1, float newA1) noexcept
{
    targetB0[i] = newB0;
    targetB1[i] = newB1;
    targetA1[i] = newA1;
}

template <size_t N>
void FdnReverb::SmoothedSections<N>::snap() noexcept
{
    for (size_t i = 0; i < N; ++i)
    {
        // Jumping straight to the targets and clearing the state means nothing glides after a
        // reset.
        b0[i] = targetB0[i];
        b1[i] = targetB1[i];
        a1[i] = targetA1[i];
        z[i] = 0.0f;
    }
}

//==============================================================================
FdnReverb::FdnReverb() = default;

void FdnReverb::store (std::atomic<float>& setting, float value)
{
    // A non-finite value or an unchanged one leaves `dirty` alone.
    if (! std::isfinite (value) || setting.load() == value)
        return;

    setting.store (value);
    dirty.store (true);
}

// E.g. at 48 kHz the range is 1 to 23520 Hz, so the default 20000 passes unchanged.
float FdnReverb::clampCutoff (float hz) const
{
    // The filters are defined only strictly between 0 and the Nyquist frequency.
    return juce::jlimit (1.0f, static_cast<float> (sampleRate * 0.49), hz);
}

void FdnReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    for (size_t i = 0; i < lineCount; ++i)
    {
        const auto nominal = static_cast<int> (std::round (lineLengthsMs[i] * sampleRate / 1000.0));
        lineDelays[i] = nextPrime (std::max (1, nominal));
        lines[i].assign (static_cast<size_t> (lineDelays[i] + lineHeadroom), 0.0f);
        lineLengths[i] = static_cast<float> (lines[i].size());
        lineWriteIndex[i] = 0;
        // The LFOs start staggered by i/12 of a cycle.
        lfoPhase1[i] = lfoPhase2[i] = static_cast<float> (i) / static_cast<float> (numLines);
        lfoRate[i] = lineLfoRatesHz[i];
    }

    // Room for 20 ms of delay plus margin: 1060 samples at 48 kHz. All-pass delays reach at most
    // 11.5 ms.
    const auto allpassSize = static_cast<int> (std::ceil (sampleRate * 20.0 / 1000.0)) + 100;
    lineAllpasses.prepare (static_cast<float> (sampleRate), allpassSize);
    inputDiffusers.prepare (static_cast<float> (sampleRate), allpassSize);

    // Up to 100 ms of pre-delay, 4800 samples at 48 kHz.
    preDelay.assign (static_cast<size_t> (std::max (0, static_cast<int> (sampleRate * 0.1))), 0.0f);
    preDelayWritePos = 0;

    // The gain ramps take 50 ms, 2400 steps at 48 kHz.
    const auto rampSteps = static_cast<int> (std::floor (sampleRate * 0.05));
    inputGain.reset (rampSteps);
    outputGain.reset (rampSteps);
    dryRamp.reset (rampSteps);
    // Setting current and target together starts the ramps at the settings rather than gliding
    // from their last value.
    inputGain.setCurrentAndTargetValue (decibelsToGain (inputGainDb.load()));
    outputGain.setCurrentAndTargetValue (decibelsToGain (outputGainDb.load()));
    dryRamp.setCurrentAndTargetValue (dryLevel.load());

    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    const juce::dsp::ProcessSpec filterSpec { sampleRate, spec.maximumBlockSize, std::max (1u, spec.numChannels) };
    highPass.prepare (filterSpec);
    lowPass.prepare (filterSpec);

    dirty.store (true);
    updateParameters();
}

void FdnReverb::updateParameters()
{
    // One snapshot, so each update works from a consistent set and the audio code reads plain
    // floats; `preDelayMs` is filled in next.
    current = { dryLevel.load(), wetLevel.load(), decayTime.load(), damping.load(), inputGainDb.load(), outputGainDb.load(),
                modRate.load(), modDepth.load(), lowCutHz.load(), highCutHz.load(), diffuserModulation.load(), width.load(), 0.0f };
    // Maps decay to pre-delay: 0.1 s gives 2 ms, 10 s gives 10 ms, and the default 1.5 s gives
    // about 3.13 ms.
    current.preDelayMs = (current.decayTime - 0.1f) * 8.0f / 9.9f + 2.0f;

    const auto fs = static_cast<float> (sampleRate);

    highPass.setCutoffFrequency (clampCutoff (current.lowCutHz));
    lowPass.setCutoffFrequency (clampCutoff (current.highCutHz));

    inputGain.setTargetValue (decibelsToGain (current.inputGainDb));
    outputGain.setTargetValue (decibelsToGain (current.outputGainDb));
    dryRamp.setTargetValue (current.dryLevel);

    setTapGains();
    setLossFilterTargets (fs);
    setAllpassSettings (fs);
    setOutputSectionAndPreDelay (fs);

    dirty.store (false);
}

void FdnReverb::setTapGains() noexcept
{
    const float tap = current.wetLevel / static_cast<float> (numLines);
    const float halfPi = juce::MathConstants<float>::halfPi;
    // Width 1 puts even lines at angle 0, fully left, and odd lines at pi/2, fully right. Width 0
    // puts every line at pi/4, about 0.707 on each side, with equal power.
    const float angleEven = (0.5f - 0.5f * current.width) * halfPi;
    const float angleOdd = (0.5f + 0.5f * current.width) * halfPi;
    for (size_t i = 0; i < lineCount; ++i)
    {
        const float angle = i % 2 == 0 ? angleEven : angleOdd;
        tapGains[i][0] = tap * std::cos (angle);
        tapGains[i][1] = tap * std::sin (angle);
    }
}

void FdnReverb::setLossFilterTargets (float fs) noexcept
{
    for (size_t i = 0; i < lineCount; ++i)
    {
        // gain = 10^(-3 d / (fs T)) loses 60 dB over T seconds. E.g. d = 659 at 48 kHz with T =
        // 1.5 gives about 0.939 per pass.
        const float e = -3.0f * static_cast<float> (lineDelays[i]) / fs;
        // A decay time of zero or below recirculates nothing.
        const float gain = current.decayTime > 0.0f ? std::pow (10.0f, e / current.decayTime) : 0.0f;
        float highGain = 1.0f;
        if (gain > 0.0f)
        {
            // Damping shortens the high-frequency decay, down to 0.1 T at 100 %; `highGain` is its
            // per-pass gain relative to `gain`.
            const float highDecay = (1.0f - current.damping * 0.9f / 100.0f) * current.decayTime;
            highGain = juce::jlimit (0.001f, 1.0f, std::pow (10.0f, e / highDecay) / gain);
        }
        // The one-pole y = (1 - q) g x + q y[n-1] has gain g at DC and g times `highGain` at
        // Nyquist; damping 0 gives q = 0, a flat gain.
        const float q = juce::jlimit (0.0f, 0.99f, (1.0f - highGain) / (1.0f + highGain));
        lossFilters.setTargets (i, (1.0f - q) * gain, 0.0f, -q);
    }
}

void FdnReverb::setAllpassSettings (float fs) noexcept
{
    const float k = 0.845f * current.diffuserModulation;
    for (size_t i = 0; i < lineCount; ++i)
    {
        lineAllpasses.feedback[i] = 0.6f;
        lineAllpasses.delay[i] = (2.0f + 5.0f * static_cast<float> (i) / 11.0f) * fs / 1000.0f;
        lineAllpasses.lfoRate[i] = 0.75f + 0.5f * k;
        // The lanes' sample rate equals fs after `prepare`, so this is 31.4 k samples, e.g. 26.5
        // at full diffuser modulation.
        lineAllpasses.depth[i] = lineAllpasses.sampleRate * (31.4f * k * 1000.0f / fs) / 1000.0f;

        // LFO increments in cycles per sample.
        lfoIncrement1[i] = lfoRate[i] * current.modRate / fs;
        lfoIncrement2[i] = 1.37f * lfoRate[i] * current.modRate / fs;
    }

    for (size_t i = 0; i < static_cast<size_t> (numInputDiffusers); ++i)
    {
        inputDiffusers.delay[i] = inputDiffuserDelaysMs[i] * fs / 1000.0f;
        inputDiffusers.feedback[i] = 0.6f;
        inputDiffusers.lfoRate[i] = inputDiffuserRatesHz[i];
        // A 0.5 ms sweep, 24 samples at 48 kHz.
        inputDiffusers.depth[i] = 0.5f * fs / 1000.0f;
    }
}

void FdnReverb::setOutputSectionAndPreDelay (float fs) noexcept
{
    // b0 and b1 sum to 1, so the DC gain is 1. E.g. 20 kHz at 48 kHz gives g = 3.73, kOut = 0.577,
    // b0 = 0.634 and b1 = 0.366. `clampCutoff` keeps g above 0, so kOut + 1 never reaches 0.
    const float g = std::tan (juce::MathConstants<float>::pi * clampCutoff (current.highCutHz) / fs);
    const float kOut = -(1.0f - g) / (g + 1.0f);
    outputSection.setTargets (0, 1.0f / (kOut + 1.0f), kOut / (kOut + 1.0f), 0.0f);

    const auto n = static_cast<int> (std::round (current.preDelayMs * 0.001f * fs));
    // E.g. 3.13 ms at 48 kHz rounds to 150 samples, stored as 149.
    preDelaySamples = n <= 0 || current.preDelayMs == 0.0f ? 0 : n - 1;
    // Never longer than the buffer holds.
    preDelaySamples = std::min (preDelaySamples, std::max (0, static_cast<int> (preDelay.size()) - 1));
}

int FdnReverb::chunkLengthLimit() const noexcept
{
    // A read at sample n of a chunk must not touch what samples 0..n-1 wrote:
    // it has to lie more than the chunk's length (plus the interpolation's
    // reach) behind the write position, and not so far back that it wraps
    // round into the newest writes. The sweeps stay within +-1 x depth.
    float limit = static_cast<float> (maxChunk);
    const auto fit = [&limit] (float delay, float depth, float size) {
        const float reach = std::abs (depth) * 1.01f;
        limit = std::min ({ limit, delay - reach - 4.0f, size - (delay + reach) - 4.0f });
    };

    for (size_t i = 0; i < lineCount; ++i)
    {
        fit (static_cast<float> (lineDelays[i]), current.modDepth, lineLengths[i]);
        fit (lineAllpasses.delay[i], lineAllpasses.depth[i], lineAllpasses.bufferLength);
    }
    for (size_t i = 0; i < static_cast<size_t> (numInputDiffusers); ++i)
        fit (inputDiffusers.delay[i], inputDiffusers.depth[i], inputDiffusers.bufferLength);

    // A single sample is the per-sample order itself.
    return limit >= 1.0f ? static_cast<int> (limit) : 1;
}

FdnReverb::Output FdnReverb::process (float input) noexcept
{
    // Before `prepare` the lines are empty: silence with zero gains.
    if (lines[0].empty())
        return { 0.0f, 0.0f, 0.0f };

    if (dirty.load())
        updateParameters();

    // All three ramps step once per sample; the caller mixes dry and output with the returned
    // gains.
    const float gIn = inputGain.getNextValue();
    const float gOut = outputGain.getNextValue();
    const float dry = dryRamp.getNextValue();

    // The input diffusers in series; their delayed samples are read first.
    constexpr auto numDiffusers = static_cast<size_t> (numInputDiffusers);
    float delayed[numDiffusers];
    // Each diffuser reads only its own buffer, so reading all of them before any feed changes no
    // result.
    inputDiffusers.read (delayed);
    float m = gIn * input;
    for (size_t i = 0; i < numDiffusers; ++i)
        m = inputDiffusers.feed (i, delayed[i], m);

    float positions[lineCount];
    lineReadPositions (positions);
    // The member `lineOut` keeps the latest reads, as `processChunk` also leaves them.
    readCubic (lines, lineLengths, positions, lineOut);

    float sum = 0.0f, lineSum = 0.0f;
    for (size_t i = 0; i < lineCount; ++i)
    {
        sum += lineOut[i] * tapGains[i][0];
        lineSum += lineOut[i];
    }

    // Householder feedback: I - (2 / 12) 1 1^T.
    const float mean = lineSum / 6.0f;
    float reflected[lineCount], feedback[lineCount];
    for (size_t i = 0; i < lineCount; ++i)
        reflected[i] = lineOut[i] - mean;
    lossFilters.process (reflected, feedback);

    // The line all-passes, and their results into the lines.
    float allpassDelayed[lineCount];
    lineAllpasses.read (allpassDelayed);
    for (size_t i = 0; i < lineCount; ++i)
    {
        auto& line = lines[i];
        // Each line's input is its filtered feedback plus the diffused input, through its
        // all-pass; the read above comes before this write.
        line[static_cast<size_t> (lineWriteIndex[i])] = lineAllpasses.feed (i, allpassDelayed[i], feedback[i] + m);
        lineWriteIndex[i] = ring::next (lineWriteIndex[i], static_cast<int> (line.size()));
    }

    return { outputChain (sum), dry * gIn, gOut };
}

void FdnReverb::lineReadPositions (float* positions) noexcept
{
    for (size_t i = 0; i < lineCount; ++i)
    {
        const float mod = (0.75f * fastSineOf (lfoPhase1[i]) + 0.25f * fastSineOf (lfoPhase2[i])) * current.modDepth;
        lfoPhase1[i] = wrapPhase (lfoPhase1[i] + lfoIncrement1[i]);
        lfoPhase2[i] = wrapPhase (lfoPhase2[i] + lfoIncrement2[i]);
        positions[i] = static_cast<float> (lineWriteIndex[i]) - (static_cast<float> (lineDelays[i]) + mod);
    }
}

void FdnReverb::processBlock (const float* input, float* wet, int count) noexcept
{
    if (lines[0].empty())
    {
        // A negative count fills nothing.
        std::fill (wet, wet + std::max (count, 0), 0.0f);  // unprepared: silence
        return;
    }

    if (dirty.load())
        updateParameters();

    // The chunk limit is measured after the update, so it reflects the settings in force for this
    // call.
    simd::runBuild<FdnReverbBlockLoops> (simd::runningWidth(), *this, input, wet, count, chunkLengthLimit());
}

void FdnReverb::reset()
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    lineAllpasses.clear();
    inputDiffusers.clear();

    // Coefficients jump to their targets and filter states are cleared.
    lossFilters.snap();
    outputSection.snap();

    highPass.reset();
    lowPass.reset();

    std::fill (preDelay.begin(), preDelay.end(), 0.0f);
}
} // namespace quor
