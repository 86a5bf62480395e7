#include "engine/effects/BbdLine.h"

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

// The block loops keep eight pole lanes side by side: they are built twice,
// for AVX-512 (one register) and for AVX2 (two), and chosen at load time;
// elsewhere the block methods run `process` sample by sample. AVX-512 has fused
// multiply-adds of its own: this file is compiled without contraction (see
// CMakeLists.txt), so every build rounds each product.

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
// by sample. Ticks alternate
// strictly, so the k-th output tick of a chunk reads the history entry after
// k input ticks (k + 1 when the chunk starts with an input tick). Each value
// is computed by the same operations on the same operands as in `process`.
namespace
{
// The block loops' widths (0, the per-sample code, runs everywhere).
bool processorRuns ([[maybe_unused]] int width) noexcept
{
#if KELVRA_WIDE_BUILDS
    return (width == 4 && quor::simd::runsAvx2()) || (width == 8 && quor::simd::runsAvx512());
#else
    return false;
#endif
}

BlockLoopChoice blockLoops { processorRuns, { 8, 4 } };
} // namespace

#if KELVRA_WIDE_BUILDS
namespace
{

template <typename Lanes>
struct SplitState
{
    Lanes re, im;

    [[gnu::always_inline]] inline void load (const std::array<cdouble, numPoles>& state) noexcept
    {
        double lanes[2][8] {};
        for (size_t k = 0; k < numPoles; ++k)
        {
            lanes[0][k] = state[k].real();
            lanes[1][k] = state[k].imag();
        }
        re = loadLanes<Lanes> (lanes[0]);
        im = loadLanes<Lanes> (lanes[1]);
    }

    [[gnu::always_inline]] inline void store (std::array<cdouble, numPoles>& state) const noexcept
    {
        double lanes[2][8];
        storeLanes (lanes[0], re);
        storeLanes (lanes[1], im);
        for (size_t k = 0; k < numPoles; ++k)
            state[k] = { lanes[0][k], lanes[1][k] };
    }
};
} // namespace

template <size_t numLines, int registerWidth>
struct BbdChunkRunner
{
    using Lanes = typename LaneVector<registerWidth>::Type;
    static constexpr int width = BbdFilterCoefs::laneWidth;
    static constexpr int stride = BbdFilterCoefs::laneRowSize;
    static constexpr unsigned ringSize = static_cast<unsigned> (BbdLine::numStages);
    static constexpr auto secondRows = static_cast<size_t> (BbdLine::tickCapacity);

    // One line's clock over a chunk, listing its ticks.
    struct Clock
    {
        const float* clockRatios;
        double phase;
        int ticks;
        double* values;
        double* ratios;
        int* samples;
        int* ends;

        Clock (BbdLine& line, const float* ratiosIn) noexcept
            : clockRatios (ratiosIn), phase (line.clockPhase), ticks (0), values (line.tickValues.data()),
              ratios (line.tickRatios.data()), samples (line.tickSamples.data()), ends (line.tickEnds.data())
        {
        }

        // The ticks t of sample i, as `process` counts them: the numerator
        // 1 - clockPhase + t of each one's position, its ratio and its sample,
        // a whole lane group at a time (the scratch has room past the end).
        [[gnu::always_inline]] inline void advance (int i) noexcept
        {
            const float clockRatio = clockRatios[i];
            if (clockRatio > 0.0f)
            {
                const double ratio = std::min (clockRatio, BbdLine::maxClockRatio);
                const double total = ratio + phase;
                const int numTicks = static_cast<int> (total);
                const double base = 1.0 - phase;

                static constexpr double stepValues[] { 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0 };
                const Lanes steps = loadLanes<Lanes> (stepValues);
                const SampleLanes sampleLanes = SampleLanes {} + i;
                const Lanes ratioLanes = Lanes {} + ratio;
                int t = 0;
                do
                {
                    const auto index = static_cast<size_t> (ticks + t);
                    // t + j is exact in double either way.
                    storeLanes (values + index, base + (static_cast<double> (t) + steps));
                    storeLanes (ratios + index, ratioLanes);
                    std::memcpy (samples + index, &sampleLanes, sizeof (sampleLanes));
                    t += width;
                } while (t < numTicks);

                ticks += numTicks;
                phase = total - std::floor (total);
            }
            ends[i] = ticks;
        }
    };

    // f (0), f (1), ... for each line, unrolled.
    template <typename Function>
    [[gnu::always_inline]] static inline void forEachLine (Function&& f) noexcept
    {
        [&]<size_t... index> (std::index_sequence<index...>) { (f (std::integral_constant<size_t, index> {}), ...); }
        (std::make_index_sequence<numLines> {});
    }

