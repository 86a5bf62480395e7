#include "processor/KelvraAudioProcessor.h"
#include "engine/parameters/ParameterIds.h"
#include "engine/voice/SynthVoice.h"
#include "bench/KernelBuildSelection.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numNotes = 16;

void setParameter (KelvraAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Every operator sounding: level 1, gain 0 dB, ratio n for operator n, every
// matrix amount 0.5, the given feedback, sustain 1; 16 notes held, effects dry.
void configureFullPatch (KelvraAudioProcessor& processor, float feedback)
{
    for (int op = 1; op <= ParameterIds::numOperators; ++op)
    {
        setParameter (processor, ParameterIds::op (op, ParameterIds::level), 1.0f);
        setParameter (processor, ParameterIds::op (op, ParameterIds::gain), 0.0f);
        setParameter (processor, ParameterIds::op (op, ParameterIds::ratio), (float) op);
        setParameter (processor, ParameterIds::op (op, ParameterIds::sustain), 1.0f);
    }
    for (int i = 2; i <= ParameterIds::numOperators; ++i)
        for (int j = 1; j < i; ++j)
            setParameter (processor, ParameterIds::mod (i, j), 0.5f);
    setParameter (processor, ParameterIds::feedback, feedback);
    setParameter (processor, ParameterIds::chorusMix, 0.0f);
    setParameter (processor, ParameterIds::reverbMix, 0.0f);
}

// 16 voices of the full patch, the given feedback, and the effects at the given
// mixes, with the kernels of the width in the benchmark's argument widthArgument.
void runSixteenFullVoices (benchmark::State& state, std::size_t widthArgument, float feedback, float chorusMix, float reverbMix)
{
    const KernelBuildSelection chunkLoops (state, widthArgument);
    if (! chunkLoops.selected)
        return;

    juce::ScopedJuceInitialiser_GUI juce;
    KelvraAudioProcessor processor;
    configureFullPatch (processor, feedback);
    setParameter (processor, ParameterIds::chorusMix, chorusMix);
    setParameter (processor, ParameterIds::reverbMix, reverbMix);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int n = 0; n < numNotes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);

    // Past the attack, so every envelope is at its sustain level, and past the
    // chorus's fade-in after preparation.
    juce::MidiBuffer empty;
    for (int i = 0; i < 100; ++i)
        processor.processBlock (buffer, empty);

    for (auto _ : state)
    {
        processor.processBlock (buffer, empty);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto samples = (double) state.iterations() * blockSize;
    state.counters["realtime_x"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    state.counters["voice_sample"] = benchmark::Counter (samples * numNotes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SixteenFullVoices (benchmark::State& state)
{
    runSixteenFullVoices (state, 1, (float) state.range (0) / 100.0f, 0.0f, 0.0f);
}
// The first argument is operator 6's feedback in percent (30 is the reference
// patch), the second the width of the kernels' build (0: the product's choice).
BENCHMARK (BM_SixteenFullVoices)->ArgsProduct ({ { 30, 0 }, { 0, 16, 8, 1 } })->Unit (benchmark::kMicrosecond);

// The full chain: the reference patch with chorus mix 1 and reverb wet 1; the
// argument is the width of the kernels' build, the voice's and the effects' (0: the product's
// choice). The effects' cost is this time minus BM_SixteenFullVoices/30 at the same width.
void BM_SixteenFullVoicesWithEffects (benchmark::State& state)
{
    runSixteenFullVoices (state, 0, 0.3f, 1.0f, 1.0f);
}
BENCHMARK (BM_SixteenFullVoicesWithEffects)->Arg (0)->Arg (16)->Arg (8)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
