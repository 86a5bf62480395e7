/*
 * Tests how the preset manager writes and reads preset files, on a PresetFixture that provides a
 * processor, a folder, setParameter, parameterValue, stateText and counters of preset and dirty
 * notifications. A saved file is a declaration, a blank line, a Parameters root whose attributes
 * wrap past 60 characters, and one indented PARAM per parameter in ascending ID order, every line
 * ending in CR LF. Loading accepts a Parameters root in any letter case, refuses broken,
 * non-finite or duplicated content without changing anything, and reads non-UTF-8 bytes as
 * Windows-1252. The factory files are checked against this same form and against the default
 * patch.
 */
#include "PresetTestSupport.h"
#include "tests/common/GuardedBytes.h"

#include <map>
#include <set>

namespace
{
using PresetFile = PresetFixture;

// Splits on LF alone, so callers first turn each CR LF into LF; consecutive separators yield empty
// entries.
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    return lines;
}

TEST_F (PresetFile, SavedBytesHaveTheFileForm)
{
    setParameter ("op_4_ratio", 14.0f);
    const auto file = folder.getChildFile ("My Bass.kvprst");
    manager().savePreset (file);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();

    // Every line, the last too, ends with CR LF, and no LF stands alone.
    EXPECT_TRUE (text.endsWith ("</Parameters>\r\n"));
    // Once every CR LF pair is removed, any CR or LF left would be one standing alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);

    auto lines = linesOf (text.replace ("\r\n", "\n"));
    // The blank line after the declaration shows up as an empty entry; all empty entries are
    // dropped and that one is put back, so the indices below are fixed.
    lines.removeString ({}, false);
    lines.insert (1, {}); // the empty line after the declaration
    ASSERT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters "));
    // Declaration, blank line, root opening, 83 PARAM lines and the closing tag: 87 lines in all.
    ASSERT_EQ (lines.size(), 1 + 1 + 1 + 83 + 1);
    EXPECT_EQ (lines[0], R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], R"(<Parameters presetName="My Bass" isDirty="1">)");
    EXPECT_EQ (lines[lines.size() - 1], "</Parameters>");

    // One PARAM per parameter: indented by two blanks, id before value, IDs ascending.
    juce::String previousId;
    // The PARAM lines run from index 3 to the line before the closing tag; a strictly positive
    // compare enforces ascending order and rules out repeated IDs.
    for (int i = 3; i < lines.size() - 1; ++i)
    {
        const auto& line = lines[i];
        ASSERT_TRUE (line.startsWith (R"(  <PARAM id=")") && line.endsWith ("\"/>")) << line;
        const auto id = line.fromFirstOccurrenceOf ("id=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        EXPECT_TRUE (line.contains ("\" value=\""));
        EXPECT_GT (id.compare (previousId), 0) << id << " after " << previousId;
        previousId = id;
    }
    EXPECT_EQ (lines[3], R"(  <PARAM id="chorus_mix" value="0.0"/>)");
    EXPECT_TRUE (text.contains (R"(<PARAM id="op_4_ratio" value="14.0"/>)"));
    // The last PARAM is reverb_size, with all the digits of the value written out rather than a
    // shortened form.
    EXPECT_EQ (lines[lines.size() - 2], R"(  <PARAM id="reverb_size" value="2.499999761581421"/>)");
    // The order is by character: '_' sorts before 'e', so "mod_6_5" comes before "mode", and
    // "op_6_decay" before "op_6_feedback" before "op_6_fine".
    EXPECT_LT (text.indexOf ("\"mod_6_5\""), text.indexOf ("\"mode\""));
    EXPECT_LT (text.indexOf ("\"op_6_decay\""), text.indexOf ("\"op_6_feedback\""));
    EXPECT_LT (text.indexOf ("\"op_6_feedback\""), text.indexOf ("\"op_6_fine\""));
}

// The first attribute is the name plus 14 characters of ` presetName="` and the closing quote:
// lengths 40, 46, 47 and 60 give 54, 60, 61 and 74, so 46 is the longest name kept on one line and
// 47 the shortest that wraps.
TEST_F (PresetFile, RootAttributesWrapPastSixtyCharacters)
{
    // The writer continues on a new line, under the first attribute, once the attributes
    // written so far exceed 60 characters.
    for (const auto length : { 40, 46, 47, 60 })
    {
        const auto name = juce::String::repeatedString ("n", length);
        manager().savePreset (folder.getChildFile (name + ".kvprst"));

        const auto lines = linesOf (folder.getChildFile (name + ".kvprst").loadFileAsString().replace ("\r\n", "\n"));
        const auto firstAttribute = " presetName=\"" + name + "\"";
        if (firstAttribute.length() > 60)
        {
            EXPECT_EQ (lines[2], "<Parameters" + firstAttribute) << length;
            // "<Parameters" is 11 characters, so 11 blanks put the continued attribute's leading
            // blank under that of presetName; isDirty is "0" because the fixture's state is clean.
            EXPECT_EQ (lines[3], juce::String::repeatedString (" ", 11) + " isDirty=\"0\">") << length;
        }
        else
        {
            EXPECT_EQ (lines[2], "<Parameters" + firstAttribute + " isDirty=\"0\">") << length;
        }
    }
}

