/*
 * Runs the chorus and then the reverb over each block, in place. prepare sizes every buffer for
 * the rate and block size, so process only reads and writes storage that already exists. The
 * chorus stage saves the dry block in the scratch buffer, lets the chorus overwrite the stereo
 * pair from the left channel, and blends the two by chorusMix. The reverb stage feeds the reverb
 * run by run and adds its scaled wet signal to the left channel directly and to the right one
 * through the widthDelay ring.
 */
#include "engine/effects/EffectsChain.h"

#include "engine/effects/ChorusTypes.h"
#include "engine/effects/FixedReverbSettings.h"
#include "engine/effects/RingIndex.h"

#include <algorithm>

void EffectsChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto blockLength = static_cast<int> (spec.maximumBlockSize);

    // The reverb is prepared for one channel, since processReverb feeds it a mono sum.
    reverb.prepare ({ spec.sampleRate, spec.maximumBlockSize, 1 });
    applyFixedReverbSettings (reverb);

    // 20 ms through the single-precision constant, truncated: 881 samples at 44.1 kHz.
    widthDelay.assign (static_cast<size_t> (juce::jmax (0.0, spec.sampleRate * static_cast<double> (0.02f))), 0.0f);
    widthDelayIndex = 0;

    // The chorus takes an integer rate, so a fractional sample rate is truncated here; this call
    // also sets up its two delay lines for that rate.
    chorus->instanceConstants (static_cast<int> (spec.sampleRate));
    chorus->instanceClear();
    // Type "I" is applied and cached together, so a later setChorusType with another type
    // reapplies, and one with type 0 is already in effect.
    applyChorusType (0);
    cachedChorusType = 0;

    // The scratch buffer is resized only when the block length or the channel count changes.
    const auto numChannels = static_cast<int> (spec.numChannels);
    if (scratchBuffer.getNumSamples() != blockLength || scratchBuffer.getNumChannels() != numChannels)
        scratchBuffer.setSize (numChannels, blockLength);
}

void EffectsChain::reset() noexcept
{
    reverb.reset();
    chorus->instanceClear();
    std::fill (widthDelay.begin(), widthDelay.end(), 0.0f);
    scratchBuffer.clear();
}

void EffectsChain::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    processChorus (block);
    processReverb (block);
}

void EffectsChain::setReverbDecayTime (float seconds) noexcept
{
    reverb.setDecayTime (seconds);
}

void EffectsChain::setChorusType (int type) noexcept
{
    if (type == cachedChorusType)
        return;

    // An out-of-range type is still cached while applyChorusType ignores it, so the chorus keeps
    // its previous settings until a different valid type arrives.
    cachedChorusType = type;
    applyChorusType (type);
}

void EffectsChain::applyChorusType (int type) noexcept
{
    if (type < 0 || type >= quor::numChorusTypes)
        return;

    chorus->applySettings (quor::chorusTypes[static_cast<size_t> (type)]);
}

void EffectsChain::processChorus (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // The negated comparison skips the stage for a NaN mix as well as for zero or below.
    if (! (chorusMix > 0.0f))
        return;

    const auto numChannels = static_cast<int> (block.getNumChannels());
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const int scratchChannels = scratchBuffer.getNumChannels();
    // Only the first min(scratch length, block length) samples are saved and blended.
    const int mixed = juce::jmin (scratchBuffer.getNumSamples(), numSamples);

    // The dry copy must be taken before compute, which writes the left output over its own input.
    for (int c = 0; c < juce::jmin (numChannels, scratchChannels); ++c)
        scratchBuffer.copyFrom (c, 0, block.getChannelPointer (static_cast<size_t> (c)), mixed);

    // Mono in, stereo out, in place; a mono output keeps its signal.
    if (numChannels == 2)
    {
        // The left channel alone is the chorus input; with any other channel count the block stays
        // dry, and the blend below returns it unchanged up to rounding.
        float* inputs[] = { block.getChannelPointer (0) };
        float* outputs[] = { block.getChannelPointer (0), block.getChannelPointer (1) };
        chorus->compute (numSamples, inputs, outputs);
    }

    if (scratchChannels == 0)
        return;

    const float dryShare = 1.0f - chorusMix;
    for (int c = 0; c < numChannels; ++c)
    {
        // Channels beyond the scratch buffer's count reuse its last channel as their dry signal.
        const float* dry = scratchBuffer.getReadPointer (juce::jmin (c, scratchChannels - 1));
        float* out = block.getChannelPointer (static_cast<size_t> (c));
        for (int i = 0; i < mixed; ++i)
            out[i] = dryShare * dry[i] + chorusMix * out[i];
    }
}

void EffectsChain::processReverb (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = static_cast<int> (block.getNumChannels());
    // A NaN or non-positive mix skips the stage, as does a block without channels.
    if (! (reverbMix > 0.0f) || numChannels == 0)
        return;

    const auto numSamples = static_cast<int> (block.getNumSamples());
    float* left = block.getChannelPointer (0);
    float* right = numChannels >= 2 ? block.getChannelPointer (1) : nullptr;
    const auto delayLength = static_cast<int> (widthDelay.size());

    // The reverb works a run of samples at a time; its input at each sample is
    // read before the wet signal is added there.
    constexpr int runLength = 256;
    float input[runLength], wet[runLength];
    for (int start = 0; start < numSamples; start += runLength)
    {
        const int length = juce::jmin (runLength, numSamples - start);
        // Averaging means two equal channels of amplitude a give the reverb an input of a.
        for (int i = 0; i < length; ++i)
            input[i] = right != nullptr ? (left[start + i] + right[start + i]) * 0.5f : left[start + i];

        reverb.processBlock (input, wet, length);

        for (int i = 0; i < length; ++i)
        {
            const float w = wet[i] * reverbMix;
            // A mono block gets only the direct wet signal and leaves the width ring and its index
            // untouched.
            if (right != nullptr)
            {
                float delayed = 0.0f;
                // An empty ring, from a sample rate below about 50 Hz, gives the right channel no
                // wet signal at all.
                if (delayLength > 0)
                {
                    // Reading the slot before overwriting it delays the right channel's wet signal
                    // by exactly the ring's length; widthDelayIndex carries over between blocks.
                    auto& slot = widthDelay[static_cast<size_t> (widthDelayIndex)];
                    delayed = slot;
                    slot = w;
                    widthDelayIndex = quor::ring::next (widthDelayIndex, delayLength);
                }
                right[start + i] += delayed;
            }
            left[start + i] += w;
        }
    }
}
