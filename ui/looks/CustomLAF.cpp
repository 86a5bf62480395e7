/*
 * Implements the editor's look-and-feel on top of quor::LookAndFeel_Q1. The constructor loads the
 * knob strips and thumb image from embedded data and sets transparent or palette colours. Each
 * draw override checks a component's properties or type before choosing its own drawing or
 * deferring to a JUCE base class. Operator tabs are recognised by their one-digit text, preset
 * buttons and knob kinds by properties, and message-box children get fixed font sizes. The scale
 * field multiplies most font sizes and property-given lengths, and accentColour feeds tracks,
 * highlights and carets.
 */
#include "ui/looks/CustomLAF.h"

#include "resources/BinaryData.h"
#include "ui/controls/MessageBox.h"
#include "ui/controls/TransparentLabel.h"
#include "ui/looks/InterfaceFonts.h"
#include "ui/StylingProperties.h"

namespace
{
juce::Image embeddedImage (const char* data, int size)
{
    // If decoding fails this is an invalid image; drawLinearSlider and drawRotarySlider check
    // isValid before drawing one.
    return juce::ImageCache::getFromMemory (data, size);
}

bool isVerticalStyle (juce::Slider::SliderStyle style)
{
    // Two- and three-value styles count as well, so thumb sizing and track drawing treat them like
    // the plain linear style of the same direction.
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
           || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
}

bool isHorizontalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
           || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

} // namespace

juce::Colour accentColourFor (const juce::Component& component)
{
    // A component whose look-and-feel is some other class gets Palette::accent, not a subclass's
    // accent.
    if (auto* look = dynamic_cast<const CustomLAF*> (&component.getLookAndFeel()))
        return look->accentColour;
    return Palette::accent;
}

bool isOperatorTab (const juce::Button& button)
{
    const auto text = button.getButtonText();
    // Any button whose text is a single digit from 1 to 6 counts, whatever its role; a button
    // labelled "7" or "12" does not.
    return text.length() == 1 && text[0] >= '1' && text[0] <= '6';
}

// horizontalThumbImage begins as the vertical thumb, so both slider directions draw the same
// picture unless one member is replaced.
CustomLAF::CustomLAF()
    : knobImage (embeddedImage (BinaryData::Knob_png, BinaryData::Knob_pngSize)),
      carrierKnobImage (embeddedImage (BinaryData::KnobModCarrier_png, BinaryData::KnobModCarrier_pngSize)),
      modKnobImage (embeddedImage (BinaryData::KnobModMod_png, BinaryData::KnobModMod_pngSize)),
      verticalThumbImage (embeddedImage (BinaryData::SliderThumb_png, BinaryData::SliderThumb_pngSize)),
      horizontalThumbImage (verticalThumbImage)
{
    // Text boxes, text editors and combo boxes get no fill or outline, so the panel shows through
    // behind them.
    for (const auto id : { (int) juce::Slider::textBoxOutlineColourId, (int) juce::Slider::textBoxBackgroundColourId,
                           (int) juce::TextEditor::backgroundColourId, (int) juce::TextEditor::outlineColourId,
                           (int) juce::TextEditor::focusedOutlineColourId, (int) juce::ComboBox::backgroundColourId,
                           (int) juce::ComboBox::outlineColourId })
        setColour (id, juce::Colours::transparentBlack);
    // These colours take textColour and accentColour as they stand when the constructor runs;
    // changing those fields later does not recolour the ids set here.
    for (const auto id : { (int) juce::ComboBox::textColourId, (int) juce::ComboBox::arrowColourId, (int) juce::PopupMenu::textColourId })
        setColour (id, textColour);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::brightText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentColour);
    for (const auto id : { (int) juce::Slider::textBoxTextColourId, (int) juce::Label::textColourId, (int) juce::TextEditor::textColourId })
        setColour (id, textColour);
    setColour (juce::BubbleComponent::backgroundColourId, Palette::panel);
}

juce::Typeface::Ptr CustomLAF::getTypefaceForFont (const juce::Font& font)
{
    return InterfaceFonts::typefaceFor (font);
}

