#pragma once

#include "ui/Palette.h"

// Colours of the generated artwork: the interface's own (ui/Palette.h)
// and the shades that only the artwork paints, for panels, wells and knob
// bodies. Light and shadow are white and black at an alpha.
namespace artwork::palette
{
using Palette::accent;
using Palette::panel;
using Palette::text;

inline const juce::Colour well { 0xff1c2228 };  // recess behind a control
inline const juce::Colour track { 0xff1a2026 }; // unlit part of a knob's travel

// The panel's header band, its sections and the bed under the keyboard.
inline const juce::Colour headerTop { 0xff38434d };
inline const juce::Colour headerBottom { 0xff2f3942 };
inline const juce::Colour sectionTop { 0xff29323a };
inline const juce::Colour sectionBottom { 0xff232a31 };
inline const juce::Colour keyboardBed { 0xff15191d };

// Knob caps (top and bottom of their gradient, rim) and inner faces, by kind;
// the panel's legend shows the carrier and modulation caps.
inline const juce::Colour carrierKnobTop { 0xff4a3e39 };
inline const juce::Colour carrierKnobBottom { 0xff241f1d };
inline const juce::Colour carrierKnobRim { 0xff120f0e };
inline const juce::Colour modKnobTop { 0xff62768a };
inline const juce::Colour modKnobBottom { 0xff34414d };
inline const juce::Colour modKnobRim { 0xff131a20 };
inline const juce::Colour modKnobFaceTop { 0xff425261 };
inline const juce::Colour modKnobFaceBottom { 0xff536577 };
inline const juce::Colour knobTop { 0xff4d5863 };
inline const juce::Colour knobBottom { 0xff252c33 };
inline const juce::Colour knobRim { 0xff14181c };
inline const juce::Colour knobFaceTop { 0xff2f373f };
inline const juce::Colour knobFaceBottom { 0xff3e4852 };

// The slider thumb's cap.
inline const juce::Colour thumbTop { 0xffe8e8e6 };
inline const juce::Colour thumbBottom { 0xffa4a7aa };
inline const juce::Colour thumbRim { 0xff161a1e };

// The tile behind the logos.
inline const juce::Colour logoTileTop { 0xff3c4752 };
inline const juce::Colour logoTileBottom { 0xff1f262d };
} // namespace artwork::palette
