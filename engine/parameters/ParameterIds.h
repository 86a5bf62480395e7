#pragma once

#include "engine/synth/SynthSizes.h"

#include <juce_core/juce_core.h>

#include <array>

// String IDs of the 83 parameters, shared by the processor, the presets and the editor;
// the rest of what describes each parameter is in ParameterTable.h.
namespace ParameterIds
{
using SynthSizes::numOperators;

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

inline constexpr int numModulations = numOperators * (numOperators - 1) / 2;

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

// The parameters that belong to no one operator or pair, in creation order:
// each one's name in the code and its ID.
#define KELVRA_GLOBAL_PARAMETERS(global) \
    global (mode, "mode")                \
    global (glide, "glide")              \
    global (drift, "drift")              \
    global (chorusType, "chorus_type")   \
    global (chorusMix, "chorus_mix")     \
    global (reverbMix, "reverb_mix")     \
    global (reverbSize, "reverb_size")   \
    global (masterOut, "master_out")     \
    global (feedback, "op_6_feedback")

enum class Global
{
#define KELVRA_GLOBAL_PARAMETER_ENUMERATOR(name, id) name,
    KELVRA_GLOBAL_PARAMETERS (KELVRA_GLOBAL_PARAMETER_ENUMERATOR)
#undef KELVRA_GLOBAL_PARAMETER_ENUMERATOR
};

#define KELVRA_GLOBAL_PARAMETER_ID(name, id) inline const juce::String name { id };
KELVRA_GLOBAL_PARAMETERS (KELVRA_GLOBAL_PARAMETER_ID)
#undef KELVRA_GLOBAL_PARAMETER_ID

inline const std::array globals {
#define KELVRA_GLOBAL_PARAMETER_NAME(name, id) name,
    KELVRA_GLOBAL_PARAMETERS (KELVRA_GLOBAL_PARAMETER_NAME)
#undef KELVRA_GLOBAL_PARAMETER_NAME
};
#undef KELVRA_GLOBAL_PARAMETERS

inline constexpr int numGlobals = static_cast<int> (std::tuple_size_v<decltype (globals)>);

inline constexpr int numParameters = numOperators * (int) operatorSuffixes.size() - 1 + numModulations + numGlobals;
static_assert (numParameters == 83);

inline const juce::String& global (Global which) { return globals[static_cast<size_t> (which)]; }
} // namespace ParameterIds
