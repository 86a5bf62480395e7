// A host's threads on the processor at once: one audio thread per instance renders
// blocks with notes and host automation, a host thread moves parameters, and the
// message thread restores states, loads presets, moves parameters as the editor
// does, reads the state and adds an instance while the others play. Under
// ThreadSanitizer (tools/sanitizers.sh) every race fails the run; in the other
// builds the test checks that the output stays finite and the state whole.

#include "processor/KelvraAudioProcessor.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/FmSineTable.h"
#include "tests/engine/voice/FmReference.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int maxBlock = 256;

// Renders blocks of varying sizes with notes and automation until told to stop.
class AudioThread
{
public:
    AudioThread (KelvraAudioProcessor& p, unsigned seed) : processor (p), random (seed)
    {
        processor.setRateAndBufferSizeDetails (48000.0, maxBlock);
        processor.prepareToPlay (48000.0, maxBlock);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
        processor.releaseResources();
    }

    int blocks() const { return renderedBlocks.load(); }
    bool soundOutput() const { return sound.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        const auto& params = processor.getParameters();

        while (running)
        {
            const auto length = std::uniform_int_distribution<int> (1, maxBlock) (random);
            buffer.setSize (2, length, false, false, true);
            buffer.clear();
            midi.clear();

            const auto note = std::uniform_int_distribution<int> (36, 84) (random);
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, note - 12), length - 1);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, std::uniform_int_distribution<int> (0, 16383) (random)), length / 2);

            // Host automation arrives with the block, on the audio thread.
            auto* automated = params[std::uniform_int_distribution<int> (0, params.size() - 1) (random)];
            automated->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));

            processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    if (! (std::abs (buffer.getSample (c, i)) < 100.0f))
                        sound = false;
            ++renderedBlocks;
        }
    }

    KelvraAudioProcessor& processor;
    std::mt19937 random;
    std::atomic<bool> running { true };
    std::atomic<bool> sound { true };
    std::atomic<int> renderedBlocks { 0 };
    std::thread thread;
};

constexpr size_t voiceThreads = 4;
using SineTableCopy = std::array<FmSineTable::Entry, FmSineTable::size>;

// Makes a voice on each of several threads at the same moment; each thread takes
// a copy of the shared sine table as soon as its voice exists, the first moment
// the voice could render with it.
std::array<SineTableCopy, voiceThreads> tablesSeenByVoicesMadeAtOnce()
{
    std::array<SineTableCopy, voiceThreads> seen {};
    std::atomic<size_t> waiting { voiceThreads };
    const auto makeVoice = [&waiting, &seen] (size_t thread)
    {
        --waiting;
        while (waiting.load() > 0)
        {
        }
        MSynthVoice voice;
        seen[thread] = FmSineTable::entries();
    };
    std::vector<std::thread> others;
    for (size_t t = 1; t < voiceThreads; ++t)
        others.emplace_back (makeVoice, t);
    makeVoice (0);
    for (auto& t : others)
        t.join();
    return seen;
}

// Runs first in its process: the shared sine table is not yet built. Hosts may make
// instances on several threads at once, and each one's voices build the table.
// A voice that found the table half built would show here only when its thread
// came in while another filled it; under ThreadSanitizer (tools/sanitizers.sh)
// that, and two fills at once, are races that fail the run every time.
TEST (ConcurrencyStress, VoicesOnSeveralThreadsBuildTheSineTableOnce)
{
    const auto expected = FmReference::sineTable();
    const auto whole = [&expected] (const SineTableCopy& table)
    {
        for (size_t k = 0; k < table.size(); ++k)
            if (table[k].value != expected[k].value || table[k].delta != expected[k].delta)
                return false;
        return true;
    };

    // Every thread's voice finds the table whole, also those that did not build it.
    for (const auto& seen : tablesSeenByVoicesMadeAtOnce())
        EXPECT_TRUE (whole (seen));

    // No later voice builds it again: a mark made in the table stays.
    auto& marked = const_cast<FmSineTable::Entry&> (FmSineTable::entries()[300]);
    const auto original = marked;
    marked.value ^= 1;
    for (const auto& seen : tablesSeenByVoicesMadeAtOnce())
        EXPECT_EQ (seen[300].value, original.value ^ 1);
    EXPECT_EQ (FmSineTable::entries()[300].value, original.value ^ 1);
    marked = original;
}

TEST (ConcurrencyStress, HostThreadsOnTwoInstancesAtOnce)
{
    KelvraAudioProcessor first;
    const auto presets = first.presetManager.getAllPresets();

    juce::MemoryBlock savedState;
    first.presetManager.loadPreset ("Electric_Piano");
    first.getStateInformation (savedState);

    AudioThread firstAudio (first, 1);

    // A host thread of its own automating the first instance.
    std::atomic<bool> automating { true };
    std::thread automation ([&first, &automating]
    {
        std::mt19937 random (2);
        const auto& params = first.getParameters();
        while (automating)
        {
            auto* p = params[std::uniform_int_distribution<int> (0, params.size() - 1) (random)];
            p->beginChangeGesture();
            p->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
            p->endChangeGesture();
            std::this_thread::yield();
        }
    });

    // An instance added while the first one plays.
    KelvraAudioProcessor second;
    AudioThread secondAudio (second, 3);

    std::mt19937 random (4);
    for (int round = 0; round < 400; ++round)
    {
        auto& processor = round % 2 == 0 ? first : second;
        switch (round % 4)
        {
            case 0: processor.setStateInformation (savedState.getData(), (int) savedState.getSize()); break;
            case 1: processor.presetManager.loadPreset (presets[(int) (random() % (unsigned) presets.size())]); break;
            case 2: processor.presetManager.loadNextPreset(); break;
            default:
            {
                auto* p = processor.getParameters()[(int) (random() % 83u)];
                p->setValueNotifyingHost (0.5f);
                break;
            }
        }

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        EXPECT_GT (state.getSize(), 9u);
        (void) processor.presetManager.isDirty();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    automating = false;
    automation.join();
    firstAudio.stop();
    secondAudio.stop();

    EXPECT_GT (firstAudio.blocks(), 0);
    EXPECT_GT (secondAudio.blocks(), 0);
    EXPECT_TRUE (firstAudio.soundOutput());
    EXPECT_TRUE (secondAudio.soundOutput());

    // Both instances still save and restore whole.
    for (auto* processor : { &first, &second })
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        KelvraAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (restored.valueTreeState.copyState().toXmlString(), processor->valueTreeState.copyState().toXmlString());
    }
}
} // namespace
