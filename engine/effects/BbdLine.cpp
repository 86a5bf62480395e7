#include "engine/effects/BbdLine.h"

#include "engine/effects/BbdBlockLoops.h"
#include "engine/simd/BlockLoopChoice.h"
#include "engine/simd/DoubleLanes.h"
#include "engine/simd/InstructionSetBuilds.h"
#include "engine/simd/InstructionSets.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

// The tick loop's AVX2 build sums the poles four doubles wide.

// The block loops (BbdBlockLoops.cpp) keep eight pole lanes side by side: they
// are built for AVX-512 (one register) and for AVX2 (two), and chosen at load
// time; elsewhere the block methods run `process` sample by sample. Every
// build is compiled without contraction, so each rounds every product.

using cdouble = std::complex<double>;
using namespace quor::lanes;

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
    outputAccum = {};
    outputState = {};
}

namespace
{
constexpr size_t numPoles = BbdFilterSpec::maxOrder;


// Complex products written out: the same arithmetic as std::complex's, without
// its checks for infinite operands, which the filters never produce.
inline cdouble multiply (const cdouble& a, const cdouble& b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// The real parts of the sums of gains[k] x state[k] over the poles, for the two
// gain rows around a tick, blended by the weight of the second row.
inline double blendedRealOfProductSums (const cdouble* gains0, const cdouble* gains1, double fraction,
                                        const std::array<cdouble, numPoles>& state) noexcept
{
#if KELVRA_GAIN_PAIR_LANES
    // The two rows side by side, one lane each.
    GainPair sums {};
    for (size_t k = 0; k < numPoles; ++k)
    {
        sums += realParts (gains0[k], gains1[k]) * state[k].real() - imaginaryParts (gains0[k], gains1[k]) * state[k].imag();
    }
    const auto pair = toComplex (sums);
    const double sum0 = pair.real(), sum1 = pair.imag();
#else
    double sum0 = 0.0, sum1 = 0.0;
    for (size_t k = 0; k < numPoles; ++k)
    {
        sum0 += gains0[k].real() * state[k].real() - gains0[k].imag() * state[k].imag();
        sum1 += gains1[k].real() * state[k].real() - gains1[k].imag() * state[k].imag();
    }
#endif
    return (1.0 - fraction) * sum0 + fraction * sum1;
}
} // namespace

KELVRA_AVX2_CLONES float BbdLine::process (float input, float clockRatio) noexcept
{
    if (inputCoefs == nullptr || outputCoefs == nullptr)
        return 0.0f;

    const auto numBuckets = static_cast<unsigned> (stages);
    GainPair accum[numPoles] {};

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
            {
                // Output tick: the bucket step through the interpolated output gains.
                const auto blend = outputCoefs->blendAt (d);
                const auto* g0 = outputCoefs->row (blend.row0);
                const auto* g1 = outputCoefs->row (blend.row1);
                const double bucket = static_cast<double> (buckets[writeIndex]);
                const double step = bucket - lastBucket;
                const double w0 = step * (1.0 - blend.fraction);
                const double w1 = step * blend.fraction;
                for (size_t k = 0; k < numPoles; ++k)
                    accum[k] += w0 * loadPair (g0[k]) + w1 * loadPair (g1[k]);
                lastBucket = bucket;
            }
            else
            {
                // Input tick: the input filter's state through the interpolated gains.
                const auto blend = inputCoefs->blendAt (d);
                buckets[writeIndex] = static_cast<float> (blendedRealOfProductSums (inputCoefs->row (blend.row0), inputCoefs->row (blend.row1),
                                                                                     blend.fraction, inputState));
                writeIndex = (writeIndex + 1) % numBuckets;
            }

            // Counted in unsigned arithmetic: the count wraps after hours of play
            // without overflow, and its parity carries on alternating.
            tickCount = static_cast<int> (static_cast<unsigned> (tickCount) + 1u);
        }

