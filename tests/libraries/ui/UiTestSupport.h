/*
 * Gathers helpers for UI tests in one namespace. Message delivery, fonts and rendering come from
 * the app-wide support. mouseAt builds events that tests pass straight to a component's handlers,
 * and HeldMouseButton fakes a pressed button in JUCE's global modifier state. TestProcessor owns a
 * parameter tree with a pan, a depth and a four-way choice, so controls can be bound to real
 * parameters, and HostRecorder counts what one such parameter reports.
 */
#pragma once

#include "tests/ui/UiTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace uitest
{
inline juce::Typeface::Ptr lato() { return InterfaceFonts::latoRegular(); }
using UiTest::deliverPendingMessages;
using UiTest::useLatoEverywhere;

// A mouse event on component c at (x, y) with the left button held.
inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y, int clicks = 1)
{
    // One timestamp serves as both event time and press time, and (x, y) as both current and press
    // position. The position is in c's own coordinates, since c is both the event component and
    // the originating component. clicks lets tests fake double-clicks.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { x, y },
                             now, clicks, false);
}

// Holds a mouse button down, as JUCE's windows record it, for the fixture's lifetime.
struct HeldMouseButton
{
    // This writes JUCE's global modifier state, so it affects every component in the process until
    // the destructor resets it to no keys.
    HeldMouseButton() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    ~HeldMouseButton() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};

inline juce::Image snapshot (juce::Component& c) { return UiTest::render (c); }

// A processor holding a parameter state, for binding controls to real parameters.
class TestProcessor : public juce::AudioProcessor
{
public:
    // The state is built after the base processor, with no undo manager, and registers the
    // layout's parameters with this processor.
    TestProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())),
          state (*this, nullptr, "Parameters", createLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "pan", 1 }, "Pan",
                                                                 juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "depth", 1 }, "Depth",
                                                                 juce::NormalisableRange<float> (0.0f, 10.0f), 2.5f));
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "wave", 1 }, "Wave", juce::StringArray { "Sine", "Saw", "Square", "Noise" }, 0));
        return layout;
    }

    // The id must name a parameter from createLayout, since the pointer from the lookup is
    // dereferenced as is.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *state.getParameter (id); }
    // Reads the current value in the parameter's own range, such as -1 to 1 for pan, rather than a
    // normalised one.
    float raw (const juce::String& id) { return state.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};

// Counts gestures and values a parameter reports to the host.
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    // Registers on construction and unregisters on destruction, so the parameter must outlive the
    // recorder.
    explicit HostRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostRecorder() override { parameter.removeListener (this); }

    // JUCE reports the normalised value here, so pan at 0 arrives as 0.5.
    void parameterValueChanged (int, float newValue) override { values.add (newValue); }
    void parameterGestureChanged (int, bool starting) override { (starting ? gestureStarts : gestureEnds)++; }

    juce::AudioProcessorParameter& parameter;
    juce::Array<float> values;
    int gestureStarts = 0, gestureEnds = 0;
};
} // namespace uitest
