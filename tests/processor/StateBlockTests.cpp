/*
 * Checks the state block the processor saves and restores: a four-byte magic, a four-byte
 * little-endian length, that many bytes of single-line UTF-8 XML under a Parameters root, and a
 * closing zero byte. Blocks are built by hand with blockWith, so the magic, the length and the
 * text can disagree with each other. Every refused block must leave both the parameter tree and
 * the stateReplaced flag as they were. An accepted block raises stateReplaced, and so does a
 * direct replaceState on the tree; the next processBlock call clears it, so the processor must
 * keep listening to each new tree.
 */
#include "processor/KelvraAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Serialises a copy of the whole parameter tree, properties included, so that two states can be
// compared as plain strings.
juce::String stateXml (KelvraAudioProcessor& p)
{
    return p.valueTreeState.copyState().toXmlString();
}

// Takes the value in the parameter's own units and converts it to the normalised 0..1 form that
// setValueNotifyingHost expects.
void setParameter (KelvraAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Writes the magic and the length exactly as given, whatever the text's real size, so tests can
// build blocks whose header lies. MemoryOutputStream::writeInt writes little-endian, and the
// streamed String goes out as UTF-8 bytes with no terminator, hence the explicit zero byte: a
// block is 8 + text bytes + 1 long.
juce::MemoryBlock blockWith (uint32_t magic, int32_t length, const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (length);
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// A minimal preset with both root attributes and one PARAM; a processor that takes it shows
// op_1_ratio at 4.0 and presetName "Loaded".
const juce::String parametersXml = R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters presetName="Loaded" isDirty="1"><PARAM id="op_1_ratio" value="4.0"/></Parameters>)";

TEST (StateBlock, ByteLayout)
{
    KelvraAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // 8 header bytes plus the zero terminator make 9, so more than 9 means at least one byte of
    // text.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length sits in bytes 4..7 and counts only the text: the total size less the 8-byte
    // header and the 1-byte terminator.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    // Comparing against the UTF-8 byte count, not the character count, shows the stored length is
    // in bytes.
    EXPECT_EQ (text.getNumBytesAsUTF8(), length);
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters)")) << text.substring (0, 80);
    // The saved text must be a single line: no LF or CR anywhere.
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.endsWith ("</Parameters>"));

    // One PARAM child per parameter.
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        ids.add (child->getStringAttribute ("id"));
    }
    // 83 PARAM children, and the next loop checks that each of the processor's parameter IDs is
    // among them.
    EXPECT_EQ (ids.size(), 83);
    for (auto* p : processor.getParameters())
        EXPECT_TRUE (ids.contains (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID()));
}

// Changes parameters of several kinds plus two root properties, then checks that a second
// processor reproduces both the exact XML and every normalised value.
TEST (StateBlock, RoundTripRestoresEveryValueAndTheTreeProperties)
{
    KelvraAudioProcessor source;
    setParameter (source, "op_3_ratio", 7.25f);
    setParameter (source, "op_1_fine", -33.3f);
    setParameter (source, "op_6_shape", 4.0f);
    setParameter (source, "mode", 1.0f);
    setParameter (source, "reverb_size", 6.5f);
    setParameter (source, "mod_6_1", 0.42f);
    source.valueTreeState.state.setProperty ("presetName", "Bright Bell", nullptr);
    source.valueTreeState.state.setProperty ("isDirty", "1", nullptr);

    juce::MemoryBlock block;
    source.getStateInformation (block);

    KelvraAudioProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());

    // Loading a block through setStateInformation must raise the flag that tells the audio thread
    // the state changed.
    EXPECT_TRUE (target.stateReplaced.load());
    EXPECT_EQ (stateXml (target), stateXml (source));
    for (auto* p : source.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        EXPECT_FLOAT_EQ (target.valueTreeState.getParameter (ranged->getParameterID())->getValue(), ranged->getValue())
            << ranged->getParameterID();
    }
    EXPECT_EQ (target.valueTreeState.state["presetName"].toString(), "Bright Bell");
    EXPECT_EQ (target.valueTreeState.state["isDirty"].toString(), "1");
}

