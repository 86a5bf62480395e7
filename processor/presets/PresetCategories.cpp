/*
 * Gives the preset browser its category list and maps each factory preset's list name to a
 * category. The map is built once, on the first lookup, from one group of names per category, and
 * names it does not hold fall back to "FX".
 */
#include "processor/presets/PresetCategories.h"

#include <map>
#include <string>
#include <vector>

namespace PresetCategories
{
// "FX", the fallback of categoryFor, is not among these entries, so a preset that falls back to it
// matches no listed category except "All".
juce::StringArray list()
{
    return { all, "Bass", "Pad", "Lead", "Keys", "Pluck", "Bell", "Percussion", "Other" };
}

juce::String categoryFor (const juce::String& listName)
{
    // Each group lists one category's presets; "Mystery_Bell" names no factory preset.
    static const std::map<std::string, juce::String> table = []
    {
        // The group order only matters for a name listed twice, because of how the map is filled
        // below.
        const struct { const char* category; std::vector<const char*> names; } groups[] {
            { "Bass", { "Aggressive_Bass", "Classic_Bass", "Crushing_Bass", "Distorted_Bass", "FM_Bass", "Gobass",
                        "Instant_Bass", "Laser_Bass", "Pluck_Bass", "Slap_Bass", "Wobble_bass" } },
            { "Pad", { "Calm_Pad", "Distorted_Pad", "Dramatic_Pad", "Ice_Pad", "Aerial_Strings", "Celestial_Garden",
                       "UFO_Hover", "Pad_of_the_Giant", "Ghost_Choir", "A_New_Beginning", "Alien_Wind", "Why" } },
            { "Lead", { "Cute_Lead", "Electric_Lead", "Fun_Lead", "Harsh_Lead", "All_Osc", "Mystery_Lead",
                        "Sim_Lead", "Warm_Lead", "SuperSaw", "Aggression", "Arcade", "Energizer", "Autotuned_Voice",
                        "Ohhh", "Flower_Field", "Sorry", "Traditions", "Surprise", "Brass", "Decapitator",
                        "Evolution", "Futura", "Gappy", "Kingdom", "Fall_In_Love", "Kill_Robot", "Robot_Extinction",
                        "The_Edge", "Machine_Language", "Optimistic_Lead", "Fiesta", "Glidy_Lead", "Dissonance" } },
            { "Keys", { "EP_Classic", "Electric_Piano", "Ethereal_Keys", "Vintage_Keys", "Soft_Keys",
                        "Sunday_Octaves", "Toy_Piano", "Detuned_Toy", "Calming_Keys", "_888_Organ", "Glass_Organ",
                        "Organ", "Sunrise" } },
            { "Pluck", { "CyberPluck", "Industrial_Pluck", "Metallic_Pluck", "Ow_Pluck", "Rich_Pluck", "Retro_Pluck",
                         "Simple_Pluck", "Synthetic_Pluck", "pluck_exe" } },
            { "Bell", { "Ambiant_bell", "Atmospheric_Bell", "Carillon", "Small_Bell", "Zunith_Bell",
                        "Promised_Future", "Tubular_Bell", "Glass_Marimba", "Mystery_Bell", "Additive_Bell",
                        "Crystalline_Bell" } },
            { "Percussion", { "Bright_Perc", "Clap", "Kick", "Tom", "Woodblock", "Techno_Rhythm", "Stomp" } },
            { "Other", { "Organic_Saw", "Organic_White_Noise", "Pew" } },
        };

        std::map<std::string, juce::String> map;
        for (const auto& group : groups)
            for (const auto* name : group.names)
                map.emplace (name, group.category);
        return map;
    }();

    // The std::string key compares bytes, so the lookup is exact and case-sensitive: "Wobble_bass"
    // gives "Bass" while "Wobble_Bass" gives "FX".
    const auto found = table.find (listName.toStdString());
    return found != table.end() ? found->second : juce::String ("FX");
}
} // namespace PresetCategories
