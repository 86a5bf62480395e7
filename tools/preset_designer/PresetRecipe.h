#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A factory preset described as a recipe: the preset's file name, its dirty flag and
// the parameter values that differ from the defaults.
//
// Recipe text, one preset per block ('#' starts a comment):
//
//   preset "Electric Piano" dirty          (or clean; optionally op6vel <value>)
//       op3 level 1 env 0.001 0.06 0 0.001 (ratio fine gain vel level attack decay
//                                           sustain release shape, env = A D S R)
//       mod 2>1 0.49 4>3 0.54              (operator i modulates operator j)
//       global chorus_type II chorus_mix 0.61 reverb_mix 1 reverb_size 0.6
//
// Shapes are named sine, triangle, saw, square or noise; mode poly or mono;
// chorus_type I, II or I+II; global "feedback" is op_6_feedback.
struct PresetRecipe
{
    struct Setting
    {
        juce::String id;
        float value = 0.0f;
    };

    juce::String fileName;          // without the extension, e.g. "888 Organ"
    bool dirty = true;
    bool hasOp6Vel = false;         // the extra PARAM "op_6_vel" that no parameter reads
    float op6Vel = 0.0f;
    std::vector<Setting> settings;  // in recipe order; a later setting of an ID wins

    bool sets (const juce::String& id) const;
};

// Parses recipe text. On a malformed line returns false with a message naming it.
bool parseRecipes (const juce::String& text, std::vector<PresetRecipe>& recipes, juce::String& error);