    // What the stages of one chunk hand on, per line. Tick j of the chunk is an
    // input tick when tickCount + j is even: the input ticks are j = firstInput,
    // firstInput + 2, ..., the output ticks the others. The k-th output tick
    // reads the history after k + firstOutput input ticks.
    struct Chunk
    {
        int firstInput[numLines];
        int firstOutput[numLines];
        int numTicks[numLines], numInputTicks[numLines], numOutputTicks[numLines];
        double phaseAtEnd[numLines];
        double lastBucket[numLines];
        SplitState<Lanes> inputState;
    };

    [[gnu::always_inline]] static inline void run (BbdLine* const* lines, const float* input, const float* const* ratios,
                                                   float* const* outputs, int count) noexcept
    {
        Chunk chunk;
        startHistories (lines, chunk);
        runClocksAndInputFilter (lines, input, ratios, count, chunk);
        for (size_t l = 0; l < numLines; ++l)
            placeTicks (*lines[l], chunk.numTicks[l]);
        for (size_t l = 0; l < numLines; ++l)
            runInputTicks (*lines[l], lines[0]->inputStates.data(), chunk.firstInput[l], chunk.numInputTicks[l]);
        for (size_t l = 0; l < numLines; ++l)
            chunk.lastBucket[l] = runOutputTicks (*lines[l], chunk.firstOutput[l], chunk.numOutputTicks[l]);
        runOutputFilter (lines, outputs, count, chunk);
        finishChunk (lines, chunk);
    }

    // Which ticks are which, and each line's ring copied into the start of its
    // linear history, oldest bucket first.
    [[gnu::always_inline]] static inline void startHistories (BbdLine* const* lines, Chunk& chunk) noexcept
    {
        for (size_t l = 0; l < numLines; ++l)
        {
            auto& line = *lines[l];
            chunk.firstInput[l] = static_cast<int> (static_cast<unsigned> (line.tickCount) & 1u);
            chunk.firstOutput[l] = 1 - chunk.firstInput[l];

            const auto w = static_cast<std::ptrdiff_t> (line.writeIndex);
            const float* ring = line.buckets.data();
            float* history = line.bucketHistory.data();
            std::copy (ring + w, ring + ringSize, history);
            std::copy (ring, ring + w, history + (static_cast<std::ptrdiff_t> (ringSize) - w));
        }
    }

    // The clocks of the lines and their shared input filter, sample by sample:
    // every tick listed, and the filter state before each sample stored.
    [[gnu::always_inline]] static inline void runClocksAndInputFilter (BbdLine* const* lines, const float* input, const float* const* ratios,
                                                                       int count, Chunk& chunk) noexcept
    {
        const auto& inputCoefs = *lines[0]->inputCoefs;
        const Lanes inputPoleRe = loadLanes<Lanes> (inputCoefs.lanePoleSteps.data());
        const Lanes inputPoleIm = loadLanes<Lanes> (inputCoefs.lanePoleSteps.data() + width);
        auto& inputState = chunk.inputState;
        inputState.load (lines[0]->inputState);
        double* states = lines[0]->inputStates.data();
        auto clocks = [&]<size_t... index> (std::index_sequence<index...>) {
            return std::array<Clock, numLines> { Clock (*lines[index], ratios[index])... };
        }(std::make_index_sequence<numLines> {});

        for (int i = 0; i < count; ++i)
        {
            storeLanes (states + i * stride, inputState.re);
            storeLanes (states + i * stride + width, inputState.im);
            const double x = static_cast<double> (input[i]);
            const Lanes re = (inputPoleRe * inputState.re - inputPoleIm * inputState.im) + x;
            inputState.im = inputPoleRe * inputState.im + inputPoleIm * inputState.re;
            inputState.re = re;

            forEachLine ([&] (auto l) { clocks[l].advance (i); });
        }

        for (size_t l = 0; l < numLines; ++l)
        {
            chunk.numTicks[l] = clocks[l].ticks;
            chunk.numInputTicks[l] = (chunk.numTicks[l] - chunk.firstInput[l] + 1) >> 1;
            chunk.numOutputTicks[l] = chunk.numTicks[l] - chunk.numInputTicks[l];
            chunk.phaseAtEnd[l] = clocks[l].phase;
        }
    }

