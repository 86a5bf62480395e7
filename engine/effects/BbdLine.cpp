#include "engine/effects/BbdLine.h"

#include "engine/effects/BbdBlockLoops.h"
#include "engine/simd/InstructionSets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

const BbdFilterSpec bbdInputFilterSpec {
    0,
    5,
    { { 251589.0, 0.0 }, { -130428.0, -4165.0 }, { -130428.0, 4165.0 }, { 4634.0, -22873.0 }, { 4634.0, 22873.0 } },
    { { -46580.0, 0.0 }, { -55482.0, 25082.0 }, { -55482.0, -25082.0 }, { -26292.0, -59437.0 }, { -26292.0, 59437.0 } }
};

const BbdFilterSpec bbdOutputFilterSpec {
    1,
    5,
    { { 5092.0, 0.0 }, { 11256.0, -99566.0 }, { 11256.0, 99566.0 }, { -13802.0, -24606.0 }, { -13802.0, 24606.0 } },
    { { -176261.0, 0.0 }, { -51468.0, 21437.0 }, { -51468.0, -21437.0 }, { -26276.0, -59699.0 }, { -26276.0, 59699.0 } }
};

BbdFilterCoefs::BbdFilterCoefs (double sampleRate, const BbdFilterSpec& spec, int numSteps)
    : order (spec.order), steps (numSteps)
{
    const auto numPoles = static_cast<size_t> (order);
    gains.resize (static_cast<size_t> (steps) * numPoles);
    poleSteps.resize (numPoles);

    for (size_t k = 0; k < numPoles; ++k)
        poleSteps[k] = std::exp (spec.poles[k] / sampleRate);

    for (int i = 0; i < steps; ++i)
    {
        const double d = static_cast<double> (i) / static_cast<double> (steps - 1);

        for (size_t k = 0; k < numPoles; ++k)
        {
            const auto index = static_cast<size_t> (i) * numPoles + k;
            if (spec.kind == 0)
                gains[index] = (spec.residues[k] / sampleRate) * std::pow (poleSteps[k], d);
            else
                gains[index] = (spec.residues[k] / spec.poles[k]) * std::pow (poleSteps[k], 1.0 - d);
        }
    }

    double sum = 0.0;
    for (size_t k = 0; k < numPoles; ++k)
        sum += (spec.residues[k] / spec.poles[k]).real();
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
    const BbdFilterSpec* spec;
    BbdFilterCoefs coefs;
};

struct CacheStore
{
    std::mutex mutex;
    std::vector<std::unique_ptr<CacheEntry>> entries;
};

CacheStore cacheStore;
} // namespace

const BbdFilterCoefs* BbdFilterCache::get (float sampleRate, const BbdFilterSpec& spec)
{
    constexpr int steps = BbdFilterCoefs::defaultSteps;

    {
        const std::lock_guard<std::mutex> lock (cacheStore.mutex);
        for (const auto& entry : cacheStore.entries)
            if (entry->sampleRate == sampleRate && entry->steps == steps && entry->spec == &spec)
                return &entry->coefs;
    }

    // Computed outside the lock; two threads missing at once may both append.
    auto entry = std::make_unique<CacheEntry> (CacheEntry { sampleRate, steps, &spec, BbdFilterCoefs (sampleRate, spec, steps) });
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
    inputCoefs = BbdFilterCache::get (rate, bbdInputFilterSpec);
    outputCoefs = BbdFilterCache::get (rate, bbdOutputFilterSpec);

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

// Block processing, in the kernel's build for the processor (BbdBlockLoops.cpp).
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
