#include "engine/effects/FdnReverb.h"

#include "engine/simd/InstructionSetBuilds.h"
#include "engine/effects/RingIndex.h"
#include "engine/simd/BlockLoopChoice.h"
#include "engine/simd/InstructionSets.h"

#include <algorithm>
#include <cmath>


// The AVX2 builds run the loops over the lanes eight floats wide; no sum is
// reordered, so every build gives the same results.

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

// Levels at or below -100 dB give silence.
float decibelsToGain (float dB)
{
    return juce::Decibels::decibelsToGain (dB, -100.0f);
}

// Written once for a float or for lanes of floats; the selects choose between
// constants, so loops over lanes stay vectorised.
template <typename T>
KELVRA_LANE_INLINE T wrapPhase (T phase) noexcept
{
    // x - 0 is x, while x + 0 turns -0 into +0: the same values as subtracting
    // and adding selected constants, with a shorter dependency chain.
    phase = lanes::select (phase >= 1.0f, phase - 1.0f, phase);
    return lanes::select (phase < 0.0f, phase + 1.0f, phase + 0.0f);
}

// Brings a read position into [0, size) by adding or subtracting the size once;
// a position further out (only absurd modulation depths get there) reads 0.
template <typename T>
KELVRA_LANE_INLINE T wrapPosition (T r, T size) noexcept
{
    r += lanes::select (r < 0.0f, size, T {} + 0.0f);
    r -= lanes::select (r >= size, size, T {} + 0.0f);
    // Two selects rather than one on both conditions, which GCC would split
    // into single lanes for sixteen.
    const T inside = lanes::select (r < size, r, T {} + 0.0f);
    return lanes::select (inside >= 0.0f, inside, T {} + 0.0f);
}

