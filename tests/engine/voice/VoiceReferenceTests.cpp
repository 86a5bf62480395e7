/*
 * Proves the voice's block renderer equal, bit for bit, to FmReference::Voice, a sample-by-sample
 * model, for every chunk loop width this processor can run. Each patch configures the shared
 * parameters. Its events then go to the rig as MIDI and to the reference as direct start, stop and
 * bend calls, while the rig renders in uneven slices that are cut at event positions. A second
 * test starts up to 16 notes in successive slices and compares the mix with the reference voices'
 * samples summed in order.
 */
#include "tests/engine/voice/ChunkLoopWidths.h"
#include "tests/engine/voice/FmReference.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct Event
{
    int at;        // sample position
    int kind;      // 0 note-on, 1 note-off, 2 pitch wheel
    int value;     // note or wheel position
    float velocity;
};

// The events must be in ascending order of at, each below length, because the render loop only
// fires the next event when the position equals its at exactly. The length is the total in samples
// at 48000.
struct Patch
{
    const char* name;
    void (*configure) (VoiceParameters&);
    bool mono;
    std::vector<Event> events;
    int length;
};

// Operator k runs at ratio k+1 and modulates every lower-numbered operator at 0.5, so operator 6
// drives the whole stack.
void fullMatrix (VoiceParameters& p)
{
    for (size_t k = 0; k < 6; ++k)
    {
        p.op[k] = OperatorParameters { (float) k + 1.0f, 0.0f, 1.0f, 0.7f, 1.0f, 0, 0.003f, 0.02f, 0.6f, 0.01f };
        for (size_t j = 0; j < k; ++j)
            p.matrix[k][j] = 0.5f;
    }
    p.feedback = 0.3f;
}

void mixedShapes (VoiceParameters& p)
{
    // Covers shapes 0 to 3, fine tune out to ±100 cents, a zero-gain third operator and a sparse
    // matrix with strong feedback.
    const int shapes[6] = { 0, 1, 2, 3, 0, 1 };
    const float ratios[6] = { 1.0f, 0.5f, 2.01f, 3.0f, 7.5f, 1.5f };
    const float fines[6] = { 0.0f, 13.0f, -40.0f, 99.0f, -100.0f, 7.5f };
    const float gains[6] = { 1.0f, 0.5f, 0.0f, 0.25f, 0.9f, 0.7f };
    for (size_t k = 0; k < 6; ++k)
        p.op[k] = OperatorParameters { ratios[k], fines[k], k % 2 == 0 ? 0.8f : 0.3f, 0.5f, gains[k], shapes[k], 0.001f * (float) (k + 1), 0.05f, 0.3f, 0.002f * (float) (k + 1) };
    p.matrix[5][0] = 0.9f;
    p.matrix[4][1] = 0.4f;
    p.matrix[3][0] = 0.7f;
    p.matrix[2][1] = 1.0f;
    p.matrix[1][0] = 0.2f;
    p.matrix[5][3] = 0.6f;
    p.feedback = 0.8f;
    p.master = 0.7f;
}

// Puts shape 2 on operator 6 under full feedback, with a short glide for the mono legato patch.
void shapedFeedback (VoiceParameters& p)
{
    fullMatrix (p);
    p.op[5].shape = 2;
    p.feedback = 1.0f;
    p.glide = 0.01f;
}

void noFeedback (VoiceParameters& p)
{
    fullMatrix (p);
    p.feedback = 0.0f;
    p.op[5].shape = 3;
}

// Operators loud enough that modulation and feedback offsets pass 2^31.
void loudModulators (VoiceParameters& p)
{
    fullMatrix (p);
    for (size_t k = 1; k < 6; ++k)
    {
        p.op[k].gain = 60.0f;
        for (size_t j = 0; j < k; ++j)
            p.matrix[k][j] = 1.0f;
    }
    p.feedback = 1.0f;
    p.master = 0.1f;
}

