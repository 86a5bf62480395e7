#pragma once

namespace quor
{
// A source advanced one sample at a time: envelopes and oscillators.
class Generator
{
public:
    Generator() = default;
    Generator (const Generator&) = default;
    Generator& operator= (const Generator&) = default;
    virtual ~Generator() = default;

    virtual float getValue() = 0;
    virtual int getType() = 0;
};
} // namespace quor
