/*
 * Renders the operator-6 sine feedback chains in scalars. Voices go in groups of up to eight, and
 * each sample step advances every voice of the group in turn.
 */
#include "engine/voice/FmKernels.h"

#include <algorithm>
#include <array>

namespace quor::fm
{
namespace
{
template <int lanes>
void renderSineFeedbackLanes (FeedbackLane* lane, int numSamples) noexcept
{
    std::array<float, (size_t) lanes> last {};
    for (size_t l = 0; l < (size_t) lanes; ++l)
        last[l] = lane[l].last;

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t l = 0; l < (size_t) lanes; ++l)
        {
            // The phase is offset by feedback times this voice's previous output, so each of its
            // samples waits on the one before. The lanes interleave chains that do not depend on
            // each other.
            const uint32_t phase = lane[l].phase[i] + modulationOffset (lane[l].feedback * last[l]);
            last[l] = (float) FmSineTable::valueAt (phase) * lane[l].scaledEnvelope[i] * lane[l].velocityFactor * lane[l].gain;
            lane[l].out[i] = last[l];
        }
    }

    for (size_t l = 0; l < (size_t) lanes; ++l)
        lane[l].last = last[l];
}
} // namespace

void renderSineFeedback (FeedbackLane* lanes, int numLanes, int numSamples) noexcept
{
    for (int first = 0; first < numLanes; first += 8)
    {
        // Fixes the group's lane count at compile time: 19 lanes run as groups of 8, 8 and then 3.
        // The default takes the only case left, a single lane.
        switch (std::min (8, numLanes - first))
        {
            case 8: renderSineFeedbackLanes<8> (lanes + first, numSamples); break;
            case 7: renderSineFeedbackLanes<7> (lanes + first, numSamples); break;
            case 6: renderSineFeedbackLanes<6> (lanes + first, numSamples); break;
            case 5: renderSineFeedbackLanes<5> (lanes + first, numSamples); break;
            case 4: renderSineFeedbackLanes<4> (lanes + first, numSamples); break;
            case 3: renderSineFeedbackLanes<3> (lanes + first, numSamples); break;
            case 2: renderSineFeedbackLanes<2> (lanes + first, numSamples); break;
            default: renderSineFeedbackLanes<1> (lanes + first, numSamples); break;
        }
    }
}
} // namespace quor::fm
