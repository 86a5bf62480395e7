#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{
class Overlay;

// Counts a box into an overlay's show counter while the box is visible, once at most.
class OverlayController
{
public:
    OverlayController() = default;
    ~OverlayController();

    void updateOverlay (bool visible);

    bool countedInOverlay = false;
    Overlay* overlay = nullptr;
};

// An in-window dialog panel: a rounded, gradient-filled box with content components
// placed by rectangles relative to its content area and a row of buttons along its
// bottom. It owns and deletes what it is given.
class MessageBox : public juce::Component,
                   public OverlayController
{
public:
    MessageBox() = default;
    ~MessageBox() override;

    void addComponent (juce::Component* component, juce::Rectangle<float> relativeBounds);
    void addButton (juce::Component* button);
    void setButtonRatio (float ratio) { buttonRatio = ratio; }

    juce::Component* getComponent (int index) const { return contentComponents[index]; }
    juce::Component* getButton (int index) const { return buttons[index]; }

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    float cornerRatio = 0.1f;
    float buttonRatio = 0.225f;
    float buttonSpacingRatio = 0.2f;
    float marginXRatio = 0.05f;
    float marginYRatio = 0.1f;
    float gapRatio = 0.1f;

private:
    juce::OwnedArray<juce::Component> contentComponents;
    juce::OwnedArray<juce::Component> buttons;
    juce::Array<juce::Rectangle<float>> contentRectangles;
};
} // namespace quor
