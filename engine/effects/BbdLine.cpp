#include "engine/effects/BbdLine.h"

#include "engine/effects/BbdBlockLoops.h"
#include "engine/simd/InstructionSets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

const BbdFilterPoles bbdInputFilterPoles {
    0,
    5,
    { { 251589.0, 0.0 }, { -130428.0, -4165.0 }, { -130428.0, 4165.0 }, { 4634.0, -22873.0 }, { 4634.0, 22873.0 } },
    { { -46580.0, 0.0 }, { -55482.0, 25082.0 }, { -55482.0, -25082.0 }, { -26292.0, -59437.0 }, { -26292.0, 59437.0 } }
};

const BbdFilterPoles bbdOutputFilterPoles {
    1,
    5,
    { { 5092.0, 0.0 }, { 11256.0, -99566.0 }, { 11256.0, 99566.0 }, { -13802.0, -24606.0 }, { -13802.0, 24606.0 } },
    { { -176261.0, 0.0 }, { -51468.0, 21437.0 }, { -51468.0, -21437.0 }, { -26276.0, -59699.0 }, { -26276.0, 59699.0 } }
};

BbdFilterCoefs::BbdFilterCoefs (double sampleRate, const BbdFilterPoles& filter, int numSteps)
    : order (filter.order), steps (numSteps)
{
    const auto numPoles = static_cast<size_t> (order);
    gains.resize (static_cast<size_t> (steps) * numPoles);
    poleSteps.resize (numPoles);

    for (size_t k = 0; k < numPoles; ++k)
        poleSteps[k] = std::exp (filter.poles[k] / sampleRate);

    for (int i = 0; i < steps; ++i)
    {
        const double d = static_cast<double> (i) / static_cast<double> (steps - 1);

        for (size_t k = 0; k < numPoles; ++k)
        {
            const auto index = static_cast<size_t> (i) * numPoles + k;
            if (filter.kind == 0)
                gains[index] = (filter.residues[k] / sampleRate) * std::pow (poleSteps[k], d);
            else
                gains[index] = (filter.residues[k] / filter.poles[k]) * std::pow (poleSteps[k], 1.0 - d);
        }
    }

    double sum = 0.0;
    for (size_t k = 0; k < numPoles; ++k)
        sum += (filter.residues[k] / filter.poles[k]).real();
    directGain = -sum;

    const auto width = static_cast<size_t> (laneWidth);
    const auto rowSize = static_cast<size_t> (laneRowSize);
    laneGains.assign (static_cast<size_t> (steps) * rowSize, 0.0);
    for (size_t i = 0; i < static_cast<size_t> (steps); ++i)
        for (size_t k = 0; k < numPoles && k < width; ++k)
        {
            laneGains[i * rowSize + k] = gains[i * numPoles + k].real();
            laneGains[i * rowSize + width + k] = gains[i * numPoles + k].imag();
        }

    lanePoleSteps.assign (rowSize, 0.0);
    for (size_t k = 0; k < numPoles && k < width; ++k)
    {
        lanePoleSteps[k] = poleSteps[k].real();
        lanePoleSteps[width + k] = poleSteps[k].imag();
    }
}

namespace
{
struct CacheEntry
{
    float sampleRate;
    int steps;
    const BbdFilterPoles* filter;
    BbdFilterCoefs coefs;
};

struct CacheStore
{
    std::mutex mutex;
    std::vector<std::unique_ptr<CacheEntry>> entries;
};

CacheStore cacheStore;
} // namespace

const BbdFilterCoefs* BbdFilterCache::get (float sampleRate, const BbdFilterPoles& filter)
{
    constexpr int steps = BbdFilterCoefs::defaultSteps;

    {
        const std::lock_guard<std::mutex> lock (cacheStore.mutex);
        for (const auto& entry : cacheStore.entries)
            if (entry->sampleRate == sampleRate && entry->steps == steps && entry->filter == &filter)
                return &entry->coefs;
    }

    // Computed outside the lock; two threads missing at once may both append.
    auto entry = std::make_unique<CacheEntry> (CacheEntry { sampleRate, steps, &filter, BbdFilterCoefs (sampleRate, filter, steps) });
    const BbdFilterCoefs* result = &entry->coefs;

    const std::lock_guard<std::mutex> lock (cacheStore.mutex);
    cacheStore.entries.push_back (std::move (entry));
    return result;
}

