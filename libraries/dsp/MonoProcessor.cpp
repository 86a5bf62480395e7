/*
 * Runs the virtual processSample over a buffer; the in-place form passes the same pointer as input
 * and output.
 */
#include "libraries/dsp/MonoProcessor.h"

namespace quor
{
void MonoProcessor::processInPlace (float* data, size_t count)
{
    process (data, data, count);
}

void MonoProcessor::process (const float* input, float* output, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        output[i] = processSample (input[i]);
}
} // namespace quor
