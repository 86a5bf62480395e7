/*
 * Sets up the base scheme's colours and overrides how buttons, bubbles, alert windows, popup-menu
 * backgrounds and combo boxes are drawn. The constructor sets colours in a chain, so each derived
 * one reads an earlier one back. createAlertWindow lets the version-2 look build the window, then
 * enlarges it and recolours and moves its text buttons; drawAlertBox later paints the background,
 * icon and text into that enlarged window. The drawing routines mostly look colours up through the
 * component, so a colour set on the component itself takes precedence over the scheme.
 */
#include "ui/looks/LookAndFeel_Q1.h"

#include "ui/Palette.h"
#include "ui/controls/BoxShape.h"
#include "ui/StylingProperties.h"

namespace quor
{
LookAndFeel_Q1::LookAndFeel_Q1()
{
    setColour (juce::ResizableWindow::backgroundColourId, Palette::windowBackground);
    setColour (baseColourId, Palette::base);
    setColour (juce::AlertWindow::textColourId, Palette::brightText);
    // findColour reads back the base colour set just above, so the order matters: the button
    // colour is the base 5% brighter, and the on colour is another 5% brighter than that.
    setColour (juce::TextButton::buttonColourId, findColour (baseColourId).brighter (0.05f));
    setColour (juce::TextButton::buttonOnColourId, findColour (juce::TextButton::buttonColourId).brighter (0.05f));
    // With a transparent outline, the outlines drawn by drawButtonBackground, drawComboBox and
    // drawPopupMenuBackground stay invisible unless a component or derived look sets its own.
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
}

void LookAndFeel_Q1::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                           bool isHighlighted, bool isDown)
{
    // Corners are a sixth of the height: a 24 px button gets 4 px corners.
    const auto cornerSize = (float) button.getHeight() / 6.0f;
    // The half-pixel inset centres the 1 px outline on pixel rows; jmax keeps the size at zero
    // rather than negative for a button with no width or height.
    const juce::Rectangle<float> bounds (0.5f, 0.5f, (float) juce::jmax (button.getWidth() - 1, 0),
                                         (float) juce::jmax (button.getHeight() - 1, 0));

    // A disabled button's colour is halved in alpha first, and then pressed or hover shading is
    // applied on top of it.
    auto colour = withDisabledAlpha (backgroundColour, button);

    // Pressed takes precedence over hover; contrasting shifts the colour toward black or white by
    // the given amount.
    if (isDown)
        colour = colour.contrasting (0.2f);
    else if (isHighlighted)
        colour = colour.contrasting (0.05f);

    g.setColour (colour);
    const auto outline = button.findColour (juce::ComboBox::outlineColourId);

    if (button.isConnectedOnLeft() || button.isConnectedOnRight() || button.isConnectedOnTop() || button.isConnectedOnBottom())
    {
        const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
        const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
        juce::Path path;
        // A corner is rounded only when neither of its two sides is connected: top-left needs both
        // left and top free.
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize, cornerSize,
                                  ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
        g.fillPath (path);
        g.setColour (outline);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (outline);
        g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
    }
}

void LookAndFeel_Q1::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&,
                                 const juce::Rectangle<float>& body)
{
    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    // Only the body is filled, with corners 1/30 of its height; the tip point is ignored, so no
    // pointer is drawn.
    g.fillRoundedRectangle (body, body.getHeight() / 30.0f);
}

juce::AlertWindow* LookAndFeel_Q1::createAlertWindow (const juce::String& title, const juce::String& message,
                                                      const juce::String& button1, const juce::String& button2,
                                                      const juce::String& button3, juce::MessageBoxIconType iconType,
                                                      int numButtons, juce::Component* associatedComponent)
{
    // After the version-2 look builds the window, expanded grows it by alertGrowth on every side:
    // a 300 by 150 window at (100, 100) becomes 350 by 200 at (75, 75).
    auto* window = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                            numButtons, associatedComponent);
    window->setBounds (window->getBounds().expanded (alertGrowth));
    colourAlertButtons (*window);
    return window;
}

void LookAndFeel_Q1::colourAlertButtons (juce::AlertWindow& window) const
{
    // index counts only the text buttons, in child order; the first three take alertButton1 to
    // alertButton3 colours.
    int index = 0;
    for (auto* child : window.getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);
        if (button == nullptr)
            continue;

        if (index < 3)
        {
            // The ids are consecutive, so index 0 gives alertButton1ColourId and index 2 gives
            // alertButton3ColourId.
            const auto id = alertButton1ColourId + index;
            auto& fallback = juce::LookAndFeel::getDefaultLookAndFeel();
            // This look's colour is used first, then the application's default look-and-feel's; if
            // neither sets the id, the button keeps its own colour.
            if (isColourSpecified (id))
                button->setColour (juce::TextButton::buttonColourId, findColour (id));
            else if (fallback.isColourSpecified (id))
                button->setColour (juce::TextButton::buttonColourId, fallback.findColour (id));
        }
        // Every text button is moved, including any past the third, to follow the window's growth.
        button->setTopLeftPosition (button->getPosition() + alertButtonShift);
        ++index;
    }
}

