/*
 * Draws one operator's envelope from its four parameters and lets the user drag handles to rewrite
 * them. setOperator moves the parameter listeners to the new operator. Any change, whether from a
 * listener or a finished drag, only schedules an asynchronous repaint. paint derives the time span
 * and stores the handle positions. mouseDown hit-tests those positions and mouseDrag turns them
 * back into seconds and levels, with the span frozen for the whole drag.
 */
#include "ui/editor/AdsrVisualizer.h"

#include "ui/looks/CustomLAF.h"
#include "ui/Palette.h"

#include <cmath>

namespace
{
// The design width in units: a 222-pixel-wide view has unit 1, a 6-pixel inset and a 210-pixel
// inner width.
constexpr float unitsAcross = 222.0f;
constexpr float maxStageSeconds = 5.0f;
constexpr float minTimeSpan = 0.001f;
} // namespace

AdsrVisualizer::AdsrVisualizer (juce::AudioProcessorValueTreeState& s) : state (s) {}

AdsrVisualizer::~AdsrVisualizer()
{
    removeParameterListeners();
}

void AdsrVisualizer::setOperator (int n)
{
    // Returning here avoids adding a second set of listeners for the same operator.
    if (n == operatorNumber)
        return;

    // Listeners must come off while operatorNumber still names the old operator, because the ids
    // are built from it.
    removeParameterListeners();
    operatorNumber = n;
    addParameterListeners();
    triggerAsyncUpdate();
}

void AdsrVisualizer::addParameterListeners()
{
    if (operatorNumber != 0)
        for (auto stage : stages)
            state.addParameterListener (ParameterIds::op (operatorNumber, stage), this);
}

void AdsrVisualizer::removeParameterListeners()
{
    if (operatorNumber != 0)
        for (auto stage : stages)
            state.removeParameterListener (ParameterIds::op (operatorNumber, stage), this);
}

void AdsrVisualizer::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

void AdsrVisualizer::handleAsyncUpdate()
{
    repaint();
}

AdsrVisualizer::Metrics AdsrVisualizer::metrics() const
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto unit = width / unitsAcross;
    return { unit, 6.0f * unit, juce::jmax (width - 12.0f * unit, 0.0f), juce::jmax (height - 12.0f * unit, 0.0f) };
}

float AdsrVisualizer::read (Stage stage) const
{
    if (operatorNumber == 0)
        return 0.0f;
    const auto id = ParameterIds::op (operatorNumber, stage);
    // Sustain is a level, so it is read normalised; the other stages are read as plain values.
    return stage == ParameterIds::sustain ? parameters.getNormalised (id) : parameters.getFloat (id);
}

void AdsrVisualizer::writeSeconds (Stage stage, float seconds)
{
    // A zero inner size makes the per-pixel ratio infinite or the level a division by zero.
    // Non-finite results are dropped rather than clamped into the parameter.
    if (operatorNumber != 0 && std::isfinite (seconds))
        parameters.setFloat (ParameterIds::op (operatorNumber, stage), juce::jlimit (0.0f, maxStageSeconds, seconds));
}

void AdsrVisualizer::writeLevel (Stage stage, float level)
{
    if (operatorNumber != 0 && std::isfinite (level))
        parameters.setNormalised (ParameterIds::op (operatorNumber, stage), juce::jlimit (0.0f, 1.0f, level));
}

