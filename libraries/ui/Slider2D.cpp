/*
 * Draws an XY pad and turns pointer drags into two normalised values. axisPosition maps the
 * pointer to a value and is the inverse of getThumbBounds; both use the look-and-feel's thumb
 * size. setValueNormalised stores the pair, and announceChange then tells listeners before
 * callbacks. Every listener and callback call is checked for deletion of the pad, and the
 * remaining notifications are skipped when the pad is gone.
 */
#include "libraries/ui/Slider2D.h"

#include <cmath>

namespace quor
{
namespace
{
Slider2D::LookAndFeelMethods& defaultMethods()
{
    // One shared object serves every pad whose look-and-feel does not also derive from
    // LookAndFeelMethods.
    static Slider2D::LookAndFeelMethods methods;
    return methods;
}

bool differs (float now, float old) noexcept
{
    return std::abs (static_cast<double> (now) - static_cast<double> (old)) > 1.0e-8;
}

// The normalised position of pointer p on an axis of the given length with the thumb
// size s; an axis no longer than the thumb has no travel and keeps its value.
float axisPosition (float p, float length, float s, float current) noexcept
{
    const float travel = std::max (length - s, 0.0f);
    if (! (travel > 0.0f))
        return current;
    const float r = s * 0.5f;
    // Clamps the pointer to the range of thumb centres. For example, with length 200 and thumb 9,
    // travel is 191 and r is 4.5. A pointer at 100 gives (100 − 4.5) / 191 = 0.5, and any pointer
    // at or below 4.5 gives 0.
    return (juce::jlimit (r, r + travel, p) - r) / travel;
}
} // namespace

float Slider2D::LookAndFeelMethods::getThumbSize (Slider2D& slider)
{
    const auto width = static_cast<float> (slider.getWidth());
    const auto height = static_cast<float> (slider.getHeight());
    // Half the shorter side, capped at 7, plus 2: a 200×200 pad gets 9 and a 10×10 pad gets 7.
    return std::min ({ width * 0.5f, height * 0.5f, 7.0f }) + 2.0f;
}

void Slider2D::LookAndFeelMethods::drawSlider2DBackground (juce::Graphics& g, int, int, int width, int height, Slider2D& slider)
{
    g.setColour (slider.getPadColour (backgroundColourId));
    // The corner radius is half the thumb size, which is the thumb's own radius.
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), getThumbSize (slider) * 0.5f);
}

void Slider2D::LookAndFeelMethods::drawSlider2DThumb (juce::Graphics& g, int, int, int, int, Slider2D& slider)
{
    g.setColour (slider.getPadColour (thumbColourId));
    g.fillEllipse (slider.getThumbBounds());
}

void Slider2D::LookAndFeelMethods::drawSlider2D (juce::Graphics& g, int x, int y, int width, int height, Slider2D& slider)
{
    drawSlider2DBackground (g, x, y, width, height, slider);
    drawSlider2DThumb (g, x, y, width, height, slider);
}

Slider2D::Slider2D() = default;
Slider2D::~Slider2D() = default;

Slider2D::ValuePair Slider2D::getValue() const
{
    return { rangeX.convertFrom0to1 (valueX), rangeY.convertFrom0to1 (valueY) };
}

void Slider2D::setValue (ValuePair userValues)
{
    setValueNormalised ({ rangeX.convertTo0to1 (userValues.first), rangeY.convertTo0to1 (userValues.second) },
                        juce::dontSendNotification);
}

void Slider2D::setValueNormalised (ValuePair value, juce::NotificationType notification)
{
    // Values outside 0 to 1 are stored as given; only NaN and infinities are refused.
    if (! (std::isfinite (value.first) && std::isfinite (value.second)))
        return;

    const ValuePair old { valueX, valueY };
    valueX = value.first;
    valueY = value.second;
    repaint();

    if (notification == juce::dontSendNotification)
        return;

    if (notification == juce::sendNotificationAsync)
    {
        // The async call may run after the pad is gone, and the SafePointer is null then. The old
        // pair is captured now, so the announcement still compares against the pair from before
        // this change.
        juce::Component::SafePointer<Slider2D> pad (this);
        juce::MessageManager::callAsync ([pad, old]
                                         {
                                             if (pad != nullptr)
                                                 pad->announceChange (old);
                                         });
        return;
    }

    announceChange (old);
}

