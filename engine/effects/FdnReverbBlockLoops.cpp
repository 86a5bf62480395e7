// The reverb's kernel: the arithmetic of FdnReverb::process, the per-sample
// definition in FdnReverb.cpp, bit for bit, each stage over a chunk of
// samples. Built once per instruction set (see engine/simd/CMakeLists.txt):
// this file is compiled with the flags of the build it is included in, which
// names its xsimd architecture KELVRA_BUILD_ARCH, and on its own as the scalar
// build.
#include "engine/effects/FdnReverbBlockLoops.h"

#include "engine/effects/FdnReverbKernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#ifndef KELVRA_BUILD_ARCH
 #define KELVRA_BUILD_ARCH quor::simd::Scalar
#endif

namespace quor
{
namespace
{
// Work per chunk in runs of one lane group of samples; a chunk's arrays hold
// whole runs, and the lanes past its end compute values that are never used.
template <typename V>
constexpr int runsIn (int count) noexcept { return (count + lanes::widthOf<V> - 1) / lanes::widthOf<V>; }

// cubicReads one lane wide: the position arithmetic and the interpolation
// each run over the whole chunk, which the compiler takes into vector
// registers; only the loads go sample by sample.
KELVRA_LANE_INLINE void cubicReadsOneLane (const float* data, int size, const float* positions, float* out, int count) noexcept
{
    const auto floatSize = static_cast<float> (size);
    int index[FdnReverb::maxChunk];
    float fraction[FdnReverb::maxChunk], ym1[FdnReverb::maxChunk], y0[FdnReverb::maxChunk];
    float y1[FdnReverb::maxChunk], y2[FdnReverb::maxChunk];
    for (int n = 0; n < count; ++n)
    {
        const float r = wrapPosition (positions[n], floatSize);
        index[n] = lanes::truncate (r);
        fraction[n] = r - lanes::toFloat (index[n]);
    }
    for (int n = 0; n < count; ++n)
    {
        const auto v = neighboursAt (data, size, index[n]);
        ym1[n] = v.ym1;
        y0[n] = v.y0;
        y1[n] = v.y1;
        y2[n] = v.y2;
    }
    for (int n = 0; n < count; ++n)
        out[n] = catmullRom (ym1[n], y0[n], y1[n], y2[n], fraction[n]);
}

// Cubic reads of one ring buffer at a chunk of positions, each as cubicAt
// gives it. Runs of consecutive indices clear of the buffer's ends (the usual
// case, as read positions move with the write position) load contiguously;
// one lane wide, cubicReadsOneLane.
template <typename V>
KELVRA_LANE_INLINE void cubicReads (const float* data, int size, const float* positions, float* out, int count) noexcept
{
    constexpr int width = lanes::widthOf<V>;
    if constexpr (width == 1)
        return cubicReadsOneLane (data, size, positions, out, count);

    const V sizes = lanes::splat<V> (static_cast<float> (size));
    const auto steps = lanes::laneNumbers<lanes::IntOf<V>>();
    for (int run = 0; run < runsIn<V> (count); ++run)
    {
        const int n = run * width;
        const V r = wrapPosition (lanes::load<V> (positions + n), sizes);
        const auto index = lanes::truncate (r);
        const V fraction = r - lanes::toFloat (index);

        const int base = lanes::laneAt (index, 0);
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
            const auto indices = lanes::LaneBuffer<V, std::int32_t>::of (index);
            lanes::LaneBuffer<V> m1, p0, p1, p2;
            for (size_t k = 0; k < static_cast<size_t> (width); ++k)
            {
                const auto v = neighboursAt (data, size, indices[k]);
                m1[k] = v.ym1;
                p0[k] = v.y0;
                p1[k] = v.y1;
                p2[k] = v.y2;
            }
            ym1 = m1.get();
            y0 = p0.get();
            y1 = p1.get();
            y2 = p2.get();
        }
        lanes::store (out + n, catmullRom (ym1, y0, y1, y2, fraction));
    }
}

inline void copyFloats (float* destination, const float* source, int count) noexcept
{
    for (int n = 0; n < count; ++n)
        destination[n] = source[n];
}

// Writes `count` values into a ring from `start` on; returns the next position.
inline int writeRun (std::vector<float>& ring, int start, const float* values, int count) noexcept
{
    const int size = static_cast<int> (ring.size());
    const int first = std::min (count, size - start);
    copyFloats (ring.data() + start, values, first);
    copyFloats (ring.data(), values + first, count - first);
    return ring::ahead (start, count, size);
}

template <typename I>
KELVRA_LANE_INLINE I ringIndices (I starts, int n, I sizes) noexcept
{
    const I w = starts + n;
    return lanes::select (w < sizes, w, w - sizes);
}

// The read positions of `count` lane groups of swept all-passes side by side,
// group g from all-pass g x width on, sample by sample (lanes past the last
// all-pass sweep nothing); the LFO phases after the chunk's last sample are
// kept aside, as the chunk is worked in whole runs. Each quantity is held for
// all groups together, so that the scalar build's loops over them run in
// vector registers as well.
template <typename V, typename Allpasses, size_t count>
struct AllpassSweeps
{
    using Int = lanes::IntOf<V>;
    static constexpr auto width = static_cast<size_t> (lanes::widthOf<V>);

