/*
 * Advances the linear envelope's state machine, either one sample at a time or a block at a time.
 * The setters only store seconds and levels, and render turns them into per-sample steps from
 * sampleRate each time a state is entered. noteOn and noteOff only switch the state, and render
 * does all the movement. Each written value is the one before that sample's step.
 */
#include "engine/synth/Envelope.h"

namespace quor
{
void Envelope::setParameters (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds) noexcept
{
    attack = attackSeconds;
    decay = decaySeconds;
    sustain = sustainLevel;
    release = releaseSeconds;
}

void Envelope::noteOff() noexcept
{
    // From 0 there is nothing to release, so the envelope goes straight to idle.
    if (value != 0.0f)
    {
        releaseStart = value;
        state = releaseState;
    }
    else
    {
        state = idle;
    }
}

void Envelope::reset() noexcept
{
    state = idle;
    value = 0.0f;
    releaseStart = 0.0f;
}

// One sample of render: the state machine is written there alone.
void Envelope::tick() noexcept
{
    // The written value is dropped, and only the step it leaves behind matters.
    float valueBefore;
    render (&valueBefore, 1);
}

// Each state's step is computed once per run of samples in that state.
bool Envelope::render (float* destination, int numSamples) noexcept
{
    bool anyNonZero = false;
    int i = 0;

    while (i < numSamples)
    {
        switch (state)
        {
            case idle:
                for (; i < numSamples; ++i)
                {
                    destination[i] = value;
                    anyNonZero = anyNonZero || value != 0.0f;
                    value = 0.0f;
                }
                return anyNonZero;

            case attackState:
            {
                // With zero attack, one sample holds the current value and the next starts at 1.
                if (attack == 0.0f)
                {
                    destination[i++] = value;
                    anyNonZero = anyNonZero || value != 0.0f;
                    value = 1.0f;
                    state = decayState;
                    break;
                }
                // With attack 0.1 and rate 44100 the step is 1/4410, so a climb from 0 takes about
                // 4410 samples.
                const float step = 1.0f / (attack * sampleRate);
                while (i < numSamples)
                {
                    destination[i++] = value;
                    anyNonZero = anyNonZero || value != 0.0f;
                    value += step;
                    if (value >= 1.0f)
                    {
                        value = 1.0f;
                        state = decayState;
                        break;
                    }
                }
                break;
            }

            case decayState:
            {
                // With sustain 0.5, decay 1 and rate 44100 the step is 0.5/44100, so the fall to
                // sustain takes about 44100 samples.
                const float step = decay == 0.0f ? 0.0f : (1.0f - sustain) / (decay * sampleRate);
                while (i < numSamples)
                {
                    destination[i++] = value;
                    anyNonZero = anyNonZero || value != 0.0f;
                    if (decay == 0.0f)
                        value = sustain;
                    else
                        value -= step;
                    // Reaching or passing sustain ends the decay; with sustain 1 the first decay
                    // sample already reaches it.
                    if (sustain >= value)
                    {
                        value = sustain;
                        state = sustainState;
                        break;
                    }
                }
                break;
            }

            case sustainState:
                destination[i++] = value;
                anyNonZero = anyNonZero || value != 0.0f;
                // The value takes up the sustain level after its first sample, so a changed level
                // is heard one sample later; the rest of the block is filled with it.
                value = sustain;
                if (i < numSamples)
                {
                    anyNonZero = anyNonZero || value != 0.0f;
                    for (; i < numSamples; ++i)
                        destination[i] = value;
                }
                return anyNonZero;

            case releaseState:
            {
                if (release == 0.0f)
                {
                    destination[i++] = value;
                    anyNonZero = anyNonZero || value != 0.0f;
                    state = idle;
                    value = 0.0f;
                    break;
                }
                // The step comes from releaseStart, so any starting level falls to 0 in release
                // seconds: 0.5 with release 0.1 at 44100 takes 4410 samples.
                const float step = releaseStart / (release * sampleRate);
                while (i < numSamples)
                {
                    destination[i++] = value;
                    anyNonZero = anyNonZero || value != 0.0f;
                    value -= step;
                    if (value <= 0.0f)
                    {
                        state = idle;
                        value = 0.0f;
                        break;
                    }
                }
                break;
            }

            // A state outside the enum holds its value for the rest of the block.
            default:
                for (; i < numSamples; ++i)
                    destination[i] = value;
                return anyNonZero || value != 0.0f;
        }
    }

    return anyNonZero;
}
} // namespace quor
