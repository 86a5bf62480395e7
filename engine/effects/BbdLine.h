#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Bucket-brigade delay emulation after Holters and Parker (DAFx 2018): the input
// anti-aliasing filter is sampled at the device's clock ticks, the buckets are a
// plain ring advanced at the clock rate, and the output filter turns the bucket
// steps back into audio, each tick with its exact position inside the sample.

// A filter as a sum of complex one-pole sections: residues R and poles P (rad/s).
struct BbdFilterPoles
{
    static constexpr int maxOrder = 5;

    int kind;  // 0 = input filter, 1 = output filter
    int order;
    std::complex<double> residues[maxOrder];
    std::complex<double> poles[maxOrder];
};

extern const BbdFilterPoles bbdInputFilterPoles;
extern const BbdFilterPoles bbdOutputFilterPoles;

// Over-aligned storage for the buckets and the lane tables.
template <typename T, std::size_t Alignment>
struct AlignedAllocator
{
    using value_type = T;

    AlignedAllocator() noexcept = default;
    template <typename U>
    AlignedAllocator (const AlignedAllocator<U, Alignment>&) noexcept {}

    template <typename U>
    struct rebind { using other = AlignedAllocator<U, Alignment>; };

    T* allocate (std::size_t n) { return static_cast<T*> (::operator new (n * sizeof (T), std::align_val_t { Alignment })); }
    void deallocate (T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t { Alignment }); }

    template <typename U>
    bool operator== (const AlignedAllocator<U, Alignment>&) const noexcept { return true; }
};

// Per-tick gains of one filter at one sample rate, tabulated over the tick's
// position d = row / (steps - 1) inside the sample.
struct BbdFilterCoefs
{
    static constexpr int defaultSteps = 128;

    BbdFilterCoefs() = default;
    BbdFilterCoefs (double sampleRate, const BbdFilterPoles& filter, int numSteps = defaultSteps);

    // The two rows around the tick position d (0 <= d < 1) and the weight of the second.
    struct RowBlend
    {
        int row0;
        int row1;
        double fraction;
    };

    RowBlend blendAt (double d) const noexcept
    {
        const int last = steps - 1;
        const double position = static_cast<double> (last) * d;
        const int j = static_cast<int> (position);
        const int row0 = j < last ? j : last;
        return { row0, row0 + 1 < last ? row0 + 1 : last, position - static_cast<double> (j) };
    }

    const std::complex<double>* row (int index) const noexcept { return gains.data() + index * order; }

    // Linear interpolation between the two rows around position d; writes `order` gains.
    void interpolate (double d, std::complex<double>* gainsOut) const noexcept
    {
        const auto blend = blendAt (d);
        const auto* g0 = row (blend.row0);
        const auto* g1 = row (blend.row1);
        for (int k = 0; k < order; ++k)
            gainsOut[k] = (1.0 - blend.fraction) * g0[k] + blend.fraction * g1[k];
    }

    const std::complex<double>& gain (int row, int pole) const { return gains[static_cast<size_t> (row * order + pole)]; }

    // The same gains split for vector code: per row the real parts of the poles
    // in lanes 0..7, then the imaginary parts, the lanes past `order` zero.
    static constexpr int laneWidth = 8;
    static constexpr int laneRowSize = 2 * laneWidth;
    const double* laneRow (int index) const noexcept { return laneGains.data() + index * laneRowSize; }

    int order = 0;
    int steps = 0;
    std::vector<std::complex<double>> gains;      // steps x order, row-major
    std::vector<std::complex<double>> poleSteps;  // exp (P / fs)
    double directGain = 0.0;
    std::vector<double, AlignedAllocator<double, 64>> laneGains;      // steps x laneRowSize
    std::vector<double, AlignedAllocator<double, 64>> lanePoleSteps;  // laneRowSize: real lanes, imaginary lanes
};

// The process-wide store of coefficient records, shared by every line of every
// chorus. Records live until the program ends.
class BbdFilterCache
{
public:
    static const BbdFilterCoefs* get (float sampleRate, const BbdFilterPoles& filter);
    static size_t size();
};