    explicit AllpassSweeps (Allpasses& allpassesToSweep) : allpasses (allpassesToSweep)
    {
        for (const float d : allpasses.depth)
            modulated |= d != 0.0f;
        for (size_t g = 0; g != count; ++g)
        {
            lanes::LaneBuffer<V> phaseLanes, incrementLanes, depthLanes, delayLanes;
            lanes::LaneBuffer<V, std::int32_t> startLanes, sizeLanes;
            sizeLanes.fill (1 << 30);
            for (size_t k = 0; k < width && g * width + k < std::size (allpasses.depth); ++k)
            {
                const size_t i = g * width + k;
                phaseLanes[k] = allpasses.lfoPhase[i];
                incrementLanes[k] = allpasses.lfoRate[i] / allpasses.sampleRate;
                depthLanes[k] = allpasses.depth[i];
                delayLanes[k] = allpasses.delay[i];
                startLanes[k] = allpasses.writePos[i];
                sizeLanes[k] = static_cast<int> (allpasses.buffers[i].size());
            }
            phase[g] = phaseLanes.get();
            increment[g] = incrementLanes.get();
            depths[g] = depthLanes.get();
            delays[g] = delayLanes.get();
            starts[g] = startLanes.get();
            sizes[g] = sizeLanes.get();
        }
    }

    // Hands each group's read positions to position (g, lanes).
    template <typename Position>
    KELVRA_LANE_INLINE void next (int n, int length, Position&& position) noexcept
    {
        const auto sweep = [&] (auto isModulated) KELVRA_FORCE_INLINE_LAMBDA {
            for (size_t g = 0; g != count; ++g)
            {
                const V offset = allpassReadOffset (phase[g], depths[g], delays[g], isModulated());
                phase[g] = wrapPhase (phase[g] + increment[g]);
                position (g, lanes::toFloat (ringIndices (starts[g], n, sizes[g])) - offset);
            }
        };
        if (modulated)
            sweep (std::true_type {});
        else
            sweep (std::false_type {});
        if (n + 1 == length)
            phaseAtEnd = phase;
    }

    // The LFO phases after the chunk back into the all-passes.
    void keepPhases() const noexcept
    {
        for (size_t g = 0; g != count; ++g)
        {
            const auto end = lanes::LaneBuffer<V>::of (phaseAtEnd[g]);
            for (size_t k = 0; k < width && g * width + k < std::size (allpasses.depth); ++k)
                allpasses.lfoPhase[g * width + k] = end[k];
        }
    }

    Allpasses& allpasses;
    std::array<V, count> phase, increment, depths, delays, phaseAtEnd {};
    std::array<Int, count> starts, sizes;
    bool modulated = false;
};

// Sweeps of `count` lane groups side by side, a run of samples at a time, each
// group's run stored by lane: lane k to rows[k][n0 ...] where rows[k] is not
// null.
template <typename V, typename Sweeps, size_t count>
struct SweepGroups
{
    static constexpr auto run = static_cast<size_t> (lanes::widthOf<V>);
    using Rows = std::array<float*, run>;

