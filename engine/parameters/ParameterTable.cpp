/*
 * Builds the full parameter list once and hands out the same vector after that. For each operator
 * 1 to 6 it adds one entry per field row, skipping the fields that operator lacks. It then adds
 * one modulation entry for each pair where the modulating operator's number is above the modulated
 * one's, then the global rows in ID order. Each row pairs a field or global with a host word and a
 * Value; make turns the row into a Parameter, and build tags it with its group and indices.
 */
#include "engine/parameters/ParameterTable.h"

#include "engine/effects/ChorusTypes.h"
#include "engine/voice/WaveShape.h"

#include <cmath>
#include <optional>
#include <span>
#include <type_traits>

namespace ParameterTable
{
namespace
{
using ParameterIds::Global;
using ValueTexts::Kind;
using namespace ParameterIds; // the operator fields

// What a parameter holds, apart from its names.
struct Value
{
    Range range;
    float defaultValue;
    Kind texts;
    const char* label = "";
    std::span<const char* const> choices {};
};

Value floating (Range range, float defaultValue, Kind texts, const char* label = "")
{
    return { range, defaultValue, texts, label };
}

Value percent (float defaultValue) { return floating ({ 0.0f, 1.0f, 0.01f, 1.0f }, defaultValue, Kind::percent); }
Value time (float defaultValue) { return floating ({ 0.001f, 5.0f, 0.001f, 0.5f }, defaultValue, Kind::time); }

// Item 0 by default.
Value choice (std::span<const char* const> items)
{
    // The range runs from 0 to the last item index in steps of 1, so three items give 0 to 2 and
    // the default is item 0.
    return { { 0.0f, static_cast<float> (items.size()) - 1.0f, 1.0f, 1.0f }, 0.0f, Kind::ratio, "", items };
}

const std::array<const char*, 2> playModeNames { "Poly", "Mono" };

// One field of each operator; its host name is word + " " + the operator's number.
struct OperatorRow
{
    OperatorField field;
    const char* word;
    Value value;
    int operators = numOperators;                 // operators 1 to this one have the field
    std::optional<float> operatorOneDefault {};   // where operator 1's differs
};

struct GlobalRow
{
    Global global;
    const char* name;
    Value value;
};

Parameter make (juce::String id, juce::String name, const Value& value, float defaultValue)
{
    Parameter p;
    p.id = std::move (id);
    p.name = std::move (name);
    p.range = value.range;
    p.defaultValue = defaultValue;
    p.label = value.label;
    p.texts = value.texts;
    for (const auto* item : value.choices)
        p.choices.add (item);
    return p;
}

std::vector<Parameter> build()
{
    // fineSkew comes to about 0.301. glideSkew comes to exactly 0.5: the middle of the travel,
    // 0.5, maps to 0.5^(1/0.5) = 0.25 of the range 0 to 2 s, which is 0.5 s.
    const float fineSkew = std::log (0.5f) / std::log (0.1f);   // symmetric: 10 ct a quarter of the travel from 0
    const float glideSkew = std::log (0.5f) / std::log (0.25f); // 0.5 s at the middle of the travel

    const OperatorRow operatorRows[] {
        { ratio, "Ratio", floating ({ 0.5f, 32.0f, 0.01f, 0.5f }, 1.0f, Kind::ratio) },
        { fine, "Fine", floating ({ -100.0f, 100.0f, 0.1f, fineSkew, true }, 0.0f, Kind::cents) },
        { gain, "Gain", floating ({ -60.0f, 0.0f, 0.1f, 1.0f }, 0.0f, Kind::decibels) },
        { vel, "Vel", percent (1.0f), numOperators - 1 }, // operator 6 does not respond to velocity
        { level, "Level", percent (0.0f), numOperators, 1.0f }, // the initial patch sounds operator 1 alone
        { attack, "Attack", time (0.005f) },
        { decay, "Decay", time (0.3f) },
        { sustain, "Sustain", percent (1.0f) },
        { release, "Release", time (0.01f) },
        { shape, "Shape", choice (waveShapeNames) },
    };

    const Value modulation = percent (0.0f);

    const GlobalRow globalRows[] {
        { Global::mode, "Mode", choice (playModeNames) },
        { Global::glide, "Glide", floating ({ 0.0f, 2.0f, 0.0f, glideSkew }, 0.0f, Kind::time) },
        { Global::drift, "Drift", percent (0.0f) },
        { Global::chorusType, "Chorus Type", choice (quor::chorusTypeNames) },
        { Global::chorusMix, "Chorus Mix", percent (0.0f) },
        { Global::reverbMix, "Rev Wet", percent (0.0f) },
        { Global::reverbSize, "Rev Size", floating ({ 0.1f, 10.0f, 0.01f, 0.5f }, 2.5f, Kind::time, " s") },
        { Global::masterOut, "Master Out", floating ({ -60.0f, 6.0f, 0.1f, 2.0f }, 0.0f, Kind::decibels) },
        { Global::feedback, "Op 6 Feedback", percent (0.0f) },
    };
    // These asserts tie the row counts to ParameterIds, so adding a field or global without a
    // matching row fails to compile.
    static_assert (std::extent_v<decltype (operatorRows)> == operatorSuffixes.size());
    static_assert (std::extent_v<decltype (globalRows)> == static_cast<size_t> (numGlobals));

    std::vector<Parameter> all;
    all.reserve (static_cast<size_t> (numParameters));

    for (int n = 1; n <= numOperators; ++n)
        for (const auto& row : operatorRows)
        {
            // Only Vel limits its operators (to 1 to 5), which leaves operator 6 with one entry
            // fewer than the others.
            if (n > row.operators)
                continue;
            // Only Level sets operatorOneDefault, so Level 1 defaults to 1.0 and every other
            // operator's Level defaults to 0.0.
            const auto defaultValue = n == 1 ? row.operatorOneDefault.value_or (row.value.defaultValue) : row.value.defaultValue;
            // The host name joins the word and the operator number, giving "Ratio 3" for operator
            // 3's ratio.
            auto& p = all.emplace_back (make (ParameterIds::op (n, row.field), juce::String (row.word) + " " + juce::String (n), row.value, defaultValue));
            p.group = Group::operatorField;
            p.op = n;
            p.field = row.field;
        }

    // With j below i, six operators give 15 pairs, named like "Mod 3->1". Every pair shares the
    // same 0 to 1 percent Value with default 0.
    for (int i = 2; i <= numOperators; ++i)
        for (int j = 1; j < i; ++j)
        {
            auto& p = all.emplace_back (make (ParameterIds::mod (i, j), "Mod " + juce::String (i) + "->" + juce::String (j), modulation, modulation.defaultValue));
            p.group = Group::modulation;
            p.source = i;
            p.target = j;
        }

    for (const auto& row : globalRows)
    {
        jassert (&row - globalRows == static_cast<int> (row.global)); // creation order is the order of the IDs
        auto& p = all.emplace_back (make (ParameterIds::global (row.global), row.name, row.value, row.value.defaultValue));
        p.group = Group::global;
        p.global = row.global;
    }

    // The total must match numParameters, the same count the reserve above used.
    jassert (all.size() == static_cast<size_t> (numParameters));
    return all;
}
} // namespace

const std::vector<Parameter>& parameters()
{
    // A function-local static is initialised on the first call only, and C++ makes that
    // initialisation thread-safe. Every later call returns the same vector.
    static const std::vector<Parameter> all = build();
    return all;
}
} // namespace ParameterTable
