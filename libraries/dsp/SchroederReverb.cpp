/*
 * Keeps one engine per channel and the last accepted reverb time, pre-delay and damping, so that
 * resizing can re-apply them. Each setter checks the value, stores it, then forwards it to every
 * engine.
 */
#include "libraries/dsp/SchroederReverb.h"

namespace quor
{
// The explicit instantiation compiles the engine template once, here.
template class SchroederReverbEngine<SREEmptyFilter, CombFilterWithLPF, DelayingAPF>;

SchroederReverb::SchroederReverb (size_t numChannels)
{
    setNumChannels (numChannels);
}

void SchroederReverb::setNumChannels (size_t count)
{
    // Re-applying after the resize gives new engines the stored settings, but they keep their
    // default sample rate until prepare runs.
    engines.resize (count);
    setReverbTime (reverbTime);
    setPreDelay (preDelay);
    setDamping (damping);
}

void SchroederReverb::prepare (float sampleRate)
{
    engines.forEach ([sampleRate] (SchroederEngine& e) { e.prepare (sampleRate); });
}

void SchroederReverb::setReverbTime (float seconds)
{
    // A negative or NaN time is rejected before it is stored. For example, 1.5 s gives the 29.7 ms
    // comb a gain of 10^(-0.0594), about 0.872.
    if (! (seconds >= 0.0f))
        return;
    reverbTime = seconds;
    engines.forEach ([seconds] (SchroederEngine& e) { e.setReverbTime (seconds); });
}

void SchroederReverb::setPreDelay (float seconds)
{
    if (std::isnan (seconds))
        return;
    preDelay = seconds;
    engines.forEach ([seconds] (SchroederEngine& e) { e.setPreDelay (seconds); });
}

void SchroederReverb::setDamping (float hertz)
{
    if (std::isnan (hertz))
        return;
    damping = hertz;
    engines.forEach ([hertz] (SchroederEngine& e) { e.setDamping (hertz); });
}

float SchroederReverb::processSample (size_t channel, float x) noexcept
{
    return channel < engines.size() ? engines[channel].processSample (x) : 0.0f;
}

void SchroederReverb::process (float* const* channelData, size_t count) noexcept
{
    // channelData must hold at least getNumChannels() channels of count samples, each processed in
    // place.
    for (size_t c = 0; c < engines.size(); ++c)
    {
        auto& engine = engines[c];
        for (size_t i = 0; i < count; ++i)
            channelData[c][i] = engine.processSample (channelData[c][i]);
    }
}
} // namespace quor
