#pragma once

#include "engine/effects/FdnReverb.h"
#include "engine/effects/FdnReverbKernels.h"

#include <array>
#include <type_traits>
#include <vector>

namespace quor
{
// The reverb sample by sample, as its algorithm reads: the definition the
// kernel is checked against, on a reverb's own state and helpers.
struct FdnReverbBySample
{
    struct Output
    {
        float wet;
        float dryGain;
        float outputGain;
    };

    static constexpr size_t lineCount = FdnReverb::lineCount;
    static constexpr auto numDiffusers = static_cast<size_t> (FdnReverb::numInputDiffusers);

    // Cubic reads of N ring buffers, one position each.
    template <size_t N>
    static void readCubic (const std::array<std::vector<float>, N>& buffers, const float* sizes, const float* positions, float* out) noexcept
    {
        for (size_t i = 0; i < N; ++i)
        {
            const float r = wrapPosition<float> (positions[i], sizes[i]);
            const int index = static_cast<int> (r);
            const auto n = neighboursAt (buffers[i].data(), static_cast<int> (buffers[i].size()), index);
            out[i] = catmullRom<float> (n.ym1, n.y0, n.y1, n.y2, r - static_cast<float> (index));
        }
    }

    // The all-passes' delayed samples at their swept read positions (phase
    // offset 0), advancing their LFOs.
    template <size_t N>
    static void read (FdnReverb::AllpassLanes<N>& a, float* delayed) noexcept
    {
        bool modulated = false;
        for (size_t i = 0; i < N; ++i)
            modulated |= a.depth[i] != 0.0f;

        float positions[N], sizes[N];
        for (size_t i = 0; i < N; ++i)
        {
            positions[i] = static_cast<float> (a.writePos[i]) - allpassReadOffset (a.lfoPhase[i], a.depth[i], a.delay[i], modulated);
            a.lfoPhase[i] = wrapPhase (a.lfoPhase[i] + a.lfoRate[i] / a.sampleRate);
            sizes[i] = a.bufferLength;
        }
        readCubic (a.buffers, sizes, positions, delayed);
    }

    // All-pass i's input fed in with its delayed sample; gives its output.
    template <size_t N>
    static float feed (FdnReverb::AllpassLanes<N>& a, size_t i, float delayed, float input) noexcept
    {
        const auto step = allpassStep (a.feedback[i], delayed, input);
        auto& b = a.buffers[i];
        b[static_cast<size_t> (a.writePos[i])] = step.fed;
        a.writePos[i] = ring::next (a.writePos[i], static_cast<int> (b.size()));
        return step.out;
    }

    // The twelve lines' modulated read positions, advancing their LFOs.
    static void linePositions (FdnReverb& r, float* positions) noexcept
    {
        for (size_t i = 0; i < lineCount; ++i)
        {
            const float mod = (0.75f * fastSineOf (r.lfoPhase1[i]) + 0.25f * fastSineOf (r.lfoPhase2[i])) * r.current.modDepth;
            r.lfoPhase1[i] = wrapPhase (r.lfoPhase1[i] + r.lfoIncrement1[i]);
            r.lfoPhase2[i] = wrapPhase (r.lfoPhase2[i] + r.lfoIncrement2[i]);
            positions[i] = static_cast<float> (r.lineWriteIndex[i]) - (static_cast<float> (r.lineDelays[i]) + mod);
        }
    }

    static Output process (FdnReverb& r, float input) noexcept
    {
        if (r.lines[0].empty())
            return { 0.0f, 0.0f, 0.0f };

        if (r.dirty.load())
            r.updateParameters();

        const float gIn = r.inputGain.getNextValue();
        const float gOut = r.outputGain.getNextValue();
        const float dry = r.dryRamp.getNextValue();

        // The input diffusers in series; their delayed samples are read first.
        float delayed[numDiffusers];
        read (r.inputDiffusers, delayed);
        float m = gIn * input;
        for (size_t i = 0; i < numDiffusers; ++i)
            m = feed (r.inputDiffusers, i, delayed[i], m);

        float positions[lineCount];
        linePositions (r, positions);
        readCubic (r.lines, r.lineLengths, positions, r.lineOut);

        float sum = 0.0f, lineSum = 0.0f;
        for (size_t i = 0; i < lineCount; ++i)
        {
            sum += r.lineOut[i] * r.tapGains[i][0];
            lineSum += r.lineOut[i];
        }

        // Householder feedback: I - (2 / 12) 1 1^T.
        const float mean = lineSum / 6.0f;
        float reflected[lineCount], feedback[lineCount];
        for (size_t i = 0; i < lineCount; ++i)
            reflected[i] = r.lineOut[i] - mean;
        r.lossFilters.process (reflected, feedback);

        // The line all-passes, and their results into the lines.
        float allpassDelayed[lineCount];
        read (r.lineAllpasses, allpassDelayed);
        for (size_t i = 0; i < lineCount; ++i)
        {
            auto& line = r.lines[i];
            line[static_cast<size_t> (r.lineWriteIndex[i])] = feed (r.lineAllpasses, i, allpassDelayed[i], feedback[i] + m);
            r.lineWriteIndex[i] = ring::next (r.lineWriteIndex[i], static_cast<int> (line.size()));
        }

        return { r.outputChain (sum), dry * gIn, gOut };
    }
};

// One sample of a reverb by the per-sample definition.
inline FdnReverbBySample::Output processSample (FdnReverb& reverb, float input) noexcept
{
    return FdnReverbBySample::process (reverb, input);
}
} // namespace quor