// Accepted files must set op_1_ratio to 3.0, take their name from the file name and leave the
// manager clean, even where the file says isDirty="1". Refused files must leave the tree alone and
// the current preset at Initial_Preset; an unclosed root and a duplicated ID or attribute are
// refused.
TEST_F (PresetFile, ReadingAcceptsOnlyParametersRootsInAnyCase)
{
    const struct { const char* content; bool accepted; } cases[] {
        { R"(<?xml version="1.0"?><parameters isDirty="1"><PARAM id="op_1_ratio" value="3.0"/></parameters>)", true },
        { R"(<PARAMETERS><PARAM id="op_1_ratio" value="3.0"/></PARAMETERS>)", true },
        { R"(<?xml version="1.0"?><Preset><PARAM id="op_1_ratio" value="3.0"/></Preset>)", false },
        { "", false },
        { "not xml at all", false },
        { R"(<Parameters><PARAM id="op_1_ratio" value="3.0"/>)", false },
        { R"(<Parameters><PARAM id="op_1_ratio" value="nan"/></Parameters>)", false },
        { R"(<Parameters><PARAM id="op_1_ratio" value="inf"/></Parameters>)", false },
        { R"(<Parameters><PARAM id="op_1_ratio" value="3.0"/><PARAM id="op_1_ratio" value="5.0"/></Parameters>)", false },
        { R"(<Parameters><PARAM id="op_1_ratio" value="3.0" value="5.0"/></Parameters>)", false },
        // JUCE's XML reader never finished on text after a processing instruction.
        { R"(<Parameters><PARAM id="op_1_ratio" value="3.0"/><?pi?>text</Parameters>)", true },
        // A child that names no parameter has no effect, whatever its value.
        { R"(<Parameters><PARAM id="op_1_ratio" value="3.0"/><PARAM id="op_6_vel" value="nan"/></Parameters>)", true },
        { R"(<Parameters><PARAM id="op_6_vel" value="1e999"/><PARAM id="op_1_ratio" value="3.0"/></Parameters>)", true },
    };

    for (const auto& c : cases)
    {
        KelvraAudioProcessor fresh;
        const auto file = folder.getChildFile ("Case.kvprst");
        file.replaceWithText (c.content);
        const auto before = fresh.valueTreeState.copyState().toXmlString();

        EXPECT_EQ (fresh.presetManager.loadPresetFromFile (file), c.accepted) << c.content;

        if (c.accepted)
        {
            EXPECT_EQ (fresh.valueTreeState.getRawParameterValue ("op_1_ratio")->load(), 3.0f) << c.content;
            EXPECT_EQ (fresh.presetManager.getCurrentPreset(), "Case");
            EXPECT_FALSE (fresh.presetManager.isDirty());
        }
        else
        {
            EXPECT_EQ (fresh.valueTreeState.copyState().toXmlString(), before) << c.content;
            EXPECT_EQ (fresh.presetManager.getCurrentPreset(), "Initial_Preset");
        }
    }
}

// Bytes that are not UTF-8 are read as Windows-1252, as factory presets are (JUCE's
// file reader ran past the end of them).
TEST_F (PresetFile, BytesThatAreNotUtf8AreReadAsWindows1252)
{
    const auto file = folder.getChildFile ("Latin.kvprst");
    const char text[] = "<Parameters presetName=\"Caf\xe9\"><PARAM id=\"op_1_ratio\" value=\"3.0\"/></Parameters>\r\xff";
    // sizeof less one drops the array's own terminating zero, so the file ends on its last escaped
    // byte.
    ASSERT_TRUE (file.replaceWithData (text, sizeof (text) - 1));

    KelvraAudioProcessor fresh;
    // Only op_1_ratio is checked; the load must get past the bytes that are not UTF-8.
    fresh.presetManager.loadPresetFromFile (file);
    EXPECT_EQ (fresh.valueTreeState.getRawParameterValue ("op_1_ratio")->load(), 3.0f);
}