size_t BbdFilterCache::size()
{
    const std::lock_guard<std::mutex> lock (cacheStore.mutex);
    return cacheStore.entries.size();
}

void BbdLine::setup (double sampleRate)
{
    // A rate of zero or below would give infinite gains; 1 Hz keeps them finite.
    if (! (sampleRate >= 1.0))
        sampleRate = 1.0;

    buckets.reserve (reservedBuckets);

    // Both tables have BbdFilterCoefs::defaultSteps rows: the kernel places
    // input and output ticks between rows alike.
    const auto rate = static_cast<float> (sampleRate);
    inputCoefs = BbdFilterCache::get (rate, bbdInputFilterPoles);
    outputCoefs = BbdFilterCache::get (rate, bbdOutputFilterPoles);

    stages = numStages;
    buckets.assign (static_cast<size_t> (stages), 0.0f);
    writeIndex = 0;

    const auto capacity = static_cast<size_t> (tickCapacity);
    tickValues.assign (capacity, 0.0);
    tickRatios.assign (capacity, 1.0);
    tickSamples.assign (capacity, 0);
    tickRows.assign (2 * capacity, 0);
    tickEnds.assign (static_cast<size_t> (blockChunk), 0);
    bucketHistory.assign (static_cast<size_t> (numStages + maxTicks / 2), 0.0f);
    outputTickBuckets.assign (static_cast<size_t> (maxTicks / 2 + 1), 0.0);
    inputStates.assign (static_cast<size_t> (blockChunk * BbdFilterCoefs::laneRowSize), 0.0);
    outputSums.assign (static_cast<size_t> (blockChunk * BbdFilterCoefs::laneRowSize), 0.0);
    clear();
}

void BbdLine::clear()
{
    std::fill (buckets.begin(), buckets.end(), 0.0f);
    writeIndex = 0;
    clockPhase = 0.0;
    tickCount = 0;
    lastBucket = 0.0;
    inputState = {};
    outputState = {};
}

