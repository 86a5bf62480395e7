// The time of one full paint of the editor (background, routing drawing, every
// control and the overlays) into an image, on the software renderer, as a matrix
// knob drag repaints it. Arguments: window width and height, and the display
// scale in percent (the image has the physical pixels of the window).
#include "processor/KelvraAudioProcessor.h"
#include "ui/editor/KelvraAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_EditorFullPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto width = (int) state.range (0), height = (int) state.range (1);
    const auto scale = (float) state.range (2) / 100.0f;
    {
        KelvraAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (width, height);
        const auto physicalWidth = juce::roundToInt ((float) width * scale), physicalHeight = juce::roundToInt ((float) height * scale);
        juce::Image target (juce::Image::ARGB, physicalWidth, physicalHeight, true);

        auto& knob = dynamic_cast<KelvraAudioProcessorEditor&> (*editor).modSliders[3];
        double value = 0.0;
        for (auto _ : state)
        {
            // A knob moves, and the whole window is painted again.
            value = value > 0.9 ? 0.0 : value + 0.1;
            knob.setValue (value, juce::sendNotificationSync);
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (target.getPixelAt (physicalWidth / 2, physicalHeight / 2));
        }
    }
}
} // namespace

BENCHMARK (BM_EditorFullPaint)
    ->Args ({ 1036, 665, 100 })
    ->Args ({ 2072, 1330, 100 })
    ->Args ({ 1036, 665, 150 })
    ->Args ({ 1036, 665, 200 })
    ->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    // Painting into images needs no X server.
    setenv ("DISPLAY", ":65000", 1);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