    template <typename MakeRows, typename... SweepArguments>
    SweepGroups (MakeRows makeRows, SweepArguments&&... sweepArguments)
        : sweeps (sweepArguments...),
          rows ([&]<size_t... g> (std::index_sequence<g...>) { return std::array<Rows, count> { makeRows (g)... }; }(
              std::make_index_sequence<count> {}))
    {
    }

    // The run of samples from n0 on, stored.
    KELVRA_LANE_INLINE void sweepRun (int n0, int length) noexcept
    {
        struct Block
        {
            V lanes[run];
        };
        Block blocks[count > 0 ? count : 1];
        [&]<size_t... j> (std::index_sequence<j...>) KELVRA_FORCE_INLINE_LAMBDA {
            (sweeps.next (n0 + static_cast<int> (j), length,
                          [&blocks] (size_t g, const V& position) KELVRA_FORCE_INLINE_LAMBDA { blocks[g].lanes[j] = position; }),
             ...);
        }(std::make_index_sequence<run> {});
        for (size_t g = 0; g != count; ++g)
        {
            auto& block = blocks[g].lanes;
            lanes::transpose (block);
            for (size_t k = 0; k < run; ++k)
                if (auto* row = rows[g][k])
                    lanes::store (row + n0, block[k]);
        }
    }

    void keepPhases() const noexcept { sweeps.keepPhases(); }

    Sweeps sweeps;
    std::array<Rows, count> rows;
};
} // namespace

template <size_t N>
template <typename V>
KELVRA_FORCE_INLINE void FdnReverb::AllpassLanes<N>::processLane (size_t i, const float* positions, const float* input, float* output, int count) noexcept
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

// The lines' modulated read positions, `count` lane groups of lines side by
// side, group g from line first + g x width on, as AllpassSweeps does for the
// all-passes. With diffusers (one group), the four input diffusers take the
// four lanes after the last line and share the lines' two sine evaluations:
// theirs are of 1.23 x phase and of the phase (each plus their phase offset of
// 0), and each diffuser's phase runs in both phase vectors.
template <typename V, bool withDiffusers, size_t count>
struct FdnReverb::LineSweeps
{
    using Int = lanes::IntOf<V>;
    static constexpr auto width = static_cast<size_t> (lanes::widthOf<V>);

    LineSweeps (FdnReverb& reverbToSweep, size_t firstLine) : reverb (reverbToSweep), first (firstLine), depth (reverb.current.modDepth)
    {
        static_assert (! withDiffusers || count <= 1);
        for (size_t g = 0; g != count; ++g)
            setGroup (g);
    }