// Files of nothing but a byte-order mark hold no text: refused, as an empty file is.
// (JUCE read one byte past the UTF-8 mark.) A mark before a preset is skipped.
TEST_F (PresetFile, AByteOrderMarkAloneIsRefusedAndBeforeAPresetSkipped)
{
    const std::string preset (R"(<Parameters><PARAM id="op_1_ratio" value="3.0"/></Parameters>)");
    // Each of the three marks alone is refused; the first, placed before a complete preset, must
    // be skipped so the preset loads.
    const struct { std::string bytes; bool accepted; } cases[] {
        { "\xef\xbb\xbf", false },
        { "\xfe\xff", false },
        { "\xff\xfe", false },
        { "\xef\xbb\xbf" + preset, true },
    };

    for (const auto& c : cases)
    {
        // The bytes are shown as hex in failure messages, since they are not printable text.
        const auto shown = juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
        KelvraAudioProcessor fresh;
        const auto file = folder.getChildFile ("Marked.kvprst");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto before = fresh.valueTreeState.copyState().toXmlString();

        EXPECT_EQ (fresh.presetManager.loadPresetFromFile (file), c.accepted) << shown;
        if (c.accepted)
            EXPECT_EQ (fresh.valueTreeState.getRawParameterValue ("op_1_ratio")->load(), 3.0f);
        else
            EXPECT_EQ (fresh.valueTreeState.copyState().toXmlString(), before) << shown;
    }
}

// JUCE's decoding of bytes of unknown encoding, which preset files and server replies
// go through, with the bytes at the end of readable memory: a read past them faults.
TEST (TextFromBytes, ReadsNothingPastTheBytes)
{
    // The expected texts are UTF-8 literals read through fromUTF8; literals are split where a hex
    // escape is followed by a letter that is also a hex digit, so the escape stops where it
    // should.
    const struct { std::initializer_list<std::uint8_t> bytes; const char* text; } cases[] {
        { { 0xEF, 0xBB, 0xBF }, "" },
        { { 0xEF, 0xBB, 0xBF, 'a' }, "a" },
        { { 0xFE, 0xFF }, "" },
        { { 0xFF, 0xFE, 'a', 0 }, "a" },
        { { 'a', 'b' }, "ab" },
        { { 0xE9, 'a' }, "\xc3\xa9" "a" }, // not UTF-8: Windows-1252
        // A longer form than the shortest is not UTF-8 either.
        { { 'a', 0xC0, 0xAD, 'b' }, "a\xc3\x80\xc2\xad" "b" },
        { { 'a', 0xE0, 0x80, 0xAD }, "a\xc3\xa0\xe2\x82\xac\xc2\xad" },
        { { 0xC2, 0xAD, 0xE0, 0xA0, 0x80 }, "\xc2\xad\xe0\xa0\x80" }, // the shortest forms stay UTF-8
    };
    for (const auto& c : cases)
    {
        // GuardedBytes puts the bytes at the very end of readable memory, so any read past them
        // faults rather than passing unnoticed.
        const GuardedBytes bytes (c.bytes);
        EXPECT_EQ (juce::String::createStringFromData (bytes.begin(), bytes.size()), juce::String::fromUTF8 (c.text))
            << c.text;
    }

    // Empty ranges that end where memory ends, in the string's own encoding and another.
    const GuardedBytes none ({});
    // Begin and end are the same pointer at the guarded end: an empty range, read first as UTF-8
    // and then as UTF-16.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (none.end())),
                             juce::CharPointer_UTF8 (reinterpret_cast<const char*> (none.end()))), "");
    const auto* end16 = reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (none.end());
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (end16), juce::CharPointer_UTF16 (end16)), "");
}

// What a file holds beside the parameters comes back from a save as it was read, also
// where its bytes are no UTF-8 (JUCE read a longer form than the shortest as UTF-8,
// and a save then dropped as many bytes at the end of that text).
TEST_F (PresetFile, TextThatIsNotUtf8ComesBackFromASaveAsItWasRead)
{
    const auto file = folder.getChildFile ("Odd.kvprst");
    // The literal is split after the escapes so that "bc" stays text and does not extend the hex
    // escape.
    const char text[] = "<Parameters><PARAM id=\"op_1_ratio\" value=\"3.0\" note=\"a\xc0\xad" "bc\"/></Parameters>";
    ASSERT_TRUE (file.replaceWithData (text, sizeof (text) - 1));
    ASSERT_TRUE (manager().loadPresetFromFile (file));
    const auto note = processor.valueTreeState.state.getChildWithProperty ("id", "op_1_ratio")["note"].toString();
    // The extra attribute must arrive with its non-UTF-8 bytes read as Windows-1252 characters.
    EXPECT_EQ (note, juce::String::fromUTF8 ("a\xc3\x80\xc2\xad" "bc"));

    const auto copy = folder.getChildFile ("Odd Copy.kvprst");
    // Saving and reloading must give back the same note string, with no bytes lost at its end.
    ASSERT_TRUE (manager().savePreset (copy));
    KelvraAudioProcessor reloaded;
    ASSERT_TRUE (reloaded.presetManager.loadPresetFromFile (copy));
    EXPECT_EQ (reloaded.valueTreeState.state.getChildWithProperty ("id", "op_1_ratio")["note"].toString(), note);
}

