#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour of the interface, each defined once. Nothing painted is JUCE's
// juce::Colours::transparentBlack; the alphas that the envelope view, the
// keyboard and the About text lay over a look-and-feel's colours at run time
// stay with their drawing.
namespace Palette
{
// The look-and-feels.
inline const juce::Colour accent { 0xFFCF5C36 };        // value track, popup highlight, caret
inline const juce::Colour selection { 0x66CF5C36 };     // text selection: the accent at alpha 0x66
inline const juce::Colour text { 0xFFCECECC };          // every text, the combo arrow
inline const juce::Colour brightText { 0xFFFFFFFF };    // text on the accent, on a highlight or a pressed button; alert texts
inline const juce::Colour panel { 0xFF2D363E };         // bubble, popup menus, update box, the browser's presets and category lines
inline const juce::Colour updateButtonOff { 0xFF3A444E };
inline const juce::Colour updateButtonOn { 0xFF4A5663 };
inline const juce::Colour downloadButton { 0xFFFF8726 }; // the update box's own, until its owner recolours it
inline const juce::Colour hoverTint { 0x14FFFFFF };     // white over a hovered button
inline const juce::Colour pressTint { 0x26FFFFFF };     // white over a pressed button

// The base look-and-feel's scheme.
inline const juce::Colour windowBackground { 0xFF333030 };
inline const juce::Colour base { 0xFF4A4A4A };
inline const juce::Colour warningIcon { 0x66FF2A00 };
inline const juce::Colour infoIcon { 0x6600B0B9 };      // and the question icon

// The editor.
inline const juce::Colour behindPanel { 0xFF000000 };   // the window around and under the panel image
inline const juce::Colour arrowOn = text;               // a routing arrow between sounding operators
inline const juce::Colour arrowOff { 0xFF1B232D };
inline const juce::Colour selectedTabShade { 0x4C000000 };
inline const juce::Colour disabledShade { 0x66000000 }; // over a disabled knob's pixels
inline const juce::Colour logoHoverTint { 0x33FFFFFF };
inline const juce::Colour logoPressTint { 0x22000000 };
inline const juce::Colour envelopeSecondLine { 0x0DFFFFFF };

// The on-screen keyboard.
inline const juce::Colour whiteKeyTop { 0xFFCCCCCC };
inline const juce::Colour whiteKeyBottom { 0xFFF1F1F1 }; // and the scroll buttons' arrows
inline const juce::Colour blackKey { 0xFF23282C };       // and the scroll buttons
inline const juce::Colour blackKeyCapTop { 0xFF272C30 };
inline const juce::Colour blackKeyCapMiddle { 0xFF272C32 };
inline const juce::Colour blackKeyCapBottom { 0xFF363B41 };
inline const juce::Colour keyOutline { 0xFF181C20 };     // and the lines between the keys

// The category browser.
inline const juce::Colour browserBox { 0xFF1E252B };        // its background and outline, the grid's lines
inline const juce::Colour browserColumn { 0xFF252D33 };     // the category column and its buttons
inline const juce::Colour categoryText { 0xFF8A9199 };
inline const juce::Colour browserButtonTint { 0x1AFFFFFF }; // white over a hovered or pressed button
} // namespace Palette