void AdsrVisualizer::paint (juce::Graphics& g)
{
    if (operatorNumber == 0)
        return;

    const auto a = read (ParameterIds::attack), d = read (ParameterIds::decay);
    const auto s = read (ParameterIds::sustain), r = read (ParameterIds::release);
    const auto m = metrics();

    // During a drag the span stays at its start value, so the handles track the mouse instead of
    // the scale shifting under it. For example, a, d and r of 0.5, 1 and 0.5 give a 2-second span.
    timeSpan = dragging ? timeSpanAtDragStart : juce::jmax (a + d + r, minTimeSpan);
    g.addTransform (juce::AffineTransform::translation (m.inset, m.inset));

    g.setColour (Palette::envelopeSecondLine);
    // Draws one vertical line per whole second; the 2-second example gets lines at the middle and
    // at the right edge.
    for (int k = 1; (float) k <= timeSpan; ++k)
    {
        const auto x = (float) k / timeSpan * m.innerWidth;
        g.drawLine (x, 0.0f, x, m.innerHeight, 1.5f * m.unit);
    }

    // With that span and a 210 inner width, attack ends at 52.5, decay at 157.5 and release at
    // 210.
    attackX = a / timeSpan * m.innerWidth;
    decayX = attackX + d / timeSpan * m.innerWidth;
    sustainY = m.innerHeight - s * m.innerHeight;
    releaseX = decayX + r / timeSpan * m.innerWidth;

    juce::Path curve;
    curve.startNewSubPath (0.0f, m.innerHeight);
    curve.lineTo (attackX, 0.0f);
    curve.lineTo (decayX, sustainY);
    curve.lineTo (releaseX, m.innerHeight);

    auto area = curve;
    area.lineTo (releaseX, m.innerHeight);
    area.lineTo (0.0f, m.innerHeight);
    area.closeSubPath();

    const auto accent = accentColourFor (*this);
    juce::ColourGradient fill (accent.withAlpha ((juce::uint8) 0x57), 0.0f, m.innerHeight / 2.0f,
                               accent.withAlpha ((juce::uint8) 0x00), 0.0f, m.innerHeight, false);
    fill.addColour (0.62, accent.withAlpha ((juce::uint8) 0x2B));
    g.setGradientFill (fill);
    g.fillPath (area);

    g.setColour (accent);
    g.strokePath (curve, juce::PathStrokeType (2.0f * m.unit, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

    const auto diameter = 12.0f * m.unit;
    for (auto centre : { juce::Point<float> (0.0f, m.innerHeight), juce::Point<float> (attackX, 0.0f),
                         juce::Point<float> (decayX, sustainY), juce::Point<float> (releaseX, m.innerHeight) })
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

void AdsrVisualizer::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    timeSpanAtDragStart = timeSpan;
    draggedHandle = -1;

    const auto m = metrics();
    const auto p = e.position - juce::Point<float> (m.inset, m.inset);
    // These are the handles in the same order as paint draws them, taken from its last stored
    // geometry.
    const juce::Point<float> handles[] { { 0.0f, m.innerHeight }, { attackX, 0.0f }, { decayX, sustainY }, { releaseX, m.innerHeight } };

    // The hit radius equals the drawn diameter. Overlapping handles, such as start and peak at
    // zero attack, go to the lower index.
    for (int i = 0; i < 4; ++i)
        if (p.getDistanceFrom (handles[i]) < 12.0f * m.unit)
        {
            draggedHandle = i;
            break;
        }
}

void AdsrVisualizer::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedHandle == -1 || operatorNumber == 0)
        return;

    const auto m = metrics();
    const auto x = e.position.x - m.inset, y = e.position.y - m.inset;
    const auto secondsPerPixel = timeSpanAtDragStart / m.innerWidth;

    switch (draggedHandle)
    {
        case 0:
        // The start handle has no parameter of its own, so it drags the attack like the peak does.
        case 1:
            writeSeconds (ParameterIds::attack, x * secondsPerPixel);
            break;
        case 2:
            // Decay and release are measured from the previous handle's painted x, so each stage's
            // length is the distance past the handle before it.
            writeSeconds (ParameterIds::decay, (x - attackX) * secondsPerPixel);
            // The height above the bottom as a fraction of the inner height; writeLevel clamps
            // points outside the area to 0 to 1.
            writeLevel (ParameterIds::sustain, (m.innerHeight - y) / m.innerHeight);
            break;
        case 3:
            writeSeconds (ParameterIds::release, (x - decayX) * secondsPerPixel);
            break;
        default:
            break;
    }
}

void AdsrVisualizer::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    // Repaints after the drag so the span is derived again from the new times.
    triggerAsyncUpdate();
}
