// The kernel of the delay lines: the arithmetic of BbdLine::process, the
// per-sample definition in BbdLine.cpp, bit for bit, staged over a chunk of
// samples. Built once per instruction set (see engine/simd/CMakeLists.txt):
// this file is compiled with the flags of the build it is included in, which
// names its xsimd architecture KELVRA_BUILD_ARCH, and on its own as the scalar
// build.
#include "engine/effects/BbdBlockLoops.h"

#include "engine/effects/BbdLine.h"
#include "engine/simd/DoubleLanes.h"
#include "engine/simd/ForceInline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <utility>

#ifndef KELVRA_BUILD_ARCH
 #define KELVRA_BUILD_ARCH quor::simd::Scalar
#endif

using namespace quor::lanes;

namespace
{
using cdouble = std::complex<double>;
constexpr size_t numPoles = BbdFilterPoles::maxOrder;
} // namespace

template <size_t numLines, typename Arch>
struct BbdChunkRunner
{
    using Lanes = PoleLanes<Arch, numPoles>;
    static constexpr int width = BbdFilterCoefs::laneWidth;
    static constexpr int stride = BbdFilterCoefs::laneRowSize;
    static constexpr unsigned ringSize = static_cast<unsigned> (BbdLine::numStages);
    static constexpr auto secondRows = static_cast<size_t> (BbdLine::tickCapacity);
    using TickSamples = IntCopies<Arch, Lanes::count>;
    static_assert (Lanes::count <= static_cast<size_t> (BbdLine::tickSlack));

    // A state of the poles as lanes of real and imaginary parts.
    struct SplitState
    {
        Lanes re, im;

        KELVRA_FORCE_INLINE void load (const std::array<cdouble, numPoles>& state) noexcept
        {
            double lanes[2][8] {};
            for (size_t k = 0; k < numPoles; ++k)
            {
                lanes[0][k] = state[k].real();
                lanes[1][k] = state[k].imag();
            }
            re = Lanes::load (lanes[0]);
            im = Lanes::load (lanes[1]);
        }

        KELVRA_FORCE_INLINE void store (std::array<cdouble, numPoles>& state) const noexcept
        {
            double lanes[2][8];
            re.store (lanes[0]);
            im.store (lanes[1]);
            for (size_t k = 0; k < numPoles; ++k)
                state[k] = { lanes[0][k], lanes[1][k] };
        }
    };

    // One line's clock over a chunk, listing its ticks. Its phase and count
    // of ticks are kept by the caller, in registers.
    struct Clock
    {
        const float* clockRatios;
        double* values;
        double* ratios;
        int* samples;
        int* ends;

        Clock (BbdLine& line, const float* ratiosIn) noexcept
            : clockRatios (ratiosIn), values (line.tickValues.data()), ratios (line.tickRatios.data()),
              samples (line.tickSamples.data()), ends (line.tickEnds.data())
        {
        }

        // The ticks t of sample i, counted from the phase: the numerator
        // 1 - clockPhase + t of each one's position, its ratio and its sample,
        // a whole lane group at a time (the scratch has room past the end).
        KELVRA_FORCE_INLINE void advance (int i, const TickSamples& sample, double& phase, int& ticks) const noexcept
        {
            const float clockRatio = clockRatios[i];
            if (clockRatio > 0.0f)
            {
                const double ratio = std::min (clockRatio, BbdLine::maxClockRatio);
                const double total = ratio + phase;
                const int numTicks = static_cast<int> (total);
                const double base = 1.0 - phase;

                static constexpr double stepValues[] { 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0 };
                const Lanes steps = Lanes::load (stepValues);
                const Lanes ratioLanes = Lanes::splat (ratio);
                int t = 0;
                do
                {
                    const auto index = static_cast<size_t> (ticks + t);
                    // t + j is exact in double either way.
                    (base + (static_cast<double> (t) + steps)).store (values + index);
                    ratioLanes.store (ratios + index);
                    sample.store (samples + index);
                    t += static_cast<int> (Lanes::count);
                } while (t < numTicks);

                ticks += numTicks;
                phase = total - std::floor (total);
            }
            ends[i] = ticks;
        }
    };

