/*
 * Exercises the preset manager through the processor owned by the fixture. The tests cover the
 * factory list order, the preset categories, stepping with a category filter, the dirty flag,
 * loading, saving and restoring a state. The manager mirrors its current name and dirty flag into
 * the value tree's "presetName" and "isDirty" properties, and each test checks both sides. The
 * fixture's presetChanges and dirtyChanges count the notifications; tests call resetCounts just
 * before the step they measure, so only that step is counted.
 */
#include "PresetTestSupport.h"

namespace
{
using PresetManagerTest = PresetFixture;

// The order puts an underscore after every letter: "A_New_Beginning" follows "Autotuned_Voice",
// "Sim_Lead" follows "Simple_Pluck", and "_888_Organ" comes last. Lower-case names such as
// "pluck_exe" sort among the capitalised ones.
const juce::StringArray factoryOrder {
    "Additive_Bell", "Aerial_Strings", "Aggression", "Aggressive_Bass", "Alien_Wind", "All_Osc", "Ambiant_bell",
    "Arcade", "Atmospheric_Bell", "Autotuned_Voice", "A_New_Beginning", "Brass", "Bright_Perc", "Calming_Keys",
    "Calm_Pad", "Carillon", "Celestial_Garden", "Clap", "Classic_Bass", "Crushing_Bass", "Crystalline_Bell",
    "Cute_Lead", "CyberPluck", "Decapitator", "Destroyed_Bass", "Detuned_Toy", "Dire_Depths", "Dissonance",
    "Distorted_Bass", "Distorted_Pad", "Dramatic_Pad", "Electric_Lead", "Electric_Piano", "Energizer", "EP_Classic",
    "Ethereal_Keys", "Evolution", "Fall_In_Love", "Fiesta", "Flower_Field", "FM_Bass", "Fun_Lead", "Futura", "Gappy",
    "Ghost_Choir", "Glass_Marimba", "Glass_Organ", "Glidy_Lead", "Gobass", "Harsh_Lead", "Ice_Pad",
    "Industrial_Pluck", "Initial_Preset", "Instant_Bass", "Kick", "Kill_Robot", "Kingdom", "Laser_Bass",
    "Machine_Language", "Metallic_Pluck", "Mistery_Bell", "Mystery_Lead", "Ohhh", "Optimistic_Lead", "Organ",
    "Organic_Saw", "Organic_White_Noise", "Ow_Pluck", "Pad_of_the_Giant", "Pew", "Pluck_Bass", "pluck_exe",
    "Promised_Future", "Retro_Pluck", "Rich_Pluck", "Robot_Extinction", "Simple_Pluck", "Sim_Lead", "Slap_Bass",
    "Small_Bell", "Soft_Keys", "Sorry", "Stomp", "Sunday_Octaves", "Sunrise", "SuperSaw", "Surprise",
    "Synthetic_Pluck", "Techno_Rhythm", "The_Edge", "Tom", "Toy_Piano", "Traditions", "Tubular_Bell", "UFO_Hover",
    "Vintage_Keys", "Warm_Lead", "Why", "Wobble_bass", "Woodblock", "Zunith_Bell", "_888_Organ"
};

TEST_F (PresetManagerTest, NewProcessorStartsOnTheInitialPreset)
{
    EXPECT_EQ (manager().getCurrentPreset(), "Initial_Preset");
    EXPECT_FALSE (manager().isDirty());
    // The tree must hold the same name and flag as the manager, so that a saved state carries
    // them.
    EXPECT_EQ (processor.valueTreeState.state.getProperty ("presetName").toString(), "Initial_Preset");
    EXPECT_FALSE (static_cast<bool> (processor.valueTreeState.state.getProperty ("isDirty")));
    EXPECT_EQ (manager().getFileExtension(), ".kvprst");
    EXPECT_EQ (manager().getResourceSuffix(), "_kvprst");
    EXPECT_EQ (manager().getDefaultPresetName(), "Initial_Preset");
    EXPECT_EQ (manager().getCategories(),
               juce::StringArray ({ "All", "Bass", "Pad", "Lead", "Keys", "Pluck", "Bell", "Percussion", "Other" }));
}

TEST_F (PresetManagerTest, FactoryListIsSortedIgnoringCase)
{
    const auto presets = manager().getAllPresets();
    EXPECT_EQ (presets, factoryOrder);
    // ASSERT before indexing, so a short list stops the test instead of reading past its end.
    ASSERT_EQ (presets.size(), 102);
    EXPECT_EQ (presets[0], "Additive_Bell");
    EXPECT_EQ (presets[1], "Aerial_Strings");
    EXPECT_EQ (presets[100], "Zunith_Bell");
    EXPECT_EQ (presets[101], "_888_Organ");
}

TEST (PresetCategories, CategoryForPreset)
{
    // Names match exactly. A case change ("wobble_bass") or a space for the underscore ("Ethereal
    // Keys") gives "FX", as does an empty or unknown name. "Mistery_Bell" is "FX" even though
    // "Mystery_Bell" is "Bell", and "Initial_Preset" is "FX" too.
    const struct { const char* name; const char* category; } cases[] {
        { "Mistery_Bell", "FX" }, { "Mystery_Bell", "Bell" }, { "Initial_Preset", "FX" },
        { "Destroyed_Bass", "FX" }, { "Dire_Depths", "FX" }, { "", "FX" },
        { "Wobble_bass", "Bass" }, { "wobble_bass", "FX" }, { "Ambiant_bell", "Bell" },
        { "Ethereal Keys", "FX" }, { "Ethereal_Keys", "Keys" }, { "_888_Organ", "Keys" },
        { "pluck_exe", "Pluck" }, { "Stomp", "Percussion" }, { "Pew", "Other" }, { "Why", "Pad" },
        { "Dissonance", "Lead" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KelvraAudioProcessor::categoryForPreset (c.name), c.category) << c.name;
}

TEST_F (PresetManagerTest, PresetsPerCategory)
{
    // The nine named counts add up to 101, one short of the 102 factory presets. "Initial_Preset"
    // is the one left out: categoryForPreset calls it "FX", yet it is not in the FX list checked
    // below. "All", the empty string and lower-case "bass" each return nothing, so "All" is no
    // wildcard here and matching is case-sensitive.
    const struct { const char* category; int count; } cases[] {
        { "Lead", 33 }, { "Keys", 13 }, { "Pad", 12 }, { "Bass", 11 }, { "Bell", 10 }, { "Pluck", 9 },
        { "Percussion", 7 }, { "Other", 3 }, { "FX", 3 }, { "All", 0 }, { "", 0 }, { "bass", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (manager().getPresetsInCategory (c.category).size(), c.count) << c.category;

    EXPECT_EQ (manager().getPresetsInCategory ("FX"), juce::StringArray ({ "Destroyed_Bass", "Dire_Depths", "Mistery_Bell" }));
    EXPECT_FALSE (manager().getPresetsInCategory ("Bell").contains ("Mistery_Bell"));
    EXPECT_EQ (manager().getPresetsInCategory ("Other"), juce::StringArray ({ "Organic_Saw", "Organic_White_Noise", "Pew" }));
}

TEST_F (PresetManagerTest, CategoryFilter)
{
    EXPECT_EQ (manager().getCategoryFilter(), "");
    manager().setCategoryFilter ("Bell");
    EXPECT_EQ (manager().getCategoryFilter(), "Bell");
    // "All" is stored as the empty filter, the same value a new manager starts with.
    manager().setCategoryFilter ("All");
    EXPECT_EQ (manager().getCategoryFilter(), "");
}

TEST_F (PresetManagerTest, NextAndPrevious)
{
    const auto myBass = folder.getChildFile ("My Bass.kvprst");
    // Each row gives the filter, the start preset, the direction, the preset expected and the
    // filter expected afterwards. With no filter the steps wrap around the full list. With a
    // filter they stay inside its category; past either end they move into the neighbouring
    // navigation category, in the order Bass, Pad, Lead, Keys, Pluck, Bell, Percussion, Other,
    // with Other wrapping back to Bass, and the filter follows. From a preset outside the list,
    // next goes to the first entry, e.g. "My Bass" to "Additive_Bell". Previous from outside lands
    // on the second-to-last entry, "Zunith_Bell", or on the last preset of the preceding category,
    // e.g. "Sorry" under Bass to "Pew".
    const struct { const char* filter; const char* start; bool next; const char* expected; const char* filterAfter; } cases[] {
        { "", "_888_Organ", true, "Additive_Bell", "" },
        { "", "Additive_Bell", false, "_888_Organ", "" },
        { "", "My Bass", true, "Additive_Bell", "" },
        { "", "My Bass", false, "Zunith_Bell", "" },
        { "", "Initial_Preset", true, "Instant_Bass", "" },
        { "", "Dire_Depths", false, "Detuned_Toy", "" },
        { "Bass", "Slap_Bass", true, "Wobble_bass", "Bass" },
        { "Bass", "Wobble_bass", true, "Aerial_Strings", "Pad" },
        { "Bass", "Aggressive_Bass", false, "Pew", "Other" },
        { "Bass", "Classic_Bass", false, "Aggressive_Bass", "Bass" },
        { "Bass", "Sorry", true, "Aggressive_Bass", "Bass" },
        { "Bass", "Sorry", false, "Pew", "Other" },
        { "Other", "Pew", true, "Aggressive_Bass", "Bass" },
        { "Percussion", "Stomp", true, "Techno_Rhythm", "Percussion" },
        { "Percussion", "Woodblock", true, "Organic_Saw", "Other" },
        { "Pad", "Aerial_Strings", false, "Wobble_bass", "Bass" },
        { "FX", "Mistery_Bell", true, "Aggressive_Bass", "Bass" },
        { "FX", "Mistery_Bell", false, "Dire_Depths", "FX" },
        // A filter that is no navigation category starts the backward search two before the end.
        { "FX", "Destroyed_Bass", false, "Woodblock", "Percussion" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.filter) + " from " + c.start + (c.next ? " next" : " previous"));
        // "My Bass" is a user file and not a factory name, so it is saved and loaded from disk to
        // make it current.
        if (juce::String (c.start) == "My Bass")
        {
            manager().savePreset (myBass);
            manager().loadPresetFromFile (myBass);
        }
        else
        {
            manager().loadPreset (c.start);
        }
        ASSERT_EQ (manager().getCurrentPreset(), c.start);

        // The filter is set after the load and the counts reset after it, so every count and
        // filter check measures only the single step.
        manager().setCategoryFilter (c.filter);
        resetCounts();
        if (c.next)
            manager().loadNextPreset();
        else
            manager().loadPreviousPreset();

        EXPECT_EQ (manager().getCurrentPreset(), c.expected);
        EXPECT_EQ (manager().getCategoryFilter(), c.filterAfter);
        EXPECT_FALSE (manager().isDirty());
        // Each step, even one that crosses categories, sends exactly one preset change and leaves
        // the preset clean.
        EXPECT_EQ (presetChanges, 1);
    }
}

TEST_F (PresetManagerTest, StepsWithAnEmptyCategoryFunctionIgnoreTheFilter)
{
    // With only "All" and no category function, the filter is ignored. Next from "Slap_Bass" takes
    // the neighbouring name in the full list, "Small_Bell", and no category has presets.
    processor.presetManager.setCategories ({ "All" }, nullptr);
    manager().setCategoryFilter ("Bass");
    manager().loadPreset ("Slap_Bass");
    manager().loadNextPreset();
    EXPECT_EQ (manager().getCurrentPreset(), "Small_Bell");
    EXPECT_EQ (manager().getPresetsInCategory ("Bass").size(), 0);
}

TEST_F (PresetManagerTest, EditsMarkThePresetDirtyOnce)
{
    setParameter ("op_1_ratio", 2.0f);
    stateText(); // the parameter state writes the value into the tree
    EXPECT_TRUE (manager().isDirty());
    EXPECT_TRUE (static_cast<bool> (processor.valueTreeState.state.getProperty ("isDirty")));
    // The first edit flips the flag once; the later edits below find it already set and send
    // nothing.
    EXPECT_EQ (dirtyChanges, 1);

    setParameter ("op_1_ratio", 3.0f);
    setParameter ("mod_2_1", 0.5f);
    stateText();
    EXPECT_EQ (dirtyChanges, 1);
    EXPECT_EQ (presetChanges, 0);
}

TEST_F (PresetManagerTest, NameAndFlagPropertiesDoNotMarkDirty)
{
    // Writing the name property straight into the tree is not an edit and must not set the flag.
    processor.valueTreeState.state.setProperty ("presetName", "Somewhere", nullptr);
    EXPECT_FALSE (manager().isDirty());
    manager().setDirty (true);
    manager().setDirty (true);
    // setDirty notifies only when the value changes: true twice gives one notification, then false
    // gives the second.
    EXPECT_EQ (dirtyChanges, 1);
    manager().setDirty (false);
    EXPECT_EQ (dirtyChanges, 2);
    EXPECT_FALSE (static_cast<bool> (processor.valueTreeState.state.getProperty ("isDirty")));
}

TEST_F (PresetManagerTest, LoadingEtherealKeys)
{
    // The test runs twice, starting clean and starting dirty.
    for (const auto dirtyBefore : { false, true })
    {
        manager().setDirty (dirtyBefore);
        resetCounts();
        processor.stateReplaced = false;

        manager().loadPreset ("Ethereal_Keys");

        EXPECT_EQ (manager().getCurrentPreset(), "Ethereal_Keys");
        EXPECT_EQ (processor.valueTreeState.state.getProperty ("presetName").toString(), "Ethereal_Keys");
        EXPECT_FALSE (manager().isDirty());
        EXPECT_FALSE (static_cast<bool> (processor.valueTreeState.state.getProperty ("isDirty")));
        EXPECT_EQ (presetChanges, 1);
        // Changes are only sent on a flip, so two changes from clean to clean mean the load passes
        // through dirty while the values change, then clears the flag. Starting dirty leaves only
        // the final clear.
        EXPECT_EQ (dirtyChanges, dirtyBefore ? 1 : 2) << "dirty before: " << dirtyBefore;
        EXPECT_TRUE (processor.stateReplaced.load());
    }
}

TEST_F (PresetManagerTest, LoadingTakesTheFactoryValues)
{
    manager().loadPreset ("Electric_Piano");
    EXPECT_EQ (parameterValue ("op_4_ratio"), 14.0f);
    EXPECT_FLOAT_EQ (parameterValue ("mod_2_1"), 0.49f);
    EXPECT_EQ (parameterValue ("chorus_type"), 1.0f);
    EXPECT_EQ (manager().getCurrentPreset(), "Electric_Piano");

    // Loading the initial preset brings back every default.
    manager().loadPreset ("Initial_Preset");
    // A new processor gives the defaults; every one of its parameters is compared with the live
    // one.
    KelvraAudioProcessor fresh;
    for (auto* parameter : fresh.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        EXPECT_EQ (parameterValue (id), fresh.valueTreeState.getRawParameterValue (id)->load()) << id;
    }
}

TEST_F (PresetManagerTest, UnknownNamesLoadNothing)
{
    const auto before = stateText();
    // These names differ from a factory name by a space, case or the resource suffix, or are empty
    // or unknown. None of them loads, changes the tree or notifies.
    for (const auto* name : { "Ethereal Keys", "", "ethereal_keys", "Ethereal_Keys_kvprst", "Knob" })
        manager().loadPreset (name);
    EXPECT_EQ (stateText(), before);
    EXPECT_EQ (presetChanges + dirtyChanges, 0);
    EXPECT_FALSE (processor.stateReplaced.load());
}

TEST_F (PresetManagerTest, SaveAndLoadBack)
{
    setParameter ("op_4_ratio", 14.0f);
    stateText();
    ASSERT_TRUE (manager().isDirty());
    resetCounts();

    const auto file = folder.getChildFile ("My Bass.kvprst");
    // The name comes from the file name without its extension. The save sends one preset change
    // and one dirty change, dirty to clean.
    manager().savePreset (file);

    EXPECT_EQ (manager().getCurrentPreset(), "My Bass");
    EXPECT_FALSE (manager().isDirty());
    EXPECT_EQ (presetChanges, 1);
    EXPECT_EQ (dirtyChanges, 1);
    const auto saved = juce::parseXML (file);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("presetName"), "My Bass");
    // The tree is written before the flag is cleared, so the file holds the dirty flag as "1".
    EXPECT_EQ (saved->getStringAttribute ("isDirty"), "1"); // as it was when written

    manager().loadPreset ("Kick");
    // Kick's ratio differs from 14, so the reload below shows that the file's value came back.
    EXPECT_EQ (parameterValue ("op_4_ratio"), 1.0f);

    resetCounts();
    manager().loadPresetFromFile (file);
    EXPECT_EQ (manager().getCurrentPreset(), "My Bass");
    EXPECT_FALSE (manager().isDirty());
    EXPECT_EQ (parameterValue ("op_4_ratio"), 14.0f);
    EXPECT_EQ (presetChanges, 1);
    // Loading from a file makes it current but does not add it to the factory list.
    EXPECT_FALSE (manager().getAllPresets().contains ("My Bass"));
}

TEST_F (PresetManagerTest, NameFromThePath)
{
    // Only a trailing ".kvprst" is dropped. A dot inside the name or in a folder name stays, a
    // path without the extension keeps its full name, and a file named just ".kvprst" keeps that
    // as its name.
    const struct { const char* relativePath; const char* name; } cases[] {
        { "My Bass.kvprst", "My Bass" },
        { "pluck.exe.kvprst", "pluck.exe" },
        { "My.Presets/Lead", "Lead" },
        { ".kvprst", ".kvprst" },
        { "Plain", "Plain" },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.relativePath);
        // The nested case needs its folder to exist before the save.
        file.getParentDirectory().createDirectory();
        manager().savePreset (file);
        EXPECT_EQ (manager().getCurrentPreset(), c.name) << c.relativePath;
        EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("presetName"), c.name);
    }
}

