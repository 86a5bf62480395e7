#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{
// Shows an attributed text laid out over the whole component (justification,
// wrapping, colours and fonts per run as the text says).
class AttributedLabel : public juce::Component
{
public:
    AttributedLabel() = default;
    explicit AttributedLabel (juce::AttributedString initialText) : text (std::move (initialText)) {}

    void setText (juce::AttributedString newText);
    const juce::AttributedString& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override { text.draw (g, getLocalBounds().toFloat()); }
    void resized() override {}

private:
    juce::AttributedString text;
};
} // namespace quor