juce::Colour withDisabledAlpha (juce::Colour colour, const juce::Component& component)
{
    if (component.isEnabled())
        return colour;
    // Half the alpha, rounded: 200 becomes 100 and 255 becomes 128.
    return colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * 0.5f)));
}

namespace
{
// The alert's icon: a rounded triangle or a circle with its character cut out.
void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<int> area)
{
    juce::Path icon;
    juce::Colour colour;
    juce::juce_wchar character;
    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        colour = Palette::warningIcon;
        character = '!';
        icon.addTriangle ((float) area.getX() + (float) area.getWidth() * 0.5f, (float) area.getY(),
                          (float) area.getRight(), (float) area.getBottom(), (float) area.getX(), (float) area.getBottom());
        // The triangle's corners are rounded with a 5 px radius.
        icon = icon.createPathWithRoundedCorners (5.0f);
    }
    else
    {
        colour = Palette::infoIcon;
        // Every type other than warning and info, such as a question, gets '?'.
        character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        icon.addEllipse (area.toFloat());
    }

    juce::GlyphArrangement glyph;
    // The character is bold at 90% of the icon's height, fitted and centred in the same area on
    // one line.
    glyph.addFittedText (juce::Font ((float) area.getHeight() * 0.9f, juce::Font::bold), juce::String::charToString (character),
                         (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                         juce::Justification::centred, 1);
    glyph.createPath (icon);
    // With even-odd filling, the glyph overlapping the shape is cut out, so the character shows
    // the background through the icon.
    icon.setUsingNonZeroWinding (false);
    g.setColour (colour);
    g.fillPath (icon);
}
} // namespace

void LookAndFeel_Q1::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                   juce::TextLayout& textLayout)
{
    const auto w = (float) alert.getWidth(), h = (float) alert.getHeight();
    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    // The gradient fill is built from the window background colour and the full window height,
    // then fills a rounded outline of the whole window.
    g.setGradientFill (topLitGradient (background, h));
    g.fillPath (roundedBoxOutline (w, h, 2.0f));

    // The icon is at most 130 px, or the window height plus 20: a 90 px high window gets a 110 px
    // icon; with extra components or three buttons it is also held to the text area's height plus
    // 50.
    auto iconSize = juce::jmin (130, alert.getHeight() + 20);
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    int textLeft = 0;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // The icon starts a tenth of its size above and left of the window, so a 130 px icon sits
        // at (-13, -13) and its top-left part is clipped.
        drawAlertIcon (g, alert.getAlertType(), { iconSize / -10, iconSize / -10, iconSize, iconSize });
        textLeft = 80;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The layout's first line is taken as the title and is recoloured only when this look sets a
    // title colour.
    if (isColourSpecified (alertTitleColourId) && textLayout.getNumLines() > 0)
        for (auto* run : textLayout.getLine (0).runs)
            run->colour = findColour (alertTitleColourId);

    // Text starts 30 px down and, with an icon, 80 px in; its height leaves room for the button
    // row plus 20 px.
    textLayout.draw (g, juce::Rectangle<int> (textLeft, 30, alert.getWidth(), alert.getHeight() - getAlertWindowButtonHeight() - 20)
                            .toFloat());
}

void LookAndFeel_Q1::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::ComboBox::backgroundColourId));
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

void LookAndFeel_Q1::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The box is drawn square when its styling property asks for it or when it sits inside a
    // ChoicePropertyComponent; otherwise it gets 3 px corners.
    const bool square = (bool) box.getProperties()[StylingProperties::squareCombo]
                        || box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr;
    const auto cornerSize = square ? 0.0f : 3.0f;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), cornerSize, 1.0f);

    // Integer division comes before the cast, so a 25 px high box gives a centre of 12.
    const auto cy = (float) (height / 2);
    juce::Path arrow;
    // The chevron is 14 px wide and ends 13 px from the right edge: in a 100 px box it runs from x
    // 73 down to 80 and back up to 87.
    arrow.startNewSubPath ((float) width - 27.0f, cy - 2.0f);
    arrow.lineTo ((float) width - 20.0f, cy + 3.0f);
    arrow.lineTo ((float) width - 13.0f, cy - 2.0f);
    // The arrow is nearly opaque when enabled and faint when disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}
} // namespace quor
