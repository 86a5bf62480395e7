#include "engine/KelvraAudioProcessor.h"
#include "engine/ParameterIds.h"

#include <benchmark/benchmark.h>

// Run: build/bench/kelvra_synth_bench. "realtime_x" is audio seconds rendered per
// CPU second, "voice_sample" the CPU time per voice and sample.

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

void BM_SixteenFullVoices (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelvraAudioProcessor processor;
    configureFullPatch (processor, (float) state.range (0) / 100.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int n = 0; n < numNotes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);

    // Past the attack, so every envelope is at its sustain level.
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
// The argument is operator 6's feedback in percent: 30 is the reference patch.
BENCHMARK (BM_SixteenFullVoices)->Arg (30)->Arg (0)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
