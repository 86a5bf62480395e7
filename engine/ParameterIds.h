#pragma once

#include <juce_core/juce_core.h>

#include <array>

// String IDs of the 83 parameters, shared by the processor, the presets and the editor.
namespace ParameterIds
{
inline constexpr int numOperators = 6;
inline constexpr int numParameters = 83;

// The per-operator fields in creation order, each named by its suffix;
// operator 6 has no "vel".
#define KELVRA_OPERATOR_FIELDS(field) \
    field (ratio) field (fine) field (gain) field (vel) field (level) field (attack) field (decay) field (sustain) field (release) field (shape)

enum OperatorField
{
#define KELVRA_OPERATOR_FIELD_ENUMERATOR(name) name,
    KELVRA_OPERATOR_FIELDS (KELVRA_OPERATOR_FIELD_ENUMERATOR)
#undef KELVRA_OPERATOR_FIELD_ENUMERATOR
};

inline constexpr std::array operatorSuffixes {
#define KELVRA_OPERATOR_FIELD_SUFFIX(name) #name,
    KELVRA_OPERATOR_FIELDS (KELVRA_OPERATOR_FIELD_SUFFIX)
#undef KELVRA_OPERATOR_FIELD_SUFFIX
};
#undef KELVRA_OPERATOR_FIELDS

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

// The parameters that belong to no one operator or pair, in creation order.
inline const std::array<juce::String, 9> globals { mode, glide, drift, chorusType, chorusMix, reverbMix, reverbSize, masterOut, feedback };
} // namespace ParameterIds
