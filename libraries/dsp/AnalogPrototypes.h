#pragma once

#include "libraries/dsp/Complex.h"

#include <cstddef>
#include <functional>

namespace quor
{
// An analog transfer function H(s) of the complex frequency s (radians per second).
using TransferFunction = std::function<Complex<float> (Complex<float>)>;

// All factories take the angular corner frequency wc in radians per second as it is
// (no conversion from hertz), then the quality factor Q, then the linear gain.
TransferFunction getAnalogTransferFunctionLPF1stOrder (float wc);
TransferFunction getAnalogTransferFunctionHPF1stOrder (float wc);
TransferFunction getAnalogTransferFunctionLPF2ndOrder (float wc, float Q);
TransferFunction getAnalogTransferFunctionHPF2ndOrder (float wc, float Q);
TransferFunction getAnalogTransferFunctionBPF (float wc, float Q);
TransferFunction getAnalogTransferFunctionBSF (float wc, float Q);
TransferFunction getAnalogTransferFunctionLSF (float wc, float G);
TransferFunction getAnalogTransferFunctionHSF (float wc, float G);
TransferFunction getAnalogTransferFunctionBell (float wc, float Q, float g);

// |H(j 2 pi f)| as a function of the frequency f in hertz; holds its own copy of h.
std::function<float (float)> makeMagnitudeResponse (TransferFunction h);

// Fills output[0..count-1] with |H| at count frequencies from the lowest to
// maxFrequency (hertz), both included: logarithmically spaced from 20 Hz when
// logarithmic is set, linearly from 0 Hz otherwise. Writes nothing when maxFrequency
// is not a positive finite number or h is empty.
void plotMagnitudeResponse (const TransferFunction& h, float* output, size_t count, float maxFrequency, bool logarithmic);
} // namespace quor
