#pragma once

#include <cstddef>

namespace quor
{
// A single-channel sample processor: one sample in, one sample out.
class MonoProcessor
{
public:
    MonoProcessor() = default;
    MonoProcessor (const MonoProcessor&) = default;
    MonoProcessor& operator= (const MonoProcessor&) = default;
    virtual ~MonoProcessor() = default;

    virtual float processSample (float input) = 0;

    virtual void processInPlace (float* data, size_t count);

    // output[i] = processSample (input[i]) in index order; input and output may alias.
    virtual void process (const float* input, float* output, size_t count);
};
} // namespace quor