//==============================================================================
void CustomLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                      bool isHighlighted, bool isDown)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();

    // Operator tabs draw no fill at rest. When hovered or pressed they get a tint whose ends are
    // rounded only on tab 1's left and tab 6's right, so the six read as one segmented bar.
    if (isOperatorTab (button))
    {
        if (! (isDown || isHighlighted))
            return;
        const auto text = button.getButtonText();
        const bool first = text == "1", last = text == "6";
        juce::Path tab;
        tab.addRoundedRectangle (0.0f, 0.0f, w, h, h * 0.5f, h * 0.5f, first, last, first, last);
        g.setColour (isDown ? Palette::pressTint : Palette::hoverTint);
        g.fillPath (tab);
        return;
    }

    if (button.getProperties().contains (StylingProperties::presetButton))
    {
        // A transparent preset button at rest draws nothing; hover or press still tints it.
        if (background.getAlpha() == 0 && ! isDown && ! isHighlighted)
            return;
        const auto corner = presetButtonCornerRadius (button);
        // Sides joined to a neighbouring button stay square, so grouped preset buttons meet edge
        // to edge.
        const bool roundLeft = ! button.isConnectedOnLeft(), roundRight = ! button.isConnectedOnRight();
        juce::Path shape;
        shape.addRoundedRectangle (0.0f, 0.0f, w, h, corner, corner, roundLeft, roundRight, roundLeft, roundRight);
        // Press takes precedence over hover, and hover over the given background.
        g.setColour (isDown ? Palette::pressTint : isHighlighted ? Palette::hoverTint : background);
        g.fillPath (shape);
        return;
    }

    // Any other button keeps LookAndFeel_Q1's drawing.
    quor::LookAndFeel_Q1::drawButtonBackground (g, button, background, isHighlighted, isDown);
}

float CustomLAF::presetButtonCornerRadius (const juce::Button& button) const
{
    const auto& properties = button.getProperties();
    // An absolute cornerRadius property wins and is multiplied by scale. Otherwise
    // cornerRadiusRatio follows the button's height. Failing both, the radius is 30 % of the
    // height, so a 30-pixel button gets 9-pixel corners.
    if (properties.contains (StylingProperties::cornerRadius))
        return (float) properties[StylingProperties::cornerRadius] * scale;
    if (properties.contains (StylingProperties::cornerRadiusRatio))
        return (float) button.getHeight() * (float) properties[StylingProperties::cornerRadiusRatio];
    return (float) button.getHeight() * 0.3f;
}

juce::Font CustomLAF::getTextButtonFont (juce::TextButton& button, int)
{
    // Buttons inside a quor::MessageBox keep a fixed 13 whatever the scale or properties.
    if (button.findParentComponentOfClass<quor::MessageBox>() != nullptr)
        return juce::Font (13.0f);

    const auto& properties = button.getProperties();
    const auto factor = properties.contains (StylingProperties::fontScale) ? (float) properties[StylingProperties::fontScale] : 1.0f;
    // At scale 1.5 with fontScale 0.8 the height is 19.8 × 1.5 × 0.8 = 23.76; fontAudio buttons
    // take the icon font at that height.
    const auto height = buttonFontHeight * scale * factor;
    return properties.contains (StylingProperties::fontAudio) ? icons->getFont (height) : juce::Font (height);
}

void CustomLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    const auto text = button.getButtonText();
    const bool tab = isOperatorTab (button);
    // Only operator tabs and fontAudio buttons are drawn here; every other button uses
    // LookAndFeel_V2's text drawing.
    if (! tab && ! button.getProperties().contains (StylingProperties::fontAudio))
    {
        juce::LookAndFeel_V2::drawButtonText (g, button, isHighlighted, isDown);
        return;
    }
    if (text.isEmpty())
        return;

    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (quor::withDisabledAlpha (button.findColour (colourId), button));

    const auto w = button.getWidth(), h = button.getHeight();
    // Tab text is fitted into the width less 18 % and raised by 2 % of the height; a 50 by 30 tab
    // gets a 41-pixel-wide box shifted up 1 pixel.
    if (tab)
        g.drawFittedText (text, 0, -juce::roundToInt (0.02 * h), juce::jmax (w - juce::roundToInt (0.18 * w), 0), h,
                          juce::Justification::centred, 1, 0.0f);
    else
        g.drawFittedText (text, 0, 0, w, h, juce::Justification::centred, 1);
}

