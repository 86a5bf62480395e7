/*
 * Builds closures that evaluate analog filter prototypes H(s) at a complex frequency s, and turns
 * them into magnitude responses over hertz. Each factory captures its parameters by value and
 * returns a lambda. makeMagnitudeResponse evaluates such a lambda on the imaginary axis at s = j 2
 * pi f. plotMagnitudeResponse samples that response over a frequency grid into a caller's buffer.
 */
#include "libraries/dsp/AnalogPrototypes.h"
#include "libraries/dsp/ValueChecks.h"

#include <cmath>

namespace quor
{
namespace
{
using C = Complex<float>;

// D(s) = s^2 / wc^2 + s / (wc Q) + 1
C secondOrderDenominator (C s, float wc, float Q)
{
    // Expands s^2 as (re^2 - im^2, 2 re im). At s = j wc the real part cancels to 0 and the
    // imaginary part is 1/Q, so a low-pass has |H| = Q at its corner.
    const float wq = wc * Q;
    const float w2 = wc * wc;
    return { s.re / wq + (s.re * s.re - s.im * s.im) / w2 + 1.0f, s.im / wq + 2.0f * s.re * s.im / w2 };
}

// s^2 / wc^2, the same expansion used by the high-pass and band-stop numerators.
C squaredOver (C s, float wc)
{
    const float w2 = wc * wc;
    return { (s.re * s.re - s.im * s.im) / w2, 2.0f * s.re * s.im / w2 };
}
} // namespace

TransferFunction getAnalogTransferFunctionLPF1stOrder (float wc)
{
    // 1 / (s/wc + 1); at s = j wc the denominator is 1 + j, giving |H| = 1/sqrt(2).
    return [wc] (C s) { return C (1.0f) / C (s.re / wc + 1.0f, s.im / wc); };
}

TransferFunction getAnalogTransferFunctionHPF1stOrder (float wc)
{
    return [wc] (C s) { return C (s.re / wc, s.im / wc) / C (s.re / wc + 1.0f, s.im / wc); };
}

TransferFunction getAnalogTransferFunctionLPF2ndOrder (float wc, float Q)
{
    return [wc, Q] (C s) { return C (1.0f) / secondOrderDenominator (s, wc, Q); };
}

TransferFunction getAnalogTransferFunctionHPF2ndOrder (float wc, float Q)
{
    // At high frequency the s^2 terms dominate both numerator and denominator, so |H| tends to 1.
    return [wc, Q] (C s) { return squaredOver (s, wc) / secondOrderDenominator (s, wc, Q); };
}

TransferFunction getAnalogTransferFunctionBPF (float wc, float Q)
{
    // At s = j wc the numerator j/Q equals the denominator, so the peak gain is exactly 1.
    return [wc, Q] (C s) { return C (s.re / (wc * Q), s.im / (wc * Q)) / secondOrderDenominator (s, wc, Q); };
}

TransferFunction getAnalogTransferFunctionBSF (float wc, float Q)
{
    // The numerator s^2/wc^2 + 1 is zero at s = j wc, which gives the notch.
    return [wc, Q] (C s) { return (squaredOver (s, wc) + C (1.0f)) / secondOrderDenominator (s, wc, Q); };
}

TransferFunction getAnalogTransferFunctionLSF (float wc, float G)
{
    // Tends to G at s = 0 and to 1 as |s| grows.
    return [wc, G] (C s) { return C (1.0f) + C ((G - 1.0f) * wc) / C (s.re + wc, s.im); };
}

TransferFunction getAnalogTransferFunctionHSF (float wc, float G)
{
    // Tends to 1 at s = 0 and to G as |s| grows.
    return [wc, G] (C s) { return C (1.0f) + C (G - 1.0f) * (s / C (s.re + wc, s.im)); };
}

TransferFunction getAnalogTransferFunctionBell (float wc, float Q, float g)
{
    return [wc, Q, g] (C s)
    {
        // With bw = wc/Q, at s = j wc the denominator reduces to j bw wc and the numerator to j g
        // bw wc, so H = 1 + g at the centre.
        const float bw = wc / Q;
        const C denominator (s.re * s.re - s.im * s.im + bw * s.re + wc * wc, 2.0f * s.re * s.im + bw * s.im);
        const C numerator (g * bw * s.re, g * bw * s.im);
        auto h = numerator / denominator;
        h.re += 1.0f;
        return h;
    };
}

std::function<float (float)> makeMagnitudeResponse (TransferFunction h)
{
    // 6.2831855 is 2 pi in float, converting hertz to radians per second.
    return [h = std::move (h)] (float hertz) { return h (C (0.0f, 6.2831855f * hertz)).magnitude(); };
}

void plotMagnitudeResponse (const TransferFunction& h, float* output, size_t count, float maxFrequency, bool logarithmic)
{
    // A count of zero writes nothing because the loop does not run.
    if (output == nullptr || ! h || ! isPositiveFinite (maxFrequency))
        return;

    const auto magnitudeAt = makeMagnitudeResponse (h);
    constexpr float lowest = 20.0f;
    for (size_t i = 0; i < count; ++i)
    {
        // Positions run from 0 to 1 inclusive; a single point is placed at maxFrequency.
        const float position = count > 1 ? static_cast<float> (i) / static_cast<float> (count - 1) : 1.0f;
        // With maxFrequency 20000 and count 3, the log grid gives 20, about 632, and 20000 Hz, and
        // the linear grid gives 0, 10000, and 20000 Hz.
        const float f = logarithmic ? lowest * std::pow (maxFrequency / lowest, position) : maxFrequency * position;
        output[i] = magnitudeAt (f);
    }
}
} // namespace quor
