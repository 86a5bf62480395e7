#pragma once

#include "libraries/ui/OrderedListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace quor
{
class Slider2D;

// Told of a pad's changes; every operation does nothing unless overridden.
class Slider2DListener
{
public:
    virtual ~Slider2DListener() = default;
    virtual void xValueChanged (Slider2D&) {}
    virtual void yValueChanged (Slider2D&) {}
    virtual void valueChanged (Slider2D&) {}
    virtual void doubleClicked (Slider2D&) {}
    virtual void dragStarted (Slider2D&) {}
    virtual void dragEnded (Slider2D&) {}
};

// An XY pad: one round thumb dragged over a rounded rectangle gives two normalised
// values (0, 0 at the top left), mapped to user values through two ranges.
class Slider2D : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x1001200,
        thumbColourId = 0x1001300
    };

    // Drawing of the pad; a look-and-feel that also derives from this draws it,
    // otherwise a shared object with these defaults does.
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawSlider2DThumb (juce::Graphics&, int x, int y, int width, int height, Slider2D&);
        virtual void drawSlider2DBackground (juce::Graphics&, int x, int y, int width, int height, Slider2D&);
        virtual void drawSlider2D (juce::Graphics&, int x, int y, int width, int height, Slider2D&);
        virtual float getThumbSize (Slider2D&);
    };

    using ValuePair = std::pair<float, float>;

    Slider2D();
    ~Slider2D() override;

    ValuePair getValueNormalised() const noexcept { return { valueX, valueY }; }
    ValuePair getValue() const;
    // Sets the user values, announcing nothing.
    void setValue (ValuePair userValues);
    // Stores the pair as given (pairs with a non-finite member are ignored) and
    // repaints; announces the change as the notification says.
    void setValueNormalised (ValuePair value, juce::NotificationType notification);

    juce::Rectangle<float> getThumbBounds();
    LookAndFeelMethods& getLookAndFeelMethods();

    // The colour set on this pad, else the look-and-feel's, else a built-in one.
    juce::Colour getPadColour (int colourId) const;

    void addListener (Slider2DListener* listener) { listeners.add (listener); }
    void removeListener (Slider2DListener* listener) { listeners.remove (listener); }

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    std::function<void()> onValueChange, onXValueChange, onYValueChange;
    std::function<void()> onDragStart, onDragEnd, onDoubleClick;

    juce::NormalisableRange<float> rangeX, rangeY;
    bool dragFromThumbOnly = false;
    bool notifyOnlyOnRelease = false;

    bool isDragging() const noexcept { return dragging; }

private:
    // Tells listeners and callbacks which axes differ from the old pair.
    void announceChange (ValuePair old);

    // Each returns false when a listener or callback deleted the pad.
    using ListenerMethod = void (Slider2DListener::*) (Slider2D&);
    bool tellListeners (ListenerMethod method);
    bool invoke (const std::function<void()>& callback);

    OrderedListenerList<Slider2DListener> listeners;
    float valueX = 0.5f, valueY = 0.5f;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider2D)
};
} // namespace quor
