#pragma once

#include "engine/simd/ForceInline.h"
#include "engine/voice/FmChunk.h"
#include "engine/voice/FmKernels.h"
#include "engine/simd/FloatLanes.h"
#include "engine/voice/FmSineTable.h"
#include "engine/voice/FmWaves.h"

#include <algorithm>
#include <cstddef>

// The operator-6 sine feedback chains of several voices side by side, written
// once over the lane types of a build: one voice to a lane.
namespace quor::fm
{
// Registers of voices whose operator-6 sine feedback chains run side by side
// at most: sixteen voices in registers (two of AVX2, one of AVX-512), eight
// in scalars; chains side by side overlap their latencies.
template <typename Arch>
inline constexpr std::size_t feedbackRegisters = lanes::BuildLanes<Arch>::width == 1 ? 8 : 16 / (std::size_t) lanes::BuildLanes<Arch>::width;

// One group's chains (at most `registers` registers of voices), a register of
// samples at a time turned into registers of voices. Lanes past the group's
// voices repeat its first voice into scratch.
template <typename Arch, std::size_t registers>
struct SineFeedbackGroup
{
    using Floats = typename lanes::BuildLanes<Arch>::Floats;
    using Words = typename lanes::BuildLanes<Arch>::Words;
    static constexpr int width = lanes::BuildLanes<Arch>::width;
    static constexpr auto lanesPerRegister = (std::size_t) width;
    static constexpr auto size = registers * lanesPerRegister;

    // The scratch is an array of its own: lanes writing into it leave the
    // group's registers to the compiler.
    KELVRA_FORCE_INLINE SineFeedbackGroup (FeedbackLane* voices, int numVoices, float* scratch) noexcept
        : group (voices), numLanes ((std::size_t) numVoices)
    {
        for (std::size_t l = 0; l < size; ++l)
        {
            lane[l] = group[l < numLanes ? l : 0];
            lane[l].out = l < numLanes ? lane[l].out : scratch;
        }
        for (std::size_t r = 0; r < registers; ++r)
        {
            alignas (64) float values[4][lanesPerRegister];
            for (std::size_t j = 0; j < lanesPerRegister; ++j)
            {
                const auto& l = lane[r * lanesPerRegister + j];
                values[0][j] = l.velocityFactor;
                values[1][j] = l.gain;
                values[2][j] = l.feedback;
                values[3][j] = l.last;
            }
            velocityFactor[r] = lanes::load<Floats> (values[0]);
            gain[r] = lanes::load<Floats> (values[1]);
            feedback[r] = lanes::load<Floats> (values[2]);
            last[r] = lanes::load<Floats> (values[3]);
        }
    }

    // One sample of the chains of register r, given as registers of voices.
    KELVRA_FORCE_INLINE Floats step (std::size_t r, const Words& phase, const Floats& envelope) noexcept
    {
        const Words p = phase + modulationOffsets (feedback[r] * last[r]);
        last[r] = applyGains (lanes::toFloat (FmSineTable::valuesAt (p)), envelope, velocityFactor[r], gain[r]);
        return last[r];
    }

    // Samples i to i + steps - 1 (steps <= width) of every chain; in scalars
    // straight from the voices' arrays.
    KELVRA_FORCE_INLINE void run (int i, int steps) noexcept
    {
        if constexpr (width == 1)
        {
            for (std::size_t r = 0; r < registers; ++r)
                lane[r].out[i] = step (r, lane[r].phase[i], lane[r].scaledEnvelope[i]);
            return;
        }

        Words phase[registers][lanesPerRegister];
        Floats envelope[registers][lanesPerRegister], out[registers][lanesPerRegister];
        for (std::size_t r = 0; r < registers; ++r)
        {
            for (std::size_t j = 0; j < lanesPerRegister; ++j)
            {
                phase[r][j] = lanes::load<Words> (lane[r * lanesPerRegister + j].phase + i);
                envelope[r][j] = lanes::load<Floats> (lane[r * lanesPerRegister + j].scaledEnvelope + i);
                out[r][j] = Floats (0.0f);
            }
            lanes::transpose (phase[r]);
            lanes::transpose (envelope[r]);
        }

        for (std::size_t j = 0; j < (std::size_t) steps; ++j)
            for (std::size_t r = 0; r < registers; ++r)
                out[r][j] = step (r, phase[r][j], envelope[r][j]);

        for (std::size_t r = 0; r < registers; ++r)
        {
            lanes::transpose (out[r]);
            for (std::size_t j = 0; j < lanesPerRegister; ++j)
                lanes::store (lane[r * lanesPerRegister + j].out + i, out[r][j]);
        }
    }

    KELVRA_FORCE_INLINE void finish() noexcept
    {
        for (std::size_t r = 0; r < registers; ++r)
        {
            alignas (64) float values[lanesPerRegister];
            lanes::store (values, last[r]);
            for (std::size_t j = 0; j < lanesPerRegister && r * lanesPerRegister + j < numLanes; ++j)
                group[r * lanesPerRegister + j].last = values[j];
        }
    }

    FeedbackLane* const group;
    const std::size_t numLanes;
    FeedbackLane lane[size];
    Floats velocityFactor[registers], gain[registers], feedback[registers], last[registers];
};

template <typename Arch, std::size_t registers>
KELVRA_FORCE_INLINE void renderSineFeedbackGroup (FeedbackLane* lanes, int numLanes, int numSamples) noexcept
{
    alignas (64) float scratch[chunkSize];
    SineFeedbackGroup<Arch, registers> group (lanes, numLanes, scratch);
    for (int i = 0; i < numSamples; i += group.width)
        group.run (i, std::min (group.width, numSamples - i));
    group.finish();
}

// The sine feedback chains of several voices side by side, a group at a time;
// each lane's `last` is left at its final output. The chain is one
// multiplication shorter than renderFeedback's: (value / 2^24) x e equals
// value x (e / 2^24) exactly while e / 2^24 is a normal number.
template <typename Arch>
KELVRA_FORCE_INLINE void renderSineFeedback (FeedbackLane* lanes, int numLanes, int numSamples) noexcept
{
    constexpr int width = lanes::BuildLanes<Arch>::width;
    constexpr int groupSize = (int) feedbackRegisters<Arch> * width;
    for (int first = 0; first < numLanes; first += groupSize)
    {
        const int count = std::min (groupSize, numLanes - first);
        // One register where the voices fit in one.
        if (feedbackRegisters<Arch> == 2 && count <= width)
            renderSineFeedbackGroup<Arch, 1> (lanes + first, count, numSamples);
        else
            renderSineFeedbackGroup<Arch, feedbackRegisters<Arch>> (lanes + first, count, numSamples);
    }
}
} // namespace quor::fm