TEST_F (PresetFile, MissingFilesAndFoldersChangeNothing)
{
    const auto before = stateText();
    EXPECT_FALSE (manager().loadPresetFromFile (folder.getChildFile ("Missing.kvprst")));
    // The folder itself, passed as a file, is refused like a missing file.
    EXPECT_FALSE (manager().loadPresetFromFile (folder));
    EXPECT_EQ (stateText(), before);
    // Neither a preset change nor a dirty change may be announced for a load that failed.
    EXPECT_EQ (presetChanges + dirtyChanges, 0);
}

// Clap's factory file holds an op_6_vel child with no parameter behind it; the child must survive
// the load and be written again by a save.
TEST_F (PresetFile, ChildrenWithoutAParameterStayAndAreWrittenAgain)
{
    const auto before = stateText();
    manager().loadPreset ("Clap");
    EXPECT_TRUE (processor.valueTreeState.state.getChildWithProperty ("id", "op_6_vel").isValid());
    EXPECT_EQ (processor.valueTreeState.getParameter ("op_6_vel"), nullptr);

    const auto file = folder.getChildFile ("Clap Copy.kvprst");
    manager().savePreset (file);
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains (R"(<PARAM id="op_6_vel" value="1.0"/>)"));

    // The file keeps the loaded order: the extra child where the factory file had it.
    EXPECT_LT (text.indexOf ("op_6_sustain"), text.indexOf ("op_6_vel"));
    EXPECT_LT (text.indexOf ("op_6_vel"), text.indexOf ("reverb_mix"));
}

// Only op_2_level and op_2_ratio are in the file: op_1_ratio keeps the value set before,
// op_2_level takes 0.25 and op_2_ratio, having no value, takes its default.
TEST_F (PresetFile, MissingChildrenLeaveParametersUnchanged)
{
    setParameter ("op_1_ratio", 3.0f);
    setParameter ("op_2_level", 0.5f);
    const auto file = folder.getChildFile ("Partial.kvprst");
    file.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>

<Parameters presetName="x" isDirty="0">
  <PARAM id="op_2_level" value="0.25"/>
  <PARAM id="op_2_ratio"/>
</Parameters>
)");

    manager().loadPresetFromFile (file);

    EXPECT_EQ (parameterValue ("op_1_ratio"), 3.0f);
    EXPECT_EQ (parameterValue ("op_2_level"), 0.25f);
    EXPECT_EQ (parameterValue ("op_2_ratio"), 1.0f); // a child without value gives the default
    EXPECT_EQ (manager().getCurrentPreset(), "Partial");

    // The parameter state adds the missing children after the file's own.
    const auto state = processor.valueTreeState.copyState();
    EXPECT_EQ (state.getNumChildren(), 83);
    EXPECT_EQ (state.getChild (0).getProperty ("id").toString(), "op_2_level");
    EXPECT_EQ (state.getChild (1).getProperty ("id").toString(), "op_2_ratio");
}

// The factory set as files.
const juce::StringArray op6VelPresets { "Alien_Wind", "Carillon", "Clap", "Classic_Bass", "Cute_Lead", "Fun_Lead",
                                        "Harsh_Lead", "Industrial_Pluck", "Laser_Bass", "Metallic_Pluck",
                                        "Sim_Lead", "Synthetic_Pluck", "UFO_Hover" };

