/*
 * Renders knob film strips: one image frameSize wide and frameSize × frameCount tall, each square
 * frame showing the same knob with its pointer and value arc at a later angle. drawKnobStrip picks
 * the sizes and colours for a kind through lookOf. For each frame it moves the origin to that
 * square, clips to it, and hands the angle from angleOfFrame to drawFrame. drawFrame paints in a
 * fixed back-to-front order: shadow, track, lit arc, cap, optional accent rim, rim, bevel,
 * notches, optional face, optional dot, pointer. angleOfFrame is declared in the header, so other
 * code can share the same frame-to-angle mapping.
 */
#include "KnobStrips.h"

#include "ArtworkGeometry.h"
#include "ArtworkPalette.h"

namespace artwork
{
namespace knobStrip
{
float angleOfFrame (int frame)
{
    // The mapping is linear: frame 0 gives startAngle (-150°), frame 62 gives endAngle (+150°),
    // and frame 31 gives 0, straight up. Each step is 300° / 62 ≈ 4.84°, which needs frameCount
    // above 1.
    return startAngle + (endAngle - startAngle) * (float) frame / (float) (frameCount - 1);
}
} // namespace knobStrip

namespace
{
// All lengths are in pixels within one 256-pixel frame, and radii are measured from the frame
// centre at (128, 128).
struct KnobLook
{
    float arcRadius, arcThickness;
    float capRadius;
    juce::Colour capTop, capBottom, capRim;
    float faceRadius; // inner face drawn over the cap; 0 for none
    juce::Colour faceTop, faceBottom;
    int notches;      // grip notches around the cap edge, turning with the pointer
    float pointerInner, pointerOuter, pointerThickness;
    float centreDotRadius; // accent dot in the middle; 0 for none
    juce::Colour accentRim; // ring around the cap; transparent for none
};

KnobLook lookOf (KnobKind kind)
{
    switch (kind)
    {
        case KnobKind::carrier:
            // The braces fill fields by declaration order, so reordering KnobLook silently
            // reassigns these values.
            return { 104.0f, 30.0f, 76.0f,
                     palette::carrierKnobTop, palette::carrierKnobBottom, palette::carrierKnobRim,
                     0.0f, {}, {},
                     0,
                     36.0f, 64.0f, 22.0f,
                     17.0f, palette::accent.withAlpha (0.6f) };
        case KnobKind::modulation:
            return { 105.0f, 28.0f, 76.0f,
                     palette::modKnobTop, palette::modKnobBottom, palette::modKnobRim,
                     52.0f, palette::modKnobFaceTop, palette::modKnobFaceBottom,
                     0,
                     18.0f, 66.0f, 21.0f,
                     0.0f, juce::Colours::transparentBlack };
        case KnobKind::general:
        default:
            // Every look keeps the track inside the frame. Here 113 + 13/2 = 119.5; carrier gives
            // 104 + 15 = 119 and modulation 105 + 14 = 119. The lit arc's glow adds 4 more,
            // reaching 123.5 of the 128 available.
            return { 113.0f, 13.0f, 92.0f,
                     palette::knobTop, palette::knobBottom, palette::knobRim,
                     72.0f, palette::knobFaceTop, palette::knobFaceBottom,
                     48,
                     32.0f, 76.0f, 11.0f,
                     0.0f, juce::Colours::transparentBlack };
    }
}

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    // The angle is in radians, clockwise from twelve o'clock, which is how JUCE's
    // getPointOnCircumference measures it.
    return centre.getPointOnCircumference (radius, angle);
}

juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path p;
    // addCentredArc uses the same angle convention, so arc ends and pointer angles line up.
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return p;
}

void fillVertical (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    // This fills the ellipse inscribed in area, a circle when area comes from circle().
    g.fillEllipse (area);
}

