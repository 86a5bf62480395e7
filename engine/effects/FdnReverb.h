#pragma once

#include "engine/simd/Lanes.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cmath>
#include <vector>

struct FdnReverbProbe;

namespace quor
{
// sin (2 pi x) for x in cycles, from a parabola with one correction step; for
// a float or for lanes of floats.
template <typename T>
KELVRA_LANE_INLINE T fastSineOf (T x) noexcept
{
    x -= lanes::wholePart (x);
    x += lanes::select (x < 0.0f, T {} + 1.0f, T {} + 0.0f);
    const T t = 2.0f * x - 1.0f;
    const T p = (1.0f - lanes::absolute (t)) * (-4.0f * t);
    return 0.225f * (p * lanes::absolute (p) - p) + p;
}

// Twelve-line feedback delay network: prime line lengths, modulated reads,
// Householder feedback, per-line loss filters and all-passes, four input
// diffusers, pre-delay and output filters. Mono in, wet out.
class FdnReverb
{
public:
    static constexpr int numLines = 12;
    static constexpr int numInputDiffusers = 4;
    static constexpr int maxChunk = 64;  // samples worked per stage at a time

    FdnReverb();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // What one sample gives: the wet signal, the dry level times the input
    // gain, and the output gain.
    struct Output
    {
        float wet;
        float dryGain;
        float outputGain;
    };

    // One sample, as the algorithm reads: the definition that processBlock's
    // kernel reproduces bit for bit. Changed settings are taken first. Before
    // prepare, silence.
    Output process (float input) noexcept;

    // The wet signal of `count` samples of process, worked a chunk at a time
    // (FdnReverbBlockLoops.cpp): each delay element runs over the whole chunk
    // on its own, which gives what running the network sample by sample gives
    // while every element's read lies further back than the chunk is long. The
    // dry and output ramps advance a step per sample; changed settings are
    // taken at the start of the call.
    void processBlock (const float* input, float* wet, int count) noexcept;

    void updateParameters();

    // Each setter stores a finite new value and marks the coefficients dirty;
    // the stored value again, or a non-finite one, changes nothing.
    void setDryLevel (float value) { store (dryLevel, value); }
    void setWetLevel (float value) { store (wetLevel, value); }
    void setDecayTime (float seconds) { store (decayTime, seconds); }
    void setDamping (float percent) { store (damping, percent); }
    void setInputGainDb (float dB) { store (inputGainDb, dB); }
    void setOutputGainDb (float dB) { store (outputGainDb, dB); }
    void setModRate (float factor) { store (modRate, factor); }
    void setModDepth (float samples) { store (modDepth, samples); }
    void setLowCut (float hz) { store (lowCutHz, hz); }
    void setHighCut (float hz) { store (highCutHz, hz); }
    void setDiffuserModulation (float amount) { store (diffuserModulation, amount); }
    void setWidth (float value) { store (width, value); }

    std::atomic<float> dryLevel { 1.0f };
    std::atomic<float> wetLevel { 0.5f };
    std::atomic<float> decayTime { 1.5f };
    std::atomic<float> damping { 0.0f };
    std::atomic<float> inputGainDb { 0.0f };
    std::atomic<float> outputGainDb { 0.0f };
    std::atomic<float> modRate { 1.0f };
    std::atomic<float> modDepth { 12.0f };
    std::atomic<float> lowCutHz { 150.0f };
    std::atomic<float> highCutHz { 20000.0f };
    std::atomic<float> diffuserModulation { 0.0f };
    std::atomic<float> width { 1.0f };

    std::atomic<bool> dirty { true };

private:
    static constexpr size_t lineCount = static_cast<size_t> (numLines);

    // First-order sections whose coefficients glide toward their targets:
    // y = b0 x + z, then z = b1 x - a1 y. Kept as arrays, one lane per section,
    // so the twelve loss filters run side by side.
    template <size_t N>
    struct SmoothedSections
    {
        void process (const float* x, float* y) noexcept;
        void setTargets (size_t i, float newB0, float newB1, float newA1) noexcept;
        void snap() noexcept;

