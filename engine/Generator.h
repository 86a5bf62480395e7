#pragma once

namespace quor
{
// A source advanced one sample at a time: envelopes and oscillators.
class Generator
{
public:
    virtual ~Generator() = default;

    virtual float getValue() = 0;
    virtual int getType() = 0;
};
} // namespace quor