namespace
{
using cdouble = std::complex<double>;

// Complex products written out: the same arithmetic as std::complex's,
// without its checks for infinite operands, which the filters never produce.
cdouble multiply (const cdouble& a, const cdouble& b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// The real part of the sum of gains[k] x state[k] over the poles.
template <size_t numPoles>
double realOfProductSum (const cdouble* gains, const std::array<cdouble, numPoles>& state) noexcept
{
    double sum = 0.0;
    for (size_t k = 0; k < numPoles; ++k)
        sum += gains[k].real() * state[k].real() - gains[k].imag() * state[k].imag();
    return sum;
}
} // namespace

float BbdLine::process (float input, float clockRatio) noexcept
{
    if (inputCoefs == nullptr || outputCoefs == nullptr)
        return 0.0f;

    // The clock's ticks in this sample, each at its position d inside it.
    PoleArray outputSum {};
    if (clockRatio > 0.0f)
    {
        const double ratio = std::min (clockRatio, maxClockRatio);
        const double total = ratio + clockPhase;
        const int numTicks = static_cast<int> (total);

        for (int t = 0; t < numTicks; ++t)
        {
            const double position = (1.0 - clockPhase + static_cast<double> (t)) / ratio;
            const double d = position - std::floor (position);

            if ((tickCount & 1) != 0)
                outputTick (d, outputSum);
            else
                inputTick (d);

            // Counted in unsigned arithmetic: the count wraps after hours of play
            // without overflow, and its parity carries on alternating.
            tickCount = static_cast<int> (static_cast<unsigned> (tickCount) + 1u);
        }

        clockPhase = total - std::floor (total);
    }

    // Both filter banks advance a sample; the output bank takes what the
    // output ticks added.
    for (size_t k = 0; k < inputState.size(); ++k)
        inputState[k] = multiply (inputCoefs->poleSteps[k], inputState[k]) + static_cast<double> (input);

    double y = outputCoefs->directGain * lastBucket;
    for (size_t k = 0; k < outputState.size(); ++k)
    {
        outputState[k] = multiply (outputCoefs->poleSteps[k], outputState[k]) + outputSum[k];
        y += outputState[k].real();
    }

    return static_cast<float> (y);
}

// The input filter's state through the two gain rows around the tick, blended
// by the weight of the second, into the bucket at the write position.
void BbdLine::inputTick (double d) noexcept
{
    const auto blend = inputCoefs->blendAt (d);
    const double sum0 = realOfProductSum (inputCoefs->row (blend.row0), inputState);
    const double sum1 = realOfProductSum (inputCoefs->row (blend.row1), inputState);
    buckets[writeIndex] = static_cast<float> ((1.0 - blend.fraction) * sum0 + blend.fraction * sum1);
    writeIndex = (writeIndex + 1) % static_cast<unsigned> (stages);
}

// The step from the last bucket read to the one at the write position, through
// the interpolated output gains, added to the sample's output sum.
void BbdLine::outputTick (double d, PoleArray& outputSum) noexcept
{
    const auto blend = outputCoefs->blendAt (d);
    const auto* g0 = outputCoefs->row (blend.row0);
    const auto* g1 = outputCoefs->row (blend.row1);
    const double bucket = static_cast<double> (buckets[writeIndex]);
    const double step = bucket - lastBucket;
    const double w0 = step * (1.0 - blend.fraction);
    const double w1 = step * blend.fraction;
    for (size_t k = 0; k < outputSum.size(); ++k)
        outputSum[k] += w0 * g0[k] + w1 * g1[k];
    lastBucket = bucket;
}

// Block processing, in the kernel's build for the processor (BbdBlockLoops.cpp):
// the arithmetic of process, sample for sample, in another order of work.
// Per chunk of samples, one pass runs the clock of each line and the input
// filter, listing every tick's position and storing the filter state before
// each sample; the input ticks then run as one flat loop, each writing its
// bucket into a linear history that continues the ring; then the output ticks
// add into per-sample sums, and last the output filter runs sample by sample.
// Ticks alternate strictly, so the k-th output tick of a chunk reads the
// history entry after k input ticks (k + 1 when the chunk starts with an input
// tick).
namespace
{
template <size_t numLines>
void runKernel (BbdLine* const (&lines)[numLines], const float* input, const float* const (&ratios)[numLines],
                float* const (&outputs)[numLines], int count) noexcept
{
    quor::simd::runBuild<BbdBlockLoops> (quor::simd::runningWidth(), lines, input, ratios, outputs, count);
}
} // namespace

void BbdLine::processBlock (const float* input, const float* clockRatios, float* output, int count) noexcept
{
    if (inputCoefs == nullptr || outputCoefs == nullptr)
    {
        std::fill (output, output + std::max (count, 0), 0.0f);
        return;
    }

    BbdLine* const lines[] { this };
    const float* const ratios[] { clockRatios };
    float* const outputs[] { output };
    runKernel (lines, input, ratios, outputs, count);
}

void BbdLine::processPair (BbdLine& first, BbdLine& second, const float* input, const float* firstRatios,
                           const float* secondRatios, float* firstOutput, float* secondOutput, int count) noexcept
{
    const bool sharedInput = &first != &second && first.inputCoefs != nullptr && first.outputCoefs != nullptr
                             && second.outputCoefs != nullptr && first.inputCoefs == second.inputCoefs
                             && std::memcmp (&first.inputState, &second.inputState, sizeof (first.inputState)) == 0;
    if (! sharedInput)
    {
        first.processBlock (input, firstRatios, firstOutput, count);
        second.processBlock (input, secondRatios, secondOutput, count);
        return;
    }

    BbdLine* const lines[] { &first, &second };
    const float* const ratios[] { firstRatios, secondRatios };
    float* const outputs[] { firstOutput, secondOutput };
    runKernel (lines, input, ratios, outputs, count);
}
