/*
 * Runs a multichannel band-split compressor. Each channel gets its own crossover bank, and each
 * band gets its own copy of the prototype compressor. A frame is split into bandSamples, regrouped
 * one band at a time into bandFrame for that band's compressor, and summed back in place.
 */
#include "libraries/dsp/MultiBandCompressor.h"

namespace quor
{
MultiBandCompressor::MultiBandCompressor (std::initializer_list<float> crossovers, const Compressor& prototype)
    : crossoverFrequencies (crossovers),
      bandCompressors (crossovers.size() + 1, prototype),
      numChannels (prototype.getNumChannels())
{
    // The factory builds each channel's bank from this object's crossover list.
    banks.factory = [this] { return new FilterBankLR (crossoverFrequencies); };
    banks.resize (numChannels);
    // One row of getNumBands() values per channel, filled by each bank's processSample.
    bandSamples.assign (numChannels * getNumBands(), 0.0f);
    bandFrame.assign (numChannels, 0.0f);
    frameScratch.assign (numChannels, 0.0f);
}

void MultiBandCompressor::prepare (float sampleRate)
{
    banks.forEach ([sampleRate] (FilterBankLR& bank) { bank.prepare (sampleRate); });
    for (auto& compressor : bandCompressors)
        compressor.prepare (sampleRate);
}

void MultiBandCompressor::processFrame (float* frame) noexcept
{
    const size_t numBands = getNumBands();
    for (size_t c = 0; c < numChannels; ++c)
        banks[c].processSample (frame[c], bandSamples.data() + c * numBands);

    for (size_t c = 0; c < numChannels; ++c)
        frame[c] = 0.0f;

    for (size_t b = 0; b < numBands; ++b)
    {
        for (size_t c = 0; c < numChannels; ++c)
            bandFrame[c] = bandSamples[c * numBands + b];
        bandCompressors[b].processFrame (bandFrame.data());
        for (size_t c = 0; c < numChannels; ++c)
            frame[c] += bandFrame[c];
    }
}

void MultiBandCompressor::process (float* const* channelData, size_t count) noexcept
{
    for (size_t s = 0; s < count; ++s)
    {
        // Copies one sample from each channel into a contiguous frame, because processFrame works
        // on interleaved channel values.
        for (size_t c = 0; c < numChannels; ++c)
            frameScratch[c] = channelData[c][s];
        processFrame (frameScratch.data());
        for (size_t c = 0; c < numChannels; ++c)
            channelData[c][s] = frameScratch[c];
    }
}
} // namespace quor