    void setGroup (size_t g) noexcept
    {
        lanes::LaneBuffer<V> phase1Lanes, phase2Lanes, increment1Lanes, increment2Lanes, delayLanes, diffuserLanes;
        lanes::LaneBuffer<V> diffuserDepthLanes, diffuserDelayLanes;
        lanes::LaneBuffer<V, std::int32_t> startLanes, sizeLanes;
        sizeLanes.fill (1 << 30);
        const size_t used = linesOf (g);
        for (size_t k = 0; k < used; ++k)
        {
            const size_t i = first + g * width + k;
            phase1Lanes[k] = reverb.lfoPhase1[i];
            phase2Lanes[k] = reverb.lfoPhase2[i];
            increment1Lanes[k] = reverb.lfoIncrement1[i];
            increment2Lanes[k] = reverb.lfoIncrement2[i];
            delayLanes[k] = static_cast<float> (reverb.lineDelays[i]);
            startLanes[k] = reverb.lineWriteIndex[i];
            sizeLanes[k] = static_cast<int> (reverb.lines[i].size());
        }

        if constexpr (withDiffusers)
        {
            const auto& diffusers = reverb.inputDiffusers;
            for (size_t d = 0; d < static_cast<size_t> (numInputDiffusers) && used + d < width; ++d)
            {
                const size_t k = used + d;
                diffuserLanes[k] = 1.0f;
                modulated |= diffusers.depth[d] != 0.0f;
                phase1Lanes[k] = phase2Lanes[k] = diffusers.lfoPhase[d];
                increment1Lanes[k] = increment2Lanes[k] = diffusers.lfoRate[d] / diffusers.sampleRate;
                diffuserDepthLanes[k] = diffusers.depth[d];
                diffuserDelayLanes[k] = diffusers.delay[d];
                startLanes[k] = diffusers.writePos[d];
                sizeLanes[k] = static_cast<int> (diffusers.buffers[d].size());
            }
            isDiffuser = diffuserLanes.get() != 0.0f;
            diffuserDepths = diffuserDepthLanes.get();
            diffuserDelays = diffuserDelayLanes.get();
        }

        phase1[g] = phase1Lanes.get();
        phase2[g] = phase2Lanes.get();
        increment1[g] = increment1Lanes.get();
        increment2[g] = increment2Lanes.get();
        delays[g] = delayLanes.get();
        starts[g] = startLanes.get();
        sizes[g] = sizeLanes.get();
    }

    size_t linesOf (size_t g) const noexcept { return std::min (width, lineCount - (first + g * width)); }

    // Hands each group's read positions to position (g, lanes).
    template <typename Position>
    KELVRA_LANE_INLINE void next (int n, int length, Position&& position) noexcept
    {
        for (size_t g = 0; g != count; ++g)
        {
            V offset;
            if constexpr (withDiffusers)
            {
                const V sine1 = fastSineOf (lanes::select (isDiffuser, 1.23f * phase1[g] + 0.0f, phase1[g]));
                const V sine2 = fastSineOf (lanes::select (isDiffuser, phase2[g] + 0.0f, phase2[g]));
                const V lineOffset = delays[g] + (0.75f * sine1 + 0.25f * sine2) * depth;
                const V diffuserOffset = modulated ? allpassSweepOffset (sine1, sine2, diffuserDepths, diffuserDelays) : diffuserDelays;
                offset = lanes::select (isDiffuser, diffuserOffset, lineOffset);
            }
            else
            {
                offset = delays[g] + (0.75f * fastSineOf (phase1[g]) + 0.25f * fastSineOf (phase2[g])) * depth;
            }

            phase1[g] = wrapPhase (phase1[g] + increment1[g]);
            phase2[g] = wrapPhase (phase2[g] + increment2[g]);
            position (g, lanes::toFloat (ringIndices (starts[g], n, sizes[g])) - offset);
        }
        if (n + 1 == length)
        {
            phaseAtEnd1 = phase1;
            phaseAtEnd2 = phase2;
        }
    }

    // The LFO phases after the chunk back into the reverb.
    void keepPhases() const noexcept
    {
        for (size_t g = 0; g != count; ++g)
        {
            const auto end1 = lanes::LaneBuffer<V>::of (phaseAtEnd1[g]), end2 = lanes::LaneBuffer<V>::of (phaseAtEnd2[g]);
            const size_t used = linesOf (g);
            for (size_t k = 0; k < used; ++k)
            {
                reverb.lfoPhase1[first + g * width + k] = end1[k];
                reverb.lfoPhase2[first + g * width + k] = end2[k];
            }
            if constexpr (withDiffusers)
                for (size_t d = 0; d < static_cast<size_t> (numInputDiffusers) && used + d < width; ++d)
                    reverb.inputDiffusers.lfoPhase[d] = end1[used + d];
        }
    }

    FdnReverb& reverb;
    size_t first;
    float depth;
    bool modulated = false;
    lanes::MaskOf<V> isDiffuser {};
    V diffuserDepths {}, diffuserDelays {};
    std::array<V, count> phase1, phase2, increment1, increment2, delays;
    std::array<V, count> phaseAtEnd1 {}, phaseAtEnd2 {};
    std::array<Int, count> starts, sizes;
};

