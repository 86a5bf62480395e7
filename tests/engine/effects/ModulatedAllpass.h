#pragma once

#include "engine/effects/FdnReverbKernels.h"

#include <algorithm>
#include <vector>

// One swept all-pass sample by sample, on the reverb's own helpers: the
// recurrence the reverb's all-passes and input diffusers run, here with a
// phase offset of its own.
namespace quor
{
class ModulatedAllpass
{
public:
    void prepare (float newSampleRate, int bufferSize);
    void clear();
    float tick (float input, float phaseOffset) noexcept { return feed (readDelayed (phaseOffset), input); }

    // The two halves of a tick: the delayed sample at the swept position (which
    // does not depend on the input, so several all-passes can read side by
    // side), then the input fed in with that sample, giving the output.
    float readDelayed (float phaseOffset) noexcept;
    float feed (float delayed, float input) noexcept;

    std::vector<float> buffer;
    int writePos = 0;
    float sampleRate = 44100.0f;
    float delay = 0.0f;     // samples
    float feedback = 0.6f;
    float lfoRate = 0.0f;   // Hz
    float depth = 0.0f;     // samples
    float lfoPhase = 0.0f;  // cycles
};

inline float cubicAt (const float* data, int size, float r) noexcept
{
    const float position = wrapPosition<float> (r, static_cast<float> (size));
    const int i = static_cast<int> (position);
    const auto n = neighboursAt (data, size, i);
    return catmullRom<float> (n.ym1, n.y0, n.y1, n.y2, position - static_cast<float> (i));
}

inline void ModulatedAllpass::prepare (float newSampleRate, int bufferSize)
{
    sampleRate = newSampleRate;
    buffer.assign (static_cast<size_t> (std::max (4, bufferSize)), 0.0f);
    writePos = 0;
    lfoPhase = 0.0f;
}

inline void ModulatedAllpass::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
    lfoPhase = 0.0f;
}

inline float ModulatedAllpass::readDelayed (float phaseOffset) noexcept
{
    const float offset = allpassReadOffset (lfoPhase, depth, delay, true, phaseOffset);
    lfoPhase = wrapPhase (lfoPhase + lfoRate / sampleRate);
    return cubicAt (buffer.data(), static_cast<int> (buffer.size()), static_cast<float> (writePos) - offset);
}

inline float ModulatedAllpass::feed (float delayed, float input) noexcept
{
    const auto step = allpassStep (feedback, delayed, input);
    buffer[static_cast<size_t> (writePos)] = step.fed;
    writePos = ring::next (writePos, static_cast<int> (buffer.size()));
    return step.out;
}
} // namespace quor