template <typename T>
KELVRA_LANE_INLINE T catmullRom (T ym1, T y0, T y1, T y2, T f) noexcept
{
    const T c1 = 0.5f * (y1 - ym1);
    const T c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const T c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

struct Neighbours
{
    float ym1, y0, y1, y2;
};

inline Neighbours neighboursAt (const float* data, int size, int i) noexcept
{
    const int im1 = ring::previous (i, size);
    const int i1 = ring::next (i, size);
    const int i2 = ring::next (i1, size);
    return { data[im1], data[i], data[i1], data[i2] };
}

inline float cubicAt (const float* data, int size, float r) noexcept
{
    const float position = wrapPosition<float> (r, static_cast<float> (size));
    const int i = static_cast<int> (position);
    const auto n = neighboursAt (data, size, i);
    return catmullRom<float> (n.ym1, n.y0, n.y1, n.y2, position - static_cast<float> (i));
}

// Cubic reads of N ring buffers at once, one position each. The position and
// interpolation arithmetic runs across the lanes; only the loads are per buffer.
template <size_t N>
inline void readCubicLanes (const std::array<std::vector<float>, N>& buffers, const float* sizes, const float* positions, float* out) noexcept
{
    int index[N];
    float fraction[N];
    for (size_t i = 0; i < N; ++i)
    {
        const float r = wrapPosition<float> (positions[i], sizes[i]);
        index[i] = static_cast<int> (r);
        fraction[i] = r - static_cast<float> (index[i]);
    }

    float ym1[N], y0[N], y1[N], y2[N];
    for (size_t i = 0; i < N; ++i)
    {
        const auto n = neighboursAt (buffers[i].data(), static_cast<int> (buffers[i].size()), index[i]);
        ym1[i] = n.ym1;
        y0[i] = n.y0;
        y1[i] = n.y1;
        y2[i] = n.y2;
    }

    for (size_t i = 0; i < N; ++i)
        out[i] = catmullRom<float> (ym1[i], y0[i], y1[i], y2[i], fraction[i]);
}

#if KELVRA_FLOAT_LANES
// Work per chunk in runs of one lane group of samples; a chunk's arrays hold
// whole runs, and the lanes past its end compute values that are never used.
template <typename V>
constexpr int runsIn (int count) noexcept { return (count + lanes::widthOf<V> - 1) / lanes::widthOf<V>; }

template <typename V>
KELVRA_LANE_INLINE lanes::IntOf<V> laneNumbers() noexcept
{
    lanes::IntOf<V> numbers {};
    for (int k = 0; k < lanes::widthOf<V>; ++k)
        numbers[k] = k;
    return numbers;
}

// Cubic reads of one ring buffer at a chunk of positions, each as cubicAt
// gives it. Runs of consecutive indices clear of the buffer's ends (the usual
// case, as read positions move with the write position) load contiguously.
template <typename V>
KELVRA_LANE_INLINE void cubicReads (const float* data, int size, const float* positions, float* out, int count) noexcept
{
    constexpr int width = lanes::widthOf<V>;
    const V sizes = lanes::splat<V> (static_cast<float> (size));
    const auto steps = laneNumbers<V>();

    for (int run = 0; run < runsIn<V> (count); ++run)
    {
        const int n = run * width;
        const V r = wrapPosition (lanes::load<V> (positions + n), sizes);
        const auto index = lanes::truncate (r);
        const V fraction = r - lanes::toFloat<V> (index);

        const int base = index[0];
        V ym1 {}, y0 {}, y1 {}, y2 {};
        if (base >= 1 && base + width + 1 < size && lanes::allTrue (index == base + steps))
        {
            ym1 = lanes::load<V> (data + base - 1);
            y0 = lanes::load<V> (data + base);
            y1 = lanes::load<V> (data + base + 1);
            y2 = lanes::load<V> (data + base + 2);
        }
        else
        {
            for (int k = 0; k < width; ++k)
            {
                const auto v = neighboursAt (data, size, index[k]);
                ym1[k] = v.ym1;
                y0[k] = v.y0;
                y1[k] = v.y1;
                y2[k] = v.y2;
            }
        }
        lanes::store (out + n, catmullRom (ym1, y0, y1, y2, fraction));
    }
}

#endif

// Writes `count` values into a ring from `start` on; returns the next position.
inline void copyFloats (float* destination, const float* source, int count) noexcept
{
    int n = 0;
#if KELVRA_FLOAT_LANES
    constexpr int width = lanes::widthOf<lanes::Float8>;
    for (; n + width <= count; n += width)
        lanes::store (destination + n, lanes::load<lanes::Float8> (source + n));
#endif
    for (; n < count; ++n)
        destination[n] = source[n];
}

inline int writeRun (std::vector<float>& ring, int start, const float* values, int count) noexcept
{
    const int size = static_cast<int> (ring.size());
    const int first = std::min (count, size - start);
    copyFloats (ring.data() + start, values, first);
    copyFloats (ring.data(), values + first, count - first);
    return ring::ahead (start, count, size);
}

// The all-pass step on its delayed sample and input: what goes into the delay
// (g d + x) and what comes out (d - g (g d + x)); for a float or for lanes.
template <typename T>
struct AllpassStep
{
    T fed, out;
};

template <typename T>
KELVRA_LANE_INLINE AllpassStep<T> allpassStep (float g, T delayed, T input) noexcept
{
    const T v = g * delayed + input;
    return { v, delayed - g * v };
}

// The all-pass's read offset behind its write position: base delay plus the
// two-sine sweep.
template <typename T>
KELVRA_LANE_INLINE T allpassOffset (T lfoPhase, float phaseOffset, T depth, T delay) noexcept
{
    const T s1 = fastSineOf (1.23f * lfoPhase + phaseOffset);
    const T s0 = fastSineOf (lfoPhase + phaseOffset);
    return (0.3f * s1 + 0.7f * s0) * depth + delay;
}

#if KELVRA_FLOAT_LANES
template <typename I>
KELVRA_LANE_INLINE I ringIndices (I starts, int n, I sizes) noexcept
{
    const I w = starts + n;
    return w < sizes ? w : w - sizes;
}

// The read positions of up to a lane group of swept all-passes side by side,
// sample by sample (lanes past the used ones sweep nothing); the LFO phases
// after the chunk's last sample are kept aside, as the chunk is worked in
// whole runs.
template <typename V>
struct AllpassSweep
{
    using Int = lanes::IntOf<V>;

    template <typename Allpasses>
    AllpassSweep (const Allpasses& allpasses, size_t first, size_t used)
    {
        for (const float d : allpasses.depth)
            modulated |= d != 0.0f;
        for (size_t k = 0; k < used; ++k)
        {
            const size_t i = first + k;
            phase[k] = allpasses.lfoPhase[i];
            increment[k] = allpasses.lfoRate[i] / allpasses.sampleRate;
            depths[k] = allpasses.depth[i];
            delays[k] = allpasses.delay[i];
            starts[k] = allpasses.writePos[i];
            sizes[k] = static_cast<int> (allpasses.buffers[i].size());
        }
    }

    KELVRA_LANE_INLINE V next (int n, int count) noexcept
    {
        const V offset = modulated ? allpassOffset (phase, 0.0f, depths, delays) : delays;
        phase = wrapPhase (phase + increment);
        if (n + 1 == count)
            phaseAtEnd = phase;
        return lanes::toFloat<V> (ringIndices (starts, n, sizes)) - offset;
    }

    V phase {}, increment {}, depths {}, delays {}, phaseAtEnd {};
    Int starts {}, sizes = Int {} + (1 << 30);
    bool modulated = false;
};

// A run of lane values (block[j] for sample n0 + j) stored by lane: lane k
// goes to rows[k][n0 ...] where rows[k] is not null.
template <typename V>
KELVRA_LANE_INLINE void storeByLane (V (&block)[lanes::widthOf<V>], float* const (&rows)[lanes::widthOf<V>], int n0) noexcept
{
    lanes::transpose (block);
    for (int k = 0; k < lanes::widthOf<V>; ++k)
        if (auto* row = rows[k])
            lanes::store (row + n0, block[k]);
}
#endif
} // namespace

