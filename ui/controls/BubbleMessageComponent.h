#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{
// A speech bubble showing an attributed text beside a target rectangle until the
// next mouse click anywhere in the application.
class BubbleMessageComponent : public juce::BubbleComponent,
                               private juce::Timer
{
public:
    BubbleMessageComponent() = default;

    void showAt (juce::Rectangle<int> target, const juce::AttributedString& text);
    void show();
    void hide();

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

    // The widest a line of the text is laid out.
    static constexpr float maximumTextWidth = 256.0f;
    // How often the bubble looks for a new click, in milliseconds.
    static constexpr int clickPollInterval = 77;

private:
    void timerCallback() override;

    juce::TextLayout textLayout;
    int mouseClickCounter = 0;
};
} // namespace quor
