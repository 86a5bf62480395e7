/*
 * Implements a wavetable oscillator that may own its table. Copying deep-copies an owned table and
 * shares one it does not own, and assignment swaps in such a copy so the old table is released.
 * getValue reads the table at the phase, and advance moves the phase by frequency / rate.
 */
#include "libraries/dsp/Oscillator.h"
#include "libraries/dsp/ValueChecks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quor
{
Oscillator::Oscillator (BLWavetable* waveTable, bool takeOwnership, float frequencyHz, float rate)
    : table (waveTable), ownsTable (takeOwnership && waveTable != nullptr), frequency (0.0f), sampleRate (44100.0f), increment (0.0f)
{
    setSampleRate (rate);
    setFrequency (frequencyHz);
}

Oscillator::Oscillator (const Oscillator& other)
    : Generator (other),
      table (other.ownsTable && other.table != nullptr ? new BLWavetable (*other.table) : other.table),
      ownsTable (other.ownsTable && other.table != nullptr),
      frequency (other.frequency),
      phase (other.phase),
      sampleRate (other.sampleRate),
      increment (other.increment)
{
}

Oscillator& Oscillator::operator= (const Oscillator& other)
{
    if (this != &other)
    {
        Oscillator copy (other);
        // Swapping hands the old table to the copy, whose destructor deletes it if it was owned.
        std::swap (table, copy.table);
        std::swap (ownsTable, copy.ownsTable);
        frequency = copy.frequency;
        phase = copy.phase;
        sampleRate = copy.sampleRate;
        increment = copy.increment;
    }
    return *this;
}

Oscillator::~Oscillator()
{
    if (ownsTable && table != nullptr)
        delete table;
}

float Oscillator::getValue()
{
    return table != nullptr ? table->lookup (phase) : 0.0f;
}

void Oscillator::advance() noexcept
{
    phase += increment;
    // One subtraction is enough while the increment is at most 0.5, as setFrequency keeps it.
    if (phase >= 1.0f)
        phase -= 1.0f;
}

void Oscillator::setSampleRate (float rate)
{
    if (! isPositiveFinite (rate))
        return;

    phase = 0.0f;
    sampleRate = rate;
    // The stored frequency is reused as is, without a new clamp against this rate.
    increment = frequency / rate;
}

void Oscillator::setFrequency (float hertz)
{
    if (std::isnan (hertz))
        return;

    // For example, at 44100 Hz, 30000 Hz is clamped to 22050 Hz, giving an increment of 0.5.
    frequency = std::clamp (hertz, 0.0f, 0.5f * sampleRate);
    increment = frequency / sampleRate;
}
} // namespace quor