//==============================================================================
void ModulatedAllpass::prepare (float newSampleRate, int bufferSize)
{
    sampleRate = newSampleRate;
    buffer.assign (static_cast<size_t> (std::max (4, bufferSize)), 0.0f);
    writePos = 0;
    lfoPhase = 0.0f;
}

void ModulatedAllpass::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
    lfoPhase = 0.0f;
}

float ModulatedAllpass::readDelayed (float phaseOffset) noexcept
{
    const float offset = allpassOffset (lfoPhase, phaseOffset, depth, delay);
    lfoPhase = wrapPhase (lfoPhase + lfoRate / sampleRate);
    return cubicAt (buffer.data(), static_cast<int> (buffer.size()), static_cast<float> (writePos) - offset);
}

float ModulatedAllpass::feed (float delayed, float input) noexcept
{
    const auto step = allpassStep (feedback, delayed, input);
    buffer[static_cast<size_t> (writePos)] = step.fed;
    writePos = ring::next (writePos, static_cast<int> (buffer.size()));
    return step.out;
}

//==============================================================================
template <size_t N>
void FdnReverb::AllpassLanes<N>::prepare (float newSampleRate, int bufferSize)
{
    sampleRate = newSampleRate;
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
KELVRA_INLINE_INTO_CLONES void FdnReverb::AllpassLanes<N>::read (float* delayed) noexcept
{
    bool modulated = false;
    for (size_t i = 0; i < N; ++i)
        modulated |= depth[i] != 0.0f;

    float positions[N], sizes[N];
    if (modulated)
    {
        for (size_t i = 0; i < N; ++i)
            positions[i] = static_cast<float> (writePos[i]) - allpassOffset (lfoPhase[i], 0.0f, depth[i], delay[i]);
    }
    else
    {
        // The sweep (finite) times a depth of 0 is a zero, and a zero plus the
        // delay is the delay: the same offset without the sines.
        for (size_t i = 0; i < N; ++i)
            positions[i] = static_cast<float> (writePos[i]) - delay[i];
    }

    for (size_t i = 0; i < N; ++i)
    {
        lfoPhase[i] = wrapPhase (lfoPhase[i] + lfoRate[i] / sampleRate);
        sizes[i] = bufferLength;
    }

    readCubicLanes (buffers, sizes, positions, delayed);
}

template <size_t N>
KELVRA_INLINE_INTO_CLONES float FdnReverb::AllpassLanes<N>::feed (size_t i, float delayed, float input) noexcept
{
    const auto step = allpassStep (feedback[i], delayed, input);
    auto& b = buffers[i];
    b[static_cast<size_t> (writePos[i])] = step.fed;
    writePos[i] = ring::next (writePos[i], static_cast<int> (b.size()));
    return step.out;
}

template <size_t N>
KELVRA_INLINE_INTO_CLONES void FdnReverb::AllpassLanes<N>::tick (const float* input, float* output) noexcept
{
    float d[N];
    read (d);

    float v[N];
    for (size_t i = 0; i < N; ++i)
    {
        const auto step = allpassStep (feedback[i], d[i], input[i]);
        v[i] = step.fed;
        output[i] = step.out;
    }

    for (size_t i = 0; i < N; ++i)
    {
        buffers[i][static_cast<size_t> (writePos[i])] = v[i];
        writePos[i] = ring::next (writePos[i], static_cast<int> (buffers[i].size()));
    }
}

#if KELVRA_FLOAT_LANES
template <size_t N>
template <typename V>
KELVRA_INLINE_INTO_CLONES void FdnReverb::AllpassLanes<N>::processLane (size_t i, const float* positions, const float* input, float* output, int count) noexcept
{
    auto& b = buffers[i];
    float delayed[maxChunk], fed[maxChunk];
    cubicReads<V> (b.data(), static_cast<int> (b.size()), positions, delayed, count);

    const float g = feedback[i];
    for (int n = 0; n < runsIn<V> (count) * lanes::widthOf<V>; n += lanes::widthOf<V>)
    {
        const auto step = allpassStep (g, lanes::load<V> (delayed + n), lanes::load<V> (input + n));
        lanes::store (fed + n, step.fed);
        lanes::store (output + n, step.out);
    }
    writePos[i] = writeRun (b, writePos[i], fed, count);
}
#endif

//==============================================================================
template <size_t N>
KELVRA_INLINE_INTO_CLONES void FdnReverb::SmoothedSections<N>::process (const float* x, float* y) noexcept
{
    for (size_t i = 0; i < N; ++i)
    {
        b0[i] += (targetB0[i] - b0[i]) * smoothing;
        b1[i] += (targetB1[i] - b1[i]) * smoothing;
        a1[i] += (targetA1[i] - a1[i]) * smoothing;

        y[i] = b0[i] * x[i] + z[i];
        z[i] = b1[i] * x[i] - a1[i] * y[i];
    }
}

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
    if (! std::isfinite (value) || setting.load() == value)
        return;

    setting.store (value);
    dirty.store (true);
}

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
        lfoPhase1[i] = lfoPhase2[i] = static_cast<float> (i) / static_cast<float> (numLines);
        lfoRate[i] = lineLfoRatesHz[i];
    }

    const auto allpassSize = static_cast<int> (std::ceil (sampleRate * 20.0 / 1000.0)) + 100;
    lineAllpasses.prepare (static_cast<float> (sampleRate), allpassSize);
    inputDiffusers.prepare (static_cast<float> (sampleRate), allpassSize);

    preDelay.assign (static_cast<size_t> (std::max (0, static_cast<int> (sampleRate * 0.1))), 0.0f);
    preDelayWritePos = 0;

    const auto rampSteps = static_cast<int> (std::floor (sampleRate * 0.05));
    inputGain.reset (rampSteps);
    outputGain.reset (rampSteps);
    dryRamp.reset (rampSteps);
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
    const float k = 0.845f * current.diffuserModulation;

    for (size_t i = 0; i < lineCount; ++i)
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
        lossFilters.setTargets (i, (1.0f - q) * gain, 0.0f, -q);

        lineAllpasses.feedback[i] = 0.6f;
        lineAllpasses.delay[i] = (2.0f + 5.0f * static_cast<float> (i) / 11.0f) * fs / 1000.0f;
        lineAllpasses.lfoRate[i] = 0.75f + 0.5f * k;
        lineAllpasses.depth[i] = lineAllpasses.sampleRate * (31.4f * k * 1000.0f / fs) / 1000.0f;

        lfoIncrement1[i] = lfoRate[i] * current.modRate / fs;
        lfoIncrement2[i] = 1.37f * lfoRate[i] * current.modRate / fs;
    }

    for (size_t i = 0; i < static_cast<size_t> (numInputDiffusers); ++i)
    {
        inputDiffusers.delay[i] = inputDiffuserDelaysMs[i] * fs / 1000.0f;
        inputDiffusers.feedback[i] = 0.6f;
        inputDiffusers.lfoRate[i] = inputDiffuserRatesHz[i];
        inputDiffusers.depth[i] = 0.5f * fs / 1000.0f;
    }

    const float g = std::tan (juce::MathConstants<float>::pi * clampCutoff (current.highCutHz) / fs);
    const float kOut = -(1.0f - g) / (g + 1.0f);
    outputSection.setTargets (0, 1.0f / (kOut + 1.0f), kOut / (kOut + 1.0f), 0.0f);

    const auto n = static_cast<int> (std::round (current.preDelayMs * 0.001f * fs));
    preDelaySamples = n <= 0 || current.preDelayMs == 0.0f ? 0 : n - 1;
    // Never longer than the buffer holds.
    preDelaySamples = std::min (preDelaySamples, std::max (0, static_cast<int> (preDelay.size()) - 1));

    dirty.store (false);
}