    // f (0), f (1), ... for each line, unrolled.
    template <typename Function>
    KELVRA_FORCE_INLINE static void forEachLine (Function&& f) noexcept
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
        SplitState inputState;
    };

    KELVRA_FORCE_INLINE static void run (BbdLine* const* lines, const float* input, const float* const* ratios,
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
    KELVRA_FORCE_INLINE static void startHistories (BbdLine* const* lines, Chunk& chunk) noexcept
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
    KELVRA_FORCE_INLINE static void runClocksAndInputFilter (BbdLine* const* lines, const float* input, const float* const* ratios,
                                                                       int count, Chunk& chunk) noexcept
    {
        const auto& inputCoefs = *lines[0]->inputCoefs;
        const Lanes inputPoleRe = Lanes::load (inputCoefs.lanePoleSteps.data());
        const Lanes inputPoleIm = Lanes::load (inputCoefs.lanePoleSteps.data() + width);
        SplitState inputState;
        inputState.load (lines[0]->inputState);
        double* states = lines[0]->inputStates.data();
        const auto clocks = [&]<size_t... index> (std::index_sequence<index...>) {
            return std::array<Clock, numLines> { Clock (*lines[index], ratios[index])... };
        }(std::make_index_sequence<numLines> {});
        double phases[numLines];
        int ticks[numLines];
        for (size_t l = 0; l < numLines; ++l)
        {
            phases[l] = lines[l]->clockPhase;
            ticks[l] = 0;
        }

        for (int i = 0; i < count; ++i)
        {
            inputState.re.store (states + i * stride);
            inputState.im.store (states + i * stride + width);
            const double x = static_cast<double> (input[i]);
            const Lanes re = (inputPoleRe * inputState.re - inputPoleIm * inputState.im) + x;
            inputState.im = inputPoleRe * inputState.im + inputPoleIm * inputState.re;
            inputState.re = re;

            const auto sample = TickSamples::splat (i);
            forEachLine ([&] (auto l) { clocks[l].advance (i, sample, phases[l], ticks[l]); });
        }

        chunk.inputState = inputState;
        for (size_t l = 0; l < numLines; ++l)
        {
            chunk.numTicks[l] = ticks[l];
            chunk.numInputTicks[l] = (chunk.numTicks[l] - chunk.firstInput[l] + 1) >> 1;
            chunk.numOutputTicks[l] = chunk.numTicks[l] - chunk.numInputTicks[l];
            chunk.phaseAtEnd[l] = phases[l];
        }
    }

    // Each tick's position d = frac (numerator / ratio), then the two gain
    // rows around it (as lane table offsets) and the weight of the second.
    KELVRA_FORCE_INLINE static void placeTicks (BbdLine& line, int numTicks) noexcept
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
    KELVRA_FORCE_INLINE static void runInputTicks (BbdLine& line, const double* states, int first, int numInputTicks) noexcept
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
            const Lanes stateRe = Lanes::load (state);
            const Lanes stateIm = Lanes::load (state + width);
            terms0 = Lanes::load (g0) * stateRe - Lanes::load (g0 + width) * stateIm;
            terms1 = Lanes::load (g1) * stateRe - Lanes::load (g1 + width) * stateIm;
        };

        // A register's worth of ticks at a time, their pole terms turned to
        // one lane per tick, so that the sums over the poles run across the ticks.
        using Ticks = typename Lanes::Register;
        constexpr int group = static_cast<int> (Lanes::perRegister);
        int m = 0;
        for (; m + group <= numInputTicks; m += group)
        {
            Lanes terms0[static_cast<size_t> (group)], terms1[static_cast<size_t> (group)];
            for (int j = 0; j < group; ++j)
                terms (m + j, terms0[j], terms1[j]);
            // The scratch has room past the last tick.
            const Ticks fraction = loadEveryOther<Arch> (fractions + 2 * m + first);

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
            const auto lanes0 = terms0.lanes(), lanes1 = terms1.lanes();
            double sum0 = 0.0, sum1 = 0.0;
            for (size_t k = 0; k < numPoles; ++k)
            {
                sum0 += lanes0[k];
                sum1 += lanes1[k];
            }
            const double fraction = fractions[2 * m + first];
            written[m] = static_cast<float> ((1.0 - fraction) * sum0 + fraction * sum1);
        }
    }

    // The output ticks: each bucket step through the two gain rows' weights,
    // added to its sample's sums in tick order. Returns the last bucket read.
    KELVRA_FORCE_INLINE static double runOutputTicks (BbdLine& line, int first, int n) noexcept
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
            sumRe = sumRe.keptIf (sameSample) + (w0 * Lanes::load (g0) + w1 * Lanes::load (g1));
            sumIm = sumIm.keptIf (sameSample) + (w0 * Lanes::load (g0 + width) + w1 * Lanes::load (g1 + width));
            double* sum = sums + sample * stride;
            sumRe.store (sum);
            sumIm.store (sum + width);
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
    KELVRA_FORCE_INLINE static double weighOutputTicks (BbdLine& line, int first, int n) noexcept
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
    // states kept in the lines.
    KELVRA_FORCE_INLINE static void runOutputFilter (BbdLine* const* lines, float* const* outputs, int count, const Chunk& chunk) noexcept
    {
        SplitState outputState[numLines];
        Lanes outputPoleRe[numLines], outputPoleIm[numLines];
        int previousEnd[numLines];
        for (size_t l = 0; l < numLines; ++l)
        {
            const auto& line = *lines[l];
            outputState[l].load (line.outputState);
            outputPoleRe[l] = Lanes::load (line.outputCoefs->lanePoleSteps.data());
            outputPoleIm[l] = Lanes::load (line.outputCoefs->lanePoleSteps.data() + width);
            previousEnd[l] = 0;
        }

        for (int i = 0; i < count; ++i)
        {
            forEachLine ([&] (auto l) KELVRA_FORCE_INLINE_LAMBDA {
                const auto& line = *lines[l];
                // The output ticks among the ticks up to this sample's end.
                const int end = (line.tickEnds[static_cast<size_t> (i)] - chunk.firstOutput[l] + 1) >> 1;
                const bool ticked = end != previousEnd[l];
                previousEnd[l] = end;
                const double* sum = line.outputSums.data() + i * stride;
                const Lanes sumRe = Lanes::load (sum).keptIf (ticked);
                const Lanes sumIm = Lanes::load (sum + width).keptIf (ticked);
                auto& state = outputState[l];
                const Lanes stateRe = (outputPoleRe[l] * state.re - outputPoleIm[l] * state.im) + sumRe;
                state.im = (outputPoleRe[l] * state.im + outputPoleIm[l] * state.re) + sumIm;
                state.re = stateRe;

                double y = line.outputCoefs->directGain * line.outputTickBuckets[static_cast<size_t> (end)];
                const auto poles = stateRe.lanes();
                for (size_t k = 0; k < numPoles; ++k)
                    y += poles[k];
                outputs[l][i] = static_cast<float> (y);
            });
        }

        for (size_t l = 0; l < numLines; ++l)
            outputState[l].store (lines[l]->outputState);
    }

    // The clocks' and the input filter's state kept, and the latest ringSize
    // buckets of each history back into its ring.
    KELVRA_FORCE_INLINE static void finishChunk (BbdLine* const* lines, const Chunk& chunk) noexcept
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
    KELVRA_FORCE_INLINE static void runChunks (BbdLine* const (&lines)[numLines], const float* input, const float* const (&ratios)[numLines],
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

template <typename Arch>
template <std::size_t numLines>
KELVRA_BUILD_ENTRY void BbdBlockLoops<Arch>::run (BbdLine* const (&lines)[numLines], const float* input,
                                                        const float* const (&ratios)[numLines], float* const (&outputs)[numLines],
                                                        int count) noexcept
{
    BbdChunkRunner<numLines, Arch>::runChunks (lines, input, ratios, outputs, count);
}

template void BbdBlockLoops<KELVRA_BUILD_ARCH>::run<1> (BbdLine* const (&)[1], const float*, const float* const (&)[1],
                                                         float* const (&)[1], int) noexcept;
template void BbdBlockLoops<KELVRA_BUILD_ARCH>::run<2> (BbdLine* const (&)[2], const float*, const float* const (&)[2],
                                                         float* const (&)[2], int) noexcept;
