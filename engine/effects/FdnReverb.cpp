#include "engine/effects/FdnReverb.h"

#include <algorithm>
#include <cmath>

namespace quor
{
namespace
{
constexpr double lineLengthsMs[FdnReverb::numLines] { 13.7, 21.1, 27.5, 34.3, 41.9, 49.3, 57.1, 65.3, 73.9, 83.1, 92.7, 103.1 };
constexpr float lineLfoRatesHz[FdnReverb::numLines] { 0.83f, 0.97f, 1.13f, 0.71f, 1.03f, 0.89f, 1.27f, 0.79f, 1.09f, 0.93f, 1.01f, 1.07f };

constexpr float inputDiffuserDelaysMs[FdnReverb::numInputDiffusers] { 3.1f, 4.7f, 7.3f, 11.5f };
constexpr float inputDiffuserRatesHz[FdnReverb::numInputDiffusers] { 0.2f, 0.25f, 0.3f, 0.35f };

constexpr int lineHeadroom = 200;

bool isPrime (int n)
{
    if (n == 2 || n == 3)
        return true;
    if (n % 2 == 0 || n % 3 == 0)
        return false;
    if (n < 25)
        return true;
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

float decibelsToGain (float dB)
{
    return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB * 0.05f);
}

float wrapPhase (float phase)
{
    if (phase >= 1.0f)
        phase -= 1.0f;
    else if (phase < 0.0f)
        phase += 1.0f;
    return phase;
}
} // namespace

float readCubic (const std::vector<float>& buffer, float r) noexcept
{
    const int n = static_cast<int> (buffer.size());
    const auto size = static_cast<float> (n);

    if (r < 0.0f || r >= size)
    {
        r -= std::floor (r / size) * size;
        if (! (r >= 0.0f && r < size))
            r = 0.0f;
    }

    const int i = std::min (static_cast<int> (r), n - 1);
    const float f = r - static_cast<float> (i);
    const int im1 = i == 0 ? n - 1 : i - 1;
    const int i1 = i + 1 == n ? 0 : i + 1;
    const int i2 = i1 + 1 == n ? 0 : i1 + 1;

    const float ym1 = buffer[static_cast<size_t> (im1)];
    const float y0 = buffer[static_cast<size_t> (i)];
    const float y1 = buffer[static_cast<size_t> (i1)];
    const float y2 = buffer[static_cast<size_t> (i2)];

    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

//==============================================================================
void ModulatedAllpass::prepare (float newSampleRate, int bufferSize)
{
    sampleRate = newSampleRate;
    buffer.assign (static_cast<size_t> (std::max (1, bufferSize)), 0.0f);
    writePos = 0;
    lfoPhase = 0.0f;
}

void ModulatedAllpass::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
    lfoPhase = 0.0f;
}

float ModulatedAllpass::tick (float input, float phaseOffset) noexcept
{
    const float s1 = fastSine (1.23f * lfoPhase + phaseOffset);
    const float s0 = fastSine (lfoPhase + phaseOffset);

    lfoPhase = wrapPhase (lfoPhase + lfoRate / sampleRate);

    const float r = static_cast<float> (writePos) - ((0.3f * s1 + 0.7f * s0) * depth + delay);
    const float d = readCubic (buffer, r);

    const float v = feedback * d + input;
    buffer[static_cast<size_t> (writePos)] = v;
    if (++writePos == static_cast<int> (buffer.size()))
        writePos = 0;

    return d - feedback * v;
}

//==============================================================================
float FdnReverb::SmoothedSection::process (float x) noexcept
{
    b0 += (targetB0 - b0) * smoothing;
    b1 += (targetB1 - b1) * smoothing;
    a1 += (targetA1 - a1) * smoothing;

    const float y = b0 * x + z;
    z = b1 * x - a1 * y;
    return y;
}

void FdnReverb::SmoothedSection::setTargets (float newB0, float newB1, float newA1) noexcept
{
    targetB0 = newB0;
    targetB1 = newB1;
    targetA1 = newA1;
}

void FdnReverb::SmoothedSection::snap() noexcept
{
    b0 = targetB0;
    b1 = targetB1;
    a1 = targetA1;
    z = 0.0f;
}

//==============================================================================
FdnReverb::FdnReverb() = default;

void FdnReverb::store (std::atomic<float>& setting, float value)
{
    if (! std::isfinite (value) || setting.load() == value)
        return;

    setting.store (value);
    dirty.store (true);
}

float FdnReverb::inputGainTarget() const { return decibelsToGain (inputGainDb.load()); }
float FdnReverb::outputGainTarget() const { return decibelsToGain (outputGainDb.load()); }

float FdnReverb::clampCutoff (float hz) const
{
    // The filters are defined only strictly between 0 and the Nyquist frequency.
    return juce::jlimit (1.0f, static_cast<float> (sampleRate * 0.49), hz);
}

void FdnReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    for (size_t i = 0; i < numLines; ++i)
    {
        const auto nominal = static_cast<int> (std::round (lineLengthsMs[i] * sampleRate / 1000.0));
        lineDelays[i] = nextPrime (std::max (1, nominal));
        lines[i].assign (static_cast<size_t> (lineDelays[i] + lineHeadroom), 0.0f);
        lineWriteIndex[i] = 0;
        lfoPhase1[i] = lfoPhase2[i] = static_cast<float> (i) / static_cast<float> (numLines);
        lfoRate[i] = lineLfoRatesHz[i];
    }