//==============================================================================
void CustomLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // Fills with the panel colour without consulting PopupMenu::backgroundColourId.
    g.fillAll (Palette::panel);
}

juce::Font CustomLAF::getPopupMenuFont()
{
    // Unlike getComboBoxFont, which stays at 24, the menu text follows scale.
    return juce::Font (24.0f * scale);
}

void CustomLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    const auto& properties = box.getProperties();
    // The arrow size comes from the arrowSize property times scale, else 35 % of the box height; a
    // 40-pixel-high box gives 14.
    const auto e = properties.contains (StylingProperties::arrowSize) ? (float) properties[StylingProperties::arrowSize] * scale : (float) height * 0.35f;
    // The arrow is centred half a box height in from the right edge, inside the square
    // positionComboBoxText leaves free.
    const auto cx = (float) width - (float) height / 2.0f, cy = (float) height / 2.0f;

    juce::Path arrow;
    // A downward-pointing triangle 1.2 × e wide and 0.7 × e tall, so 16.8 by 9.8 pixels when e is
    // 14.
    arrow.addTriangle (cx - 0.6f * e, cy - 0.3f * e, cx + 0.6f * e, cy - 0.3f * e, cx, cy + 0.4f * e);
    // Disabled boxes draw the arrow at 30 % alpha.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (arrow);
}

juce::Font CustomLAF::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (24.0f);
}

void CustomLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto inset = juce::roundToInt (box.getWidth() * 0.1);
    // The label starts 10 % of the width in and ends where the arrow's square begins; a 200 by 40
    // box gives x 20 and width 140.
    label.setBounds (inset, 0, box.getWidth() - box.getHeight() - inset, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
    // The border is reset and repainted only when it differs, so repeated layouts cause no extra
    // repaint.
    if (label.getBorderSize() != juce::BorderSize<int> (0))
    {
        label.setBorderSize (juce::BorderSize<int> (0));
        label.repaint();
    }
}

juce::Font CustomLAF::getLabelFont (juce::Label& label)
{
    auto font = label.getFont();
    // Message-box labels get a fixed 13.5. TransparentLabel, the kind createSliderTextBox makes,
    // gets 20.25 × scale whatever its own font. Every other label keeps its font's height times
    // scale, so a 16-point label at scale 1.25 draws at 20.
    if (label.findParentComponentOfClass<quor::MessageBox>() != nullptr)
        return font.withHeight (13.5f);
    if (dynamic_cast<TransparentLabel*> (&label) != nullptr)
        return font.withHeight (20.25f * scale);
    return font.withHeight (font.getHeight() * scale);
}

//==============================================================================
int CustomLAF::getSliderThumbRadius (juce::Slider& slider)
{
    // Horizontal styles take 85 % of the height as the thumb's diameter, all others 60 % of the
    // width; the int cast truncates, so a 25-pixel-wide vertical slider gets radius 7.
    if (isHorizontalStyle (slider.getSliderStyle()))
        return (int) ((float) slider.getHeight() * 0.85f * 0.5f);
    return (int) ((float) slider.getWidth() * 0.6f * 0.5f);
}

void CustomLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Two-value styles go to LookAndFeel_V4 unchanged; every other style draws only a filled track
    // and the thumb, with no background track.
    if (style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto radius = (float) getSliderThumbRadius (slider);
    const bool vertical = isVerticalStyle (style);
    // The track starts at the bottom edge for vertical styles and at the left edge otherwise, and
    // runs to the value point at sliderPos.
    const auto start = vertical ? juce::Point<float> ((float) x + (float) width / 2.0f, (float) (y + height))
                                : juce::Point<float> ((float) x, (float) y + (float) height / 2.0f);
    const auto value = vertical ? juce::Point<float> ((float) x + (float) width / 2.0f, sliderPos)
                                : juce::Point<float> (sliderPos, (float) y + (float) height / 2.0f);

    juce::Path track;
    track.startNewSubPath (start);
    track.lineTo (value);
    g.setColour (accentColour);
    // The stroke is 0.32 of the thumb radius; a radius of 10 gives a 3.2-pixel line.
    g.strokePath (track, { radius * 0.5f * 0.64f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    // The thumb fills a square of the thumb's diameter centred on the value point; without a valid
    // image it falls back to an ellipse in thumbColourId.
    const auto thumbArea = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (value);
    const auto& thumb = vertical ? verticalThumbImage : horizontalThumbImage;
    if (thumb.isValid())
    {
        // drawImage composites with the current opacity, which the accent colour set for the track
        // may have left below 1.
        g.setOpacity (1.0f);
        g.drawImage (thumb, thumbArea, juce::RectanglePlacement::centred);
    }
    else
    {
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.fillEllipse (thumbArea);
    }
}

const juce::Image& CustomLAF::knobStripFor (const juce::Slider& slider) const
{
    const auto& properties = slider.getProperties();
    // A knobType of carrierKnob or modulatorKnob picks that strip; a missing or unknown value gets
    // the plain knob.
    if (properties.contains (StylingProperties::knobType))
    {
        const auto type = properties[StylingProperties::knobType].toString();
        if (type == StylingProperties::carrierKnob)
            return carrierKnobImage;
        if (type == StylingProperties::modulatorKnob)
            return modKnobImage;
    }
    return knobImage;
}

int CustomLAF::knobFrameIndex (int frameCount, float position)
{
    // Rounds the 0–1 position onto frames 0 to frameCount − 1; with 64 frames, position 0.5 gives
    // round(31.5) = 32.
    return (int) std::round ((float) (frameCount - 1) * position);
}

juce::Rectangle<int> CustomLAF::knobSquare (int x, int y, int width, int height)
{
    // The largest square that fits, centred; a 60 by 80 area gives a 60-pixel square at y + 10.
    const auto side = juce::jmin (width, height);
    return { x + (width - side) / 2, y + (height - side) / 2, side, side };
}

void CustomLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position, float, float,
                                  juce::Slider& slider)
{
    // Frames are scaled from the strip's size to the slider's square, so high-quality resampling
    // is chosen first.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const auto& strip = knobStripFor (slider);
    // A strip shorter than one square frame draws as an invalid image: nothing.
    if (! strip.isValid() || strip.getHeight() < strip.getWidth())
        return;

    // Frames are taken as square, so the count is height over width; a 100-wide, 6400-high strip
    // holds 64 frames of 100 pixels each.
    const auto frames = strip.getHeight() / strip.getWidth();
    const auto frameHeight = strip.getHeight() / frames;
    const auto frame = knobFrameIndex (frames, position);
    const auto target = knobSquare (x, y, width, height);
    g.drawImage (strip, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                 0, frame * frameHeight, strip.getWidth(), frameHeight);
}

juce::Label* CustomLAF::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the returned label. Its text follows the slider's
    // textBoxTextColourId both shown and while edited, its fills and outlines are transparent, and
    // the caret uses accentColour.
    auto* label = new TransparentLabel();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    const auto text = slider.findColour (juce::Slider::textBoxTextColourId);
    label->setColour (juce::Label::textColourId, text);
    label->setColour (juce::TextEditor::textColourId, text);
    for (const auto id : { (int) juce::Label::backgroundColourId, (int) juce::Label::outlineColourId,
                           (int) juce::TextEditor::backgroundColourId, (int) juce::TextEditor::outlineColourId })
        label->setColour (id, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::highlightColourId, Palette::selection);
    label->setColour (juce::CaretComponent::caretColourId, accentColour);
    return label;
}
