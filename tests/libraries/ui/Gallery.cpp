// Draws the library's components into PNG files for a look by eye:
//   kelvra_uilib_gallery <folder>
#include "tests/libraries/ui/UiTestSupport.h"
#include "libraries/ui/AttributedLabel.h"
#include "libraries/ui/DimmerOverlay.h"
#include "libraries/ui/LibraryLookAndFeel.h"
#include "libraries/ui/Slider2D.h"
#include "libraries/ui/VolumeMeterSlider.h"
#include "libraries/ui/WaveformVisualiserComponent.h"

#include <cmath>
#include <iostream>

namespace
{
// Renders c and its children at scale 2 and writes the image as PNG. The old file is deleted first
// because FileOutputStream appends to an existing file. Returns false if the file can't be opened
// or the encoder fails.
bool save (juce::Component& c, const juce::File& file)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 2.0f);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// Hands ownership of a heap component to keep and returns the raw pointer for further setup; keep
// deletes the components when main returns.
template <typename ComponentType>
ComponentType* kept (juce::OwnedArray<juce::Component>& keep, ComponentType* component)
{
    keep.add (component);
    return component;
}

// Dark background behind the components so their own colours can be judged by eye.
struct Panel : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1d2024)); }
};

void padsInto (Panel& panel, juce::OwnedArray<juce::Component>& keep)
{
    // Normalised x, y pairs: the centre, both corners and one off-diagonal point, laid out 130
    // pixels apart.
    const float positions[][2] = { { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.8f, 0.2f } };
    int x = 10;
    for (const auto& p : positions)
    {
        auto* pad = kept (keep, new quor::Slider2D());
        pad->setColour (quor::Slider2D::thumbColourId, juce::Colour (0xfff2b134));
        // Only the position is set here; no listener is notified.
        pad->setValueNormalised ({ p[0], p[1] }, juce::dontSendNotification);
        pad->setBounds (x, 10, 120, 80);
        panel.addAndMakeVisible (pad);
        x += 130;
    }
}

void metersInto (Panel& panel, juce::OwnedArray<juce::Component>& keep, std::atomic<float> (&levels)[3])
{
    // Both meters show the same three levels. timerCallback is invoked directly because the
    // program never runs a message loop that would fire a timer.
    auto* vertical = kept (keep, new quor::VolumeMeter (3, true, 5.0f));
    vertical->setLevels (levels);
    vertical->setBounds (10, 10, 90, 120);
    vertical->timerCallback();
    panel.addAndMakeVisible (vertical);

    auto* horizontal = kept (keep, new quor::VolumeMeter (3, false, 5.0f));
    horizontal->setLevels (levels);
    horizontal->setBounds (110, 10, 200, 60);
    horizontal->timerCallback();
    panel.addAndMakeVisible (horizontal);

    auto* slider = kept (keep, new quor::VolumeMeterSlider (2));
    slider->setRange (0.0, 1.0);
    slider->setValue (0.7);
    slider->setBounds (110, 80, 300, 48);
    // The slider keeps its own level store, set here per channel.
    slider->getLevels()->set (0, 0.8f);
    slider->getLevels()->set (1, 0.3f);
    slider->getMeter().timerCallback();
    panel.addAndMakeVisible (slider);
}
} // namespace