// The output section, the pre-delay and the output filters, for one sample of
// the taps' sum.
KELVRA_INLINE_INTO_CLONES float FdnReverb::outputChain (float tapSum) noexcept
{
    float o;
    outputSection.process (&tapSum, &o);

    if (preDelaySamples > 0)
    {
        const int size = static_cast<int> (preDelay.size());
        preDelay[static_cast<size_t> (preDelayWritePos)] = o;
        o = preDelay[static_cast<size_t> (ring::behind (preDelayWritePos, preDelaySamples, size))];
        preDelayWritePos = ring::next (preDelayWritePos, size);
    }

    o = highPass.processSample (0, o);
    return lowPass.processSample (0, o);
}

KELVRA_AVX2_CLONES FdnReverb::Output FdnReverb::process (float input) noexcept
{
    if (lines[0].empty())
        return { 0.0f, 0.0f, 0.0f };

    if (dirty.load())
        updateParameters();

    const float gIn = inputGain.getNextValue();
    const float gOut = outputGain.getNextValue();
    const float dry = dryRamp.getNextValue();

    // The input diffusers in series; their delayed samples are read first.
    float delayed[numInputDiffusers];
    inputDiffusers.read (delayed);

    float m = gIn * input;
    for (size_t i = 0; i < static_cast<size_t> (numInputDiffusers); ++i)
        m = inputDiffusers.feed (i, delayed[i], m);

    float positions[lineCount];
    for (size_t i = 0; i < lineCount; ++i)
    {
        const float mod = (0.75f * fastSine (lfoPhase1[i]) + 0.25f * fastSine (lfoPhase2[i])) * current.modDepth;
        lfoPhase1[i] = wrapPhase (lfoPhase1[i] + lfoIncrement1[i]);
        lfoPhase2[i] = wrapPhase (lfoPhase2[i] + lfoIncrement2[i]);
        positions[i] = static_cast<float> (lineWriteIndex[i]) - (static_cast<float> (lineDelays[i]) + mod);
    }

    readCubicLanes (lines, lineLengths, positions, lineOut);

    float sum = 0.0f;
    float lineSum = 0.0f;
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
    for (size_t i = 0; i < lineCount; ++i)
        feedback[i] += m;

    float written[lineCount];
    lineAllpasses.tick (feedback, written);

    for (size_t i = 0; i < lineCount; ++i)
    {
        auto& line = lines[i];
        line[static_cast<size_t> (lineWriteIndex[i])] = written[i];
        lineWriteIndex[i] = ring::next (lineWriteIndex[i], static_cast<int> (line.size()));
    }

    return { outputChain (sum), dry * gIn, gOut };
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

#if KELVRA_FLOAT_LANES
// The lines' modulated read positions, up to a lane group of lines side by
// side, as AllpassSweep does for the all-passes. With diffusers, the four
// input diffusers take the four lanes after the lines and share the lines' two
// sine evaluations: theirs are of 1.23 x phase and of the phase (each plus
// their phase offset of 0), and each diffuser's phase runs in both phase
// vectors.
template <typename V, bool withDiffusers>
struct FdnReverb::LineSweep
{
    using Int = lanes::IntOf<V>;

    LineSweep (const FdnReverb& reverb, size_t first, size_t used) : depth (reverb.current.modDepth)
    {
        for (size_t k = 0; k < used; ++k)
        {
            const size_t i = first + k;
            phase1[k] = reverb.lfoPhase1[i];
            phase2[k] = reverb.lfoPhase2[i];
            increment1[k] = reverb.lfoIncrement1[i];
            increment2[k] = reverb.lfoIncrement2[i];
            delays[k] = static_cast<float> (reverb.lineDelays[i]);
            starts[k] = reverb.lineWriteIndex[i];
            sizes[k] = static_cast<int> (reverb.lines[i].size());
        }

        if constexpr (withDiffusers)
        {
            const auto& diffusers = reverb.inputDiffusers;
            for (size_t d = 0; d < static_cast<size_t> (numInputDiffusers); ++d)
            {
                const size_t k = used + d;
                isDiffuser[k] = -1;
                modulated |= diffusers.depth[d] != 0.0f;
                phase1[k] = phase2[k] = diffusers.lfoPhase[d];
                increment1[k] = increment2[k] = diffusers.lfoRate[d] / diffusers.sampleRate;
                diffuserDepths[k] = diffusers.depth[d];
                diffuserDelays[k] = diffusers.delay[d];
                starts[k] = diffusers.writePos[d];
                sizes[k] = static_cast<int> (diffusers.buffers[d].size());
            }
        }
    }

    KELVRA_LANE_INLINE V next (int n, int count) noexcept
    {
        V offset;
        if constexpr (withDiffusers)
        {
            const V first = fastSineOf (lanes::select (isDiffuser, 1.23f * phase1 + 0.0f, phase1));
            const V second = fastSineOf (lanes::select (isDiffuser, phase2 + 0.0f, phase2));
            const V lineOffset = delays + (0.75f * first + 0.25f * second) * depth;
            const V diffuserOffset = modulated ? (0.3f * first + 0.7f * second) * diffuserDepths + diffuserDelays : diffuserDelays;
            offset = lanes::select (isDiffuser, diffuserOffset, lineOffset);
        }
        else
        {
            offset = delays + (0.75f * fastSineOf (phase1) + 0.25f * fastSineOf (phase2)) * depth;
        }

        phase1 = wrapPhase (phase1 + increment1);
        phase2 = wrapPhase (phase2 + increment2);
        if (n + 1 == count)
        {
            phaseAtEnd1 = phase1;
            phaseAtEnd2 = phase2;
        }
        return lanes::toFloat<V> (ringIndices (starts, n, sizes)) - offset;
    }

    float depth;
    bool modulated = false;
    Int isDiffuser {};
    V phase1 {}, phase2 {}, increment1 {}, increment2 {}, delays {}, diffuserDepths {}, diffuserDelays {};
    V phaseAtEnd1 {}, phaseAtEnd2 {};
    Int starts {}, sizes = Int {} + (1 << 30);
};

template <typename V>
KELVRA_INLINE_INTO_CLONES void FdnReverb::processChunk (const float* input, float* wet, int count) noexcept
{
    auto& s = scratch;
    for (int n = 0; n < count; ++n)
    {
        s.gainedInput[n] = inputGain.getNextValue() * input[n];
        outputGain.getNextValue();
        dryRamp.getNextValue();
    }

    sweepReadPositions<V> (count);

    // The input diffusers in series, each over the whole chunk.
    const float* diffuserInput = s.gainedInput;
    for (size_t i = 0; i < static_cast<size_t> (numInputDiffusers); ++i)
    {
        inputDiffusers.template processLane<V> (i, s.diffuserPositions[i], diffuserInput, s.diffused, count);
        diffuserInput = s.diffused;
    }

    // The modulated line reads; lineOut keeps the latest, as `process` leaves it.
    for (size_t i = 0; i < lineCount; ++i)
    {
        cubicReads<V> (lines[i].data(), static_cast<int> (lines[i].size()), s.linePositions[i], s.lineOut[i], count);
        lineOut[i] = s.lineOut[i][count - 1];
    }

    sumTapsAndReflect<V> (count);

    // The recursive sections, sample by sample: the loss filters beside the
    // output chain, which needs nothing of them.
    for (int n = 0; n < count; ++n)
    {
        float filtered[lineCount];
        lossFilters.process (s.reflected[n], filtered);
        for (size_t i = 0; i < lineCount; ++i)
            s.lineIn[i][n] = filtered[i] + s.diffused[n];

        wet[n] = outputChain (s.tapSum[n]);
    }

    // The line all-passes, and their results into the lines.
    for (size_t i = 0; i < lineCount; ++i)
    {
        lineAllpasses.template processLane<V> (i, s.allpassPositions[i], s.lineIn[i], s.written, count);
        lineWriteIndex[i] = writeRun (lines[i], lineWriteIndex[i], s.written, count);
    }
}

// Every swept read position of the chunk, as they need nothing of the signal:
// the input diffusers', the lines' and the line all-passes'. Their LFO chains
// run side by side: the lines (and their all-passes) fill one lane group or
// two, the four input diffusers the lanes after the last line.
template <typename V>
KELVRA_INLINE_INTO_CLONES void FdnReverb::sweepReadPositions (int count) noexcept
{
    constexpr int run = lanes::widthOf<V>;
    auto& s = scratch;
    const int padded = runsIn<V> (count) * run;

    constexpr auto lanesPerGroup = static_cast<size_t> (run);
    constexpr bool twoGroups = lineCount > lanesPerGroup;
    constexpr size_t high = twoGroups ? lanesPerGroup : 0, highLanes = lineCount - high;
    constexpr auto numDiffusers = static_cast<size_t> (numInputDiffusers);
    static_assert (highLanes + numDiffusers == lanesPerGroup && lineCount <= 2 * lanesPerGroup);
    AllpassSweep<V> allpassSweepLow (lineAllpasses, 0, high), allpassSweepHigh (lineAllpasses, high, highLanes);
    LineSweep<V, false> lineSweepLow (*this, 0, high);
    LineSweep<V, true> lineSweepHigh (*this, high, highLanes);

    float* lineRowsLow[lanesPerGroup] {};
    float* lineRowsHigh[lanesPerGroup] {};
    float* allpassRowsLow[lanesPerGroup] {};
    float* allpassRowsHigh[lanesPerGroup] {};
    for (size_t k = 0; k < high; ++k)
    {
        lineRowsLow[k] = s.linePositions[k];
        allpassRowsLow[k] = s.allpassPositions[k];
    }
    for (size_t k = 0; k < highLanes; ++k)
    {
        lineRowsHigh[k] = s.linePositions[high + k];
        allpassRowsHigh[k] = s.allpassPositions[high + k];
    }
    for (size_t d = 0; d < numDiffusers; ++d)
        lineRowsHigh[highLanes + d] = s.diffuserPositions[d];

    for (int n0 = 0; n0 < padded; n0 += run)
    {
        V allpassLow[lanesPerGroup], allpassHigh[lanesPerGroup], lineLow[lanesPerGroup], lineHigh[lanesPerGroup];
        for (int j = 0; j < run; ++j)
        {
            if constexpr (twoGroups)
            {
                allpassLow[j] = allpassSweepLow.next (n0 + j, count);
                lineLow[j] = lineSweepLow.next (n0 + j, count);
            }
            allpassHigh[j] = allpassSweepHigh.next (n0 + j, count);
            lineHigh[j] = lineSweepHigh.next (n0 + j, count);
        }
        if constexpr (twoGroups)
        {
            storeByLane (allpassLow, allpassRowsLow, n0);
            storeByLane (lineLow, lineRowsLow, n0);
        }
        storeByLane (allpassHigh, allpassRowsHigh, n0);
        storeByLane (lineHigh, lineRowsHigh, n0);
    }

    for (size_t d = 0; d < numDiffusers; ++d)
        inputDiffusers.lfoPhase[d] = lineSweepHigh.phaseAtEnd1[highLanes + d];
    for (size_t k = 0; k < lineCount; ++k)
    {
        const bool low = k < high;
        const auto lane = low ? k : k - high;
        lineAllpasses.lfoPhase[k] = (low ? allpassSweepLow : allpassSweepHigh).phaseAtEnd[lane];
        lfoPhase1[k] = low ? lineSweepLow.phaseAtEnd1[lane] : lineSweepHigh.phaseAtEnd1[lane];
        lfoPhase2[k] = low ? lineSweepLow.phaseAtEnd2[lane] : lineSweepHigh.phaseAtEnd2[lane];
    }
}

// Output taps and the Householder reflection of the lines' outputs, summed in
// line order; the reflection turned from rows by line into rows by sample.
template <typename V>
KELVRA_INLINE_INTO_CLONES void FdnReverb::sumTapsAndReflect (int count) noexcept
{
    constexpr int run = lanes::widthOf<V>;
    constexpr auto lanesPerGroup = static_cast<size_t> (run);
    auto& s = scratch;
    const int padded = runsIn<V> (count) * run;

    for (int n = 0; n < padded; n += run)
    {
        V tapSum {}, lineSum {};
        for (size_t i = 0; i < lineCount; ++i)
        {
            const V out = lanes::load<V> (s.lineOut[i] + n);
            tapSum += out * tapGains[i][0];
            lineSum += out;
        }
        lanes::store (s.tapSum + n, tapSum);

        // A lane group of lines at a time.
        const V mean = lineSum / 6.0f;
        for (size_t first = 0; first < lineCount; first += lanesPerGroup)
        {
            V block[lanesPerGroup];
            for (size_t k = 0; k < lanesPerGroup; ++k)
                block[k] = first + k < lineCount ? lanes::load<V> (s.lineOut[first + k] + n) - mean : V {};
            lanes::transpose (block);
            for (size_t j = 0; j < lanesPerGroup; ++j)
                lanes::store (s.reflected[static_cast<size_t> (n) + j] + first, block[j]);
        }
    }
}
#endif

namespace
{
// The block path's lane widths (0, the per-sample code, runs everywhere).
bool processorRuns ([[maybe_unused]] int laneCount) noexcept
{
#if KELVRA_FLOAT_LANES && KELVRA_WIDE_BUILDS
    return (laneCount == 8 && simd::runs<simd::Avx2>()) || (laneCount == 16 && simd::runs<simd::Avx512>());
#else
    return false;
#endif
}

BlockLoopChoice blockLanes { processorRuns, { 16, 8 } };
} // namespace

#if KELVRA_FLOAT_LANES && KELVRA_WIDE_BUILDS
// One build of the chunk loops per lane width, each for the instruction set
// whose registers hold its lanes.
struct FdnReverb::ChunkBuilds
{
    KELVRA_AVX512_BUILD static void sixteen (FdnReverb& r, const float* input, float* wet, int count, int chunk) noexcept
    {
        for (int start = 0; start < count; start += chunk)
            r.processChunk<lanes::Float16> (input + start, wet + start, std::min (chunk, count - start));
    }

    KELVRA_AVX2_BUILD static void eight (FdnReverb& r, const float* input, float* wet, int count, int chunk) noexcept
    {
        for (int start = 0; start < count; start += chunk)
            r.processChunk<lanes::Float8> (input + start, wet + start, std::min (chunk, count - start));
    }
};
#endif

int FdnReverb::blockLaneWidth() noexcept { return blockLanes.width(); }

bool FdnReverb::selectBlockLaneWidth (int laneCount) noexcept { return blockLanes.select (laneCount); }

void FdnReverb::processBlock (const float* input, float* wet, int count) noexcept
{
#if KELVRA_FLOAT_LANES && KELVRA_WIDE_BUILDS
    const int lanesWide = blockLanes.width();
    if (! lines[0].empty() && lanesWide != 0)
    {
        if (dirty.load())
            updateParameters();

        const int chunk = chunkLengthLimit();
        if (lanesWide == 16)
            ChunkBuilds::sixteen (*this, input, wet, count, chunk);
        else
            ChunkBuilds::eight (*this, input, wet, count, chunk);
        return;
    }
#endif
    // Unprepared (silence), or lanes that are not one register here.
    for (int n = 0; n < count; ++n)
        wet[n] = process (input[n]).wet;
}

void FdnReverb::reset()
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    lineAllpasses.clear();
    inputDiffusers.clear();

    lossFilters.snap();
    outputSection.snap();

    highPass.reset();
    lowPass.reset();

    std::fill (preDelay.begin(), preDelay.end(), 0.0f);
}
} // namespace quor
