#pragma once

#include "engine/effects/FaustChorus.h"
#include "engine/effects/FdnReverb.h"
#include "engine/effects/FixedReverbSettings.h"

#include <algorithm>
#include <utility>
#include <vector>

// The effects chain's chorus and reverb, each run by hand from a fresh start.

// The chorus on the dry signal in blocks of the given length (the last one
// what is left): mono in, stereo out.
inline std::pair<std::vector<float>, std::vector<float>> chorusOf (const std::vector<float>& dry, int sampleRate, int blockLength)
{
    auto chorus = createFaustChorus();
    chorus->instanceConstants (sampleRate);
    chorus->instanceClear();

    auto left = dry;
    std::vector<float> right (dry.size());
    for (size_t start = 0; start < dry.size(); start += static_cast<size_t> (blockLength))
    {
        float* inputs[] = { left.data() + start };
        float* outputs[] = { left.data() + start, right.data() + start };
        chorus->compute (static_cast<int> (std::min (static_cast<size_t> (blockLength), dry.size() - start)), inputs, outputs);
    }
    return { left, right };
}

// The reverb set up as the chain sets it, sample by sample on the mono input: its wet signal.
inline std::vector<float> reverbOf (const std::vector<float>& input, double sampleRate, int blockSize, float decayTime)
{
    quor::FdnReverb reverb;
    reverb.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 1 });
    applyFixedReverbSettings (reverb);
    reverb.setDecayTime (decayTime);

    std::vector<float> wet;
    for (auto x : input)
        wet.push_back (reverb.process (x).wet);
    return wet;
}