int main (int argc, char** argv)
{
    // Without a folder argument the program prints usage and exits with 2.
    if (argc < 2)
    {
        std::cerr << "usage: kelvra_uilib_gallery <folder>\n";
        return 2;
    }
    // The GUI initialiser must exist before any component or font is created, and it lives to the
    // end of main.
    const juce::ScopedJuceInitialiser_GUI gui;
    uitest::useLatoEverywhere();
    // A relative folder argument resolves against the working directory; an absolute one is used
    // as given.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    juce::OwnedArray<juce::Component> keep;
    bool ok = true;

    Panel pads;
    pads.setSize (530, 100);
    padsInto (pads, keep);
    // Each save comes first in the && so it runs even after an earlier failure; ok ends false if
    // any file failed.
    ok = save (pads, folder.getChildFile ("slider2d.png")) && ok;

    std::atomic<float> levels[3] { 1.0f, 0.5f, 0.05f };
    Panel meters;
    meters.setSize (420, 140);
    metersInto (meters, keep, levels);
    ok = save (meters, folder.getChildFile ("meters.png")) && ok;

    quor::WaveformVisualiser visualiser (1.0f);
    visualiser.prepare (48000.0f, 2);
    quor::WaveformVisualiserComponent view (visualiser, juce::Colour (0xff101418));
    view.setChannelStyle (0, { juce::Colour (0xff4fc3f7), quor::WaveformVisualiserComponent::upFromMiddle });
    view.setChannelStyle (1, { juce::Colour (0xfff06292), quor::WaveformVisualiserComponent::downFromMiddle });
    view.setSize (400, 120);
    // Channel 0 is a rectified sine whose amplitude rises from 0.3 towards 1.0 across the 400
    // samples; channel 1 is a rectified sine with a fixed 0.8 peak, so the two styles can be told
    // apart.
    for (int i = 0; i < 400; ++i)
    {
        const auto t = static_cast<float> (i);
        visualiser.pushSample (0, std::abs (std::sin (t * 0.05f)) * (0.3f + 0.7f * t / 400.0f));
        visualiser.pushSample (1, std::abs (std::sin (t * 0.031f + 1.0f)) * 0.8f);
    }
    ok = save (view, folder.getChildFile ("waveform.png")) && ok;

    struct Scene : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffe0e4e8));
            g.setColour (juce::Colour (0xff3b6ea5));
            g.fillRect (20, 20, 140, 60);
        }
    } scene;
    scene.setSize (400, 100);
    // The dimmer covers the left 200 pixels, which include the whole blue rectangle, and leaves
    // the right half plain for comparison.
    quor::DimmerOverlay dimmer (0.5f);
    scene.addChildComponent (dimmer);
    dimmer.setBounds (0, 0, 200, 100);
    dimmer.show();
    juce::AttributedString text;
    text.append ("Attributed ", juce::Font (uitest::lato()).withHeight (20.0f), juce::Colour (0xff202020));
    text.append ("label", juce::Font (uitest::lato()).withHeight (20.0f).boldened(), juce::Colour (0xffc62828));
    text.append ("\nright-justified, two lines", juce::Font (uitest::lato()).withHeight (14.0f), juce::Colour (0xff404040));
    text.setJustification (juce::Justification::centredRight);
    quor::AttributedLabel label (text);
    scene.addAndMakeVisible (label);
    label.setBounds (200, 0, 190, 100);
    ok = save (scene, folder.getChildFile ("overlay_label.png")) && ok;

    // A 12 x 24 rounded bar drawn into an image serves as the thumb image of the look-and-feel.
    juce::Image knob (juce::Image::ARGB, 12, 24, true);
    {
        juce::Graphics g (knob);
        g.setColour (juce::Colour (0xfff2b134));
        g.fillRoundedRectangle (0.0f, 0.0f, 12.0f, 24.0f, 3.0f);
    }
    quor::LibraryLookAndFeel look (uitest::lato(), 0.8f, knob);
    Panel sliders;
    sliders.setSize (420, 160);
    const juce::Slider::SliderStyle styles[] = { juce::Slider::LinearHorizontal, juce::Slider::TwoValueHorizontal,
                                                 juce::Slider::ThreeValueHorizontal };
    int y = 10;
    for (const auto style : styles)
    {
        auto* slider = kept (keep, new juce::Slider (style, juce::Slider::NoTextBox));
        slider->setLookAndFeel (&look);
        slider->setRange (0.0, 1.0);
        slider->setMinAndMaxValues (0.2, 0.8, juce::dontSendNotification);
        slider->setValue (0.5);
        slider->setBounds (10, y, 240, 40);
        sliders.addAndMakeVisible (slider);
        y += 48;
    }
    auto* vertical = kept (keep, new juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox));
    vertical->setLookAndFeel (&look);
    vertical->setValue (3.0);
    vertical->setBounds (260, 10, 40, 140);
    sliders.addAndMakeVisible (vertical);
    auto* editor = kept (keep, new juce::TextEditor());
    editor->setLookAndFeel (&look);
    editor->setText ("Text field");
    editor->setBounds (310, 10, 100, 30);
    sliders.addAndMakeVisible (editor);
    ok = save (sliders, folder.getChildFile ("lookandfeel.png")) && ok;
    // look was declared after keep, so it is destroyed before the kept components; each component
    // drops its pointer to look first, so none still refers to it at that point.
    for (auto* c : keep)
        c->setLookAndFeel (nullptr);

    // The exit code is 0 only if all five images were written.
    std::cout << (ok ? "wrote " : "failed to write ") << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