const Patch patches[] = {
    { "full matrix", fullMatrix, false,
      { { 0, 0, 60, 0.8f }, { 1024, 2, 12000, 0 }, { 2048, 1, 60, 0 } }, 3200 },
    { "mixed shapes", mixedShapes, false,
      { { 0, 0, 45, 1.0f }, { 640, 2, 3000, 0 }, { 1920, 1, 45, 0 }, { 2112, 0, 93, 0.3f }, { 3008, 1, 93, 0 } }, 3700 },
    { "legato glide", shapedFeedback, true,
      { { 0, 0, 50, 0.9f }, { 960, 0, 62, 0.5f }, { 2240, 1, 62, 0 }, { 3000, 1, 50, 0 } }, 4000 },
    { "no feedback", noFeedback, false, { { 0, 0, 100, 0.6f }, { 1500, 1, 100, 0 } }, 2500 },
    { "loud modulators", loudModulators, false, { { 0, 0, 57, 0.9f }, { 1200, 1, 57, 0 } }, 2000 },
};

// The optimised render, in uneven slices, equals the sample-by-sample definition bit for bit.
void expectBlockRenderEqualsTheDefinition (const Patch& patch)
{
    // Odd and prime sizes mixed with powers of two make the slices end at varied offsets within a
    // chunk.
    const int slices[] = { 1, 31, 64, 65, 200, 7, 128, 3, 256, 100 };

    SynthRig rig;
    patch.configure (rig.params());
    rig.setMono (patch.mono);

    FmReference::Voice reference;
    reference.params = &rig.params();
    reference.setRate (48000.0);

    std::vector<float> expected, actual;
    std::vector<std::pair<int, float>> heldKeys; // for the reference's mono play
    size_t nextEvent = 0, nextSlice = 0;
    int position = 0, currentNote = -1;
    // In mono, a reference note already started is stopped before the next one starts, so a single
    // reference voice carries the whole line.
    const auto startReference = [&] (int note, float velocity) {
        if (patch.mono && reference.started)
            reference.stop();
        reference.start (rig.sound->tuning.getFrequency (note, 440.0f), velocity, patch.mono);
        currentNote = note;
    };

    while (position < patch.length)
    {
        juce::MidiBuffer midi;
        while (nextEvent < patch.events.size() && patch.events[nextEvent].at == position)
        {
            const auto& e = patch.events[nextEvent++];
            if (e.kind == 0)
            {
                const auto message = juce::MidiMessage::noteOn (1, e.value, e.velocity);
                midi.addEvent (message, 0);
                // The velocity is read back from the message, which stores it as a 7-bit MIDI
                // byte, so the reference gets the same quantised value as the synth.
                heldKeys.emplace_back (e.value, message.getFloatVelocity());
                startReference (e.value, message.getFloatVelocity());
            }
            else if (e.kind == 1)
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, e.value), 0);
                heldKeys.erase (std::remove_if (heldKeys.begin(), heldKeys.end(), [&] (auto& k) { return k.first == e.value; }), heldKeys.end());
                // Only releasing the sounding note stops the reference. In mono, the most recently
                // pressed key still held then starts again, with its stored velocity.
                if (e.value == currentNote)
                {
                    reference.stop();
                    if (patch.mono && ! heldKeys.empty())
                        startReference (heldKeys.back().first, heldKeys.back().second);
                }
            }
            else
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (1, e.value), 0);
                // Maps the 14-bit wheel to −1..1 around a centre of 8192. For example, 16383 gives
                // 8191/8191 = 1 and 0 gives −8192/8192 = −1. The bend is then 2^f, an octave
                // either way.
                const float f = e.value > 8192 ? (float) (e.value - 8192) / 8191.0f : (float) (e.value - 8192) / 8192.0f;
                reference.bend = std::pow (2.0f, 1200.0f * f / 1200.0f);
            }
        }

        // Each slice is cut short at the next event and at the patch end, so every event falls at
        // offset 0 of a slice.
        int length = slices[nextSlice++ % std::size (slices)];
        if (nextEvent < patch.events.size())
            length = std::min (length, patch.events[nextEvent].at - position);
        length = std::min (length, patch.length - position);

        const auto rendered = rig.play (midi, length);
        actual.insert (actual.end(), rendered.begin(), rendered.end());

        for (int i = 0; i < length; ++i)
            expected.push_back (reference.started ? reference.sample() : 0.0f);
        // started is cleared only between slices, once the reference is no longer active, and
        // later slices then expect zeros.
        if (! reference.active())
            reference.started = false;
        position += length;
    }

    ASSERT_EQ (actual.size(), expected.size());
    float loudest = 0.0f;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        ASSERT_EQ (actual[i], expected[i]) << patch.name << " sample " << i;
        loudest = std::max (loudest, std::abs (actual[i]));
    }
    // Guards against a patch that renders silence, where equality would prove nothing. Every patch
    // releases its notes before its length, so the voice must end idle.
    EXPECT_GT (loudest, 0.05f) << patch.name;
    EXPECT_FALSE (rig.voice().isVoiceActive()) << patch.name;
}