void drawFrame (juce::Graphics& g, const KnobLook& look, float angle)
{
    const auto size = (float) knobStrip::frameSize;
    // The centre is in frame-local coordinates, and the origin shift in drawKnobStrip places it
    // inside each frame.
    const juce::Point<float> centre (size * 0.5f, size * 0.5f);
    auto stroke = [&] (const juce::Path& p, float thickness)
    {
        g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // Soft shadow under the cap, a little below it.
    {
        const auto shadowCentre = centre.translated (0.0f, 5.0f);
        // The shadow reaches 14 pixels past the cap and is centred 5 pixels below it.
        const auto outer = look.capRadius + 14.0f;
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.6f), shadowCentre,
                                     juce::Colours::transparentBlack, shadowCentre.translated (outer, 0.0f), true);
        // This stop holds the shadow near 0.45 out to the cap edge, at 92/106 ≈ 0.87 of the radius
        // for the general knob, so only the 14-pixel band outside the cap fades to transparent.
        shadow.addColour (look.capRadius / outer, juce::Colours::black.withAlpha (0.45f));
        g.setGradientFill (shadow);
        g.fillEllipse (circle (shadowCentre, outer));
    }

    // Travel track and value arc.
    g.setColour (palette::track);
    // The whole track is drawn first so the lit arc can lie on top of it.
    stroke (arc (centre, look.arcRadius, knobStrip::startAngle, knobStrip::endAngle), look.arcThickness);

    // Frame 0 sits at startAngle and gets no lit arc. The small tolerance keeps float rounding
    // from producing a zero-length arc.
    if (angle > knobStrip::startAngle + 1.0e-3f)
    {
        const auto value = arc (centre, look.arcRadius, knobStrip::startAngle, angle);
        g.setColour (palette::accent.withAlpha (0.18f));
        // A glow 8 pixels wider, at alpha 0.18, goes under the solid arc.
        stroke (value, look.arcThickness + 8.0f);
        g.setColour (palette::accent);
        stroke (value, look.arcThickness);
    }

    // Cap: body, rim and a light bevel along its upper edge.
    const auto cap = circle (centre, look.capRadius);
    fillVertical (g, cap, look.capTop, look.capBottom);

    // Only the carrier look sets a visible accent rim, and the other two use transparent black to
    // skip it.
    if (! look.accentRim.isTransparent())
    {
        g.setColour (look.accentRim);
        g.drawEllipse (cap.reduced (4.0f), 5.0f);
    }

    g.setColour (look.capRim);
    g.drawEllipse (cap.reduced (1.0f), 2.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.2f), cap.getY(),
                                                       juce::Colours::transparentWhite, cap.getCentreY()));
    // The bevel's gradient is gone by the cap's centre line, so only the upper half of the edge is
    // lit.
    g.drawEllipse (cap.reduced (3.5f), 1.5f);

    for (int i = 0; i < look.notches; ++i)
    {
        // Notches are spaced evenly round the circle, 7.5° apart for 48, and offset by the pointer
        // angle so they turn with it from frame to frame. With notches at 0 the loop does not run.
        const auto a = angle + juce::MathConstants<float>::twoPi * (float) i / (float) look.notches;
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        // For the general knob each notch runs from radius 79 to 88, in the ring between the face
        // (72) and the cap edge (92).
        g.drawLine ({ polar (centre, look.capRadius - 13.0f, a), polar (centre, look.capRadius - 4.0f, a) }, 2.4f);
    }

    // The face is drawn after the notches so it covers anything inside its radius. Its edge stroke
    // goes from dark at the top to light at the bottom, the reverse of the cap bevel, so it reads
    // as sunken.
    if (look.faceRadius > 0.0f)
    {
        const auto face = circle (centre, look.faceRadius);
        fillVertical (g, face, look.faceTop, look.faceBottom);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.35f), face.getY(),
                                                           juce::Colours::white.withAlpha (0.1f), face.getBottom()));
        g.drawEllipse (face.reduced (0.75f), 1.5f);
    }

    if (look.centreDotRadius > 0.0f)
    {
        // The carrier dot has radius 17, with a halo reaching 22.
        const auto dot = circle (centre, look.centreDotRadius);
        g.setColour (palette::accent.withAlpha (0.25f));
        g.fillEllipse (dot.expanded (5.0f));
        g.setColour (palette::accent);
        g.fillEllipse (dot);
    }

    // Pointer with a faint dark outline so it reads on every body colour.
    const juce::Line<float> pointer (polar (centre, look.pointerInner, angle), polar (centre, look.pointerOuter, angle));
    juce::Path pointerPath;
    pointerPath.startNewSubPath (pointer.getStart());
    pointerPath.lineTo (pointer.getEnd());
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The dark stroke is 4 pixels wider than the light one drawn over it, leaving a 2-pixel
    // outline on each side.
    stroke (pointerPath, look.pointerThickness + 4.0f);
    g.setColour (palette::text);
    stroke (pointerPath, look.pointerThickness);
}
} // namespace

juce::Image drawKnobStrip (KnobKind kind)
{
    const auto look = lookOf (kind);
    // The image is cleared to transparent and measures 256 × (256 × 63) = 256 × 16128.
    juce::Image strip (juce::Image::ARGB, knobStrip::frameSize, knobStrip::frameSize * knobStrip::frameCount, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < knobStrip::frameCount; ++frame)
    {
        // setOrigin moves relative to the current origin, so without this restore each frame's
        // offset would add to the last and the clip would keep shrinking.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ 0, frame * knobStrip::frameSize });
        // The clip keeps a frame's shadow and glow from spilling into the frames above and below.
        g.reduceClipRegion (0, 0, knobStrip::frameSize, knobStrip::frameSize);
        drawFrame (g, look, knobStrip::angleOfFrame (frame));
    }

    return strip;
}
} // namespace artwork
