#include "engine/effects/BbdLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

// The tick loop gets a second build for processors with AVX2 (picked at load
// time), where the pole sums vectorise four doubles wide. No FMA: the results
// stay the same on every processor.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
 #define KELVRA_TICK_LOOP __attribute__ ((target_clones ("avx2", "default")))
#else
 #define KELVRA_TICK_LOOP
#endif

using cdouble = std::complex<double>;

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

// What the output ticks of one sample add per pole. With GCC or Clang each
// (real, imaginary) pair is one two-lane vector value, so that the sums run two
// wide; the parts are computed exactly as the scalar complex arithmetic does.
#if defined(__GNUC__)
using GainPair = double __attribute__ ((vector_size (2 * sizeof (double))));

inline GainPair loadPair (const cdouble& value) noexcept
{
    GainPair pair;
    std::memcpy (&pair, &value, sizeof (pair));
    return pair;
}

inline cdouble toComplex (const GainPair& pair) noexcept { return { pair[0], pair[1] }; }
#else
using GainPair = cdouble;
inline const cdouble& loadPair (const cdouble& value) noexcept { return value; }
inline cdouble toComplex (const cdouble& value) noexcept { return value; }
#endif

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
#if defined(__GNUC__)
    // The two rows side by side, one lane each.
    GainPair sums {};
    for (size_t k = 0; k < numPoles; ++k)
    {
        const GainPair real { gains0[k].real(), gains1[k].real() };
        const GainPair imag { gains0[k].imag(), gains1[k].imag() };
        sums += real * state[k].real() - imag * state[k].imag();
    }
    const double sum0 = sums[0], sum1 = sums[1];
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

KELVRA_TICK_LOOP float BbdLine::process (float input, float clockRatio) noexcept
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
