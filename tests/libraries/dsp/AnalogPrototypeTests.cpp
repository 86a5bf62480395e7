/*
 * Checks the library's complex numbers and its analog filter prototypes. Each prototype is built
 * for a 1 kHz corner and evaluated as a transfer function of a complex s. Its value is compared
 * with a double-precision formula written apart from the library and, where the answer is known
 * exactly, with that exact magnitude. Further tests cover the high-frequency limits and a bell
 * with zero gain. They also cover the helpers that turn a prototype into a magnitude-against-hertz
 * function or fill a plot array on linear or logarithmic spacing.
 */
#include "libraries/dsp/AnalogPrototypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace
{
using C = quor::Complex<float>;

// The corner as an angular frequency: 2π × 1000 ≈ 6283.19 rad/s.
constexpr float wc = 2.0f * 3.14159265f * 1000.0f;

TEST (Complex, ArithmeticFollowsTheTextbookFormulas)
{
    const C a (3.0f, 2.0f), b (1.0f, -4.0f);
    EXPECT_EQ (a + b, C (4.0f, -2.0f));
    EXPECT_EQ (a - b, C (2.0f, 6.0f));
    EXPECT_EQ (a * b, C (3.0f + 8.0f, -12.0f + 2.0f));
    const C q = a / b; // ((3 - 8) + j (2 + 12)) / 17
    EXPECT_FLOAT_EQ (q.re, -5.0f / 17.0f);
    EXPECT_FLOAT_EQ (q.im, 14.0f / 17.0f);
    EXPECT_FLOAT_EQ (C (3.0f, 4.0f).magnitude(), 5.0f);
    EXPECT_EQ (C (2.0f) * a, C (6.0f, 4.0f)); // a real number is x + j0
}

// make builds the prototype under test, and points are the values of s where it is evaluated. A
// NaN entry in expected means that point is checked only against reference.
struct ResponseCase
{
    std::string name;
    std::function<quor::TransferFunction()> make;
    // The reference H(s) in double precision, written independently of the library.
    std::function<std::complex<double> (std::complex<double>)> reference;
    std::vector<std::complex<double>> points;
    std::vector<std::complex<double>> expected; // exact values at the points; NaN: compare with reference only
};

std::complex<double> j (double y) { return { 0.0, y }; }

std::vector<ResponseCase> responseCases()
{
    // Q, G and g repeat in double the quality factor, shelf gain and bell gain passed as floats
    // below. D is the normalised second-order denominator s²/w² + s/(wQ) + 1. For example, at s =
    // jw, D = -1 + j/Q + 1 = j/Q, so LPF2 gives Q/j = -jQ, BPF gives 1 and BSF gives 0.
    const double w = wc;
    const double Q = 0.7071, G = 4.0, g = 2.0;
    const auto D = [=] (std::complex<double> s) { return s * s / (w * w) + s / (w * Q) + 1.0; };
    // At ten thousand times the corner only the reference comparison applies.
    const double big = 1.0e4 * w;
    const std::complex<double> nan (std::nan (""), 0.0);
    return {
        { "LPF1", [] { return quor::getAnalogTransferFunctionLPF1stOrder (wc); },
          [=] (auto s) { return 1.0 / (s / w + 1.0); }, { 0.0, j (w), j (big) }, { 1.0, nan, nan } },
        { "HPF1", [] { return quor::getAnalogTransferFunctionHPF1stOrder (wc); },
          [=] (auto s) { return (s / w) / (s / w + 1.0); }, { 0.0, j (w), j (big) }, { 0.0, nan, nan } },
        { "LPF2", [] { return quor::getAnalogTransferFunctionLPF2ndOrder (wc, 0.7071f); },
          [=] (auto s) { return 1.0 / D (s); }, { 0.0, j (w), j (big) }, { 1.0, std::complex<double> (0.0, -Q), nan } },
        { "HPF2", [] { return quor::getAnalogTransferFunctionHPF2ndOrder (wc, 0.7071f); },
          [=] (auto s) { return s * s / (w * w) / D (s); }, { 0.0, j (w), j (big) }, { 0.0, std::complex<double> (0.0, Q), nan } },
        { "BPF", [] { return quor::getAnalogTransferFunctionBPF (wc, 0.7071f); },
          [=] (auto s) { return s / (w * Q) / D (s); }, { 0.0, j (w), j (big) }, { 0.0, 1.0, nan } },
        { "BSF", [] { return quor::getAnalogTransferFunctionBSF (wc, 0.7071f); },
          [=] (auto s) { return (s * s / (w * w) + 1.0) / D (s); }, { 0.0, j (w), j (big) }, { 1.0, 0.0, nan } },
        { "LSF", [] { return quor::getAnalogTransferFunctionLSF (wc, 4.0f); },
          [=] (auto s) { return 1.0 + (G - 1.0) * w / (s + w); }, { 0.0, j (w), j (big) }, { G, nan, nan } },
        { "HSF", [] { return quor::getAnalogTransferFunctionHSF (wc, 4.0f); },
          [=] (auto s) { return 1.0 + (G - 1.0) * s / (s + w); }, { 0.0, j (w), j (big) }, { 1.0, nan, nan } },
        { "Bell", [] { return quor::getAnalogTransferFunctionBell (wc, 0.7071f, 2.0f); },
          [=] (auto s) { return 1.0 + g * (w / Q) * s / (s * s + (w / Q) * s + w * w); }, { 0.0, j (w), j (0.5 * w), j (big) },
          { 1.0, 1.0 + g, nan, nan } },
    };
}

TEST (AnalogPrototypes, MagnitudesAtDefiningFrequencies)
{
    for (const auto& c : responseCases())
    {
        const auto h = c.make();
        for (size_t i = 0; i < c.points.size(); ++i)
        {
            const auto s = c.points[i];
            // The library works in float, so the tolerance grows with the size of the result: 2e-5
            // × (1 + |H|).
            const C out = h (C (static_cast<float> (s.real()), static_cast<float> (s.imag())));
            const auto ref = c.reference (s);
            EXPECT_NEAR (out.re, ref.real(), 2.0e-5 * (1.0 + std::abs (ref))) << c.name << " point " << i;
            EXPECT_NEAR (out.im, ref.imag(), 2.0e-5 * (1.0 + std::abs (ref))) << c.name << " point " << i;
            if (! std::isnan (c.expected[i].real()))
            {
                EXPECT_NEAR (out.magnitude(), std::abs (c.expected[i]), 1.0e-4) << c.name << " point " << i;
            }
        }
    }
}

// At 10^5 times the corner, the second-order low-pass falls as w²/s², about 1e-10. The high shelf
// tends to its gain of 4, and the low shelf, band-pass and band-stop tend to 1, 0 and 1. At s = 0
// the first-order filters must give exactly 1 and 0.
TEST (AnalogPrototypes, LimitsForLargeFrequencies)
{
    const C s (0.0f, 1.0e5f * wc);
    EXPECT_NEAR (quor::getAnalogTransferFunctionLPF2ndOrder (wc, 0.7071f) (s).magnitude(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (quor::getAnalogTransferFunctionHPF2ndOrder (wc, 0.7071f) (s).magnitude(), 1.0f, 1.0e-4f);
    EXPECT_NEAR (quor::getAnalogTransferFunctionBPF (wc, 0.7071f) (s).magnitude(), 0.0f, 1.0e-4f);
    EXPECT_NEAR (quor::getAnalogTransferFunctionBSF (wc, 0.7071f) (s).magnitude(), 1.0f, 1.0e-4f);
    EXPECT_NEAR (quor::getAnalogTransferFunctionLSF (wc, 4.0f) (s).magnitude(), 1.0f, 1.0e-4f);
    EXPECT_NEAR (quor::getAnalogTransferFunctionHSF (wc, 4.0f) (s).magnitude(), 4.0f, 1.0e-4f);
    EXPECT_EQ (quor::getAnalogTransferFunctionLPF1stOrder (wc) (C (0.0f)), C (1.0f));
    EXPECT_EQ (quor::getAnalogTransferFunctionHPF1stOrder (wc) (C (0.0f)).magnitude(), 0.0f);
}

// With zero gain the bell term must vanish exactly. The magnitude is compared with EXPECT_EQ, not
// within a tolerance, at frequencies from DC up to 100 times the corner.
TEST (AnalogPrototypes, BellWithZeroGainIsFlat)
{
    const auto h = quor::getAnalogTransferFunctionBell (wc, 2.0f, 0.0f);
    for (const float y : { 0.0f, 0.1f * wc, wc, 3.0f * wc, 100.0f * wc })
        EXPECT_EQ (h (C (0.0f, y)).magnitude(), 1.0f) << y;
}

// makeMagnitudeResponse takes hertz, so 1000 Hz (wc / 2π) must match evaluating h at s = j·wc. At
// that corner a quality factor of 0.7071 gives |-jQ| ≈ 0.7071.
TEST (MagnitudeResponse, EvaluatesAtTwoPiTimesHertz)
{
    const auto h = quor::getAnalogTransferFunctionLPF2ndOrder (wc, 0.7071f);
    const auto magnitude = quor::makeMagnitudeResponse (h);
    const float f = wc / 6.2831855f;
    EXPECT_NEAR (magnitude (f), h (C (0.0f, wc)).magnitude(), 1.0e-5f);
    EXPECT_NEAR (magnitude (f), 0.7071f, 1.0e-3f);
    EXPECT_EQ (magnitude (0.0f), 1.0f);
}

// The nine points sit at position i/8 of the range. Linear spacing runs from 0 to 16000 Hz, so i =
// 4 is 8000 Hz. Logarithmic spacing runs from 20 Hz to 16000 Hz, so i = 4 is 20·√800 ≈ 565.7 Hz.
TEST (MagnitudeResponse, PlotSpacingLinearAndLogarithmic)
{
    const auto h = quor::getAnalogTransferFunctionHSF (wc, 2.0f);
    const auto reference = [] (double hz)
    {
        const std::complex<double> s (0.0, 2.0 * 3.14159265358979 * hz);
        return std::abs (1.0 + (2.0 - 1.0) * s / (s + static_cast<double> (wc)));
    };

    constexpr size_t count = 9;
    std::vector<float> linear (count), logarithmic (count);
    quor::plotMagnitudeResponse (h, linear.data(), count, 16000.0f, false);
    quor::plotMagnitudeResponse (h, logarithmic.data(), count, 16000.0f, true);
    for (size_t i = 0; i < count; ++i)
    {
        const double position = static_cast<double> (i) / (count - 1);
        EXPECT_NEAR (linear[i], reference (16000.0 * position), 1.0e-4) << i;
        EXPECT_NEAR (logarithmic[i], reference (20.0 * std::pow (16000.0 / 20.0, position)), 1.0e-4) << i;
    }

    // A top frequency of zero or NaN, or a default-constructed transfer function, must leave every
    // output value untouched at -1.
    std::vector<float> untouched (count, -1.0f);
    quor::plotMagnitudeResponse (h, untouched.data(), count, 0.0f, true);
    quor::plotMagnitudeResponse (h, untouched.data(), count, std::nanf (""), false);
    quor::plotMagnitudeResponse ({}, untouched.data(), count, 1000.0f, false);
    EXPECT_EQ (untouched, std::vector<float> (count, -1.0f));
}
} // namespace