// On each build of the chunk loops that this processor runs.
TEST (VoiceReference, BlockRenderEqualsTheSampleBySampleDefinition)
{
    for (const int width : runnableBlockLoopWidths<MSynthVoice>())
    {
        const ScopedBlockLoopWidth<MSynthVoice> loops (width);
        SCOPED_TRACE (testing::Message() << "chunk loop width " << width);
        for (const auto& patch : patches)
            expectBlockRenderEqualsTheDefinition (patch);
    }
}
} // namespace

namespace
{
// Voices rendered together (their feedback chains side by side) sum exactly as
// each voice's own sample-by-sample output, added in voice order.
void expectVoicesTogetherEqualEachAlone (int numNotes)
{
    // The rig is built with 16 voices, the largest note count tested, so each note gets a voice of
    // its own.
    SynthRig rig (16);
    fullMatrix (rig.params());
    rig.params().op[5].attack = 0.0f;

    std::vector<FmReference::Voice> references ((size_t) numNotes);
    for (auto& r : references)
    {
        r.params = &rig.params();
        r.setRate (48000.0);
    }

    std::vector<float> expected, actual;
    int position = 0;
    const int slices[] = { 64, 17, 256, 100, 1, 300 };
    for (int s = 0; position < 2400; ++s)
    {
        juce::MidiBuffer midi;
        // One note starts at the head of each of the first numNotes slices: note s uses key 40 +
        // 3s and velocity 0.3 + 0.04s. With 16 notes the last one starts in slice 15, at sample
        // 738 + 738 + 64 + 17 + 256 = 1813, which is below 2400.
        const int note = s < numNotes ? s : -1;
        if (note >= 0)
        {
            const auto message = juce::MidiMessage::noteOn (1, 40 + 3 * note, 0.3f + 0.04f * (float) note);
            midi.addEvent (message, 0);
            references[(size_t) note].start (rig.sound->tuning.getFrequency (40 + 3 * note, 440.0f), message.getFloatVelocity(), false);
        }

        const int length = slices[(size_t) s % std::size (slices)];
        const auto rendered = rig.play (midi, length);
        actual.insert (actual.end(), rendered.begin(), rendered.end());
        for (int i = 0; i < length; ++i)
        {
            // The sum starts at 0.0f and runs over the references in index order, because float
            // addition is not associative and the test demands that the rig add its voices in that
            // same order.
            float sum = 0.0f;
            for (auto& r : references)
                if (r.started)
                    sum += r.sample();
            expected.push_back (sum);
        }
        position += length;
    }

    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ (actual[i], expected[i]) << numNotes << " notes, sample " << i;
}

TEST (VoiceReference, VoicesRenderedTogetherEqualEachVoiceAlone)
{
    for (const int width : runnableBlockLoopWidths<MSynthVoice>())
    {
        const ScopedBlockLoopWidth<MSynthVoice> loops (width);
        SCOPED_TRACE (testing::Message() << "chunk loop width " << width);
        for (int numNotes : { 1, 3, 4, 6, 9, 16 })
            expectVoicesTogetherEqualEachAlone (numNotes);
    }
}

} // namespace