    // Each tick's position d = frac (numerator / ratio), then the two gain
    // rows around it (as lane table offsets) and the weight of the second.
    [[gnu::always_inline]] static inline void placeTicks (BbdLine& line, int numTicks) noexcept
    {
        double* __restrict values = line.tickValues.data();
        const double* __restrict tickRatios = line.tickRatios.data();
        int* __restrict rows0 = line.tickRows.data();
        int* __restrict rows1 = rows0 + secondRows;
        // Both tables have the same rows, so one blend serves either kind.
        const auto& blending = *line.inputCoefs;
        for (int j = 0; j < numTicks; ++j)
        {
            const double position = values[j] / tickRatios[j];
            const auto blend = blending.blendAt (position - std::floor (position));
            rows0[j] = blend.row0 * stride;
            rows1[j] = blend.row1 * stride;
            values[j] = blend.fraction;
        }
    }

    // The input ticks, each sampling the filter state of its sample into the
    // history after the ring.
    [[gnu::always_inline]] static inline void runInputTicks (BbdLine& line, const double* states, int first, int numInputTicks) noexcept
    {
        const double* table = line.inputCoefs->laneGains.data();
        const int* rows0 = line.tickRows.data();
        const int* rows1 = rows0 + secondRows;
        const int* samples = line.tickSamples.data();
        const double* fractions = line.tickValues.data();
        float* written = line.bucketHistory.data() + ringSize;
        const auto terms = [&] (int m, Lanes& terms0, Lanes& terms1) {
            const int j = 2 * m + first;
            const double* g0 = table + rows0[j];
            const double* g1 = table + rows1[j];
            const double* state = states + samples[j] * stride;
            const Lanes stateRe = loadLanes<Lanes> (state);
            const Lanes stateIm = loadLanes<Lanes> (state + width);
            terms0 = loadLanes<Lanes> (g0) * stateRe - loadLanes<Lanes> (g0 + width) * stateIm;
            terms1 = loadLanes<Lanes> (g1) * stateRe - loadLanes<Lanes> (g1 + width) * stateIm;
        };

        // A register's worth of ticks at a time, their pole terms turned to
        // one lane per tick, so that the sums over the poles run across the ticks.
        using Ticks = typename LaneVector<registerWidth>::Ticks;
        constexpr int group = registerWidth;
        int m = 0;
        for (; m + group <= numInputTicks; m += group)
        {
            Lanes terms0[static_cast<size_t> (group)], terms1[static_cast<size_t> (group)];
            Ticks fraction {};
            for (int j = 0; j < group; ++j)
            {
                terms (m + j, terms0[j], terms1[j]);
                fraction[j] = fractions[2 * (m + j) + first];
            }

            Ticks poles0[numPoles], poles1[numPoles];
            transposePoles (terms0, poles0);
            transposePoles (terms1, poles1);
            Ticks sum0 {}, sum1 {};
            for (size_t k = 0; k < numPoles; ++k)
            {
                sum0 += poles0[k];
                sum1 += poles1[k];
            }
            storeAsFloats (written + m, (1.0 - fraction) * sum0 + fraction * sum1);
        }

        for (; m < numInputTicks; ++m)
        {
            Lanes terms0, terms1;
            terms (m, terms0, terms1);
            double sum0 = 0.0, sum1 = 0.0;
            for (size_t k = 0; k < numPoles; ++k)
            {
                sum0 += laneAt (terms0, k);
                sum1 += laneAt (terms1, k);
            }
            const double fraction = fractions[2 * m + first];
            written[m] = static_cast<float> ((1.0 - fraction) * sum0 + fraction * sum1);
        }
    }