TEST (StateBlock, AcceptsTheRootTagInAnyLetterCase)
{
    KelvraAudioProcessor processor;
    // Only the root tag's case changes; the block's length is recomputed so it still matches
    // exactly.
    auto text = parametersXml.replace ("Parameters", "parameters");
    auto block = blockWith (0x21324356, (int) text.getNumBytesAsUTF8(), text);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (processor.stateReplaced.load());
    EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue ("op_1_ratio")->load(), 4.0f);
}

// The shortest forms of 2, 3 and 4 bytes, also the first of each length, are UTF-8
// and come back from a save as they went in.
TEST (StateBlock, NamesInUtf8OfEveryLengthAreTakenAndSavedAgain)
{
    const auto name = juce::String::fromUTF8 ("\xc2\x80 \xc3\xa9 \xe0\xa0\x80 \xe2\x82\xac \xf0\x90\x80\x80 \xf0\x9d\x84\x9e");
    const auto text = parametersXml.replace ("Loaded", name);
    const auto block = blockWith (0x21324356, (int) text.getNumBytesAsUTF8(), text);

    KelvraAudioProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_TRUE (processor.stateReplaced.load());
    // The multi-byte name must reach the tree unchanged, and the save and second load below must
    // keep it so.
    EXPECT_EQ (processor.valueTreeState.state["presetName"].toString(), name);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    KelvraAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.valueTreeState.state["presetName"].toString(), name);
}

TEST (StateBlock, LengthLargerThanTheDataUsesOnlyTheBytesPresent)
{
    KelvraAudioProcessor processor;
    // 1 << 20 is 1048576, far beyond the block; the parse must stop at the bytes actually present
    // and still take the whole preset.
    auto block = blockWith (0x21324356, 1 << 20, parametersXml);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (processor.stateReplaced.load());
    EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue ("op_1_ratio")->load(), 4.0f);
    EXPECT_EQ (processor.valueTreeState.state["presetName"].toString(), "Loaded");
}

TEST (StateBlock, RejectedBlocksChangeNothing)
{
    // A fixed seed gives the same 4096 random bytes on every run.
    juce::Random random (1234);
    juce::MemoryBlock randomBytes (4096);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    // A header that promises 100 bytes of text, cut back to the 8 header bytes so no text follows.
    const auto eightBytes = [] {
        auto b = blockWith (0x21324356, 100, parametersXml);
        b.setSize (8);
        return b;
    }();

    // A block whose text has the given bytes between two parts of a preset.
    const auto withBytes = [] (const juce::String& before, std::initializer_list<int> bytes, const juce::String& after)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        // The length is the exact UTF-8 byte count of both strings plus the inserted raw bytes, so
        // a refusal comes from those bytes and not from a header mismatch.
        out.writeInt ((int) (before.getNumBytesAsUTF8() + after.getNumBytesAsUTF8() + bytes.size()));
        out << before;
        for (const int byte : bytes)
            out.writeByte ((char) byte);
        out << after;
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    // inValue ends inside the value attribute, so the inserted bytes land in a value; inTag ends
    // with "<P" and afterTag starts with "M", so the bytes land inside the second child's tag
    // name.
    const juce::String inValue = R"(<Parameters><PARAM id="op_1_ratio" value="4.0)", afterValue = R"("/></Parameters>)";
    const juce::String inTag = R"(<Parameters><PARAM id="op_1_ratio" value="4.0"/><P)", afterTag = R"(M id="op_2_level" value="0.25"/></Parameters>)";

    // Covers header faults, non-XML, wrong roots, non-finite values, malformed UTF-8 and
    // duplicated IDs or attributes; each must be refused as a whole.
    const struct { const char* what; juce::MemoryBlock block; } cases[] = {
        { "8 bytes", eightBytes },
        { "length 0", blockWith (0x21324356, 0, parametersXml) },
        { "negative length", blockWith (0x21324356, -5, parametersXml) },
        { "wrong magic", blockWith (0x21324357, (int) parametersXml.length(), parametersXml) },
        { "other root tag", blockWith (0x21324356, 200, R"(<?xml version="1.0"?> <Preset><PARAM id="op_1_ratio" value="4.0"/></Preset>)") },
        { "not XML", blockWith (0x21324356, 20, "definitely not xml") },
        { "random bytes", randomBytes },
        { "infinite value", blockWith (0x21324356, 200, R"(<Parameters><PARAM id="op_1_ratio" value="1e999"/></Parameters>)") },
        { "NaN value", blockWith (0x21324356, 200, R"(<Parameters><PARAM id="op_1_gain" value="nan"/></Parameters>)") },
        { "empty", juce::MemoryBlock() },
        // Text that is not UTF-8 (JUCE's XML reader ran past the end of such text).
        { "invalid UTF-8", withBytes (inValue, { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f }, afterValue) },
        // A character in a longer form than its shortest (JUCE took it, and each save
        // of such text lost as many bytes at its end as the form was too long).
        { "two-byte form of '-'", withBytes (inTag, { 0xc0, 0xad }, afterTag) },
        { "three-byte form of '-'", withBytes (inTag, { 0xe0, 0x80, 0xad }, afterTag) },
        { "four-byte form of U+00E9", withBytes (inValue, { 0xf0, 0x80, 0x83, 0xa9 }, afterValue) },
        { "a parameter named twice", blockWith (0x21324356, 200, R"(<Parameters><PARAM id="op_1_ratio" value="4.0"/><PARAM id="op_1_ratio" value="2.0"/></Parameters>)") },
        { "named twice, once by another type", blockWith (0x21324356, 200, R"(<Parameters><PARAM id="op_1_ratio" value="4.0"/><X id="op_1_ratio" value="2.0"/></Parameters>)") },
        { "an attribute given twice", blockWith (0x21324356, 200, R"(<Parameters><PARAM id="op_1_ratio" value="4.0" value="2.0"/></Parameters>)") },
        { "NaN in a child of another type", blockWith (0x21324356, 200, R"(<Parameters><X id="op_1_gain" value="nan"/></Parameters>)") },
    };

    // Each case starts from a processor that differs from the defaults in one parameter and in
    // presetName "Kept", so a refusal that still reset the state would show up in the XML
    // comparison.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KelvraAudioProcessor processor;
        setParameter (processor, "op_2_level", 0.5f);
        processor.valueTreeState.state.setProperty ("presetName", "Kept", nullptr);
        const auto before = stateXml (processor);

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (stateXml (processor), before);
        EXPECT_FALSE (processor.stateReplaced.load());
    }

    KelvraAudioProcessor processor;
    // A null pointer with size 0 must be refused like the empty block, without touching the flag.
    processor.setStateInformation (nullptr, 0);
    EXPECT_FALSE (processor.stateReplaced.load());
}

