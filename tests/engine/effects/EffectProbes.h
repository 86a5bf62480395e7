/*
 * Gives the tests read access to internal state of the chorus, the reverb and the effects chain by
 * holding a reference to each object and returning its members under readable names. Every probe
 * keeps only a reference, so it must not outlive the object it was built on. FdnReverbProbe's
 * static helpers take a non-const reverb and return references into its delay memories and write
 * positions, so a test can place a known signal in a line and then run the reverb on it.
 */
#pragma once

#include "engine/effects/EffectsChain.h"
#include "engine/effects/FaustChorus.h"
#include "engine/effects/FdnReverb.h"

// Read access to the effects' derived state for the tests.
struct FaustChorusProbe
{
    explicit FaustChorusProbe (const faustChorusImpl& c) : chorus (c) {}

    // Each chorus getter returns element 1 of the array of the same name, not element 0.
    float leftBase() const { return chorus.leftBase[1]; }
    float leftTop() const { return chorus.leftTop[1]; }
    float rightBase() const { return chorus.rightBase[1]; }
    float smoothedRate() const { return chorus.smoothedRate[1]; }
    float inversion() const { return chorus.inversion[1]; }
    float wetFade() const { return chorus.wetFade[1]; }

    const faustChorusImpl& chorus;
};

struct FdnReverbProbe
{
    explicit FdnReverbProbe (const quor::FdnReverb& r) : reverb (r) {}

    // The index is passed straight to the reverb's arrays without a range check, so the caller
    // keeps it within the reverb's line count.
    int lineDelay (int i) const { return reverb.lineDelays[i]; }
    size_t lineSize (int i) const { return reverb.lines[static_cast<size_t> (i)].size(); }
    // These read the target coefficient arrays of the loss filters.
    float lossB0 (int i) const { return reverb.lossFilters.targetB0[i]; }
    float lossB1 (int i) const { return reverb.lossFilters.targetB1[i]; }
    float lossA1 (int i) const { return reverb.lossFilters.targetA1[i]; }
    float tapGain (int i, int column) const { return reverb.tapGains[i][column]; }
    int preDelaySamples() const { return reverb.preDelaySamples; }
    float lineOutput (int i) const { return reverb.lineOut[i]; }

    // A delay memory of the reverb and its write position, for tests that put
    // a known signal into it.
    struct Memory
    {
        // Both members are references into the reverb, valid only while that reverb lives and the
        // vector is not resized.
        std::vector<float>& samples;
        int& writePos;
    };
    static Memory line (quor::FdnReverb& r, size_t i) { return { r.lines[i], r.lineWriteIndex[i] }; }
    static Memory lineAllpass (quor::FdnReverb& r, size_t i) { return { r.lineAllpasses.buffers[i], r.lineAllpasses.writePos[i] }; }
    static Memory inputDiffuser (quor::FdnReverb& r, size_t i) { return { r.inputDiffusers.buffers[i], r.inputDiffusers.writePos[i] }; }

    // The input diffusers themselves, four swept all-passes that a test may set
    // up and run one sample at a time.
    static auto& inputDiffusers (quor::FdnReverb& r) { return r.inputDiffusers; }

    const quor::FdnReverb& reverb;
};

struct EffectsChainProbe
{
    explicit EffectsChainProbe (EffectsChain& c) : chain (c) {}

    quor::FdnReverb& reverb() const { return chain.reverb; }
    float reverbMix() const { return chain.reverbMix; }
    const std::vector<float>& widthDelay() const { return chain.widthDelay; }
    int widthDelayIndex() const { return chain.widthDelayIndex; }
    faustChorus& chorus() const { return *chain.chorus; }
    float chorusMix() const { return chain.chorusMix; }
    const juce::AudioBuffer<float>& scratchBuffer() const { return chain.scratchBuffer; }
    int cachedChorusType() const { return chain.cachedChorusType; }

    EffectsChain& chain;
};
