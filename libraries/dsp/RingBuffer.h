#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>

namespace quor
{
// The one guard of every delay line's size: a wanted number of slots becomes
// at least minimum and at most maxDelaySlots (about 5.8 minutes at 48 kHz), and
// NaN gives minimum, so that an absurd delay time cannot ask for more memory
// than exists or reach an undefined conversion.
constexpr size_t maxDelaySlots = size_t { 1 } << 24;

inline size_t guardedDelaySlots (float wanted, size_t minimum = 0) noexcept
{
    if (! (wanted >= static_cast<float> (minimum)))
        return minimum;
    return wanted < static_cast<float> (maxDelaySlots) ? static_cast<size_t> (wanted) : maxDelaySlots;
}

// The slots a delay line needs for delays of up to `seconds` at `sampleRate`:
// one more than the delay in samples, rounded to the nearest integer, at least 1.
inline size_t delaySlotsFor (float sampleRate, float seconds) noexcept
{
    return guardedDelaySlots (std::round (sampleRate * seconds + 1.0f), 1);
}

// The slots of a line read up to `seconds` back, with the delay rounded up and
// extra slots beside it.
inline size_t delaySlotsRoundedUp (float sampleRate, float seconds, size_t extra) noexcept
{
    return guardedDelaySlots (std::ceil (sampleRate * seconds) + static_cast<float> (extra), extra);
}

// Circular sample store with a power-of-two size and a linearly interpolated
// fractional read. An empty buffer reads 0 and ignores writes.
template <typename Sample>
class RingBuffer
{
public:
    RingBuffer() = default;
    explicit RingBuffer (size_t requested) { resize (requested); }

    RingBuffer (const RingBuffer& other) : writeIndex (other.writeIndex), size (other.size), mask (other.mask)
    {
        if (size > 0)
        {
            data = std::make_unique<Sample[]> (size);
            std::copy (other.data.get(), other.data.get() + size, data.get());
        }
    }

    RingBuffer& operator= (const RingBuffer& other)
    {
        if (this != &other)
        {
            RingBuffer copy (other);
            swap (copy);
        }
        return *this;
    }

    RingBuffer (RingBuffer&& other) noexcept { swap (other); }
    RingBuffer& operator= (RingBuffer&& other) noexcept
    {
        RingBuffer moved (std::move (other));
        swap (moved);
        return *this;
    }

    ~RingBuffer() = default;

    // Reallocates to requested rounded up to a power of two, zeroed; 0 frees the storage.
    size_t resize (size_t requested)
    {
        writeIndex = 0;
        if (requested == 0)
        {
            data.reset();
            size = mask = 0;
            return 0;
        }

        const size_t newSize = std::bit_ceil (requested);
        data = std::make_unique<Sample[]> (newSize); // value-initialised: zeros
        size = newSize;
        mask = newSize - 1;
        return size;
    }

    void clear() noexcept
    {
        writeIndex = 0;
        std::fill (data.get(), data.get() + size, Sample {});
    }

    void write (Sample value) noexcept
    {
        if (size == 0)
            return;
        data[writeIndex] = value;
        writeIndex = (writeIndex + 1) & mask;
    }

    // Reads delayInSamples back (1 is the most recent sample), interpolating linearly.
    Sample read (float delayInSamples) const noexcept
    {
        if (size == 0 || ! (delayInSamples >= 0.0f && delayInSamples < maxReadDelay))
            return Sample {};

        const auto i = static_cast<size_t> (delayInSamples);
        const Sample a = data[(writeIndex - i) & mask];
        const Sample b = data[(writeIndex - static_cast<size_t> (delayInSamples + 1.0f)) & mask];
        const Sample t = static_cast<Sample> (delayInSamples - static_cast<float> (i));

        if ((a <= 0 && b >= 0) || (a >= 0 && b <= 0))
            return (1 - t) * a + t * b;
        return std::fma (t, b - a, a);
    }

    size_t getSize() const noexcept { return size; }
    size_t getMask() const noexcept { return mask; }
    size_t getWriteIndex() const noexcept { return writeIndex; }
    const Sample* getData() const noexcept { return data.get(); }

private:
    static constexpr float maxReadDelay = 1.0e15f; // keeps the index conversion defined

    void swap (RingBuffer& other) noexcept
    {
        std::swap (data, other.data);
        std::swap (writeIndex, other.writeIndex);
        std::swap (size, other.size);
        std::swap (mask, other.mask);
    }

    std::unique_ptr<Sample[]> data;
    size_t writeIndex = 0;
    size_t size = 0;
    size_t mask = 0;
};
} // namespace quor