// The extra "op_6_vel" of some factory files names no parameter: a non-finite
// value there has no effect and does not refuse the block.
TEST (StateBlock, NonFiniteValuesOfChildrenNamingNoParameterAreIgnored)
{
    // NaN and both infinities, each spelt as XML text.
    for (const char* value : { "nan", "1e999", "-1e999" })
    {
        SCOPED_TRACE (value);
        KelvraAudioProcessor processor;
        const auto xml = juce::String (R"(<Parameters presetName="Loaded"><PARAM id="op_1_ratio" value="4.0"/><PARAM id="op_6_vel" value=")")
                         + value + R"("/></Parameters>)";
        const auto block = blockWith (0x21324356, (int) xml.getNumBytesAsUTF8(), xml);

        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_TRUE (processor.stateReplaced.load());
        EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue ("op_1_ratio")->load(), 4.0f);
        // The child naming no parameter stays in the tree even though it changes nothing.
        EXPECT_TRUE (processor.valueTreeState.state.getChildWithProperty ("id", "op_6_vel").isValid());
    }
}

// Follows the flag through its life: replaceState raises it, processBlock takes it down, and a
// second replacement raises it again.
TEST (StateBlock, ReplacementRaisesTheFlagWhichTheNextBlockTakes)
{
    KelvraAudioProcessor processor;
    // Prepared first, so the processBlock call below runs on a processor with a rate and block
    // size.
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    EXPECT_FALSE (processor.stateReplaced.load());
    processor.valueTreeState.replaceState (juce::ValueTree ("Parameters"));
    EXPECT_TRUE (processor.stateReplaced.load());

    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.stateReplaced.load());

    // The processor listens to the new tree: a second replacement raises the flag again.
    processor.valueTreeState.replaceState (juce::ValueTree ("Parameters"));
    EXPECT_TRUE (processor.stateReplaced.load());
    // The replacement tree keeps the Parameters type the processor's state uses.
    EXPECT_EQ (processor.valueTreeState.state.getType().toString(), "Parameters");
}
} // namespace