    const auto allpassSize = static_cast<int> (std::ceil (sampleRate * 20.0 / 1000.0)) + 100;
    for (auto& allpass : allpasses)
        allpass.prepare (static_cast<float> (sampleRate), allpassSize);

    preDelay.assign (static_cast<size_t> (std::max (0, static_cast<int> (sampleRate * 0.1))), 0.0f);
    preDelayWritePos = 0;

    const auto rampSteps = static_cast<int> (std::floor (sampleRate * 0.05));
    inputGain.reset (rampSteps);
    outputGain.reset (rampSteps);
    dryRamp.reset (rampSteps);
    inputGain.setCurrentAndTargetValue (inputGainTarget());
    outputGain.setCurrentAndTargetValue (outputGainTarget());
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
    current = { dryLevel.load(), wetLevel.load(), decayTime.load(), damping.load(), inputGainDb.load(), outputGainDb.load(),
                modRate.load(), modDepth.load(), lowCutHz.load(), highCutHz.load(), diffuserModulation.load(), width.load(), 0.0f };
    current.preDelayMs = (current.decayTime - 0.1f) * 8.0f / 9.9f + 2.0f;

    const auto fs = static_cast<float> (sampleRate);

    highPass.setCutoffFrequency (clampCutoff (current.lowCutHz));
    lowPass.setCutoffFrequency (clampCutoff (current.highCutHz));

    inputGain.setTargetValue (decibelsToGain (current.inputGainDb));
    outputGain.setTargetValue (decibelsToGain (current.outputGainDb));
    dryRamp.setTargetValue (current.dryLevel);

    const float tap = current.wetLevel / static_cast<float> (numLines);
    const float halfPi = juce::MathConstants<float>::halfPi;
    const float angleEven = (0.5f - 0.5f * current.width) * halfPi;
    const float angleOdd = (0.5f + 0.5f * current.width) * halfPi;

    for (size_t i = 0; i < numLines; ++i)
    {
        const float angle = i % 2 == 0 ? angleEven : angleOdd;
        tapGains[i][0] = tap * std::cos (angle);
        tapGains[i][1] = tap * std::sin (angle);

        const float e = -3.0f * static_cast<float> (lineDelays[i]) / fs;
        // A decay time of zero or below recirculates nothing.
        const float gain = current.decayTime > 0.0f ? std::pow (10.0f, e / current.decayTime) : 0.0f;
        float highGain = 1.0f;
        if (gain > 0.0f)
        {
            const float highDecay = (1.0f - current.damping * 0.9f / 100.0f) * current.decayTime;
            highGain = juce::jlimit (0.001f, 1.0f, std::pow (10.0f, e / highDecay) / gain);
        }
        const float q = juce::jlimit (0.0f, 0.99f, (1.0f - highGain) / (1.0f + highGain));
        lossFilters[i].setTargets ((1.0f - q) * gain, 0.0f, -q);

        auto& allpass = allpasses[i];
        allpass.feedback = 0.6f;
        allpass.delay = (2.0f + 5.0f * static_cast<float> (i) / 11.0f) * fs / 1000.0f;
        const float k = 0.845f * current.diffuserModulation;
        allpass.lfoRate = 0.75f + 0.5f * k;
        allpass.depth = allpass.sampleRate * (31.4f * k * 1000.0f / fs) / 1000.0f;

        lfoIncrement1[i] = lfoRate[i] * current.modRate / fs;
        lfoIncrement2[i] = 1.37f * lfoRate[i] * current.modRate / fs;
    }

