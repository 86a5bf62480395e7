#include "engine/effects/BbdLine.h"

#include <algorithm>
#include <cmath>
#include <mutex>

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

void BbdFilterCoefs::interpolate (double d, cdouble* gainsOut) const noexcept
{
    const int last = steps - 1;
    const double position = static_cast<double> (last) * d;
    const int j = static_cast<int> (position);
    const int row0 = std::min (last, j);
    const int row1 = std::min (last, row0 + 1);
    const double f = position - static_cast<double> (j);

    const cdouble* g0 = gains.data() + row0 * order;
    const cdouble* g1 = gains.data() + row1 * order;
    for (int k = 0; k < order; ++k)
        gainsOut[k] = (1.0 - f) * g0[k] + f * g1[k];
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

    const auto numInputPoles = static_cast<size_t> (inputCoefs->order);
    const auto numOutputPoles = static_cast<size_t> (outputCoefs->order);
    inputState.assign (numInputPoles, {});
    inputGains.assign (numInputPoles, {});
    outputAccum.assign (numOutputPoles, {});
    outputState.assign (numOutputPoles, {});
    outputGains.assign (numOutputPoles, {});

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
    std::fill (inputState.begin(), inputState.end(), cdouble {});
    std::fill (outputAccum.begin(), outputAccum.end(), cdouble {});
    std::fill (outputState.begin(), outputState.end(), cdouble {});
}

float BbdLine::process (float input, float clockRatio) noexcept
{
    if (inputCoefs == nullptr || outputCoefs == nullptr)
        return 0.0f;

    const int numIn = inputCoefs->order;
    const int numOut = outputCoefs->order;
    const auto numBuckets = static_cast<unsigned> (stages);

    for (int k = 0; k < numOut; ++k)
        outputAccum[static_cast<size_t> (k)] = {};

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
                outputCoefs->interpolate (d, outputGains.data());
                const double bucket = static_cast<double> (buckets[writeIndex]);
                const double step = bucket - lastBucket;
                for (int k = 0; k < numOut; ++k)
                    outputAccum[static_cast<size_t> (k)] += step * outputGains[static_cast<size_t> (k)];
                lastBucket = bucket;
            }
            else
            {
                inputCoefs->interpolate (d, inputGains.data());
                cdouble sum {};
                for (int k = 0; k < numIn; ++k)
                    sum += inputGains[static_cast<size_t> (k)] * inputState[static_cast<size_t> (k)];
                buckets[writeIndex] = static_cast<float> (sum.real());
                writeIndex = (writeIndex + 1) % numBuckets;
            }

            // Counted in unsigned arithmetic: the count wraps after hours of play
            // without overflow, and its parity carries on alternating.
            tickCount = static_cast<int> (static_cast<unsigned> (tickCount) + 1u);
        }

        clockPhase = total - std::floor (total);
    }

    const auto& inputPoles = inputCoefs->poleSteps;
    for (int k = 0; k < numIn; ++k)
    {
        auto& state = inputState[static_cast<size_t> (k)];
        state = inputPoles[static_cast<size_t> (k)] * state + static_cast<double> (input);
    }

    double y = outputCoefs->directGain * lastBucket;
    const auto& outputPoles = outputCoefs->poleSteps;
    for (int k = 0; k < numOut; ++k)
    {
        auto& state = outputState[static_cast<size_t> (k)];
        state = outputPoles[static_cast<size_t> (k)] * state + outputAccum[static_cast<size_t> (k)];
        y += state.real();
    }

    return static_cast<float> (y);
}
