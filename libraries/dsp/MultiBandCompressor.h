#pragma once

#include "libraries/dsp/Compressor.h"
#include "libraries/dsp/FilterBankLR.h"
#include "libraries/dsp/ProcessorArray.h"

#include <initializer_list>
#include <vector>

namespace quor
{
// Splits every channel with its own Linkwitz-Riley crossover bank, compresses each
// band with its own copy of the prototype compressor (all channels of a band
// together) and sums the bands again.
class MultiBandCompressor
{
public:
    MultiBandCompressor (std::initializer_list<float> crossovers, const Compressor& prototype);
    MultiBandCompressor (const MultiBandCompressor&) = delete;
    MultiBandCompressor& operator= (const MultiBandCompressor&) = delete;

    void prepare (float sampleRate);

    size_t getNumChannels() const noexcept { return numChannels; }
    size_t getNumBands() const noexcept { return crossoverFrequencies.size() + 1; }
    Compressor& getBandCompressor (size_t band) noexcept { return bandCompressors[band]; }

    // One sample of every channel, in place.
    void processFrame (float* frame) noexcept;
    void process (float* const* channelData, size_t count) noexcept;

private:
    std::vector<float> crossoverFrequencies;
    ProcessorArray<FilterBankLR> banks;
    std::vector<Compressor> bandCompressors;
    size_t numChannels;
    std::vector<float> bandSamples;  // [channel][band], one frame
    std::vector<float> bandFrame;    // [channel], one band of one frame
    std::vector<float> frameScratch; // [channel], for process
};
} // namespace quor
