#pragma once

#include <juce_core/juce_core.h>

#include <array>

// String IDs of the 83 parameters, shared by the processor, the presets and the editor.
namespace ParameterIds
{
inline constexpr int numOperators = 6;
inline constexpr int numParameters = 83;

// Per-operator suffixes in creation order; operator 6 has no "vel".
inline constexpr std::array<const char*, 10> operatorSuffixes {
    "ratio", "fine", "gain", "vel", "level", "attack", "decay", "sustain", "release", "shape"
};

enum OperatorField
{
    ratio, fine, gain, vel, level, attack, decay, sustain, release, shape
};

inline juce::String op (int op, const char* suffix)
{
    return "op_" + juce::String (op) + "_" + suffix;
}

inline juce::String op (int opNumber, OperatorField field)
{
    return op (opNumber, operatorSuffixes[(size_t) field]);
}

// Operator i (2..6) modulating operator j (1..i-1).
inline juce::String mod (int i, int j)
{
    return "mod_" + juce::String (i) + "_" + juce::String (j);
}

inline const juce::String mode { "mode" };
inline const juce::String glide { "glide" };
inline const juce::String drift { "drift" };
inline const juce::String chorusType { "chorus_type" };
inline const juce::String chorusMix { "chorus_mix" };
inline const juce::String reverbMix { "reverb_mix" };
inline const juce::String reverbSize { "reverb_size" };
inline const juce::String masterOut { "master_out" };
inline const juce::String feedback { "op_6_feedback" };
} // namespace ParameterIds
