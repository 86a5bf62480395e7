// The time of one full paint of the editor (background, routing drawing, every
// control and the overlays) into an image, on the software renderer, as a matrix
// knob drag repaints it. Arguments: window width and height.
#include "engine/KelvraAudioProcessor.h"
#include "ui/editor/KelvraAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_EditorFullPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto width = (int) state.range (0), height = (int) state.range (1);
    {
        KelvraAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (width, height);
        juce::Image target (juce::Image::ARGB, width, height, true);

        auto& knob = dynamic_cast<KelvraAudioProcessorEditor&> (*editor).modSliders[3];
        double value = 0.0;
        for (auto _ : state)
        {
            // A knob moves, and the whole window is painted again.
            value = value > 0.9 ? 0.0 : value + 0.1;
            knob.setValue (value, juce::sendNotificationSync);
            juce::Graphics g (target);
            editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (target.getPixelAt (width / 2, height / 2));
        }
    }
}
} // namespace

BENCHMARK (BM_EditorFullPaint)->Args ({ 1036, 665 })->Args ({ 2072, 1330 })->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    // Painting into images needs no X server.
    setenv ("DISPLAY", ":65000", 1);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
