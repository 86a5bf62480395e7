#pragma once

#include "libraries/dsp/Generator.h"
#include "libraries/dsp/BLWavetable.h"

namespace quor
{
// Wavetable oscillator: a phase accumulator reading one period of a BLWavetable.
// An owning oscillator deletes its table and deep-copies it when copied; a
// non-owning one shares the table with its copies.
class Oscillator : public Generator
{
public:
    explicit Oscillator (BLWavetable* waveTable = nullptr, bool takeOwnership = false, float frequencyHz = 440.0f,
                         float rate = 44100.0f);
    Oscillator (const Oscillator& other);
    Oscillator& operator= (const Oscillator& other);
    ~Oscillator() override;

    float getValue() override; // the table at the current phase; does not advance
    int getType() override { return 1; }

    void advance() noexcept;

    // Restarts the phase and derives the increment from the stored frequency.
    void setSampleRate (float rate);

    // Stores the frequency (kept within 0..rate / 2; NaN ignored) and updates the
    // increment at once without touching the phase.
    void setFrequency (float hertz);

    BLWavetable* table;
    bool ownsTable;
    float frequency;
    float phase = 0.0f;
    float sampleRate;
    float increment;
};
} // namespace quor