template <typename V>
KELVRA_FORCE_INLINE void FdnReverb::processChunk (const float* input, float* wet, int count) noexcept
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

    // The modulated line reads; lineOut keeps the latest.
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
// run side by side in lane groups, the lines and then the input diffusers in
// one series of slots: groups of lines alone, the group of the last lines and
// the diffusers where one lane group holds both, and groups of diffusers
// alone; the line all-passes in groups of their own.
template <typename V>
KELVRA_FORCE_INLINE void FdnReverb::sweepReadPositions (int count) noexcept
{
    constexpr auto run = static_cast<size_t> (lanes::widthOf<V>);
    constexpr auto numDiffusers = static_cast<size_t> (numInputDiffusers);
    static_assert ((lineCount + numDiffusers) % run == 0);
    constexpr size_t lineGroups = lineCount / run;
    constexpr size_t sharedGroups = lineCount % run == 0 ? 0 : 1;
    constexpr size_t diffuserGroups = (lineCount + numDiffusers) / run - lineGroups - sharedGroups;
    constexpr size_t allpassGroups = (lineCount + run - 1) / run;
    using Rows = std::array<float*, run>;
    auto& s = scratch;

    // The position rows from slot `first` on, lines then diffusers, and the
    // line all-passes' from all-pass `first` on.
    const auto lineRows = [&s] (size_t first) {
        Rows rows {};
        for (size_t k = 0; k < run; ++k)
            rows[k] = first + k < lineCount ? s.linePositions[first + k] : s.diffuserPositions[first + k - lineCount];
        return rows;
    };
    const auto allpassRows = [&s] (size_t first) {
        Rows rows {};
        for (size_t k = 0; k < run && first + k < lineCount; ++k)
            rows[k] = s.allpassPositions[first + k];
        return rows;
    };

    using Diffusers = AllpassLanes<numDiffusers>;
    using LineAllpasses = AllpassLanes<lineCount>;
    SweepGroups<V, LineSweeps<V, false, lineGroups>, lineGroups> lineSweeps { [&] (auto g) { return lineRows (g * run); }, *this, size_t { 0 } };
    SweepGroups<V, LineSweeps<V, true, sharedGroups>, sharedGroups> sharedSweeps { [&] (auto) { return lineRows (lineGroups * run); }, *this,
                                                                                   lineGroups * run };
    SweepGroups<V, AllpassSweeps<V, Diffusers, diffuserGroups>, diffuserGroups> diffuserSweeps {
        [&] (auto g) { return lineRows (lineCount + g * run); }, inputDiffusers
    };
    SweepGroups<V, AllpassSweeps<V, LineAllpasses, allpassGroups>, allpassGroups> allpassSweeps {
        [&] (auto g) { return allpassRows (g * run); }, lineAllpasses
    };

    const int padded = runsIn<V> (count) * static_cast<int> (run);
    for (int n0 = 0; n0 < padded; n0 += static_cast<int> (run))
    {
        allpassSweeps.sweepRun (n0, count);
        lineSweeps.sweepRun (n0, count);
        sharedSweeps.sweepRun (n0, count);
        diffuserSweeps.sweepRun (n0, count);
    }

    allpassSweeps.keepPhases();
    lineSweeps.keepPhases();
    sharedSweeps.keepPhases();
    diffuserSweeps.keepPhases();
}

// Output taps and the Householder reflection of the lines' outputs, summed in
// line order; the reflection turned from rows by line into rows by sample.
template <typename V>
KELVRA_FORCE_INLINE void FdnReverb::sumTapsAndReflect (int count) noexcept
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

template <typename Arch>
KELVRA_BUILD_ENTRY void FdnReverbBlockLoops<Arch>::run (FdnReverb& reverb, const float* input, float* wet, int count, int chunk) noexcept
{
    for (int start = 0; start < count; start += chunk)
        reverb.processChunk<lanes::Floats<Arch>> (input + start, wet + start, std::min (chunk, count - start));
}

template struct FdnReverbBlockLoops<KELVRA_BUILD_ARCH>;
} // namespace quor