// Checks every factory file's text form and size, that its presetName equals the resource's file
// name, the order and values of its root attributes, and that each child's value lies in range on
// a legal step. Also checks that no two presets share a patch once op_6_vel is set aside, and that
// 88 of the 102 files are marked dirty.
TEST (FactoryPresetFiles, NamesFlagsAndChildren)
{
    KelvraAudioProcessor processor;
    const auto listNames = processor.presetManager.getAllPresets();
    ASSERT_EQ (listNames.size(), 102);

    int dirty = 0;
    std::set<std::map<juce::String, juce::String>> patches;
    for (const auto& listName : listNames)
    {
        const auto text = factoryPresetText (listName);
        SCOPED_TRACE (listName.toStdString());
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters presetName=\""));
        EXPECT_TRUE (text.endsWith ("</Parameters>\r\n"));
        EXPECT_GT (text.length(), 3000);
        EXPECT_LT (text.length(), 4500);

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        // The resource is found under the list name plus "_kvprst"; dropping 7 characters removes
        // ".kvprst" from its original file name.
        const juce::String fileName = BinaryData::getNamedResourceOriginalFilename ((listName + "_kvprst").toRawUTF8());
        EXPECT_EQ (xml->getStringAttribute ("presetName"), fileName.dropLastCharacters (7));
        EXPECT_EQ (xml->getAttributeName (0), "presetName");
        EXPECT_EQ (xml->getAttributeName (1), "isDirty");
        const auto flag = xml->getStringAttribute ("isDirty");
        EXPECT_TRUE (flag == "1" || flag == "0");
        dirty += flag == "1" ? 1 : 0;

        std::map<juce::String, juce::String> values;
        for (auto* child : xml->getChildIterator())
        {
            const auto id = child->getStringAttribute ("id");
            // Keyed by ID, so a repeated ID would collapse into one entry and fail the 83 or 84
            // count below.
            values[id] = child->getStringAttribute ("value");
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id)))
            {
                const auto value = child->getStringAttribute ("value").getFloatValue();
                const auto& range = parameter->getNormalisableRange();
                EXPECT_TRUE (value >= range.start && value <= range.end) << id;
                // snapToLegalValue returning the value unchanged means it sits on one of the
                // range's steps.
                EXPECT_FLOAT_EQ (range.snapToLegalValue (value), value) << id;
            }
            else
            {
                EXPECT_EQ (id, "op_6_vel");
            }
        }
        EXPECT_EQ (values.size(), op6VelPresets.contains (listName) ? 84u : 83u);
        EXPECT_EQ (values.count ("op_6_vel"), op6VelPresets.contains (listName) ? 1u : 0u);

        values.erase ("op_6_vel");
        EXPECT_TRUE (patches.insert (values).second) << "the same patch as another preset";
    }
    EXPECT_EQ (dirty, 88);

    for (const auto* listName : { "Initial_Preset", "Electric_Piano", "Ethereal_Keys" })
        EXPECT_TRUE (factoryPresetText (listName).contains ("isDirty=\"1\"")) << listName;
}

// Marked dirty, so the saved root carries isDirty="1"; the file saved from the default state must
// match the factory Initial_Preset text exactly, line endings included.
TEST_F (PresetFile, InitialPresetIsTheDefaultStateAsSaved)
{
    manager().setDirty (true);
    manager().savePreset (folder.getChildFile ("Initial Preset.kvprst"));

    EXPECT_EQ (folder.getChildFile ("Initial Preset.kvprst").loadFileAsString(), factoryPresetText ("Initial_Preset"));
}

TEST (FactoryPresetFiles, ElectricPianoIsTheTwoPairPatch)
{
    const std::map<juce::String, float> changed {
        { "mod_2_1", 0.49f }, { "op_3_level", 1.0f }, { "op_3_attack", 0.001f }, { "op_3_decay", 0.06f },
        { "op_3_sustain", 0.0f }, { "op_3_release", 0.001f }, { "op_4_ratio", 14.0f }, { "mod_4_3", 0.54f },
        { "op_2_attack", 0.001f }, { "op_4_attack", 0.001f }, { "op_5_attack", 0.001f }, { "op_6_attack", 0.001f },
        { "op_2_release", 5.0f }, { "op_4_release", 5.0f }, { "op_5_release", 5.0f }, { "op_6_release", 5.0f },
        { "op_1_decay", 0.2f }, { "chorus_type", 1.0f }, { "chorus_mix", 0.61f }, { "reverb_mix", 1.0f },
        { "reverb_size", 0.6f },
    };

    KelvraAudioProcessor processor;
    const auto xml = juce::parseXML (factoryPresetText ("Electric_Piano"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Electric Piano");
    EXPECT_EQ (xml->getIntAttribute ("isDirty"), 1);

    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id));
        ASSERT_NE (parameter, nullptr) << id;
        const auto found = changed.find (id);
        // Any parameter missing from the list must hold its default, turned from the normalised
        // default into real units for the comparison.
        const auto expected = found != changed.end() ? found->second
                                                     : parameter->convertFrom0to1 (parameter->getDefaultValue());
        EXPECT_FLOAT_EQ (child->getStringAttribute ("value").getFloatValue(), expected) << id;
    }
}
} // namespace
