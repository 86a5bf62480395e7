/*
 * Parses recipe text into PresetRecipe values. parseRecipes walks the lines, cuts '#' comments,
 * opens a new recipe at each preset line and passes each other line, by its first token, to the
 * operator, modulation or global reader. Each reader appends (ID, value) settings to the newest
 * recipe. Values are numbers or choice names looked up in a table built once from the parameter
 * table. Parsing stops at the first bad line, and its error carries the line number.
 */
#include "PresetRecipe.h"

#include "engine/parameters/ParameterIds.h"
#include "engine/parameters/ParameterTable.h"

#include <map>

// True if any setting names the ID, whatever its value.
bool PresetRecipe::sets (const juce::String& id) const
{
    for (const auto& setting : settings)
        if (setting.id == id)
            return true;
    return false;
}

namespace
{
// The choice items by name, as item indices: the waveforms and the play modes
// in lower case ("saw", "mono"), the chorus types as hosts show them ("I+II").
std::map<juce::String, float> makeNamedValues()
{
    // A choice name maps to its item index as a float, so the third item becomes 2.0. emplace
    // keeps the first entry when two lists share a name.
    std::map<juce::String, float> values;
    const auto addItems = [&values] (const juce::StringArray& items, bool inLowerCase) {
        for (int i = 0; i < items.size(); ++i)
            values.emplace (inLowerCase ? items[i].toLowerCase() : items[i], static_cast<float> (i));
    };
    for (const auto& p : ParameterTable::parameters())
    {
        using ParameterTable::Group;
        // Operator 1's shape list stands for every operator's shapes.
        if (p.group == Group::operatorField && p.op == 1 && p.field == ParameterIds::shape)
            addItems (p.choices, true);
        else if (p.group == Group::global && p.global == ParameterIds::Global::mode)
            addItems (p.choices, true);
        else if (p.group == Group::global && p.global == ParameterIds::Global::chorusType)
            addItems (p.choices, false);
    }
    return values;
}

const std::map<juce::String, float> namedValues = makeNamedValues();

// Only the characters are checked, not their order, so "1e-3" and "-.5" pass; getFloatValue then
// reads the number.
bool isNumber (const juce::String& token)
{
    return token.isNotEmpty() && token.containsOnly ("0123456789.-+e");
}

bool readValue (const juce::String& token, float& value)
{
    // Names are looked up first and must match exactly; waveforms and modes are stored in lower
    // case, so "Saw" is not found.
    if (const auto named = namedValues.find (token); named != namedValues.end())
    {
        value = named->second;
        return true;
    }
    if (! isNumber (token))
        return false;
    value = token.getFloatValue();
    return true;
}

// Returns an empty string for an unknown key, which the caller reports as an error. A key spelt as
// the full feedback ID is refused, so feedback can only be written as "feedback".
juce::String globalId (const juce::String& key)
{
    // Operator 6's feedback is written without its operator prefix.
    if (key == "feedback")
        return ParameterIds::feedback;
    for (const auto& id : ParameterIds::globals)
        if (key == id && id != ParameterIds::feedback)
            return id;
    return {};
}

bool isOperatorSuffix (const juce::String& key)
{
    for (const auto* suffix : ParameterIds::operatorSuffixes)
        if (key == suffix)
            return true;
    return false;
}

// Reads "key value key value ..." (and "env A D S R") after the line's first token.
bool readOperatorLine (const juce::StringArray& tokens, int op, PresetRecipe& recipe, juce::String& error)
{
    for (int t = 1; t < tokens.size();)
    {
        const auto key = tokens[t];
        if (key == "env")
        {
            // env needs four tokens after it, at t+1..t+4, so t+4 must be a valid index.
            if (t + 4 >= tokens.size())
            {
                error = "env needs four values";
                return false;
            }
            const ParameterIds::OperatorField stages[] { ParameterIds::attack, ParameterIds::decay,
                                                         ParameterIds::sustain, ParameterIds::release };
            for (int s = 0; s < 4; ++s)
            {
                float value = 0.0f;
                if (! readValue (tokens[t + 1 + s], value))
                {
                    error = "bad env value '" + tokens[t + 1 + s] + "'";
                    return false;
                }
                recipe.settings.push_back ({ ParameterIds::op (op, stages[s]), value });
            }
            t += 5;
            continue;
        }

        float value = 0.0f;
        // A key needs a value after it. Operator 6 takes no vel setting here; the preset line's
        // op6vel flag supplies that entry.
        if (t + 1 >= tokens.size() || ! isOperatorSuffix (key) || (key == "vel" && op == 6)
            || ! readValue (tokens[t + 1], value))
        {
            // When the key is the last token, tokens[t+1] is out of range and StringArray returns
            // an empty string, so the message simply ends after the key.
            error = "bad operator setting '" + key + " " + tokens[t + 1] + "'";
            return false;
        }
        recipe.settings.push_back ({ ParameterIds::op (op, key.toRawUTF8()), value });
        t += 2;
    }
    return true;
}

// Reads "from>to value" pairs. from must be 2..6 and to 1..from-1, so "4>3" is accepted and "3>4"
// and "2>2" are refused; a non-numeric side reads as 0 and fails the range check.
bool readModLine (const juce::StringArray& tokens, PresetRecipe& recipe, juce::String& error)
{
    for (int t = 1; t < tokens.size(); t += 2)
    {
        const auto route = tokens[t];
        const auto from = route.upToFirstOccurrenceOf (">", false, false).getIntValue();
        const auto to = route.fromFirstOccurrenceOf (">", false, false).getIntValue();
        float value = 0.0f;
        if (t + 1 >= tokens.size() || ! route.contains (">") || from < 2 || from > 6 || to < 1 || to >= from || ! readValue (tokens[t + 1], value))
        {
            error = "bad modulation '" + route + " " + tokens[t + 1] + "'";
            return false;
        }
        recipe.settings.push_back ({ ParameterIds::mod (from, to), value });
    }
    return true;
}

bool readGlobalLine (const juce::StringArray& tokens, PresetRecipe& recipe, juce::String& error)
{
    for (int t = 1; t < tokens.size(); t += 2)
    {
        const auto id = globalId (tokens[t]);
        float value = 0.0f;
        if (t + 1 >= tokens.size() || id.isEmpty() || ! readValue (tokens[t + 1], value))
        {
            error = "bad global setting '" + tokens[t] + " " + tokens[t + 1] + "'";
            return false;
        }
        recipe.settings.push_back ({ id, value });
    }
    return true;
}
} // namespace