        clockPhase = total - std::floor (total);
    }

    for (size_t k = 0; k < numPoles; ++k)
        outputAccum[k] = toComplex (accum[k]);

    const auto& inputPoles = inputCoefs->poleSteps;
    for (size_t k = 0; k < numPoles; ++k)
        inputState[k] = multiply (inputPoles[k], inputState[k]) + static_cast<double> (input);

    double y = outputCoefs->directGain * lastBucket;
    const auto& outputPoles = outputCoefs->poleSteps;
    for (size_t k = 0; k < numPoles; ++k)
    {
        outputState[k] = multiply (outputPoles[k], outputState[k]) + outputAccum[k];
        y += outputState[k].real();
    }

    return static_cast<float> (y);
}

// Block processing. Per chunk of samples, one pass runs the clock of each line
// and the input filter, listing every tick's position and storing the filter
// state before each sample; the input ticks then run as one flat loop, each
// writing its bucket into a linear history that continues the ring; then the
// output ticks add into per-sample sums, and last the output filter runs sample
// by sample. Ticks alternate strictly, so the k-th output tick of a chunk reads the history entry after
// k input ticks (k + 1 when the chunk starts with an input tick). Each value
// is computed by the same operations on the same operands as in `process`.
namespace
{
BlockLoopChoice blockLoops = quor::simd::blockLoopChoice();

// The block loops on whole blocks; false where `process` has to run instead.
template <size_t numLines>
bool runBlockLoops ([[maybe_unused]] BbdLine* const (&lines)[numLines], [[maybe_unused]] const float* input,
                    [[maybe_unused]] const float* const (&ratios)[numLines], [[maybe_unused]] float* const (&outputs)[numLines],
                    [[maybe_unused]] int count) noexcept
{
#if KELVRA_INSTRUCTION_SET_BUILDS
    using namespace quor::simd;
    switch (blockLoops.width())
    {
        case blockWidth<Avx512>: BbdBlockLoops<Avx512>::runChunks (lines, input, ratios, outputs, count); return true;
        case blockWidth<Avx2>: BbdBlockLoops<Avx2>::runChunks (lines, input, ratios, outputs, count); return true;
        default: break;
    }
#endif
    return false;
}
} // namespace

int BbdLine::blockLoopWidth() noexcept { return blockLoops.width(); }

bool BbdLine::selectBlockLoopWidth (int width) noexcept { return blockLoops.select (width); }

void BbdLine::processBlock (const float* input, const float* clockRatios, float* output, int count) noexcept
{
    if (inputCoefs == nullptr || outputCoefs == nullptr)
    {
        std::fill (output, output + std::max (count, 0), 0.0f);
        return;
    }

    // The chunks blend both kinds of tick alike, which needs tables of one size.
    if (inputCoefs->steps == outputCoefs->steps)
    {
        BbdLine* const lines[] { this };
        const float* const ratios[] { clockRatios };
        float* const outputs[] { output };
        if (runBlockLoops (lines, input, ratios, outputs, count))
            return;
    }

    for (int i = 0; i < count; ++i)
        output[i] = process (input[i], clockRatios[i]);
}

void BbdLine::processPair (BbdLine& first, BbdLine& second, const float* input, const float* firstRatios,
                           const float* secondRatios, float* firstOutput, float* secondOutput, int count) noexcept
{
    const bool sharedInput = &first != &second && first.inputCoefs != nullptr && first.outputCoefs != nullptr
                             && second.outputCoefs != nullptr && first.inputCoefs == second.inputCoefs
                             && first.inputCoefs->steps == first.outputCoefs->steps
                             && second.inputCoefs->steps == second.outputCoefs->steps
                             && std::memcmp (&first.inputState, &second.inputState, sizeof (first.inputState)) == 0;
    if (sharedInput)
    {
        BbdLine* const lines[] { &first, &second };
        const float* const ratios[] { firstRatios, secondRatios };
        float* const outputs[] { firstOutput, secondOutput };
        if (runBlockLoops (lines, input, ratios, outputs, count))
            return;
    }

    first.processBlock (input, firstRatios, firstOutput, count);
    second.processBlock (input, secondRatios, secondOutput, count);
}
