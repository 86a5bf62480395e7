// The chorus's controls, built once per instruction set (see
// engine/simd/CMakeLists.txt) and on their own as the scalar build. The loop
// is a chain of dependent steps; in the wide builds (with SSE4.1) each floor is
// one instruction.
#include "engine/effects/FaustChorusControls.h"

#include "engine/effects/FaustChorus.h"
#include "engine/simd/ForceInline.h"
#include "engine/simd/Lanes.h"

#include <cmath>
#include <utility>

#ifndef KELVRA_BUILD_ARCH
 #define KELVRA_BUILD_ARCH quor::simd::Scalar
#endif

template <typename Arch>
template <typename Targets>
KELVRA_BUILD_ENTRY void FaustChorusControls<Arch>::run (faustChorusImpl& chorus, const Targets& targets, int count, float* leftRatios,
                                                        float* rightRatios, float* fades) noexcept
{
    if (count <= 0)
        return;

    auto& c = chorus;
    const auto fs = static_cast<float> (c.sampleRate);
    const float p = c.pole, q = c.oneMinusPole;

    // The previous values, held in locals for the loop.
    float fade = c.wetFade[1], lBase = c.leftBase[1], lTop = c.leftTop[1], rateNow = c.smoothedRate[1], lfoNow = c.lfoPhase[1];
    float rBase = c.rightBase[1], rTop = c.rightTop[1], j = c.inversion[1];

    for (int i = 0; i < count; ++i)
    {
        fade = p * fade + q * 1.0f;
        lBase = p * lBase + q * targets.base;
        lTop = p * lTop + q * targets.top;

        // The phase advances by the previous sample's smoothed rate.
        const float advanced = lfoNow + rateNow * c.invRate;
        rateNow = p * rateNow + q * targets.rate;
        lfoNow = advanced - std::floor (advanced);
        const float lfo = 1.0f - std::abs (2.0f * lfoNow - 1.0f);

        leftRatios[i] = lBase + (lTop - lBase) * lfo;  // the delay for now

        rBase = p * rBase + q * targets.base;
        rTop = p * rTop + q * targets.top;
        j = p * j + q * targets.inversion;

        const float lfoRight = (1.0f - j) * lfo + (1.0f - lfo) * j;
        rightRatios[i] = rBase + (rTop - rBase) * lfoRight;

        fades[i] = fade;
    }

    // The delays to clock ratios, off the chain above and in vector lanes.
    for (int i = 0; i < count; ++i)
    {
        leftRatios[i] = 512.0f / (leftRatios[i] * fs);
        rightRatios[i] = 512.0f / (rightRatios[i] * fs);
    }

    // Current and previous agree after every sample.
    const std::pair<float*, float> finalValues[] { { c.wetFade, fade },         { c.leftBase, lBase }, { c.leftTop, lTop },
                                                   { c.smoothedRate, rateNow }, { c.lfoPhase, lfoNow }, { c.rightBase, rBase },
                                                   { c.rightTop, rTop },        { c.inversion, j } };
    for (const auto& [state, value] : finalValues)
        state[0] = state[1] = value;
}

template void FaustChorusControls<KELVRA_BUILD_ARCH>::run (faustChorusImpl&, const faustChorusImpl::ControlTargets&, int, float*, float*,
                                                           float*) noexcept;
