/*
 * First-order zero-delay-feedback filter. setCutoff and prepare both end in updateGain, which
 * turns cutoff and rate into the gain G. processSample and process run the same trapezoidal
 * integrator on the shared state, one sample or one block at a time.
 */
#include "libraries/dsp/ZVAFilter.h"
#include "libraries/dsp/ValueChecks.h"

#include <algorithm>
#include <numbers>

namespace quor
{
void ZVAFilter<1>::setCutoff (float hertz)
{
    // NaN also fails this comparison, so it leaves the cutoff unchanged.
    if (! (std::abs (hertz - cutoff) > 1.0e-8f))
        return;

    cutoff = std::clamp (hertz, 20.0f, 20000.0f);
    updateGain();
}

void ZVAFilter<1>::prepare (float newSampleRate)
{
    if (! isPositiveFinite (newSampleRate))
        return;

    state = secondState = 0.0f;
    sampleRate = newSampleRate;
    updateGain();
}

void ZVAFilter<1>::updateGain() noexcept
{
    // The pre-warped frequency is kept just below Nyquist: at low sample rates the
    // 20 kHz limit would otherwise fold tan() over and make the filter unstable.
    const float f = std::min (cutoff, 0.49f * sampleRate);
    // For example, 8000 Hz at 44100 Hz gives g = tan(0.570) ≈ 0.641 and G ≈ 0.391.
    const float g = std::tan (std::numbers::pi_v<float> * f / sampleRate);
    G = g / (1.0f + g);
}

float ZVAFilter<1>::processSample (float x)
{
    const float v = (x - state) * G;
    const float lp = state + v;
    const float hp = x - lp;

    switch (mode)
    {
        // Each listed mode advances the integrator to lp + v, that is, twice lp minus the old
        // state.
        case LowPass:  state = lp + v; return lp + G * hp;
        case HighPass: state = lp + v; return hp;
        case AllPass:  state = lp + v; return lp - hp;
        // An unknown mode returns 0 and leaves the state untouched.
        default:       return 0.0f;
    }
}

namespace
{
template <typename Output>
void runFirstOrder (const float* input, float* output, size_t count, float g, float& state, Output&& out)
{
    // The state is kept in a local through the loop and stored back once at the end.
    float s = state;
    for (size_t i = 0; i < count; ++i)
    {
        const float x = input[i];
        const float v = (x - s) * g;
        const float lp = s + v;
        s = lp + v;
        output[i] = out (lp, x - lp);
    }
    state = s;
}
} // namespace

void ZVAFilter<1>::process (const float* input, float* output, size_t count)
{
    const float g = G;
    switch (mode)
    {
        case LowPass:  runFirstOrder (input, output, count, g, state, [g] (float lp, float hp) { return lp + g * hp; }); break;
        case HighPass: runFirstOrder (input, output, count, g, state, [] (float, float hp) { return hp; }); break;
        case AllPass:  runFirstOrder (input, output, count, g, state, [] (float lp, float hp) { return lp - hp; }); break;
        default: break;
    }
}
} // namespace quor