        float b0[N] {}, b1[N] {}, a1[N] {};
        float targetB0[N] {}, targetB1[N] {}, targetA1[N] {};
        float z[N] {};
        static constexpr float smoothing = 0.005f;
    };

    // Swept all-passes, one lane each: the twelve inside the lines and the four
    // input diffusers.
    template <size_t N>
    struct AllpassLanes
    {
        void prepare (float newSampleRate, int bufferSize);
        void clear();

        // One sample of process, in two halves: every lane's delayed sample at
        // its swept read position (phase offset 0), advancing the LFOs; then
        // lane i's input fed in with its delayed sample, giving its output.
        void read (float* delayed) noexcept;
        float feed (size_t i, float delayed, float input) noexcept;

        // One lane over a chunk, from its read positions: all its reads, then
        // its feeds and writes.
        template <typename V>
        void processLane (size_t i, const float* positions, const float* input, float* output, int count) noexcept;

        std::array<std::vector<float>, N> buffers;
        float bufferLength = 0.0f;
        int writePos[N] {};
        float sampleRate = 44100.0f;
        float delay[N] {};
        float feedback[N] {};
        float lfoRate[N] {};
        float depth[N] {};
        float lfoPhase[N] {};
    };

    struct Settings
    {
        float dryLevel, wetLevel, decayTime, damping, inputGainDb, outputGainDb;
        float modRate, modDepth, lowCutHz, highCutHz, diffuserModulation, width;
        float preDelayMs;
    };

    // Per-chunk working arrays, by line and sample; rows by sample hold whole
    // lane groups of lines.
    static constexpr size_t paddedLines = 16;
    struct alignas (64) ChunkScratch
    {
        float gainedInput[maxChunk];
        float diffused[maxChunk];
        float tapSum[maxChunk];
        float diffuserPositions[numInputDiffusers][maxChunk];
        float linePositions[lineCount][maxChunk];
        float allpassPositions[lineCount][maxChunk];
        float lineOut[lineCount][maxChunk];
        float lineIn[lineCount][maxChunk];
        float written[maxChunk];
        float reflected[maxChunk][paddedLines];
    };

    template <typename V, bool withDiffusers, size_t count>
    struct LineSweeps;
    template <typename Arch>
    friend struct FdnReverbBlockLoops;
    // The parts of updateParameters, from `current`.
    void setTapGains() noexcept;
    void setLossFilterTargets (float fs) noexcept;
    void setAllpassSettings (float fs) noexcept;
    void setOutputSectionAndPreDelay (float fs) noexcept;
    int chunkLengthLimit() const noexcept;
    // The twelve lines' modulated read positions for one sample of process,
    // advancing their LFOs.
    void lineReadPositions (float* positions) noexcept;
    float outputChain (float tapSum) noexcept;
    template <typename V>
    void processChunk (const float* input, float* wet, int count) noexcept;
    template <typename V>
    void sweepReadPositions (int count) noexcept;
    template <typename V>
    void sumTapsAndReflect (int count) noexcept;

    void store (std::atomic<float>& setting, float value);
    float clampCutoff (float hz) const;

    double sampleRate = 44100.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> inputGain, outputGain, dryRamp;
    float tapGains[lineCount][2] {};
    int lineDelays[lineCount] {};
    SmoothedSections<lineCount> lossFilters;
    SmoothedSections<1> outputSection;
    std::array<std::vector<float>, lineCount> lines;
    float lineLengths[lineCount] {};  // sizes of the line buffers
    int lineWriteIndex[lineCount] {};
    AllpassLanes<lineCount> lineAllpasses;
    AllpassLanes<static_cast<size_t> (numInputDiffusers)> inputDiffusers;
    float lfoPhase1[lineCount] {};
    float lfoPhase2[lineCount] {};
    float lfoRate[lineCount] {};
    float lfoIncrement1[lineCount] {};
    float lfoIncrement2[lineCount] {};
    std::vector<float> preDelay;
    int preDelayWritePos = 0;
    int preDelaySamples = 0;
    float lineOut[lineCount] {};
    Settings current {};
    juce::dsp::StateVariableTPTFilter<float> highPass, lowPass;
    ChunkScratch scratch {};

    friend struct ::FdnReverbProbe;
};
} // namespace quor