    // The output ticks: each bucket step through the two gain rows' weights,
    // added to its sample's sums in tick order. Returns the last bucket read.
    [[gnu::always_inline]] static inline double runOutputTicks (BbdLine& line, int first, int n) noexcept
    {
        const double lastBucket = weighOutputTicks (line, first, n);

        const double* table = line.outputCoefs->laneGains.data();
        const int* rows0 = line.tickRows.data();
        const int* rows1 = rows0 + secondRows;
        const int* samples = line.tickSamples.data();
        const double* __restrict weights0 = line.tickRatios.data();
        const double* __restrict weights1 = line.tickValues.data();
        double* sums = line.outputSums.data();

        // Adds tick j to the sums of its sample; a sample's first tick adds to zero.
        const auto add = [&] (int j, Lanes& sumRe, Lanes& sumIm, int& sample) {
            const double* g0 = table + rows0[j];
            const double* g1 = table + rows1[j];
            const double w0 = weights0[j];
            const double w1 = weights1[j];
            const bool sameSample = samples[j] == sample;
            sample = samples[j];
            sumRe = keepIf (sumRe, sameSample) + (w0 * loadLanes<Lanes> (g0) + w1 * loadLanes<Lanes> (g1));
            sumIm = keepIf (sumIm, sameSample) + (w0 * loadLanes<Lanes> (g0 + width) + w1 * loadLanes<Lanes> (g1 + width));
            double* sum = sums + sample * stride;
            storeLanes (sum, sumRe);
            storeLanes (sum + width, sumIm);
        };

        // Two runs of whole samples side by side: two chains of adds at once.
        const auto tick = [first] (int k) { return 2 * k + first; };
        int middle = n / 2;
        while (middle > 0 && middle < n && samples[tick (middle)] == samples[tick (middle - 1)])
            ++middle;
        Lanes firstRe {}, firstIm {}, secondRe {}, secondIm {};
        int firstSample = -1, secondSample = -1;
        const int paired = std::min (middle, n - middle);
        for (int k = 0; k < paired; ++k)
        {
            add (tick (k), firstRe, firstIm, firstSample);
            add (tick (middle + k), secondRe, secondIm, secondSample);
        }
        for (int k = paired; k < middle; ++k)
            add (tick (k), firstRe, firstIm, firstSample);
        for (int k = middle + paired; k < n; ++k)
            add (tick (k), secondRe, secondIm, secondSample);
        return lastBucket;
    }

    // The bucket each output tick reads (after the one before the chunk), and
    // its step split into the weights of the two gain rows, in place of the
    // tick's ratio and fraction. Returns the last bucket read.
    [[gnu::always_inline]] static inline double weighOutputTicks (BbdLine& line, int first, int n) noexcept
    {
        const float* readBuckets = line.bucketHistory.data() + first;
        double* __restrict buckets = line.outputTickBuckets.data();
        buckets[0] = line.lastBucket;
        for (int k = 0; k < n; ++k)
            buckets[k + 1] = static_cast<double> (readBuckets[k]);

        double* __restrict weights0 = line.tickRatios.data();
        double* __restrict weights1 = line.tickValues.data();
        for (int k = 0; k < n; ++k)
        {
            const int j = 2 * k + first;
            const double step = buckets[k + 1] - buckets[k];
            const double fraction = weights1[j];
            weights0[j] = step * (1.0 - fraction);
            weights1[j] = step * fraction;
        }
        return buckets[n];
    }

    // The output filters, sample by sample, fed each sample's sums; their
    // states and last sums kept in the lines.
    [[gnu::always_inline]] static inline void runOutputFilter (BbdLine* const* lines, float* const* outputs, int count, const Chunk& chunk) noexcept
    {
        SplitState<Lanes> outputState[numLines];
        Lanes outputPoleRe[numLines], outputPoleIm[numLines];
        Lanes sumRe[numLines], sumIm[numLines];
        int previousEnd[numLines];
        for (size_t l = 0; l < numLines; ++l)
        {
            const auto& line = *lines[l];
            outputState[l].load (line.outputState);
            outputPoleRe[l] = loadLanes<Lanes> (line.outputCoefs->lanePoleSteps.data());
            outputPoleIm[l] = loadLanes<Lanes> (line.outputCoefs->lanePoleSteps.data() + width);
            previousEnd[l] = 0;
        }

        for (int i = 0; i < count; ++i)
        {
            for (size_t l = 0; l < numLines; ++l)
            {
                const auto& line = *lines[l];
                // The output ticks among the ticks up to this sample's end.
                const int end = (line.tickEnds[static_cast<size_t> (i)] - chunk.firstOutput[l] + 1) >> 1;
                const bool ticked = end != previousEnd[l];
                previousEnd[l] = end;
                const double* sum = line.outputSums.data() + i * stride;
                sumRe[l] = keepIf (loadLanes<Lanes> (sum), ticked);
                sumIm[l] = keepIf (loadLanes<Lanes> (sum + width), ticked);
                auto& state = outputState[l];
                const Lanes stateRe = (outputPoleRe[l] * state.re - outputPoleIm[l] * state.im) + sumRe[l];
                state.im = (outputPoleRe[l] * state.im + outputPoleIm[l] * state.re) + sumIm[l];
                state.re = stateRe;

                double y = line.outputCoefs->directGain * line.outputTickBuckets[static_cast<size_t> (end)];
                for (size_t k = 0; k < numPoles; ++k)
                    y += laneAt (stateRe, k);
                outputs[l][i] = static_cast<float> (y);
            }
        }

        for (size_t l = 0; l < numLines; ++l)
        {
            outputState[l].store (lines[l]->outputState);
            SplitState<Lanes> { sumRe[l], sumIm[l] }.store (lines[l]->outputAccum);
        }
    }

