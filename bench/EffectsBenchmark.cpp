#include "engine/effects/BbdLine.h"
#include "engine/effects/FaustChorus.h"
#include "engine/effects/FdnReverb.h"
#include "engine/effects/FixedReverbSettings.h"
#include "bench/KernelBuildSelection.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

std::vector<float> noiseBlock()
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> block (blockSize);
    for (auto& x : block)
        x = dist (rng);
    return block;
}

// The chorus alone on one block, at each of its three types, with each width
// of the delay lines' kernel (0: the product's choice).
void BM_ChorusBlock (benchmark::State& state)
{
    const KernelBuildSelection blockLoops (state, 1);
    if (! blockLoops.selected)
        return;

    auto chorus = createFaustChorus();
    chorus->instanceConstants (static_cast<int> (sampleRate));
    chorus->instanceClear();
    chorus->applySettings (quor::chorusTypes[static_cast<size_t> (state.range (0))]);

    const auto source = noiseBlock();
    std::vector<float> left (blockSize), right (blockSize);
    float* outputs[] = { left.data(), right.data() };
    const auto runBlock = [&] {
        left = source;
        float* inputs[] = { left.data() };
        chorus->compute (blockSize, inputs, outputs);
    };

    for (int i = 0; i < 400; ++i)  // past the fade-in after the clear
        runBlock();

    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_ChorusBlock)->ArgsProduct ({ { 0, 1, 2 }, { 0, 16, 8, 1 } })->Unit (benchmark::kMicrosecond);

// The first block after a clear, when the delays glide up from zero.
void BM_ChorusFirstBlockAfterClear (benchmark::State& state)
{
    const KernelBuildSelection blockLoops (state, 0);
    if (! blockLoops.selected)
        return;
    auto chorus = createFaustChorus();
    chorus->instanceConstants (static_cast<int> (sampleRate));
    const auto source = noiseBlock();
    std::vector<float> left (blockSize), right (blockSize);
    float* outputs[] = { left.data(), right.data() };

    for (auto _ : state)
    {
        chorus->instanceClear();
        left = source;
        float* inputs[] = { left.data() };
        chorus->compute (blockSize, inputs, outputs);
        benchmark::DoNotOptimize (left.data());
    }
}
BENCHMARK (BM_ChorusFirstBlockAfterClear)->Arg (0)->Arg (16)->Arg (8)->Arg (1)->Unit (benchmark::kMicrosecond);

// The reverb alone on one block, with the settings the processor gives it.
void BM_ReverbBlock (benchmark::State& state)
{
    quor::FdnReverb reverb;
    reverb.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 1 });
    applyFixedReverbSettings (reverb);
    reverb.setDecayTime (2.5f);

    const auto source = noiseBlock();
    std::vector<float> out (blockSize);
    const juce::ScopedNoDenormals noDenormals;  // as in the processor
    const KernelBuildSelection build (state, 0);
    if (! build.selected)
        return;
    for (auto _ : state)
    {
        reverb.processBlock (source.data(), out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
// processBlock in lanes of 16 (AVX-512), 8 (AVX2) or 1 (scalar), or of the product's choice (0).
BENCHMARK (BM_ReverbBlock)->Arg (0)->Arg (16)->Arg (8)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