// Recipes are appended to the given vector. On failure, the recipes read so far stay in it,
// including a partly filled last one. A '#' ends the line wherever it stands, even inside a quoted
// name.
bool parseRecipes (const juce::String& text, std::vector<PresetRecipe>& recipes, juce::String& error)
{
    const auto lines = juce::StringArray::fromLines (text);

    for (int lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
    {
        const auto line = lines[lineIndex].upToFirstOccurrenceOf ("#", false, false).trim();
        if (line.isEmpty())
            continue;

        const auto fail = [&] (const juce::String& message)
        {
            error = "line " + juce::String (lineIndex + 1) + ": " + message;
            return false;
        };

        if (line.startsWith ("preset "))
        {
            PresetRecipe recipe;
            // The name lies between the first two quotes and the flags come after the last quote:
            // preset "Bells" clean op6vel 0.5 gives "Bells" and [clean, op6vel, 0.5].
            recipe.fileName = line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            auto flags = juce::StringArray::fromTokens (line.fromLastOccurrenceOf ("\"", false, false), false);
            flags.removeEmptyStrings();
            if (recipe.fileName.isEmpty() || flags.isEmpty() || (flags[0] != "dirty" && flags[0] != "clean"))
                return fail ("expected: preset \"Name\" dirty|clean [op6vel value]");
            recipe.dirty = flags[0] == "dirty";
            // Besides a single flag, only exactly three flags of the form op6vel <number> are
            // accepted.
            if (flags.size() == 3 && flags[1] == "op6vel" && isNumber (flags[2]))
            {
                recipe.hasOp6Vel = true;
                recipe.op6Vel = flags[2].getFloatValue();
            }
            else if (flags.size() != 1)
                return fail ("unknown preset flags");
            recipes.push_back (recipe);
            continue;
        }

        if (recipes.empty())
            return fail ("setting before the first preset");

        auto tokens = juce::StringArray::fromTokens (line, false);
        tokens.removeEmptyStrings();
        auto& recipe = recipes.back();
        juce::String lineError;
        bool ok = false;
        // The first token must be exactly "op1" to "op6".
        if (tokens[0].length() == 3 && tokens[0].startsWith ("op") && tokens[0].getLastCharacter() >= '1'
            && tokens[0].getLastCharacter() <= '6')
            ok = readOperatorLine (tokens, tokens[0].getTrailingIntValue(), recipe, lineError);
        else if (tokens[0] == "mod")
            ok = readModLine (tokens, recipe, lineError);
        else if (tokens[0] == "global")
            ok = readGlobalLine (tokens, recipe, lineError);
        else
            lineError = "unknown line kind '" + tokens[0] + "'";

        if (! ok)
            return fail (lineError);
    }
    return true;
}