    // The clocks' and the input filter's state kept, and the latest ringSize
    // buckets of each history back into its ring.
    [[gnu::always_inline]] static inline void finishChunk (BbdLine* const* lines, const Chunk& chunk) noexcept
    {
        for (size_t l = 0; l < numLines; ++l)
        {
            auto& line = *lines[l];
            line.clockPhase = chunk.phaseAtEnd[l];
            line.tickCount = static_cast<int> (static_cast<unsigned> (line.tickCount) + static_cast<unsigned> (chunk.numTicks[l]));
            line.lastBucket = chunk.lastBucket[l];
            chunk.inputState.store (line.inputState);

            const auto w = (line.writeIndex + static_cast<unsigned> (chunk.numInputTicks[l])) % ringSize;
            const float* latest = line.bucketHistory.data() + chunk.numInputTicks[l];
            const auto split = static_cast<std::ptrdiff_t> (ringSize - w);
            float* ring = line.buckets.data();
            std::copy (latest, latest + split, ring + w);
            std::copy (latest + split, latest + ringSize, ring);
            line.writeIndex = w;
        }
    }

    // Whole blocks, chunk by chunk.
    [[gnu::always_inline]] static inline void runChunks (BbdLine* const (&lines)[numLines], const float* input, const float* const (&ratios)[numLines],
                                             float* const (&outputs)[numLines], int count) noexcept
    {
        for (int start = 0; start < count; start += BbdLine::blockChunk)
        {
            const float* chunkRatios[numLines];
            float* chunkOutputs[numLines];
            for (size_t l = 0; l < numLines; ++l)
            {
                chunkRatios[l] = ratios[l] + start;
                chunkOutputs[l] = outputs[l] + start;
            }
            run (lines, input + start, chunkRatios, chunkOutputs, std::min (BbdLine::blockChunk, count - start));
        }
    }
};

namespace
{
// One build of the block loops per register width.
template <size_t numLines>
KELVRA_AVX512_BUILD void runChunksAvx512 (BbdLine* const (&lines)[numLines], const float* input, const float* const (&ratios)[numLines],
                                                            float* const (&outputs)[numLines], int count) noexcept
{
    BbdChunkRunner<numLines, 8>::runChunks (lines, input, ratios, outputs, count);
}

template <size_t numLines>
KELVRA_AVX2_BUILD void runChunksAvx2 (BbdLine* const (&lines)[numLines], const float* input, const float* const (&ratios)[numLines],
                                                       float* const (&outputs)[numLines], int count) noexcept
{
    BbdChunkRunner<numLines, 4>::runChunks (lines, input, ratios, outputs, count);
}

// The block loops on whole blocks; false where `process` has to run instead.
template <size_t numLines>
bool runBlockLoops (BbdLine* const (&lines)[numLines], const float* input, const float* const (&ratios)[numLines],
                    float* const (&outputs)[numLines], int count) noexcept
{
    switch (blockLoops.width())
    {
        case 8: runChunksAvx512 (lines, input, ratios, outputs, count); return true;
        case 4: runChunksAvx2 (lines, input, ratios, outputs, count); return true;
        default: return false;
    }
}
} // namespace
#endif

int BbdLine::blockLoopWidth() noexcept { return blockLoops.width(); }

bool BbdLine::selectBlockLoopWidth (int width) noexcept { return blockLoops.select (width); }

void BbdLine::processBlock (const float* input, const float* clockRatios, float* output, int count) noexcept
{
    if (inputCoefs == nullptr || outputCoefs == nullptr)
    {
        std::fill (output, output + std::max (count, 0), 0.0f);
        return;
    }

#if KELVRA_WIDE_BUILDS
    // The chunks blend both kinds of tick alike, which needs tables of one size.
    if (inputCoefs->steps == outputCoefs->steps)
    {
        BbdLine* const lines[] { this };
        const float* const ratios[] { clockRatios };
        float* const outputs[] { output };
        if (runBlockLoops (lines, input, ratios, outputs, count))
            return;
    }
#endif

    for (int i = 0; i < count; ++i)
        output[i] = process (input[i], clockRatios[i]);
}

void BbdLine::processPair (BbdLine& first, BbdLine& second, const float* input, const float* firstRatios,
                           const float* secondRatios, float* firstOutput, float* secondOutput, int count) noexcept
{
#if KELVRA_WIDE_BUILDS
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
#endif

    first.processBlock (input, firstRatios, firstOutput, count);
    second.processBlock (input, secondRatios, secondOutput, count);
}