void Slider2D::announceChange (ValuePair old)
{
    const bool xChanged = differs (valueX, old.first);
    // X listeners run first, then onXValueChange. If either deletes the pad, nothing further is
    // touched.
    if (xChanged && ! (tellListeners (&Slider2DListener::xValueChanged) && invoke (onXValueChange)))
        return;

    const bool yChanged = differs (valueY, old.second);
    if (yChanged && ! (tellListeners (&Slider2DListener::yValueChanged) && invoke (onYValueChange)))
        return;

    // valueChanged comes once, after the per-axis calls, and only when at least one axis differs.
    if (xChanged || yChanged)
        if (tellListeners (&Slider2DListener::valueChanged))
            invoke (onValueChange);
}

bool Slider2D::tellListeners (ListenerMethod method)
{
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this, method] (Slider2DListener& listener) { (listener.*method) (*this); });
    return ! checker.shouldBailOut();
}

bool Slider2D::invoke (const std::function<void()>& callback)
{
    if (! callback)
        return true;
    const juce::Component::BailOutChecker checker (this);
    callback();
    return ! checker.shouldBailOut();
}

juce::Rectangle<float> Slider2D::getThumbBounds()
{
    const float s = getLookAndFeelMethods().getThumbSize (*this);
    const float travelX = std::max (static_cast<float> (getWidth()) - s, 0.0f);
    const float travelY = std::max (static_cast<float> (getHeight()) - s, 0.0f);
    // The thumb's top-left is travel × value, so its centre sits at r + travel × value, which
    // matches axisPosition.
    return { travelX * valueX, travelY * valueY, s, s };
}

Slider2D::LookAndFeelMethods& Slider2D::getLookAndFeelMethods()
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        return *methods;
    return defaultMethods();
}

juce::Colour Slider2D::getPadColour (int colourId) const
{
    if (isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId))
        return findColour (colourId);
    // Built-in fallbacks, used when neither the pad nor its look-and-feel sets the colour.
    return colourId == thumbColourId ? juce::Colour (0xffe8e8e8) : juce::Colour (0xff303438);
}

void Slider2D::paint (juce::Graphics& g)
{
    getLookAndFeelMethods().drawSlider2D (g, getX(), getY(), getWidth(), getHeight(), *this);
}

void Slider2D::mouseDown (const juce::MouseEvent& e)
{
    // With dragFromThumbOnly set, a press off the thumb starts no drag.
    if (dragFromThumbOnly && ! getThumbBounds().contains (e.position))
        return;

    if (! (invoke (onDragStart) && tellListeners (&Slider2DListener::dragStarted)))
        return;
    dragging = true;
    // The press itself jumps the thumb to the pointer.
    mouseDrag (e);
}

void Slider2D::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const float s = getLookAndFeelMethods().getThumbSize (*this);
    const float x = axisPosition (e.position.x, static_cast<float> (getWidth()), s, valueX);
    const float y = axisPosition (e.position.y, static_cast<float> (getHeight()), s, valueY);
    // With notifyOnlyOnRelease set, values change silently during the drag, and mouseUp sends a
    // single valueChanged.
    setValueNormalised ({ x, y }, notifyOnlyOnRelease ? juce::dontSendNotification : juce::sendNotificationSync);
}

void Slider2D::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        dragging = false;
        if (! (invoke (onDragEnd) && tellListeners (&Slider2DListener::dragEnded)))
            return;
    }

    // Only valueChanged and onValueChange fire here; no per-axis calls are made.
    if (notifyOnlyOnRelease && tellListeners (&Slider2DListener::valueChanged))
        invoke (onValueChange);
}

void Slider2D::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The callback runs before the listeners, and the listeners are skipped if the callback
    // deleted the pad.
    if (getThumbBounds().contains (e.position) && invoke (onDoubleClick))
        tellListeners (&Slider2DListener::doubleClicked);
}
} // namespace quor
