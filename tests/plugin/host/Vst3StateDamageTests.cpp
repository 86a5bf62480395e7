// Damaged plug-in states reach the plug-in as a host hands them over: through
// JUCE's VST3 hosting, IComponent::setState on the built bundle.

#include "tests/plugin/host/Vst3ComponentState.h"
#include "tests/plugin/host/Vst3HostFixture.h"

#include <cmath>

namespace
{
// The texts the host shows for the plug-in's 83 parameters and the wrapper's bypass
// (the plug-in snaps values to each parameter's step, so texts compare exactly).
juce::StringArray textsOf (juce::AudioPluginInstance& instance, int count = 84)
{
    juce::StringArray texts;
    const auto& params = instance.getParameters();
    for (int i = 0; i < count; ++i)
        texts.add (params[i]->getText (params[i]->getValue(), 100));
    return texts;
}

bool valuesInRange (juce::AudioPluginInstance& instance)
{
    for (auto* p : instance.getParameters())
        if (! (p->getValue() >= 0.0f && p->getValue() <= 1.0f))
            return false;
    return true;
}

void edit (juce::AudioPluginInstance& instance, float amount)
{
    const auto& params = instance.getParameters();
    for (const int index : { 0, 9, 60, 74, 80, 82 })
        params[index]->setValueNotifyingHost (amount);
}

class Vst3DamagedState : public Vst3Host
{
protected:
    void SetUp() override
    {
        Vst3Host::SetUp();
        source = createInstance();
        target = createInstance();
        ASSERT_NE (source, nullptr);
        ASSERT_NE (target, nullptr);

        edit (*source, 0.75f);
        saved = Vst3ComponentState::read (*source);
        savedTexts = textsOf (*source);
        ASSERT_GT (saved.getSize(), 100u);
        ASSERT_EQ (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + saved.getSize() - 15, 15), "JUCEPrivateData");

        edit (*target, 0.25f);
        targetTexts = textsOf (*target);
        ASSERT_NE (targetTexts, savedTexts);
    }

    std::unique_ptr<juce::AudioPluginInstance> source, target;
    juce::MemoryBlock saved;
    juce::StringArray savedTexts, targetTexts;
};

TEST_F (Vst3DamagedState, AnIntactStateRestores)
{
    Vst3ComponentState::write (*target, saved.getData(), saved.getSize());
    EXPECT_EQ (textsOf (*target), savedTexts);
}

// A few flipped bits in the trailer's size field of a saved project: the size no
// longer fits the block, which is refused and changes nothing.
TEST_F (Vst3DamagedState, ATrailerSizeBeyondTheBlockIsRefused)
{
    const auto field = Vst3ComponentState::trailerSizeFieldOffset (saved);
    const struct { const char* what; std::vector<int> bits; } cases[] = {
        { "top bit", { 63 } },
        { "bit 40", { 40 } },
        { "bit 31", { 31 } },
        { "bits 20 and 3", { 20, 3 } },
        { "bit 16", { 16 } },
        { "bit 14", { 14 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto damaged = saved;
        auto* bytes = static_cast<juce::uint8*> (damaged.getData());
        for (const int bit : c.bits)
            bytes[field + (size_t) bit / 8] ^= (juce::uint8) (1u << (bit % 8));
        ASSERT_GT (juce::ByteOrder::littleEndianInt64 (bytes + field), (juce::int64) saved.getSize());

        Vst3ComponentState::write (*target, damaged.getData(), damaged.getSize());
        EXPECT_EQ (textsOf (*target), targetTexts);
    }
}

// Thousands of saved states with bits flipped anywhere, most of them in the trailer:
// the plug-in survives every one, and a damage to the trailer alone that hits its
// size field gives the plug-in's parameters either as they were or as saved.
TEST_F (Vst3DamagedState, SeededMutationsLeaveTheStateWholeOrAsItWas)
{
    const auto size = (int) saved.getSize();
    const auto field = (int) Vst3ComponentState::trailerSizeFieldOffset (saved);
    const auto privateSize = (int) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (saved.getData()) + field);
    const auto trailerStart = field - privateSize - 8;
    ASSERT_GT (trailerStart, 9);

    juce::Random random (20240917);
    int judged = 0;
    for (int round = 0; round < 2000; ++round)
    {
        auto damaged = saved;
        auto* bytes = static_cast<juce::uint8*> (damaged.getData());
        bool sizeFieldHit = false, trailerOnly = true;
        for (int flips = 1 + random.nextInt (3); --flips >= 0;)
        {
            const auto inTrailer = random.nextInt (4) != 0;
            const auto at = inTrailer ? trailerStart + random.nextInt (size - trailerStart) : random.nextInt (size);
            bytes[at] ^= (juce::uint8) (1u << random.nextInt (8));
            sizeFieldHit = sizeFieldHit || (at >= field && at < field + 8);
            trailerOnly = trailerOnly && at >= trailerStart;
        }

        edit (*target, 0.25f);
        const auto before = textsOf (*target, 83);
        Vst3ComponentState::write (*target, damaged.getData(), damaged.getSize());

        ASSERT_TRUE (valuesInRange (*target)) << "round " << round;
        const auto texts = textsOf (*target, 83);
        if (sizeFieldHit && trailerOnly)
        {
            EXPECT_TRUE (texts == before || texts == textsOf (*source, 83)) << "round " << round;
            ++judged;
        }
    }
    EXPECT_GT (judged, 200);

    // The instance still renders after all of it.
    target->setPlayConfigDetails (0, 2, 44100.0, 256);
    target->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    target->processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    target->releaseResources();
}
} // namespace
