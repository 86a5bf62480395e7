#pragma once

#include "engine/effects/BbdLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

// The delay line sample by sample, as its algorithm reads: the definition the
// kernel is checked against, on a line's own state.
struct BbdLineBySample
{
    using cdouble = std::complex<double>;
    static constexpr size_t numPoles = BbdFilterSpec::maxOrder;

    // Complex products written out: the same arithmetic as std::complex's,
    // without its checks for infinite operands, which the filters never produce.
    static cdouble multiply (const cdouble& a, const cdouble& b) noexcept
    {
        return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
    }

    // The real part of the sum of gains[k] x state[k] over the poles.
    static double realOfProductSum (const cdouble* gains, const BbdLine::PoleArray& state) noexcept
    {
        double sum = 0.0;
        for (size_t k = 0; k < numPoles; ++k)
            sum += gains[k].real() * state[k].real() - gains[k].imag() * state[k].imag();
        return sum;
    }

    // One audio sample; clockRatio is the number of clock ticks in this sample.
    static float process (BbdLine& line, float input, float clockRatio) noexcept
    {
        if (line.inputCoefs == nullptr || line.outputCoefs == nullptr)
            return 0.0f;

        const auto& inputCoefs = *line.inputCoefs;
        const auto& outputCoefs = *line.outputCoefs;
        const auto numBuckets = static_cast<unsigned> (line.stages);
        BbdLine::PoleArray accum {};

        if (clockRatio > 0.0f)
        {
            const double ratio = std::min (clockRatio, BbdLine::maxClockRatio);
            const double total = ratio + line.clockPhase;
            const int numTicks = static_cast<int> (total);

            for (int t = 0; t < numTicks; ++t)
            {
                const double position = (1.0 - line.clockPhase + static_cast<double> (t)) / ratio;
                const double d = position - std::floor (position);

                if ((line.tickCount & 1) != 0)
                {
                    // Output tick: the bucket step through the interpolated output gains.
                    const auto blend = outputCoefs.blendAt (d);
                    const auto* g0 = outputCoefs.row (blend.row0);
                    const auto* g1 = outputCoefs.row (blend.row1);
                    const double bucket = static_cast<double> (line.buckets[line.writeIndex]);
                    const double step = bucket - line.lastBucket;
                    const double w0 = step * (1.0 - blend.fraction);
                    const double w1 = step * blend.fraction;
                    for (size_t k = 0; k < numPoles; ++k)
                        accum[k] += w0 * g0[k] + w1 * g1[k];
                    line.lastBucket = bucket;
                }
                else
                {
                    // Input tick: the input filter's state through the two gain rows around
                    // the tick, blended by the weight of the second.
                    const auto blend = inputCoefs.blendAt (d);
                    const double sum0 = realOfProductSum (inputCoefs.row (blend.row0), line.inputState);
                    const double sum1 = realOfProductSum (inputCoefs.row (blend.row1), line.inputState);
                    line.buckets[line.writeIndex] = static_cast<float> ((1.0 - blend.fraction) * sum0 + blend.fraction * sum1);
                    line.writeIndex = (line.writeIndex + 1) % numBuckets;
                }

                // Counted in unsigned arithmetic: the count wraps after hours of play
                // without overflow, and its parity carries on alternating.
                line.tickCount = static_cast<int> (static_cast<unsigned> (line.tickCount) + 1u);
            }

            line.clockPhase = total - std::floor (total);
        }

        for (size_t k = 0; k < numPoles; ++k)
            line.inputState[k] = multiply (inputCoefs.poleSteps[k], line.inputState[k]) + static_cast<double> (input);

        double y = outputCoefs.directGain * line.lastBucket;
        for (size_t k = 0; k < numPoles; ++k)
        {
            line.outputState[k] = multiply (outputCoefs.poleSteps[k], line.outputState[k]) + accum[k];
            y += line.outputState[k].real();
        }

        return static_cast<float> (y);
    }
};

// One sample of a line by the per-sample definition.
inline float processSample (BbdLine& line, float input, float clockRatio) noexcept
{
    return BbdLineBySample::process (line, input, clockRatio);
}
