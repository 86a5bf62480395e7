#pragma once

#include "engine/effects/FaustChorus.h"
#include "engine/effects/FdnReverb.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

struct EffectsChainProbe;

// The two effects the processor runs over the synthesiser's block, in place:
// the chorus, blended with a copy of the dry block, and then the reverb, fed
// with the mono sum of that result. The reverb's wet output goes into the left
// channel directly and into the right one through a 20 ms delay line, which
// spreads it. Audio thread only; nothing allocates after prepare.
class EffectsChain
{
public:
    EffectsChain() = default;

    // Sizes the width delay for the sample rate and the scratch buffer for the
    // block size and the output's channel count; clears the chorus and the
    // width delay, prepares the reverb with its fixed settings and sets the
    // chorus to type "I", so that the next block applies the parameter's type.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Clears the reverb, the chorus, the width delay and the scratch buffer;
    // the settings, the chorus type and the mixes stay.
    void reset() noexcept;

    // The chorus stage (while its mix is above 0), then the reverb stage (while
    // its mix is above 0), in place.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // The settings that parameters drive, applied by the next process.
    void setReverbDecayTime (float seconds) noexcept;
    void setReverbMix (float mix) noexcept { reverbMix = mix; }
    // A type other than the cached one becomes the cached one, and for "I",
    // "II" or "I+II" (0 to 2) sets the chorus; the same type again does nothing.
    void setChorusType (int type) noexcept;
    void setChorusMix (float mix) noexcept { chorusMix = mix; }

private:
    void applyChorusType (int type) noexcept;
    void processChorus (const juce::dsp::AudioBlock<float>& block) noexcept;
    void processReverb (const juce::dsp::AudioBlock<float>& block) noexcept;

    quor::FdnReverb reverb;
    float reverbMix = 0.0f;
    std::vector<float> widthDelay;  // the reverb's wet signal on its way to the right channel
    int widthDelayIndex = 0;
    std::unique_ptr<faustChorus> chorus = createFaustChorus();
    float chorusMix = 0.0f;
    juce::AudioBuffer<float> scratchBuffer;  // the dry signal, for the chorus mix
    int cachedChorusType = 0;

    friend struct EffectsChainProbe;

    JUCE_DECLARE_NON_COPYABLE (EffectsChain)
};