class BbdLine
{
public:
    static constexpr int numStages = 256;
    static constexpr int reservedBuckets = 8192;

    // Allocates, fetches the shared coefficients for the rate and clears.
    void setup (double sampleRate);
    void clear();

    // One audio sample, as the algorithm reads: the definition that the block
    // kernel reproduces bit for bit. clockRatio is the number of clock ticks in
    // this sample; the delay is 2 x 256 ticks, so D seconds need a clock ratio
    // of 512 / (D x fs). Without setup, silence.
    float process (float input, float clockRatio) noexcept;

    // `count` samples of process, clockRatios[i] the ratio of sample i. The
    // ticks of up to blockChunk samples at a time run in flat loops, in the
    // kernel's build for this processor (BbdBlockLoops.cpp).
    void processBlock (const float* input, const float* clockRatios, float* output, int count) noexcept;

    // processBlock of two lines on the same input, as the chorus's two sides.
    // While both hold the same input filter state (set up at one rate, cleared
    // together, fed alike) that filter runs once for both.
    static void processPair (BbdLine& first, BbdLine& second, const float* input, const float* firstRatios,
                             const float* secondRatios, float* firstOutput, float* secondOutput, int count) noexcept;

    static constexpr int blockChunk = 128;

    const BbdFilterCoefs* getInputCoefs() const noexcept { return inputCoefs; }
    const BbdFilterCoefs* getOutputCoefs() const noexcept { return outputCoefs; }

    // At most 64 ticks per sample, so the shortest delay is 8 samples. The chorus
    // needs at most 512 / (1.54 ms x fs), below the limit at every rate above
    // 5.2 kHz; only its glide up from a zero delay after a clear reaches it, which
    // would otherwise ask for thousands of ticks per sample in the first block.
    static constexpr float maxClockRatio = 64.0f;

private:
    int stages = numStages;
    std::vector<float, AlignedAllocator<float, 32>> buckets;
    unsigned writeIndex = 0;
    double clockPhase = 0.0;
    int tickCount = 0;
    double lastBucket = 0.0;
    const BbdFilterCoefs* inputCoefs = nullptr;
    const BbdFilterCoefs* outputCoefs = nullptr;
    // Per-pole state; both filters have BbdFilterPoles::maxOrder poles.
    using PoleArray = std::array<std::complex<double>, BbdFilterPoles::maxOrder>;
    PoleArray inputState {};
    PoleArray outputState {};

    // The steps of process: one tick of each kind at position d in the sample.
    void inputTick (double d) noexcept;
    void outputTick (double d, PoleArray& outputSum) noexcept;

    // Scratch of processBlock, sized in setup for blockChunk samples at the
    // highest clock ratio: at most maxTicks ticks, half of them input ticks.
    static constexpr int maxTicks = blockChunk * static_cast<int> (maxClockRatio);
    static constexpr int tickSlack = BbdFilterCoefs::laneWidth;
    static constexpr int tickCapacity = maxTicks + tickSlack;
    using DoubleScratch = std::vector<double, AlignedAllocator<double, 64>>;

    // The ticks of a chunk in order, input and output ticks alternating.
    DoubleScratch tickValues;            // 1 - clockPhase + t, then the weight of the second gain row
    DoubleScratch tickRatios;            // the clock ratio, then (output ticks) the weight of the first row
    std::vector<int> tickSamples;        // the sample each tick falls in
    std::vector<int> tickRows;           // lane table offsets of the first gain rows, then (from tickCapacity) of the second
    std::vector<int> tickEnds;           // per sample: ticks up to its end
    std::vector<float> bucketHistory;    // the ring from writeIndex on, then each input tick's bucket
    DoubleScratch outputTickBuckets;     // the bucket before the chunk, then the one each output tick reads
    DoubleScratch inputStates;           // per sample: the input filter state before it, in lanes
    DoubleScratch outputSums;            // per sample: what its output ticks add, in lanes

    template <std::size_t numLines, typename Arch>
    friend struct BbdChunkRunner;
};