    for (size_t i = 0; i < numInputDiffusers; ++i)
    {
        auto& allpass = allpasses[numLines + i];
        allpass.delay = inputDiffuserDelaysMs[i] * fs / 1000.0f;
        allpass.feedback = 0.6f;
        allpass.lfoRate = inputDiffuserRatesHz[i];
        allpass.depth = 0.5f * fs / 1000.0f;
    }

    const float g = std::tan (juce::MathConstants<float>::pi * clampCutoff (current.highCutHz) / fs);
    const float kOut = -(1.0f - g) / (g + 1.0f);
    outputSection.setTargets (1.0f / (kOut + 1.0f), kOut / (kOut + 1.0f), 0.0f);

    const auto n = static_cast<int> (std::round (current.preDelayMs * 0.001f * fs));
    preDelaySamples = n <= 0 || current.preDelayMs == 0.0f ? 0 : n - 1;
    // Never longer than the buffer holds.
    preDelaySamples = std::min (preDelaySamples, std::max (0, static_cast<int> (preDelay.size()) - 1));

    dirty.store (false);
}

FdnReverb::Output FdnReverb::process (float input) noexcept
{
    if (lines[0].empty())
        return { 0.0f, 0.0f, 0.0f };

    if (dirty.load())
        updateParameters();

    const float gIn = inputGain.getNextValue();
    const float gOut = outputGain.getNextValue();
    const float dry = dryRamp.getNextValue();

    float m = gIn * input;
    for (size_t i = 0; i < numInputDiffusers; ++i)
        m = allpasses[numLines + i].tick (m, 0.0f);

    float sum = 0.0f;
    float lineSum = 0.0f;
    for (size_t i = 0; i < numLines; ++i)
    {
        const float mod = (0.75f * fastSine (lfoPhase1[i]) + 0.25f * fastSine (lfoPhase2[i])) * current.modDepth;
        lfoPhase1[i] = wrapPhase (lfoPhase1[i] + lfoIncrement1[i]);
        lfoPhase2[i] = wrapPhase (lfoPhase2[i] + lfoIncrement2[i]);

        const float r = static_cast<float> (lineWriteIndex[i]) - (static_cast<float> (lineDelays[i]) + mod);
        lineOut[i] = readCubic (lines[i], r);
        sum += lineOut[i] * tapGains[i][0];
        lineSum += lineOut[i];
    }

    const float mean = lineSum / 6.0f;

    for (size_t i = 0; i < numLines; ++i)
    {
        const float y = lossFilters[i].process (lineOut[i] - mean);
        auto& line = lines[i];
        line[static_cast<size_t> (lineWriteIndex[i])] = allpasses[i].tick (y + m, 0.0f);
        if (++lineWriteIndex[i] == static_cast<int> (line.size()))
            lineWriteIndex[i] = 0;
    }

    float o = outputSection.process (sum);

    if (preDelaySamples > 0)
    {
        const int size = static_cast<int> (preDelay.size());
        preDelay[static_cast<size_t> (preDelayWritePos)] = o;
        int readPos = preDelayWritePos - preDelaySamples;
        if (readPos < 0)
            readPos += size;
        o = preDelay[static_cast<size_t> (readPos)];
        if (++preDelayWritePos == size)
            preDelayWritePos = 0;
    }

    o = highPass.processSample (0, o);
    o = lowPass.processSample (0, o);

    return { o, dry * gIn, gOut };
}

void FdnReverb::reset()
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    for (auto& allpass : allpasses)
        allpass.clear();

    for (auto& section : lossFilters)
        section.snap();
    outputSection.snap();

    highPass.reset();
    lowPass.reset();

    std::fill (preDelay.begin(), preDelay.end(), 0.0f);
}
} // namespace quor