TEST_F (PresetManagerTest, FailedSaveKeepsTheCurrentPreset)
{
    manager().setDirty (true);
    resetCounts();
    // The folder does not exist, so the write fails and savePreset returns false.
    EXPECT_FALSE (manager().savePreset (folder.getChildFile ("missing folder").getChildFile ("Lost.kvprst")));

    // The live tree keeps its name too, so a state saved afterwards does not carry "Lost".
    EXPECT_EQ (processor.valueTreeState.state.getProperty ("presetName").toString(), "Initial_Preset");
    EXPECT_EQ (manager().getCurrentPreset(), "Initial_Preset");
    // The name and the flag stay as they were, and nothing is notified.
    EXPECT_TRUE (manager().isDirty());
    EXPECT_EQ (presetChanges + dirtyChanges, 0);
}

TEST_F (PresetManagerTest, RestoredStatesCarryNameAndFlag)
{
    manager().loadPreset ("Kick");
    manager().setDirty (true);
    juce::MemoryBlock block;
    // The state carries the Kick name and the dirty flag, which the other processor restores.
    processor.getStateInformation (block);

    KelvraAudioProcessor other;
    other.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (other.presetManager.getCurrentPreset(), "Kick");
    EXPECT_TRUE (other.presetManager.isDirty());

    // A restored state without the two properties gives the default name, not dirty.
    auto state = processor.valueTreeState.copyState();
    state.removeProperty ("presetName", nullptr);
    state.removeProperty ("isDirty", nullptr);
    juce::MemoryBlock bare;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), bare);
    resetCounts();
    // The processor is still dirty on Kick here. Restoring the bare state sends one preset change,
    // to the default name, and one dirty change, to clean.
    processor.setStateInformation (bare.getData(), static_cast<int> (bare.getSize()));
    EXPECT_EQ (manager().getCurrentPreset(), "Initial_Preset");
    EXPECT_FALSE (manager().isDirty());
    // The default name is only used by the manager; it is not written back into the restored tree.
    EXPECT_FALSE (processor.valueTreeState.state.hasProperty ("presetName"));
    EXPECT_EQ (presetChanges, 1);
    EXPECT_EQ (dirtyChanges, 1);
}
} // namespace
